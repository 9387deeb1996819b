#include "session/device_session.h"

#include <thread>
#include <utility>

#include "link/codec.h"
#include "session/protocol.h"

namespace {

constexpr const char* kPortOpenError = "Ошиба открытия порта!";
constexpr std::chrono::milliseconds kPollStep{5};

}  // namespace

TDeviceSession::TDeviceSession(const std::string& port, const std::optional<std::string>& logPath) {
  if (logPath) {
    FLog = std::make_unique<TExchangeLog>(*logPath);
    if (!FLog->IsOpen()) throw TLinkFailure(TLinkFailure::TKind::Log, FLog->Error());
  }
  const std::string path = PortDevicePath(port);
  std::string reason;
  if (!OpenSerialPort(path, FComHandle, 38400, &reason)) {
    // The reason names the port; without one, the path does.
    const std::string message =
        std::string(kPortOpenError) + " " + (reason.empty() ? path : reason);
    if (FLog) FLog->Event("port " + path + " not opened");
    throw TLinkFailure(TLinkFailure::TKind::Port, message);
  }
  if (FLog) FLog->PortOpened(path);
  FComThread = std::make_unique<TThreadCom>(FComHandle, FTxQueue, FRxQueue, FKeyQueue, FLog.get());
}

TDeviceSession::~TDeviceSession() {
  Close();
}

std::string TDeviceSession::Close() {
  // The thread stops before the port closes; the queues and the log go last.
  if (FComThread) {
    FComThread.reset();
    CloseSerialPort(FComHandle);
    FComHandle = kInvalidPortHandle;
    if (FLog) FLog->PortClosed();
  }
  return FLog && FLog->Failed() ? FLog->Error() : std::string();
}

std::optional<std::string> TDeviceSession::NextEntry(TClock::time_point deadline) {
  for (;;) {
    if (!FRxQueue.IsEmpty()) return FRxQueue.Pop();
    if (TClock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollStep);
  }
}

std::optional<TVersions> TDeviceSession::WaitForDevice() {
  const auto deadline = TClock::now() + kVersionWait;
  // Timeouts of the idle poll only mean the device has not answered yet.
  while (auto entry = NextEntry(deadline)) {
    const TEvent event = FDialogue.Take(*entry);
    if (event.Outcome && event.Outcome->Step == TStep::Version && event.Outcome->Succeeded()) {
      // From here on the device hears only what a command asks.
      FComThread->SetIdlePolling(false);
      return VersionsFromReport(event.Outcome->Value);
    }
  }
  return std::nullopt;
}

std::optional<TOutcome> TDeviceSession::NextAsked(TClock::time_point deadline) {
  if (!FAhead.empty()) {
    TOutcome next = std::move(FAhead.front());
    FAhead.pop_front();
    return next;
  }
  while (auto entry = NextEntry(deadline)) {
    // Whatever a poll still under way reports is nobody's answer here.
    TEvent event = FDialogue.Take(*entry);
    if (!event.Asked) continue;
    for (TOutcome& dropped : event.Dropped) FAhead.push_back(std::move(dropped));
    return std::move(event.Outcome);
  }
  return std::nullopt;
}

TOutcome TDeviceSession::Run(TStep step, const std::string& frame,
                             std::chrono::milliseconds limit) {
  TOutcome silent;
  silent.Step = step;
  if (!FDialogue.Ask(step, frame)) return silent;
  if (std::optional<TOutcome> outcome = NextAsked(TClock::now() + limit)) return *outcome;
  return silent;
}

std::size_t TDeviceSession::FreeSlots() const {
  return FDialogue.FreeSlots();
}

bool TDeviceSession::Queue(TStep step, const std::string& frame) {
  return FDialogue.Ask(step, frame);
}

bool TDeviceSession::Chain(const std::vector<TAsk>& steps) {
  return FDialogue.AskChain(steps);
}

TOutcome TDeviceSession::NextOutcome(std::chrono::milliseconds limit) {
  if (std::optional<TOutcome> outcome = NextAsked(TClock::now() + limit)) return *outcome;
  return TOutcome{};
}
