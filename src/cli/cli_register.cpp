/*
 * Serves the register on the command line in two ways. For a device command, TCliRecords opens a
 * recorder on first demand, and Finish, called after the work, turns its state into messages and
 * an exit code. For the register's own commands, RegisterCommandOutput opens what the subcommand
 * needs and returns the text to print. Both find their target through the same option and
 * environment lookup, and register errors leave as TCliFailure.
 */
#include "cli/cli_register.h"

#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>

#include "cli/cli_failure.h"
#include "register/local_register.h"
#include "register/push.h"
#include "register/recorder.h"
#include "register/shared_register.h"

#ifdef _WIN32
#include "link/win_text.h"
#endif

namespace {

constexpr const char* kRegisterVariable = "TUNEWELL_REGISTER";

// --register, else TUNEWELL_REGISTER, else empty (this computer's register).
std::string Target(const TCliOptions& options) {
  // An option given as an empty string still wins, so OpenForReading then uses the default path
  // even when the variable is set.
  if (options.Register) return *options.Register;
#ifdef _WIN32
  // In UTF-8, as the command line's own arguments are.
  const wchar_t* named = _wgetenv(L"TUNEWELL_REGISTER");
  return named != nullptr ? Narrow(std::wstring(named)) : "";
#else
  const char* named = std::getenv(kRegisterVariable);
  return named != nullptr ? named : "";
#endif
}

// An unreachable register shares the exit code of a missing device; other register errors count as
// bad input. Being noreturn, it lets RegisterCommandOutput end in its catch without a return.
[[noreturn]] void Failed(const TRegisterError& e) {
  throw TCliFailure(e.Unreachable() ? kExitNoDevice : kExitBadInput, e.what());
}

std::unique_ptr<IRegister> OpenForReading(const TCliOptions& options) {
  const std::string target = Target(options);
  return OpenRegister(target.empty() ? DefaultRegisterPath() : target);
}

// One line a record: the columns a technician scans for, the id's first
// eight characters being enough for `show`.
std::string ListLine(const TRegisterRecord& r) {
  std::string line = r.Time + "  " + r.Id.substr(0, 8) + "  " + (r.Model.empty() ? "?" : r.Model) +
                     " " + r.Hw + "/" + r.Sw + "  " + r.Operation + " " + r.Outcome;
  // Empty fields are dropped with their labels, so what follows the outcome shifts from record to
  // record.
  if (!r.Object.empty()) line += "  объект " + r.Object;
  if (!r.Gid.empty()) line += "  GID " + r.Gid;
  line += "  " + r.Technician + "@" + r.Computer;
  if (!r.Detail.empty()) line += "  " + r.Detail;
  return line + "\n";
}

std::string List(IRegister& source, const TCliOptions& options) {
  TRegisterFilter filter;
  filter.Object = options.Object;
  filter.Gid = options.Gid;
  filter.Model = options.Model;
  filter.Since = options.Since;
  const std::vector<TRegisterRecord> records = source.List(filter);
  if (!options.Json) {
    std::string text;
    for (const TRegisterRecord& r : records) text += ListLine(r);
    return text;
  }
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const TRegisterRecord& r : records)
    array.push_back({{"id", r.Id},
                     {"time", r.Time},
                     {"technician", r.Technician},
                     {"computer", r.Computer},
                     {"port", r.Port},
                     {"model", r.Model},
                     {"hw", r.Hw},
                     {"sw", r.Sw},
                     {"gid", r.Gid},
                     {"object", r.Object},
                     {"operation", r.Operation},
                     {"outcome", r.Outcome},
                     {"detail", r.Detail}});
  return array.dump(2) + "\n";
}

std::string Census(IRegister& source, const TCliOptions& options) {
  const std::vector<TCensusRow> rows = source.Census();
  if (!options.Json) {
    std::string text;
    for (const TCensusRow& row : rows) {
      text += (row.Model.empty() ? "?" : row.Model) + "  ПО " + row.Sw + "  приборов: " +
              std::to_string(row.Devices);
      if (row.Unidentified != 0)
        text += ", записей без GID и номера объекта: " + std::to_string(row.Unidentified);
      text += "\n";
    }
    return text;
  }
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const TCensusRow& row : rows)
    array.push_back({{"model", row.Model},
                     {"sw", row.Sw},
                     {"devices", row.Devices},
                     {"unidentified", row.Unidentified}});
  return array.dump(2) + "\n";
}

