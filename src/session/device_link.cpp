#include "session/device_link.h"

#include <algorithm>
#include <utility>

#include "editors/model_card.h"
#include "link/codec.h"
#include "link/exchange_log.h"
#include "session/protocol.h"

TOperation OperationOf(TStep step) {
  switch (step) {
    case TStep::ConfigRead:
      return TOperation::Read;
    case TStep::ConfigWrite:
      return TOperation::Write;
    case TStep::Password:
      return TOperation::Password;
    case TStep::GidWrite:
      return TOperation::Gid;
    case TStep::FirmwareInit:
    case TStep::FirmwareBlock:
      return TOperation::Flash;
    default:
      return TOperation::None;
  }
}

const char* OperationName(TOperation operation) {
  switch (operation) {
    case TOperation::Read:
      return "Чтение конфигурации";
    case TOperation::Write:
      return "Запись конфигурации";
    case TOperation::Password:
      return "Смена пароля";
    case TOperation::Gid:
      return "Запись GID";
    case TOperation::Flash:
      return "Запись прошивки";
    case TOperation::None:
      break;
  }
  return "";
}

std::optional<std::string> KeyOfFrame(std::string_view frame) {
  constexpr std::size_t kKeyBytes = 6;
  std::string label = "<";  // appended: see DataOfRequest (-Wrestrict)
  label.append(kKeyFrame).append(">");
  if (!frame.starts_with(label) || frame.size() < label.size() + kKeyBytes) return std::nullopt;
  return HexEncode(frame.substr(label.size(), kKeyBytes));
}

std::optional<std::string> GidOfReply(std::string_view data, std::string* problem) {
  if (data.size() < kGidBytes) {
    if (problem != nullptr)
      *problem = kShortGidText + std::to_string(data.size()) + " " + BytesWord(data.size()) +
                 " из " + std::to_string(kGidBytes) + ".";
    return std::nullopt;
  }
  return HexEncode(data.substr(0, kGidBytes));
}

bool IsBlankGid(const std::string& hex) {
  return std::all_of(hex.begin(), hex.end(), [](char c) { return c == '0'; });
}

TFileFit FileFit(const TVersions& file, const TVersions& device) {
  if (file.Hw.empty() || file.Sw.empty()) return TFileFit::BadFile;
  if (file.Hw != device.Hw) return TFileFit::OtherDevice;
  if (file.Sw != device.Sw && !NoFirmware(device.Sw)) return TFileFit::OtherFirmware;
  return TFileFit::Fits;
}

TDeviceLink::TDeviceLink(ILinkEvents& events, TMode mode)
    : FEvents(events), FMode(mode), FLoginPassword(kDefaultPassword) {}

TDeviceLink::~TDeviceLink() {
  // No events from a link that is going away: its front end may be, too.
  FState = lsDisconnected;
  Shut();
}

void TDeviceLink::Shut() {
  if (FComThread) {
    FComThread->Terminate();
    FComThread->WaitFor();
    FComThread.reset();
  }
  if (FComHandle != kInvalidPortHandle) {
    CloseSerialPort(FComHandle);
    if (FLog) FLog->PortClosed();
  }
  FComHandle = kInvalidPortHandle;
  FLog = nullptr;
  // The queues go only after the thread that used them has ended.
  FDialogue.reset();
  FTxQueue.reset();
  FRxQueue.reset();
  FKeyQueue.reset();
}

bool TDeviceLink::Open(const std::string& port, std::string& reason, TExchangeLog* log,
                       TThreadCom::TOnEntry wake) {
  if (IsOpen()) Close();
  const std::string path = PortDevicePath(port);
  if (!OpenSerialPort(path, FComHandle, kBaudRate, &reason)) {
    if (FComHandle != kInvalidPortHandle) CloseSerialPort(FComHandle);
    FComHandle = kInvalidPortHandle;
    if (log) log->Event("port " + path + " not opened");
    return false;
  }
  FLog = log;
  if (FLog) FLog->PortOpened(path);
  FTxQueue = std::make_unique<TRing>(kQueueCapacity);
  FRxQueue = std::make_unique<TRing>(kQueueCapacity);
  FKeyQueue = std::make_unique<TRing>(kQueueCapacity);
  FDialogue = std::make_unique<TDialogue>(*FTxQueue);
  FUpdate.reset();
  FWriting.clear();
  FGidWriting.clear();
  FGivenUp.clear();
  FIdentity = {};
  FIdentity.Port = port;
  FComThread = std::make_unique<TThreadCom>(FComHandle, *FTxQueue, *FRxQueue, *FKeyQueue, FLog,
                                            std::move(wake));
  SetLinkState(lsConnecting);
  return true;
}

