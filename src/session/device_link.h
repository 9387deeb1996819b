// The device link: the one place that knows what the device is doing. It owns
// the port, the three queues, the exchange thread and the dialogue, keeps the
// link state and the device's identity (port, versions, GID), runs the
// connection (login, GID, a firmware update and the login after it) and
// turns every entry of the exchange thread into an event for its front end.
//
// The window holds one link and shows what it says; the command line's
// waiting session is a wrapper over one. All calls come from one thread (the
// window's, or the command line's); the exchange thread only fills the
// queues and calls the wake function, from which the owner arranges a Pump
// on its own thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editors/editor_select.h"
#include "link/ring.h"
#include "link/serial_port.h"
#include "link/thread_com.h"
#include "session/dialogue.h"
#include "session/firmware_update.h"

class TExchangeLog;

enum TLinkState : std::uint8_t {
  lsDisconnected = 0,
  lsConnecting = 1,     // the port is open, no answer from the device yet (or answers lost)
  lsAwaitingLogin = 2,  // the device answered; no login accepted yet
  lsLoggedIn = 3,
  lsUpdating = 4,  // a firmware update is being sent: nothing else may go
};

// What the technician asked of the device, for the status line and the register.
enum class TOperation : std::uint8_t { None, Read, Write, Password, Gid, Flash };

// The device behind the link, as far as it has told.
struct TDeviceIdentity {
  std::string Port;    // as it was opened ("ttyACM0", "/dev/pts/7")
  TVersions Versions;  // empty until the first version report
  std::string Gid;     // hexadecimal; empty while not read (or the device has none)
};

// How the last operation ended.
struct TOperationRecord {
  TOperation Operation = TOperation::None;
  bool Ok = false;
  std::string Text;  // for the technician (UTF-8): "Конфигурация прочитана успешно!", ...
  std::chrono::system_clock::time_point Time;
};

// How an operation that reached the device ended, for the register.
enum class TOperationEnd : std::uint8_t {
  Ok,
  Refused,   // the device said no (its answer in Detail), or a step of it failed
  NoAnswer,  // nothing came in time, or nothing that could be read
  Lost,      // the port went (a pulled cable) or was closed before the answer
};

// One operation as the register keeps it. Never a password: a password
// change is told by its outcome alone.
struct TOperationReport {
  TOperation Operation = TOperation::None;
  TOperationEnd End = TOperationEnd::Ok;
  std::string Detail;         // for the technician (UTF-8); empty on success
  TDeviceIdentity Identity;   // the device as known when the operation ended
  std::string Image;          // the configuration image read or written, else empty
  std::chrono::system_clock::time_point Time;
};

// Takes every operation the link sees end; set by the front end. Called on
// the owner's thread, from Pump, CheckPort, Close or the calls that end an
// operation. It must not throw.
class IOperationRecorder {
 public:
  virtual ~IOperationRecorder() = default;
  virtual void OperationEnded(const TOperationReport& report) = 0;
};

// What the link tells its front end; called from Pump (or Dispatch) on the
// owner's thread.
class ILinkEvents {
 public:
  virtual ~ILinkEvents() = default;
  // The link state was set (also when set to the state it had: a refused
  // login sets lsAwaitingLogin again).
  virtual void LinkStateChanged(TLinkState /*from*/, TLinkState /*to*/) {}
  // The device reported its versions (every report, the idle polls' too).
  virtual void DeviceReported(const TVersions& /*versions*/) {}
  // The device's GID was read: its hexadecimal, or empty when the device has
  // none yet (all zero).
  virtual void GidReported(const std::string& /*hex*/) {}
  // The device's GID answer was cut short (the reason, for the technician).
  virtual void GidUnreadable(const std::string& /*problem*/) {}
  // An answer came: to a step that was asked (`asked`: the login, a
  // configuration read or write, a password change, a GID read or write,
  // each firmware step, and those dropped behind a failed step of a chain as
  // NotSent) or on its own (an idle poll's version report, an answer nobody
  // here asked for). Raised before the link acts on it.
  virtual void StepEnded(const TOutcome& /*outcome*/, bool /*asked*/) {}
  // An answer came for the firmware update under way (or it failed).
  virtual void FirmwareAdvanced(const TFirmwareUpdate& /*update*/) {}
  // A key was presented at the device's reader: its six bytes as 12
  // upper-case hexadecimal digits.
  virtual void KeyPresented(const std::string& /*key*/) {}
  // The port has gone (a pulled cable, a failed write); the link has closed.
  // `broken`: the update it was carrying, now failed; null when none ran.
  virtual void LinkLost(const TFirmwareUpdate* /*broken*/) {}
};

