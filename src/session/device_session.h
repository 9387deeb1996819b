// One connection to a device for a caller that waits for each answer (the
// command line): a device link in its waiting mode, with a deadline on every
// wait, so nothing hangs on a silent device. The link polls until the device
// has answered and logs in with the password given; from then on it sends
// only what is asked.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editors/editor_select.h"
#include "link/exchange_log.h"
#include "session/device_link.h"

// The connection could not be made: the exchange log or the port would not open.
class TLinkFailure : public std::runtime_error {
 public:
  enum class TKind { Log, Port };
  TLinkFailure(TKind kind, const std::string& message) : std::runtime_error(message), FKind(kind) {}
  TKind Kind() const { return FKind; }

 private:
  TKind FKind;
};

// A wait for a frame of `bytes`: the usual wait plus its time on the wire at
// the device's baud rate, which the exchange thread spends writing it.
std::chrono::milliseconds LineWait(std::chrono::milliseconds usual, std::size_t bytes);

class TDeviceSession : private ILinkEvents {
 public:
  using TClock = std::chrono::steady_clock;

  static constexpr std::chrono::milliseconds kVersionWait{3000};
  static constexpr std::chrono::milliseconds kCommandWait{3000};
  // A whole image at 38400 baud: 30000 bytes take about 8 s.
  static constexpr std::chrono::milliseconds kConfigReadWait{10000};
  // The thread waits up to 1.2 s for the first byte of a write's answer.
  static constexpr std::chrono::milliseconds kConfigWriteWait{5000};

  // Opens `port` (a port name or a device path) and starts the exchange,
  // writing every frame to the exchange log `logPath` when one is given.
  // The login, once the device has answered, is sent with `password`
  // (Windows-1251 bytes). Throws TLinkFailure when the log cannot be opened
  // (before the port is touched) or the port cannot.
  TDeviceSession(const std::string& port, const std::string& password,
                 const std::optional<std::string>& logPath = std::nullopt);
  ~TDeviceSession() override;
  TDeviceSession(const TDeviceSession&) = delete;
  TDeviceSession& operator=(const TDeviceSession&) = delete;

  // Waits for the device's version report; none when none comes in time.
  // The login goes to the device as soon as it has answered.
  std::optional<TVersions> WaitForDevice();
  // The login's outcome (after WaitForDevice).
  TOutcome Login();

  // Asks one step and waits for its outcome (NoAnswer when the wait runs out).
  TOutcome Run(TStep step, const std::string& frame,
               std::chrono::milliseconds limit = kCommandWait);

  // Places left in the command queue now.
  std::size_t FreeSlots() const;

  // The outcome of the next step asked, in order, the steps dropped behind
  // a failed one included (NotSent); NoAnswer when nothing came in time.
  TOutcome NextOutcome(std::chrono::milliseconds limit);

  TDeviceLink& Link() { return FLink; }

  // Stops the link and closes the port; returns why the exchange log lost
  // lines (a full disk), or empty when it kept every one. Done by the
  // destructor when not called.
  std::string Close();

 private:
  void StepEnded(const TOutcome& outcome, bool asked) override;
  void DeviceReported(const TVersions& versions) override;
  // Pumps the link until `done` or the deadline; false at the deadline.
  bool PumpUntil(const std::function<bool()>& done, TClock::time_point deadline);

  std::unique_ptr<TExchangeLog> FLog;
  TDeviceLink FLink{*this, TDeviceLink::TMode::Wait};
  std::deque<TOutcome> FAhead;  // outcomes of asked steps not yet handed out
  std::optional<TVersions> FReported;
};
