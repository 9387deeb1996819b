#include "session/device_session.h"

#include <thread>
#include <utility>

#include "session/protocol.h"

namespace {

constexpr std::chrono::milliseconds kPollStep{5};

}  // namespace

std::chrono::milliseconds LineWait(std::chrono::milliseconds usual, std::size_t bytes) {
  return usual + std::chrono::milliseconds((bytes * 10 * 1000 + kBaudRate - 1) / kBaudRate);
}

TDeviceSession::TDeviceSession(const std::string& port, const std::string& password,
                               const std::optional<std::string>& logPath) {
  if (logPath) {
    FLog = std::make_unique<TExchangeLog>(*logPath);
    if (!FLog->IsOpen()) throw TLinkFailure(TLinkFailure::TKind::Log, FLog->Error());
  }
  FLink.SetLoginPassword(password);
  std::string reason;
  if (!FLink.Open(port, reason, FLog.get())) {
    // The reason names the port; without one, the path does.
    throw TLinkFailure(
        TLinkFailure::TKind::Port,
        std::string(kPortOpenErrorText) + " " + (reason.empty() ? PortDevicePath(port) : reason));
  }
}

TDeviceSession::~TDeviceSession() {
  Close();
}

std::string TDeviceSession::Close() {
  // The thread stops before the port closes; the log goes last.
  FLink.Close();
  return FLog && FLog->Failed() ? FLog->Error() : std::string();
}

void TDeviceSession::StepEnded(const TOutcome& outcome, bool asked) {
  // Whatever a poll still under way reports is nobody's answer here.
  if (asked) FAhead.push_back(outcome);
}

void TDeviceSession::DeviceReported(const TVersions& versions) {
  if (!FReported) FReported = versions;
}

bool TDeviceSession::PumpUntil(const std::function<bool()>& done, TClock::time_point deadline) {
  for (;;) {
    FLink.Pump();
    if (done()) return true;
    if (TClock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

std::optional<TVersions> TDeviceSession::WaitForDevice() {
  // Timeouts of the idle poll only mean the device has not answered yet.
  PumpUntil([this] { return FReported.has_value(); }, TClock::now() + kVersionWait);
  return FReported;
}

TOutcome TDeviceSession::Login() {
  TOutcome outcome = NextOutcome(kCommandWait);
  if (outcome.Step == TStep::None) outcome.Step = TStep::Login;
  return outcome;
}

TOutcome TDeviceSession::Run(TStep step, const std::string& frame,
                             std::chrono::milliseconds limit) {
  if (!FLink.Ask(step, frame)) {
    TOutcome silent;
    silent.Step = step;
    return silent;
  }
  TOutcome outcome = NextOutcome(limit);
  if (outcome.Step == TStep::None) {
    // Nothing came in time: the operation ends unanswered here.
    outcome.Step = step;
    FLink.GiveUp(step);
  }
  return outcome;
}

std::size_t TDeviceSession::FreeSlots() const {
  return FLink.FreeSlots();
}

TOutcome TDeviceSession::NextOutcome(std::chrono::milliseconds limit) {
  if (PumpUntil([this] { return !FAhead.empty(); }, TClock::now() + limit)) {
    TOutcome next = std::move(FAhead.front());
    FAhead.pop_front();
    return next;
  }
  return TOutcome{};
}