void TDeviceLink::Close() {
  // What was still waiting for the device ends here, before its identity goes.
  EndPending(TOperationEnd::Lost, kClosedBeforeAnswerText);
  CloseLink();
}

void TDeviceLink::CloseLink() {
  SetLinkState(lsDisconnected);
  Shut();
  FIdentity = {};
}

void TDeviceLink::SetLinkState(TLinkState state) {
  const TLinkState from = FState;
  if (state != from) {
    FState = state;
    if (state == lsAwaitingLogin) {
      // A restart (after an update, or after the device went quiet) means the
      // factory password again in the window; the command line keeps its own.
      if (FMode == TMode::Watch) FLoginPassword = kDefaultPassword;
      Queue(TStep::Login, LoginRequest(FLoginPassword));
    } else if (state == lsLoggedIn && FMode == TMode::Watch && KeepsGid(FIdentity.Versions.Hw)) {
      ReadGid();
    }
  }
  FEvents.LinkStateChanged(from, state);
}

bool TDeviceLink::Queue(TStep step, const std::string& frame) {
  // Nothing may slip in between the blocks of an update.
  if (!FDialogue || FState == lsUpdating) return false;
  if (!FDialogue->Ask(step, frame)) return false;
  if (step == TStep::ConfigWrite) FWriting.push_back(DataOfRequest(frame, kConfigCommand));
  if (step == TStep::GidWrite) FGidWriting = HexEncode(DataOfRequest(frame, kProducerCommand));
  return true;
}

bool TDeviceLink::Ask(TStep step, const std::string& frame) {
  return Queue(step, frame);
}

bool TDeviceLink::Login(const std::string& passwordBytes) {
  return Queue(TStep::Login, LoginRequest(passwordBytes));
}

bool TDeviceLink::ReadConfig() {
  return Queue(TStep::ConfigRead, ConfigReadRequest());
}

bool TDeviceLink::WriteConfig(const std::string& frame) {
  return Queue(TStep::ConfigWrite, frame);
}

bool TDeviceLink::ChangePassword(const std::string& passwordBytes) {
  return Queue(TStep::Password, PasswordRequest(passwordBytes));
}

bool TDeviceLink::ReadGid() {
  return Queue(TStep::GidRead, GidReadRequest());
}

bool TDeviceLink::WriteGid(const std::string& gidBytes) {
  return Queue(TStep::GidWrite, GidWriteRequest(gidBytes));
}

bool TDeviceLink::AskVersion() {
  return Queue(TStep::Version, VersionRequest());
}

bool TDeviceLink::StartFirmware(std::vector<std::string> blocks, std::string configFrame) {
  if (!FDialogue || FState != lsLoggedIn) return false;
  auto update = std::make_unique<TFirmwareUpdate>(std::move(blocks), std::move(configFrame));
  // The commands go into the queue in one step: the exchange thread never
  // sees a gap in which it would poll the device in the middle of the update.
  if (!FDialogue->AskChain(update->Chain())) return false;
  FUpdate = std::move(update);
  SetLinkState(lsUpdating);
  return true;
}

TOperation TDeviceLink::Operation() const {
  if (FState == lsUpdating) return TOperation::Flash;
  if (!FDialogue) return TOperation::None;
  for (const TStep step : {TStep::ConfigRead, TStep::ConfigWrite, TStep::Password, TStep::GidWrite})
    if (FDialogue->IsPending(step)) return OperationOf(step);
  return TOperation::None;
}

bool TDeviceLink::Pump() {
  bool any = false;
  // Each entry may close the link (a lost port) or change what is asked.
  while (FRxQueue && !FRxQueue->IsEmpty()) {
    Dispatch(FRxQueue->Pop());
    any = true;
  }
  while (FKeyQueue && !FKeyQueue->IsEmpty()) {
    DispatchKey(FKeyQueue->Pop());
    any = true;
  }
  return any;
}

void TDeviceLink::DispatchKey(const std::string& frame) {
  // Keys presented before the login are nobody's business.
  if (FState != lsLoggedIn) return;
  if (const std::optional<std::string> key = KeyOfFrame(frame)) FEvents.KeyPresented(*key);
}

void TDeviceLink::Dispatch(const std::string& entry) {
  Take(FDialogue ? FDialogue->Take(entry) : TDialogue::Unasked(entry));
}