std::string Push(const TCliOptions& options) {
  // Args[0] is the subcommand itself, so the address is Args[1]. A target that is not a shared
  // register's is refused below, before either register is opened.
  const std::string url = options.Args.size() > 1 ? options.Args[1] : Target(options);
  if (!IsSharedRegisterUrl(url))
    throw TCliFailure(kExitUsage,
                      "Не указан общий реестр: register push postgresql://... или " +
                          std::string(kRegisterVariable) +
                          ".\nПодробнее: tunewell-cli register --help");
  // Records are taken from the default local path; --register here names only where they go.
  TLocalRegister local(DefaultRegisterPath());
  TSharedRegister shared(url);
  const std::size_t sent = PushRecords(local, shared);
  return "Отправлено в общий реестр " + ShownRegisterUrl(url) + ": " + std::to_string(sent) +
         " зап.\n";
}

}  // namespace

// Keeping the recorder behind TState spares the header its type, and lets the build without a
// register define an empty TState instead.
struct TCliRecords::TState {
  std::unique_ptr<TRegisterRecorder> Recorder;
};

TCliRecords::TCliRecords(const TCliOptions& options)
    : FOptions(options), FState(std::make_unique<TState>()) {}

// Defaulted here and not in the header because unique_ptr needs the complete TState to delete it.
TCliRecords::~TCliRecords() = default;

// The pointer stays owned by this object and must not be used after it is gone. A failed opening
// leaves the state empty, so the next call tries again.
IOperationRecorder* TCliRecords::Recorder() {
  if (FOptions.NoRegister) return nullptr;
  if (!FState->Recorder) {
    TRecorderSettings settings;
    settings.Target = Target(FOptions);
    settings.Technician = FOptions.Technician.value_or("");
    try {
      FState->Recorder = std::make_unique<TRegisterRecorder>(settings);
    } catch (const std::exception& e) {
      throw TCliFailure(kExitBadInput, std::string(e.what()) +
                                           "\nЧтобы работать без реестра, добавьте --no-register.");
    }
  }
  return FState->Recorder.get();
}

int TCliRecords::Finish(int code, std::ostream& err, std::string& message) {
  const TRegisterRecorder* recorder = FState->Recorder.get();
  if (recorder == nullptr) return code;
  auto say = [&err, &message](const std::string& text) {
    err << text << '\n';
    message += (message.empty() ? "" : "\n") + text;
  };
  if (!recorder->Failure().empty()) {
    say("Реестр не принял запись: " + recorder->Failure());
    // Only success is replaced; an earlier failure keeps its own code.
    if (code == kExitOk) code = kExitBadInput;
  }
  // Waiting records do not change the code: a command that succeeded still ends with success.
  if (!recorder->Waiting().empty())
    say("Общий реестр недоступен (" + recorder->Waiting() +
        "); записи сохранены на этом компьютере и будут отправлены при следующей операции.");
  return code;
}

std::string RegisterCommandOutput(const TCliOptions& options) {
  const std::string& sub = options.Args.at(0);
  try {
    // Push comes before OpenForReading because it opens both of its registers itself.
    if (sub == "push") return Push(options);
    const std::unique_ptr<IRegister> source = OpenForReading(options);
    if (sub == "list") return List(*source, options);
    if (sub == "census") return Census(*source, options);
    // A name other than the three above lands here and is treated as show, with Args[1] passed to
    // Find. A record without a configuration is an error, not empty output.
    const TRegisterRecord record = source->Find(options.Args.at(1));
    if (record.Config.empty())
      throw TCliFailure(kExitBadInput, "У записи " + record.Id + " (" + record.Operation + ", " +
                                           record.Outcome + ") нет конфигурации.");
    return record.Config;
  } catch (const TRegisterError& e) {
    Failed(e);
  }
}
