// One connection to a device, run the way the window runs it: the port opened
// at 38400 baud, the three queues, the exchange thread polling the device, and
// commands answered one at a time. Every wait has a deadline, so a command
// never hangs on a silent device.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editors/editor_select.h"
#include "link/exchange_log.h"
#include "link/ring.h"
#include "link/serial_port.h"
#include "link/thread_com.h"

// The window's text for a device that does not answer, and the command
// line's for an answer that holds no complete frame.
inline constexpr char kDeviceNoAnswer[] = "Устройство не отвечает";
inline constexpr char kDeviceMalformedAnswer[] =
    "Ответ прибора искажён: кадр неполный или неверный.";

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
  // Throws TCliFailure(kExitBadInput) when the log cannot be opened (before
  // the port is touched) and TCliFailure(kExitNoDevice) when the port cannot.
  explicit TDeviceSession(const std::string& port,
                          const std::optional<std::string>& logPath = std::nullopt);
  ~TDeviceSession();
  TDeviceSession(const TDeviceSession&) = delete;
  TDeviceSession& operator=(const TDeviceSession&) = delete;

  // Waits for the device's version report. Throws kExitNoDevice when none
  // comes in time.
  TVersions WaitForDevice();

  // Logs in with a Windows-1251 password. Throws kExitRefused on a refusal,
  // kExitNoDevice on no answer.
  void Login(const std::string& password);

  // Sends one request frame and returns its normalised reply
  // ("<" + command name + ">" + ...). Throws kExitNoDevice when the device
  // does not answer it in time or answers with a malformed frame.
  std::string Request(const std::string& frame, std::chrono::milliseconds limit = kCommandWait);

  // Places left in the command queue now.
  std::size_t FreeSlots() const;

  // Queues a chain of request frames in one step, so that the exchange
  // thread sends them back to back: no idle poll falls between them (a
  // firmware update ends at the first version request after its blocks).
  // Their entries are then taken one by one with QueuedReply. Throws
  // TCliFailure(kExitBadInput) when the queue lacks room for all of them;
  // nothing is queued then.
  void Queue(const std::vector<std::string>& frames);

  // The entry of the next command of the chain, in order: its normalised
  // reply, TThreadCom::kTimeoutMarker or kMalformedMarker; none when nothing
  // came within `limit`. Commands the exchange thread dropped (the firmware
  // blocks behind a refused one) have no entries. Not to be mixed with
  // Request while the chain runs.
  std::optional<std::string> QueuedReply(std::chrono::milliseconds limit);

 private:
  std::optional<std::string> NextReply(TClock::time_point deadline);

  std::unique_ptr<TExchangeLog> FLog;
  TRing FTxQueue{kQueueCapacity};
  TRing FRxQueue{kQueueCapacity};
  TRing FKeyQueue{kQueueCapacity};
  // The reply prefix of the chain's first command until its entry is found,
  // then empty; and an entry read ahead while looking for it.
  std::string FChainStart;
  std::optional<std::string> FReadAhead;
  TPortHandle FComHandle = kInvalidPortHandle;
  std::unique_ptr<TThreadCom> FComThread;
};
