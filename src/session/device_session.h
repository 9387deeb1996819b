// One connection to a device for a caller that waits for each answer (the
// command line): the port opened at 38400 baud, the three queues, the
// exchange thread, and the dialogue. The thread polls until the device has
// answered; from then on it sends only what is asked. Every wait has a
// deadline, so nothing hangs on a silent device.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editors/editor_select.h"
#include "link/exchange_log.h"
#include "link/ring.h"
#include "link/serial_port.h"
#include "link/thread_com.h"
#include "session/dialogue.h"

// The connection could not be made: the exchange log or the port would not open.
class TLinkFailure : public std::runtime_error {
 public:
  enum class TKind { Log, Port };
  TLinkFailure(TKind kind, const std::string& message)
      : std::runtime_error(message), FKind(kind) {}
  TKind Kind() const { return FKind; }

 private:
  TKind FKind;
};

class TDeviceSession {
 public:
  using TClock = std::chrono::steady_clock;

  static constexpr std::int32_t kQueueCapacity = 10000;
  static constexpr std::chrono::milliseconds kVersionWait{3000};
  static constexpr std::chrono::milliseconds kCommandWait{3000};
  // A whole image at 38400 baud: 30000 bytes take about 8 s.
  static constexpr std::chrono::milliseconds kConfigReadWait{10000};
  // The thread waits up to 1.2 s for the first byte of a write's answer.
  static constexpr std::chrono::milliseconds kConfigWriteWait{5000};

  // Opens `port` (a port name or a device path) and starts the exchange,
  // writing every frame to the exchange log `logPath` when one is given.
  // Throws TLinkFailure when the log cannot be opened (before the port is
  // touched) or the port cannot.
  explicit TDeviceSession(const std::string& port,
                          const std::optional<std::string>& logPath = std::nullopt);
  ~TDeviceSession();
  TDeviceSession(const TDeviceSession&) = delete;
  TDeviceSession& operator=(const TDeviceSession&) = delete;

  // Waits for the device's version report; none when none comes in time.
  // Once it has come the link stops polling.
  std::optional<TVersions> WaitForDevice();

  // Asks one step and waits for its outcome (NoAnswer when the wait runs out).
  TOutcome Run(TStep step, const std::string& frame, std::chrono::milliseconds limit = kCommandWait);

  // Places left in the command queue now.
  std::size_t FreeSlots() const;

  // Asks one step without waiting; its outcome comes with NextOutcome, after
  // those of the steps asked before it. False when the queue is full.
  bool Queue(TStep step, const std::string& frame);

  // Queues a chain (TDialogue::AskChain); false when the queue lacks room.
  // Its outcomes are then taken one by one with NextOutcome.
  bool Chain(const std::vector<TAsk>& steps);
  // The outcome of the next step asked with Chain or Queue, in order, the steps dropped behind
  // a failed one included (NotSent); NoAnswer when nothing came in time.
  TOutcome NextOutcome(std::chrono::milliseconds limit);

  // Stops the link and closes the port; returns why the exchange log lost
  // lines (a full disk), or empty when it kept every one. Done by the
  // destructor when not called.
  std::string Close();

 private:
  std::optional<std::string> NextEntry(TClock::time_point deadline);
  // The next outcome of an asked step, or none by the deadline.
  std::optional<TOutcome> NextAsked(TClock::time_point deadline);

  std::unique_ptr<TExchangeLog> FLog;
  TRing FTxQueue{kQueueCapacity};
  TRing FRxQueue{kQueueCapacity};
  TRing FKeyQueue{kQueueCapacity};
  TDialogue FDialogue{FTxQueue};
  std::deque<TOutcome> FAhead;  // outcomes taken but not yet handed out
  TPortHandle FComHandle = kInvalidPortHandle;
  std::unique_ptr<TThreadCom> FComThread;
};
