#include "cli/device_session.h"

#include <thread>
#include <utility>

#include "cli/cli_failure.h"
#include "link/codec.h"

namespace {

constexpr const char* kPortOpenError = "Ошиба открытия порта!";
constexpr const char* kWrongPassword = "Неверный пароль!";
constexpr std::string_view kVersionReply = "<version><version>";
constexpr std::chrono::milliseconds kPollStep{5};

}  // namespace

TDeviceSession::TDeviceSession(const std::string& port, const std::optional<std::string>& logPath) {
  if (logPath) {
    FLog = std::make_unique<TExchangeLog>(*logPath);
    if (!FLog->IsOpen()) throw TCliFailure(kExitBadInput, FLog->Error());
  }
  const std::string path = PortDevicePath(port);
  std::string reason;
  if (!OpenSerialPort(path, FComHandle, 38400, &reason)) {
    // The reason names the port; without one, the path does.
    const std::string message =
        std::string(kPortOpenError) + " " + (reason.empty() ? path : reason);
    if (FLog) FLog->Event("port " + path + " not opened");
    throw TCliFailure(kExitNoDevice, message);
  }
  if (FLog) FLog->PortOpened(path);
  FComThread = std::make_unique<TThreadCom>(FComHandle, FTxQueue, FRxQueue, FKeyQueue, FLog.get());
}

TDeviceSession::~TDeviceSession() {
  // The thread stops before the port closes; the queues and the log go last.
  FComThread.reset();
  CloseSerialPort(FComHandle);
  if (FLog) FLog->PortClosed();
}

std::optional<std::string> TDeviceSession::NextReply(TClock::time_point deadline) {
  for (;;) {
    if (!FRxQueue.IsEmpty()) return FRxQueue.Pop();
    if (TClock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollStep);
  }
}

TVersions TDeviceSession::WaitForDevice() {
  const auto deadline = TClock::now() + kVersionWait;
  // Timeouts of the idle poll only mean the device has not answered yet.
  while (auto reply = NextReply(deadline)) {
    if (reply->starts_with(kVersionReply) && reply->size() >= kVersionReply.size() + 4)
      return VersionsFromReport(std::string_view(*reply).substr(kVersionReply.size()));
  }
  throw TCliFailure(kExitNoDevice, kDeviceNoAnswer);
}

void TDeviceSession::Login(const std::string& password) {
  const std::string reply = Request(TextFrame("login", password));
  if (reply.starts_with("<login><ok>")) return;
  if (reply.starts_with("<login><error>")) throw TCliFailure(kExitRefused, kWrongPassword);
  throw TCliFailure(kExitRefused, "Неожиданный ответ прибора на вход: " + HexEncode(reply));
}

std::string TDeviceSession::Request(const std::string& frame, std::chrono::milliseconds limit) {
  // Whatever the idle polls left behind is not an answer to this command.
  while (!FRxQueue.IsEmpty()) FRxQueue.Pop();
  const std::string prefix = "<" + CommandName(frame) + ">";
  FTxQueue.Push(frame);
  const auto deadline = TClock::now() + limit;
  // The thread answers every queued command with exactly one entry. Before it
  // comes at most the entry of the idle poll that was in flight when the
  // command was queued ("timeout", or a version report after an earlier
  // timeout), so a second entry that is not ours means ours was "timeout".
  // Polls never report a malformed answer, so that marker is ours.
  int foreign = 0;
  while (auto reply = NextReply(deadline)) {
    if (*reply == TThreadCom::kMalformedMarker)
      throw TCliFailure(kExitNoDevice, kDeviceMalformedAnswer);
    if (*reply != TThreadCom::kTimeoutMarker && reply->starts_with(prefix)) return *reply;
    if (++foreign == 2) break;
  }
  throw TCliFailure(kExitNoDevice, kDeviceNoAnswer);
}

std::size_t TDeviceSession::FreeSlots() const {
  return static_cast<std::size_t>(FTxQueue.Capacity() - FTxQueue.Size());
}

void TDeviceSession::Queue(const std::vector<std::string>& frames) {
  while (!FRxQueue.IsEmpty()) FRxQueue.Pop();
  FReadAhead.reset();
  FChainStart.clear();
  if (!FTxQueue.PushAll(frames))
    throw TCliFailure(kExitBadInput, "В очереди команд нет места для " +
                                         std::to_string(frames.size()) + " команд.");
  if (!frames.empty()) FChainStart = "<" + CommandName(frames.front()) + ">";
}

std::optional<std::string> TDeviceSession::QueuedReply(std::chrono::milliseconds limit) {
  const auto deadline = TClock::now() + limit;
  if (FReadAhead) return std::exchange(FReadAhead, std::nullopt);
  std::optional<std::string> reply = NextReply(deadline);
  if (!reply || FChainStart.empty()) return reply;
  // Before the chain's first entry may come one of the idle poll that was in
  // flight when the chain was queued, as in Request: a version report, or a
  // timeout. A timeout is the poll's when the first command's own reply
  // follows it; otherwise it was the first command's.
  const std::string start = std::exchange(FChainStart, {});
  if (*reply == TThreadCom::kMalformedMarker || reply->starts_with(start)) return reply;
  if (*reply != TThreadCom::kTimeoutMarker) return NextReply(deadline);
  std::optional<std::string> next = NextReply(deadline);
  if (next && next->starts_with(start)) return next;
  FReadAhead = std::move(next);
  return reply;
}