void TDeviceLink::Take(const TEvent& event) {
  if (event.IdleTimeout) {
    // The device has gone quiet. An update waiting for it has failed.
    if (FState == lsUpdating) OnFirmware(TOutcome{});
    if (FState != lsDisconnected) SetLinkState(lsConnecting);
    return;
  }
  const TOutcome& outcome = *event.Outcome;
  const bool firmware = outcome.Step == TStep::FirmwareInit ||
                        outcome.Step == TStep::FirmwareBlock ||
                        (outcome.Step == TStep::None && FState == lsUpdating);
  if (event.Asked) Record(OperationOf(outcome.Step), outcome);
  const bool open = IsOpen();
  FEvents.StepEnded(outcome, event.Asked);
  for (const TOutcome& dropped : event.Dropped) FEvents.StepEnded(dropped, true);
  // The front end may have closed the link on what it was told.
  if (open && !IsOpen()) return;
  if (firmware) {
    OnFirmware(outcome);
    for (const TOutcome& dropped : event.Dropped) OnFirmware(dropped);
    return;
  }
  OnAsked(outcome);
}

namespace {

TOperationEnd EndOf(const TOutcome& outcome) {
  switch (outcome.Kind) {
    case TOutcomeKind::Ok:
    case TOutcomeKind::Data:
      return TOperationEnd::Ok;
    case TOutcomeKind::Refused:
    case TOutcomeKind::NotSent:
      return TOperationEnd::Refused;
    case TOutcomeKind::NoAnswer:
    case TOutcomeKind::Malformed:
      break;
  }
  return TOperationEnd::NoAnswer;
}

}  // namespace

void TDeviceLink::Record(TOperation operation, const TOutcome& outcome) {
  if (operation == TOperation::None || operation == TOperation::Flash) return;
  // A write's image is kept whatever its answer: what was tried is worth knowing.
  std::string image;
  if (operation == TOperation::Write && !FWriting.empty()) {
    image = std::move(FWriting.front());
    FWriting.erase(FWriting.begin());
  }
  FLast.Operation = operation;
  FLast.Ok = outcome.Succeeded();
  FLast.Text = outcome.Succeeded() ? std::string() : FailureText(outcome);
  FLast.Time = std::chrono::system_clock::now();
  // An answer the caller stopped waiting for has been told as unanswered.
  if (const auto given = std::find(FGivenUp.begin(), FGivenUp.end(), operation);
      given != FGivenUp.end()) {
    FGivenUp.erase(given);
    return;
  }
  if (operation == TOperation::Read && outcome.Succeeded()) image = outcome.Value;
  // A device given a GID is known by it from now on.
  const std::string gid = operation == TOperation::Gid && outcome.Succeeded() ? FGidWriting : "";
  Report(operation, EndOf(outcome), FLast.Text, std::move(image), gid);
}

void TDeviceLink::Report(TOperation operation, TOperationEnd end, const std::string& detail,
                         std::string image, const std::string& gid) {
  if (FRecorder == nullptr) return;
  TOperationReport report;
  report.Operation = operation;
  report.End = end;
  report.Detail = end == TOperationEnd::Ok ? std::string() : detail;
  report.Identity = FIdentity;
  if (!gid.empty()) report.Identity.Gid = gid;
  report.Image = std::move(image);
  report.Time = std::chrono::system_clock::now();
  FRecorder->OperationEnded(report);
}

void TDeviceLink::GiveUp(TStep step) {
  const TOperation operation = OperationOf(step);
  if (operation == TOperation::None || operation == TOperation::Flash) return;
  if (!FDialogue || !FDialogue->IsPending(step)) return;
  std::string image;
  if (operation == TOperation::Write && !FWriting.empty()) image = FWriting.front();
  FGivenUp.push_back(operation);
  Report(operation, TOperationEnd::NoAnswer, kNoAnswerText, std::move(image));
}

void TDeviceLink::EndPending(TOperationEnd end, const std::string& detail) {
  if (FState == lsUpdating && FUpdate) {
    Report(TOperation::Flash, end, detail);
    return;
  }
  if (!FDialogue) return;
  for (const TStep step :
       {TStep::ConfigRead, TStep::ConfigWrite, TStep::Password, TStep::GidWrite}) {
    if (!FDialogue->IsPending(step)) continue;
    const TOperation operation = OperationOf(step);
    if (const auto given = std::find(FGivenUp.begin(), FGivenUp.end(), operation);
        given != FGivenUp.end()) {
      FGivenUp.erase(given);
      continue;
    }
    std::string image;
    if (operation == TOperation::Write && !FWriting.empty()) image = FWriting.front();
    Report(operation, end, detail, std::move(image));
  }
}