class TDeviceLink {
 public:
  // How the front end uses the link.
  enum class TMode {
    // The window: the device is polled for as long as the port is open; the
    // login runs by itself with the default password, the GID is read after
    // it, and the device is logged in again after a firmware update.
    Watch,
    // The command line: once the device has answered, only what is asked is
    // sent; the login runs with the password given; the rest is asked.
    Wait,
  };

  static constexpr std::int32_t kQueueCapacity = 10000;

  explicit TDeviceLink(ILinkEvents& events, TMode mode = TMode::Watch);
  ~TDeviceLink();
  TDeviceLink(const TDeviceLink&) = delete;
  TDeviceLink& operator=(const TDeviceLink&) = delete;

  // Opens `port` (a name or a device path) and starts the exchange, every
  // frame written to `log` when given (it must outlive the connection).
  // `wake` runs on the exchange thread whenever it has put an entry on a
  // queue. False, with the system's reason, when the port does not open.
  bool Open(const std::string& port, std::string& reason, TExchangeLog* log = nullptr,
            TThreadCom::TOnEntry wake = {});
  // Enters lsDisconnected, stops the thread and waits for it, closes the
  // port, drops the queues. The identity goes with the connection.
  void Close();
  bool IsOpen() const { return FComThread != nullptr; }

  // The only way the link state changes. Entering lsAwaitingLogin sends the
  // login; entering lsLoggedIn asks a device that keeps a GID for it (Watch).
  void SetLinkState(TLinkState state);
  TLinkState State() const { return FState; }
  bool LoggedIn() const { return FState == lsLoggedIn; }
  const TDeviceIdentity& Identity() const { return FIdentity; }

  // Where each operation that ended is told (null: nowhere). It must outlive
  // the link or be unset first.
  void SetRecorder(IOperationRecorder* recorder) { FRecorder = recorder; }

  // The password a login sends by itself (Windows-1251 bytes); the default
  // password unless set. Every login after a restart in Watch mode is sent
  // with the default password again.
  void SetLoginPassword(const std::string& bytes) { FLoginPassword = bytes; }

  // --- asking the device: false when nothing was queued (no connection, a
  // full queue, an update under way) ---
  bool Login(const std::string& passwordBytes);
  bool ReadConfig();
  // `frame`: ConfigWriteRequest of the image.
  bool WriteConfig(const std::string& frame);
  bool ChangePassword(const std::string& passwordBytes);
  bool ReadGid();
  bool WriteGid(const std::string& gidBytes);
  bool AskVersion();
  // Queues the update as one chain and enters lsUpdating; only when logged in.
  bool StartFirmware(std::vector<std::string> blocks, std::string configFrame = {});
  // Any other step (the command line's own waits).
  bool Ask(TStep step, const std::string& frame);

  // The device stopped answering in the middle of the update: it has failed
  // (for a caller whose own wait ran out).
  void GiveUpUpdate();
  // The caller stopped waiting for the answer to `step`: its operation ends
  // as unanswered now, and an answer that still comes is not told again.
  void GiveUp(TStep step);
  // The update under way, or the last one of this connection; null before one.
  const TFirmwareUpdate* Update() const { return FUpdate.get(); }
  bool Updating() const { return FState == lsUpdating; }
  // What the technician asked that has not been answered yet, or None.
  TOperation Operation() const;
  // The last operation that ended, with its outcome.
  const TOperationRecord& LastOperation() const { return FLast; }
  // Steps asked of the device and not yet answered.
  std::size_t PendingSteps() const { return FDialogue ? FDialogue->Pending() : 0; }
  std::size_t FreeSlots() const { return FDialogue ? FDialogue->FreeSlots() : 0; }

