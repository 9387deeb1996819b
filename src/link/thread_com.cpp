// Exchange thread; see thread_com.h.
#include "link/thread_com.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string_view>

#include "link/codec.h"
#include "link/exchange_log.h"

namespace {

constexpr std::string_view kConfigWritePrefix = "<config<#";
constexpr std::string_view kKeyPrefix = "<key>";

// The parser does not throw on any input; should it ever (memory), the
// answer is treated as holding no frame rather than ending the thread.
std::string SafeParse(std::string_view bytes, std::size_t& position, std::size_t end) {
  try {
    return ParseReplyFrame(bytes, position, end);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

TThreadCom::TThreadCom(TPortHandle port, TRing& txQueue, TRing& rxQueue, TRing& keyQueue,
                       TExchangeLog* log, TOnEntry onEntry)
    : FPort(port),
      FTxQueue(txQueue),
      FRxQueue(rxQueue),
      FKeyQueue(keyQueue),
      FLog(log),
      FOnEntry(std::move(onEntry)),
      FBuffer(std::make_unique<char[]>(kBufferSize)),
      FThread(&TThreadCom::Execute, this) {}

TThreadCom::~TThreadCom() {
  Terminate();
  WaitFor();
}

void TThreadCom::Terminate() {
  {
    // Under the mutex so that the pause cannot miss the wake-up between
    // checking the flag and starting to wait.
    std::lock_guard<std::mutex> lock(FPauseMutex);
    FTerminated.store(true);
  }
  FPauseWake.notify_all();
}

void TThreadCom::WaitFor() {
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

std::vector<std::string> TThreadCom::ChainCommands(const std::vector<std::string>& frames) {
  std::vector<std::string> chain;
  chain.reserve(frames.size());
  for (const std::string& frame : frames)
    chain.push_back(chain.empty() ? frame : kChainMark + frame);
  return chain;
}

void TThreadCom::SetIdlePolling(bool on) {
  FIdlePolling.store(on);
}

void TThreadCom::Execute() {
  while (!FTerminated.load()) {
    const bool idle = FTxQueue.IsEmpty();
    if (idle && !FIdlePolling.load()) {
      // Nothing asked for: look at the queue again shortly.
      std::unique_lock<std::mutex> lock(FPauseMutex);
      FPauseWake.wait_for(lock, std::chrono::milliseconds(kQuietLookMs),
                          [this] { return FTerminated.load(); });
      continue;
    }
    std::string command = idle ? std::string(kIdleCommand) : FTxQueue.Pop();
    if (!command.empty() && command.front() == kChainMark) command.erase(0, 1);
    const std::string entry = Exchange(command, !idle);
    if (!idle && !IsOkEntry(entry)) DropChainRest();
    if (idle) {
      std::unique_lock<std::mutex> lock(FPauseMutex);
      FPauseWake.wait_for(lock, std::chrono::milliseconds(kIdlePauseMs),
                          [this] { return FTerminated.load(); });
    }
  }
}

std::size_t TThreadCom::ReceiveAnswer(std::size_t firstRead) {
  char* const buffer = FBuffer.get();
  bool gone = false;
  std::size_t total = ReadTimed(FPort, buffer, std::min(firstRead, kBufferSize), &gone);
  // A line that reads as closed has lost its device (a pulled cable): the
  // link learns it at once rather than after a timeout.
  if (gone && total == 0) FPortLost.store(true);
  if (total == 0) return 0;
  // Anything but a frame start is line noise or a device out of step: the
  // whole answer is dropped, as if none had come.
  if (buffer[0] != '<') return 0;
  // An answer longer than the buffer is cut at its end; the parser then finds
  // whatever complete frames lie within it. A device that never pauses would
  // hold a stop for as long as the buffer takes to fill (8 s at 38400 baud),
  // so each follow-up read first checks whether the thread is to end.
  while (total < kBufferSize && !FTerminated.load()) {
    const std::size_t got =
        ReadTimed(FPort, buffer + total, std::min(kFollowUpRead, kBufferSize - total));
    if (got == 0) break;
    total += got;
  }
  return total;
}

void TThreadCom::DropChainRest() {
  for (const std::string* next = FTxQueue.Front();
       next != nullptr && !next->empty() && next->front() == kChainMark; next = FTxQueue.Front())
    FTxQueue.Pop();
}

std::string TThreadCom::Exchange(const std::string& command, bool queued) {
  PurgeInput(FPort);
  // A failed write needs no report of its own: nothing comes back, and the
  // empty read below turns it into a timeout.
  bool gone = false;
  const bool written = WriteAll(FPort, command, &gone);
  if (FLog && !written && !FWriteFailed) FLog->PortLost();
  FWriteFailed = !written;
  // Only a port that failed, not a device slow to take a long block.
  if (gone) FPortLost.store(true);
  const std::size_t firstRead =
      command.starts_with(kConfigWritePrefix) ? kFirstReadConfigWrite : kFirstRead;
  const std::size_t total = ReceiveAnswer(firstRead);
  if (FLog) FLog->Exchange(command, std::string_view(FBuffer.get(), total), !queued);
  if (total == 0) {
    const std::string entry = queued ? LabelledMarker(command, kTimeoutMarker) : kTimeoutMarker;
    FRxQueue.Push(entry);
    Notify();
    FForwardIdle = true;
    return entry;
  }

  const std::string_view bytes(FBuffer.get(), total);
  std::size_t position = 0;
  const std::string reply = SafeParse(bytes, position, total);
  if (reply.empty()) {
    // Left without an entry, the command's sender could only wait out its
    // own deadline and then blame a silent device.
    if (!queued) return {};
    const std::string entry = LabelledMarker(command, kMalformedMarker);
    FRxQueue.Push(entry);
    Notify();
    return entry;
  }
  // Idle polls are reported once per (re)appearance of the device, not on
  // every cycle.
  std::string entry;
  if (queued || FForwardIdle) {
    entry = NormaliseReply(command, reply);
    FRxQueue.Push(entry);
  }
  FForwardIdle = false;
  // A key pressed on the device rides along as the second frame.
  std::string second = SafeParse(bytes, position, total);
  const bool key = second.starts_with(kKeyPrefix);
  if (key) FKeyQueue.Push(std::move(second));
  if (!entry.empty() || key) Notify();
  return entry;
}

void TThreadCom::Notify() {
  if (FOnEntry) FOnEntry();
}
