#include "register/recorder.h"

#include <exception>

#include "editors/config_file.h"
#include "editors/cp1251.h"
#include "editors/editor_select.h"
#include "editors/file_json.h"
#include "editors/kx_config.h"
#include "link/iso_time.h"
#include "register/push.h"
#include "register/shared_register.h"

#ifdef _WIN32
#include <cstdlib>

#include "link/win_text.h"
#else
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace {

// The image as the ".cfg" text the window would save; empty when no editor
// reads it (no editor for the versions, an image of another length).
std::string ConfigText(const std::string& image, const TVersions& versions) {
  if (image.empty()) return {};
  const std::unique_ptr<IKXConfig> model = ModelForVersions(versions.Hw, versions.Sw);
  if (!model) return {};
  try {
    model->FromDevice(image);
    return RenderConfigFile(model->ToJson(), versions);
  } catch (const std::exception&) {
    return {};
  }
}

bool SameDevice(const TDeviceIdentity& a, const TDeviceIdentity& b) {
  return a.Port == b.Port && a.Versions.Hw == b.Versions.Hw && a.Versions.Sw == b.Versions.Sw &&
         a.Gid == b.Gid;
}

}  // namespace

const char* OperationWord(TOperation operation) {
  switch (operation) {
    case TOperation::Read:
      return "read";
    case TOperation::Write:
      return "write";
    case TOperation::Flash:
      return "flash";
    case TOperation::Password:
      return "password";
    case TOperation::Gid:
      return "gid";
    case TOperation::None:
      break;
  }
  return "";
}

const char* EndWord(TOperationEnd end) {
  switch (end) {
    case TOperationEnd::Ok:
      return "ok";
    case TOperationEnd::Refused:
      return "refused";
    case TOperationEnd::NoAnswer:
      return "no-answer";
    case TOperationEnd::Lost:
      return "lost";
  }
  return "";
}

TRegisterRecord RecordOf(const TOperationReport& report, const std::string& technician,
                         const std::string& computer, const std::string& knownObject) {
  TRegisterRecord record;
  record.Id = NewRecordId();
  record.Time = IsoTime(report.Time);
  record.Technician = VisibleText(technician);
  record.Computer = VisibleText(computer);
  record.Port = VisibleText(report.Identity.Port);
  record.Model = DeviceModel(report.Identity.Versions.Hw);
  record.Hw = report.Identity.Versions.Hw;
  record.Sw = report.Identity.Versions.Sw;
  record.Gid = report.Identity.Gid;
  record.Operation = OperationWord(report.Operation);
  record.Outcome = EndWord(report.End);
  record.Detail = VisibleText(report.Detail);
  record.Config = ConfigText(report.Image, report.Identity.Versions);
  record.Object = record.Config.empty() ? knownObject : VisibleText(ObjectNumber(record.Config));
  return record;
}

std::string SystemUserName() {
#ifdef _WIN32
  if (const wchar_t* name = _wgetenv(L"USERNAME")) return Narrow(std::wstring(name));
  return {};
#else
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
    return entry->pw_name;
  if (const char* name = std::getenv("USER")) return name;
  return {};
#endif
}

std::string ComputerName() {
#ifdef _WIN32
  if (const wchar_t* name = _wgetenv(L"COMPUTERNAME")) return Narrow(std::wstring(name));
  return {};
#else
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
#endif
}

std::string SharedUrlOf(const TRecorderSettings& settings) {
  return IsSharedRegisterUrl(settings.Target) ? settings.Target : std::string();
}

std::string PushWaiting(const std::string& url, bool& unreachable) {
  unreachable = false;
  try {
    TLocalRegister local(DefaultRegisterPath());
    TSharedRegister shared(url);
    PushRecords(local, shared);
    return {};
  } catch (const TRegisterError& e) {
    unreachable = e.Unreachable();
    return e.what();
  } catch (const std::exception& e) {
    return e.what();
  }
}

TRegisterRecorder::TRegisterRecorder(const TRecorderSettings& settings)
    : FTechnician(settings.Technician.empty() ? SystemUserName() : settings.Technician),
      FComputer(settings.Computer.empty() ? ComputerName() : settings.Computer),
      FPushAtOnce(settings.PushAtOnce) {
  FSharedUrl = SharedUrlOf(settings);
  const bool ownFile = !settings.Target.empty() && FSharedUrl.empty();
  FLocal = std::make_unique<TLocalRegister>(ownFile ? settings.Target : DefaultRegisterPath());
}

TRegisterRecorder::~TRegisterRecorder() = default;

void TRegisterRecorder::OperationEnded(const TOperationReport& report) {
  try {
    if (!SameDevice(report.Identity, FObjectOf)) FObject.clear();
    const TRegisterRecord record = RecordOf(report, FTechnician, FComputer, FObject);
    FLocal->Add(record);
    FFailure.clear();
    FObject = record.Object;
    FObjectOf = report.Identity;
  } catch (const std::exception& e) {
    FFailure = e.what();
    return;
  }
  if (FPushAtOnce) Push();
}

std::set<std::string> TRegisterRecorder::ObjectsWritten(std::string* sharedProblem) {
  return Known(&IRegister::ObjectsWritten, sharedProblem);
}

std::set<std::string> TRegisterRecorder::GidsKnown(std::string* sharedProblem) {
  return Known(&IRegister::GidsKnown, sharedProblem);
}

std::set<std::string> TRegisterRecorder::Known(std::vector<std::string> (IRegister::*ask)(),
                                               std::string* sharedProblem) {
  const std::vector<std::string> local = (*FLocal.*ask)();
  std::set<std::string> known(local.begin(), local.end());
  if (sharedProblem) sharedProblem->clear();
  if (FSharedUrl.empty()) return known;
  try {
    if (!FShared) FShared = std::make_unique<TSharedRegister>(FSharedUrl);
    const std::vector<std::string> shared = (*FShared.*ask)();
    known.insert(shared.begin(), shared.end());
  } catch (const std::exception& e) {
    FShared.reset();
    if (sharedProblem) *sharedProblem = e.what();
  }
  return known;
}

bool TRegisterRecorder::Push() {
  if (FSharedUrl.empty()) return true;
  try {
    if (!FShared) FShared = std::make_unique<TSharedRegister>(FSharedUrl);
    PushRecords(*FLocal, *FShared);
    FWaiting.clear();
    return true;
  } catch (const TRegisterError& e) {
    // A connection that failed is made anew next time.
    FShared.reset();
    if (e.Unreachable()) {
      FWaiting = e.what();
    } else {
      FFailure = e.what();
    }
  } catch (const std::exception& e) {
    FShared.reset();
    FFailure = e.what();
  }
  return false;
}