  // Takes every waiting entry off the reply and key queues and raises its
  // events. True when there was any.
  bool Pump();
  // One entry of the reply queue, as the exchange thread hands it on (also
  // without a connection: the entry's own name then tells what it answers).
  void Dispatch(const std::string& entry);
  // One key frame ("<key>" + bytes) of the key queue.
  void DispatchKey(const std::string& frame);

  // Whether the device behind the port is gone: a write failed on the port,
  // or (while the device is not answering) its name has left `ports`. When
  // it is, the link closes and raises LinkLost. Safe without a connection.
  bool CheckPort(const std::vector<std::string>& ports);

 private:
  bool Queue(TStep step, const std::string& frame);
  // Stops the thread, closes the port, drops the queues; no events.
  void Shut();
  void Take(const TEvent& event);
  void OnAsked(const TOutcome& outcome);
  void OnFirmware(const TOutcome& outcome);
  void OnGid(const TOutcome& outcome);
  void Record(TOperation operation, const TOutcome& outcome);
  // Tells the recorder; `image` only for a configuration read or written,
  // `gid` (hexadecimal) for a GID the device has just taken.
  void Report(TOperation operation, TOperationEnd end, const std::string& detail,
              std::string image = {}, const std::string& gid = {});
  // Every operation still waiting for its answer ends as `end`.
  void EndPending(TOperationEnd end, const std::string& detail);
  void Lost();
  // Close without telling the recorder of what was waiting.
  void CloseLink();

  ILinkEvents& FEvents;
  TMode FMode;
  TLinkState FState = lsDisconnected;
  TDeviceIdentity FIdentity;
  std::string FLoginPassword;
  std::unique_ptr<TRing> FTxQueue;
  std::unique_ptr<TRing> FRxQueue;
  std::unique_ptr<TRing> FKeyQueue;
  std::unique_ptr<TDialogue> FDialogue;
  TPortHandle FComHandle = kInvalidPortHandle;
  std::unique_ptr<TThreadCom> FComThread;
  TExchangeLog* FLog = nullptr;
  std::unique_ptr<TFirmwareUpdate> FUpdate;
  TOperationRecord FLast;
  IOperationRecorder* FRecorder = nullptr;
  // Configuration images sent and not yet answered, in order.
  std::vector<std::string> FWriting;
  // The GID last sent to be written (hexadecimal).
  std::string FGidWriting;
  // Operations given up by the caller whose answers have not come yet.
  std::vector<TOperation> FGivenUp;
};

// The operation a step belongs to (None for the login, version and the
// steps the link asks by itself).
TOperation OperationOf(TStep step);
// "Чтение конфигурации", "Запись конфигурации", ...
const char* OperationName(TOperation operation);

// A key frame of the key queue: the key's six bytes as 12 upper-case
// hexadecimal digits; none for a frame that is not a key or is cut short.
std::optional<std::string> KeyOfFrame(std::string_view frame);

// A GID read's data: its six bytes as hexadecimal; none when the device sent
// fewer, with the reason in `problem`.
std::optional<std::string> GidOfReply(std::string_view data, std::string* problem = nullptr);
// A GID of all zeros: none has been written into the device yet.
bool IsBlankGid(const std::string& hex);

// Whether a configuration file made for `file` may go into a device of
// `device`: the same hardware, and the same firmware unless the device runs
// none yet ("0.0", it takes any file of its hardware). OtherFirmware may be
// overridden by the technician; the others may not.
enum class TFileFit : std::uint8_t { Fits, BadFile, OtherDevice, OtherFirmware };
TFileFit FileFit(const TVersions& file, const TVersions& device);