void TDeviceLink::OnAsked(const TOutcome& outcome) {
  if (outcome.Kind == TOutcomeKind::NoAnswer) {
    if (FState != lsDisconnected) SetLinkState(lsConnecting);
    return;
  }
  switch (outcome.Step) {
    case TStep::Version:
      // The window logs in on any answer (a short report is told, then
      // waited out); the command line only on a report it can read.
      if (FState == lsConnecting && (outcome.Succeeded() || FMode == TMode::Watch))
        SetLinkState(lsAwaitingLogin);
      if (!outcome.Succeeded()) return;
      {
        const TVersions versions = VersionsFromReport(outcome.Value);
        // Another device (or the same in another firmware): what was known
        // of the last one no longer holds.
        if (versions.Hw != FIdentity.Versions.Hw || versions.Sw != FIdentity.Versions.Sw)
          FIdentity.Gid.clear();
        FIdentity.Versions = versions;
        // From here on the command line's device hears only what it is asked.
        if (FMode == TMode::Wait && FComThread) FComThread->SetIdlePolling(false);
        FEvents.DeviceReported(versions);
      }
      return;
    case TStep::Login:
      if (outcome.Succeeded())
        SetLinkState(lsLoggedIn);
      else if (outcome.Kind == TOutcomeKind::Refused)
        SetLinkState(lsAwaitingLogin);
      else if (FState == lsAwaitingLogin && FMode == TMode::Watch)
        // A damaged answer to the login leaves the technician the login
        // dialog to try again, rather than a window waiting for nothing.
        SetLinkState(lsAwaitingLogin);
      return;
    case TStep::GidRead:
    case TStep::GidWrite:
      OnGid(outcome);
      return;
    default:
      return;
  }
}

void TDeviceLink::OnGid(const TOutcome& outcome) {
  if (outcome.Step == TStep::GidWrite) {
    // What the device now holds is read back, so that the title shows it.
    if (outcome.Succeeded() && FMode == TMode::Watch) ReadGid();
    return;
  }
  if (!outcome.Succeeded()) return;
  if (FState == lsConnecting) SetLinkState(lsAwaitingLogin);
  if (!KeepsGid(FIdentity.Versions.Hw)) return;
  std::string problem;
  const std::optional<std::string> hex = GidOfReply(outcome.Value, &problem);
  if (!hex) {
    FIdentity.Gid.clear();
    FEvents.GidUnreadable(problem);
    return;
  }
  FIdentity.Gid = IsBlankGid(*hex) ? std::string() : *hex;
  FEvents.GidReported(FIdentity.Gid);
}

void TDeviceLink::OnFirmware(const TOutcome& outcome) {
  if (!FUpdate || FState != lsUpdating) return;
  const TFirmwareUpdate::TState state = FUpdate->Take(outcome);
  if (state == TFirmwareUpdate::TState::Running) {
    FEvents.FirmwareAdvanced(*FUpdate);
    return;
  }
  FLast.Operation = TOperation::Flash;
  FLast.Ok = state == TFirmwareUpdate::TState::Written;
  FLast.Text = FLast.Ok ? std::string() : FUpdate->FailureText();
  FLast.Time = std::chrono::system_clock::now();
  Report(TOperation::Flash,
         FLast.Ok                 ? TOperationEnd::Ok
         : FUpdate->FailedSilent() ? TOperationEnd::NoAnswer
                                   : TOperationEnd::Refused,
         FLast.Text);
  // The device restarts after a finished update, and after a failed one it
  // must be logged in again as well; a silent one is waited for.
  if (FMode == TMode::Watch) {
    SetLinkState(FUpdate->FailedSilent() ? lsConnecting : lsAwaitingLogin);
    // The version is asked again: the device ends an update at the first
    // version request after its blocks, and new firmware may need another
    // editor.
    AskVersion();
  } else {
    SetLinkState(lsLoggedIn);
  }
  FEvents.FirmwareAdvanced(*FUpdate);
}

void TDeviceLink::GiveUpUpdate() {
  if (FState == lsUpdating) OnFirmware(TOutcome{});
}

bool TDeviceLink::CheckPort(const std::vector<std::string>& ports) {
  if (!FComThread) return false;
  bool lost = FComThread->PortLost();
  // A port back under its name after a pulled cable is not the one held
  // open: waiting on the old handle would never find the device again.
  if (!lost && FState == lsConnecting)
    lost = std::find(ports.begin(), ports.end(), FIdentity.Port) == ports.end();
  if (lost) Lost();
  return lost;
}

void TDeviceLink::Lost() {
  const bool updating = FState == lsUpdating && FUpdate;
  EndPending(TOperationEnd::Lost, kLinkLostText);
  if (updating) {
    FUpdate->Take(TOutcome{});
    FLast.Operation = TOperation::Flash;
    FLast.Ok = false;
    FLast.Text = kLinkLostText;
    FLast.Time = std::chrono::system_clock::now();
  }
  CloseLink();
  FEvents.LinkLost(updating ? FUpdate.get() : nullptr);
}
