// The commands of tunewell-cli. They follow the window's own flows (save,
// open and write of a configuration, password change) with the window's
// messages, and choose editors only through ChooseEditor / CreateConfigModel,
// so every model the project gains is served here without change.

#include "cli/cli.h"

#include <chrono>
#include <ctime>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>

#include "session/write_journal.h"
#include "cli/cli_keys.h"
#include "cli/cli_register.h"
#include "cli/cli_set.h"
#include "editors/config_diff.h"
#include "editors/config_file.h"
#include "editors/config_report.h"
#include "editors/cp1251.h"
#include "editors/editor_select.h"
#include "editors/firmware_file.h"
#include "editors/kx_config.h"
#include "editors/model_cards.h"
#include "link/codec.h"
#include "link/serial_port.h"
#include "session/device_session.h"
#include "session/firmware_converter.h"
#include "session/firmware_update.h"
#include "session/outcome.h"
#include "session/protocol.h"

namespace {

// The window's texts.
constexpr const char* kNoCable = kNoCableText;
constexpr const char* kBadFile = kBadFileText;
constexpr const char* kLoadError = kLoadErrorText;

// The command line's own texts.
constexpr const char* kVerified = kVerifiedText;
constexpr const char* kNotVerified =
    "Проверка не пройдена: прибор хранит не то, что записано (отличия выше).";
constexpr const char* kOnlyHiddenDiffer = kOnlyHiddenDifferText;
// Follows kNoCable when a device command found no port to take.
constexpr const char* kNamePortHint =
    "Укажите порт прибора ключом -p ПОРТ; какие порты видны, выводит tunewell-cli ports.";
constexpr const char* kStdinUnreadable = "Не удалось прочитать stdin.";
constexpr const char* kStdinName = "stdin";
constexpr const char* kFirmwareCancelled = "Смена прошивки отменена.";
constexpr const char* kImageToTerminal =
    "Двоичный образ не выводится в терминал: укажите файл ключом -o или перенаправьте\n"
    "вывод (> image.bin).\nПодробнее: tunewell-cli encode --help";
constexpr const char* kForceHint = "\nЧтобы записать всё равно, добавьте --force.";

struct TContext {
  const TCliOptions& Options;
  std::istream& In;
  std::ostream& Out;
  std::ostream& Err;
  bool ErrIsTerminal;
  bool OutIsTerminal;
  // Set when the exchange log lost lines: the command must not end as if
  // its record were whole.
  std::string* LogProblem;
  // The journal's line of this write, filled as things become known; null
  // without --journal.
  TJournalEntry* Journal = nullptr;
  // Where the operations on the device are recorded.
  TCliRecords* Records = nullptr;
};

// Ends the command for an outcome that is not a success: silence and broken
// frames are exit 3, a device that said no is exit 1.
[[noreturn]] void Fail(const TOutcome& outcome, const std::string& message) {
  throw TCliFailure(outcome.Unanswered() ? kExitNoDevice : kExitRefused, message);
}

// The outcome when it succeeded; otherwise the command ends with its usual text.
const TOutcome& Require(const TOutcome& outcome) {
  if (!outcome.Succeeded()) Fail(outcome, FailureText(outcome));
  return outcome;
}

// A password typed in the terminal as the device takes it; one that cannot be
// sent as typed is refused.
std::string PasswordForDevice(const std::string& typed, const std::string& command) {
  std::string bytes;
  std::string problem;
  if (!DevicePassword(typed, bytes, problem))
    throw TCliFailure(kExitUsage, problem + "\nПодробнее: tunewell-cli " + command + " --help");
  return bytes;
}

std::string ChoosePort(const TContext& c) {
  if (c.Options.Port) return *c.Options.Port;
  // As the connect button does: one port is taken at once.
  const std::vector<std::string> ports = EnumVirtualComPorts();
  if (ports.empty()) throw TCliFailure(kExitNoDevice, std::string(kNoCable) + "\n" + kNamePortHint);
  if (ports.size() > 1) {
    std::string names;
    for (const std::string& p : ports) names += (names.empty() ? "" : ", ") + p;
    throw TCliFailure(kExitUsage,
                      "Найдено несколько портов (" + names + "); укажите нужный ключом -p.");
  }
  return ports.front();
}

// Opens the port, waits for the device and logs in.
struct TLoggedIn {
  explicit TLoggedIn(const TContext& c)
      : Password(c.Options.Password ? PasswordForDevice(*c.Options.Password, c.Options.Command)
                                    : kDefaultPassword),
        Port(ChoosePort(c)),
        // A register that cannot be opened stops the command before the port is.
        Recorder(c.Records ? c.Records->Recorder() : nullptr),
        Session(Open(c, Port, Password)),
        LogProblem(c.LogProblem) {
    Session->Link().SetRecorder(Recorder);
    if (c.Journal) c.Journal->Port = Port;
    const std::optional<TVersions> versions = Session->WaitForDevice();
    if (!versions) throw TCliFailure(kExitNoDevice, kNoAnswerText);
    Versions = *versions;
    // Known before the login, so that a refused one is recorded with them.
    if (c.Journal) {
      c.Journal->Editor = EditorName(ChooseEditor(Versions.Hw, Versions.Sw).Kind);
      c.Journal->Hw = Versions.Hw;
      c.Journal->Sw = Versions.Sw;
    }
    // The link has sent the login as soon as the device answered.
    Require(Session->Login());
  }
  ~TLoggedIn() {
    // The log's last line is written as the link closes.
    const std::string problem = Session->Close();
    if (LogProblem != nullptr && LogProblem->empty()) *LogProblem = problem;
  }
  TLoggedIn(const TLoggedIn&) = delete;
  TLoggedIn& operator=(const TLoggedIn&) = delete;

  static std::unique_ptr<TDeviceSession> Open(const TContext& c, const std::string& port,
                                              const std::string& password) {
    try {
      return std::make_unique<TDeviceSession>(port, password, c.Options.Log);
    } catch (const TLinkFailure& e) {
      throw TCliFailure(e.Kind() == TLinkFailure::TKind::Log ? kExitBadInput : kExitNoDevice,
                        e.what());
    }
  }

  std::string Password;  // checked before the port is opened
  std::string Port;
  IOperationRecorder* Recorder;  // outlives the session
  std::unique_ptr<TDeviceSession> Session;
  TVersions Versions;
  std::string* LogProblem;
};

// The model for the versions, initialised with its variant.
std::unique_ptr<IKXConfig> ModelFor(const TVersions& versions) {
  std::unique_ptr<IKXConfig> model = ModelForVersions(versions.Hw, versions.Sw);
  if (!model)
    throw TCliFailure(kExitBadInput,
                      "Нет редактора для прибора " + DeviceTitle(versions.Hw, versions.Sw) + " (" +
                          EditorName(ChooseEditor(versions.Hw, versions.Sw).Kind) + ").");
  return model;
}

// A file by its name, refused when it holds more than `limit`.
std::string ReadNamedFile(const std::string& name, const TFileLimit& limit) {
  std::string data, error;
  if (!ReadWholeFile(name, data, error, limit)) throw TCliFailure(kExitBadInput, error);
  return data;
}

// A file, or stdin for "-", refused when it holds more than `limit`.
std::string ReadInput(const TContext& c, const std::string& name, const TFileLimit& limit) {
  if (name == "-") {
    std::string data;
    char buffer[65536];
    while (data.size() <= limit.Bytes && c.In.read(buffer, sizeof buffer).gcount() > 0)
      data.append(buffer, static_cast<std::size_t>(c.In.gcount()));
    if (c.In.bad()) throw TCliFailure(kExitBadInput, kStdinUnreadable);
    if (data.size() > limit.Bytes)
      throw TCliFailure(kExitBadInput, FileTooLargeText(kStdinName, limit));
    return data;
  }
  return ReadNamedFile(name, limit);
}

// Whether the command's output goes to stdout: no -o, or "-o -".
bool ToStdout(const TContext& c) {
  return !c.Options.Output || *c.Options.Output == "-";
}

void WriteOutput(const TContext& c, const std::string& data) {
  if (ToStdout(c)) {
    c.Out.write(data.data(), static_cast<std::streamsize>(data.size()));
    c.Out.flush();
    if (!c.Out) throw TCliFailure(kExitBadInput, "Не удалось вывести результат.");
    return;
  }
  std::string error;
  if (!WriteFileAtomically(*c.Options.Output, data, error)) throw TCliFailure(kExitBadInput, error);
}

// The versions a configuration file's text is for. Without both the file is
// refused as no configuration file, `named` after the window's text, then the
// reason where there is one (a repeated key, a version with a control
// character).
TVersions FileVersions(const std::string& text, const std::string& named = {}) {
  std::string why;
  const TVersions versions = ReadFileVersions(text, &why);
  if (versions.Hw.empty() || versions.Sw.empty())
    throw TCliFailure(kExitBadInput, kBadFile + named + (why.empty() ? "" : "\n" + why));
  return versions;
}

// The editor of `versions` filled from a configuration image.
std::unique_ptr<IKXConfig> DecodeModel(const std::string& image, const TVersions& versions) {
  std::unique_ptr<IKXConfig> model = ModelFor(versions);
  try {
    model->FromDevice(image);
  } catch (const std::exception& e) {
    throw TCliFailure(kExitBadInput, std::string(kConfigReadErrorText) + "\n" + e.what());
  }
  return model;
}

// The configuration image as a file's text, as the window's save flow writes it.
std::string DecodeImage(const std::string& image, const TVersions& versions) {
  return RenderConfigFile(DecodeModel(image, versions)->ToJson(), versions);
}

// A file's text as an image for a device of `versions`, as the window's open
// flow followed by a write builds it.
std::string EncodeFile(const std::string& text, const TVersions& versions) {
  std::unique_ptr<IKXConfig> model = ModelFor(versions);
  if (!model->FromJson(text)) {
    const std::string why = model->JsonError();
    throw TCliFailure(kExitBadInput, why.empty() ? kLoadError : kLoadError + ("\n" + why));
  }
  try {
    return model->ToDevice();
  } catch (const std::runtime_error& e) {
    // A text too long for its field, a number outside it.
    throw TCliFailure(kExitBadInput, e.what());
  }
}

// The write frame for the configuration file `text` (made for `file`), for a
// device of `device`, checked as the window checks before it writes: the
// same hardware, and the same firmware unless `force` or the device runs
// none yet (FileFit).
std::string ConfigWriteFor(const std::string& text, const TVersions& file, const TVersions& device,
                           bool force, const std::string& forceHint) {
  switch (FileFit(file, device)) {
    case TFileFit::BadFile:
      throw TCliFailure(kExitBadInput, kBadFile);
    case TFileFit::OtherDevice:
      throw TCliFailure(kExitBadInput, kOtherDeviceText);
    case TFileFit::OtherFirmware:
      if (!force)
        throw TCliFailure(kExitBadInput, std::string(kOtherFirmwareText) + " (файл: " + file.Sw +
                                             ", прибор: " + device.Sw + ")." + forceHint);
      break;
    case TFileFit::Fits:
      break;
  }
  const std::string image = EncodeFile(text, device);
  try {
    return ConfigWriteRequest(image);
  } catch (const TLengthError&) {
    throw TCliFailure(kExitBadInput, "Образ конфигурации слишком велик для записи.");
  }
}

int Ports(const TContext& c) {
  const std::vector<std::string> ports = EnumVirtualComPorts();
  if (ports.empty()) c.Err << kNoCable << '\n';
  for (const std::string& p : ports) c.Out << p << '\n';
  return kExitOk;
}

// Only these devices carry a GID; the window asks them right after login.
bool HasGid(const TVersions& versions) {
  return KeepsGid(versions.Hw);
}

// The device's GID in hexadecimal, asked as the window asks it.
std::string ReadGid(TLoggedIn& device) {
  std::string problem;
  const std::optional<std::string> gid =
      GidOfReply(Require(device.Session->Run(TStep::GidRead, GidReadRequest())).Value, &problem);
  if (!gid) throw TCliFailure(kExitRefused, problem);
  return *gid;
}

int Info(const TContext& c) {
  TLoggedIn device(c);
  const TVersions& v = device.Versions;
  const TEditorChoice choice = ChooseEditor(v.Hw, v.Sw);
  std::ostringstream text;
  text << "hardware: " << v.Hw << '\n'
       << "firmware: " << v.Sw << '\n'
       << "title: " << DeviceTitle(v.Hw, v.Sw) << '\n'
       << "editor: " << EditorName(choice.Kind) << '\n'
       << "variant: " << choice.Variant << '\n';
  if (HasGid(v)) text << "gid: " << ReadGid(device) << '\n';
  c.Out << text.str();
  return kExitOk;
}

// The device's configuration image, asked for as the window's read asks.
std::string ReadDeviceImage(TLoggedIn& device) {
  return Require(device.Session->Run(TStep::ConfigRead, ConfigReadRequest(),
                                     TDeviceSession::kConfigReadWait))
      .Value;
}

int Read(const TContext& c) {
  TLoggedIn device(c);
  // Refuse before any traffic when nothing could show the configuration.
  ModelFor(device.Versions);
  WriteOutput(c, DecodeImage(ReadDeviceImage(device), device.Versions));
  c.Err << kConfigReadText << '\n';
  return kExitOk;
}

// --- diff ----------------------------------------------------------------

// One side of a comparison, as its editor writes it, and the editor itself
// (what its pages show).
struct TSide {
  TEditorKind Kind;
  TVersions Versions;
  std::string Json;
  std::shared_ptr<IKXConfig> Editor;
};

// A configuration file loaded into its editor: Init, then FromJson.
std::unique_ptr<IKXConfig> FileModel(const TContext& c, const std::string& name,
                                     TVersions& versions) {
  const std::string text = ReadInput(c, name, kConfigFileLimit);
  versions = FileVersions(text, " (" + name + ")");
  std::unique_ptr<IKXConfig> model = ModelFor(versions);
  if (!model->FromJson(text)) {
    const std::string why = model->JsonError();
    throw TCliFailure(kExitBadInput, std::string(kLoadError) + " (" + name + ")" +
                                         (why.empty() ? "" : "\n" + why));
  }
  return model;
}

// A configuration file through its editor.
TSide FileSide(const TContext& c, const std::string& name) {
  TVersions versions;
  std::shared_ptr<IKXConfig> model = FileModel(c, name, versions);
  std::string json = model->ToJson();
  return {ChooseEditor(versions.Hw, versions.Sw).Kind, versions, std::move(json), std::move(model)};
}

// A configuration image through the editor of `versions`: FromDevice.
TSide ImageSide(const std::string& image, const TVersions& versions) {
  std::shared_ptr<IKXConfig> model = DecodeModel(image, versions);
  std::string json = model->ToJson();
  return {ChooseEditor(versions.Hw, versions.Sw).Kind, versions, std::move(json), std::move(model)};
}

std::string SideName(const TSide& side) {
  return std::string(EditorName(side.Kind)) + " (" + side.Versions.Hw + ", " + side.Versions.Sw +
         ")";
}

// Whether `b` differs from `a` in anything at all, shown or not; refused when
// the two belong to different editors. The differences go to stdout one a
// line: every one, or with --labels those the window shows, in its words
// (and a word on stderr when the window shows none of them).
bool Differences(const TContext& c, const TSide& a, const TSide& b) {
  if (a.Kind != b.Kind)
    throw TCliFailure(kExitBadInput, "Конфигурации для разных редакторов: " + SideName(a) + " и " +
                                         SideName(b) + ".");
  const std::vector<std::string> all = ConfigDifferences(a.Json, a.Versions, b.Json, b.Versions);
  const std::vector<std::string> lines =
      c.Options.Labels ? LabelledDifferences(CardOf(a.Kind)->Captions(), a.Json, a.Versions,
                                             *a.Editor, b.Json, b.Versions, *b.Editor)
                       : all;
  for (const std::string& line : lines) c.Out << line << '\n';
  c.Out.flush();
  if (lines.empty() && !all.empty()) c.Err << kOnlyHiddenDiffer << '\n';
  return !all.empty();
}

int Diff(const TContext& c) {
  const std::vector<std::string>& args = c.Options.Args;
  if (args.size() == 2)
    return Differences(c, FileSide(c, args[0]), FileSide(c, args[1])) ? kExitRefused : kExitOk;
  // The file is checked before the device is touched.
  const TSide file = FileSide(c, args[0]);
  TLoggedIn device(c);
  ModelFor(device.Versions);
  const TSide read = ImageSide(ReadDeviceImage(device), device.Versions);
  return Differences(c, read, file) ? kExitRefused : kExitOk;
}

// --- report --------------------------------------------------------------

// Now, in local time, as the sheet prints it.
std::string LocalNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local));
}

int Report(const TContext& c) {
  TReportHead head;
  TVersions versions;
  std::unique_ptr<IKXConfig> model;
  if (!c.Options.Args.empty()) {
    const std::string& name = c.Options.Args[0];
    model = FileModel(c, name, versions);
    head.Source = name == "-" ? kStdinName : name;
  } else {
    TLoggedIn device(c);
    versions = device.Versions;
    ModelFor(versions);
    if (HasGid(versions)) head.Gid = ReadGid(device);
    model = DecodeModel(ReadDeviceImage(device), versions);
    head.Source = device.Port;
  }
  const TEditorKind kind = ChooseEditor(versions.Hw, versions.Sw).Kind;
  head.Model = EditorName(kind);
  head.Title = DeviceTitle(versions.Hw, versions.Sw);
  head.Hw = versions.Hw;
  head.Sw = versions.Sw;
  head.Date = LocalNow();
  WriteOutput(
      c, ReportHtml(head, ReportRows(CardOf(kind)->Captions(), *model, c.Options.ShowSecrets)));
  return kExitOk;
}

// The editor a file's values are given for on the command line; null when
// the file names no versions (it is refused right after) or no settings come.
std::unique_ptr<IKXConfig> SettingsEditor(const std::string& text, const TContext& c) {
  const TVersions versions = ReadFileVersions(text);
  if (c.Options.Sets.empty() || versions.Hw.empty() || versions.Sw.empty()) return nullptr;
  return ModelFor(versions);
}

// Says how the write ended, on stderr and in its journal line.
void Said(const TContext& c, const char* text) {
  c.Err << text << '\n';
  if (c.Journal) c.Journal->Message = text;
}

int Write(const TContext& c) {
  // The file is checked before the device is touched, with the values the
  // command line puts in, as though the file held them.
  const std::string given = ReadInput(c, c.Options.Args[0], kConfigFileLimit);
  const std::string text = ApplyCommandLineSettings(given, c.Options.Sets, SettingsEditor(given, c).get());
  if (c.Journal) c.Journal->Object = ObjectNumber(text);
  const TVersions file = FileVersions(text);

  TLoggedIn device(c);
  const std::string frame =
      ConfigWriteFor(text, file, device.Versions, c.Options.Force, kForceHint);
  // What was sent, as the editor reads it back: the journal records the
  // object number the device gets (cut to its field, or none where the
  // device's variant has no place for it), not the one the file asked for.
  std::unique_ptr<TSide> sent;
  if (c.Journal || c.Options.Verify)
    sent = std::make_unique<TSide>(ImageSide(EncodeFile(text, device.Versions), device.Versions));
  if (c.Journal) {
    c.Journal->Object = ObjectNumber(sent->Json);
    // A device that does not give its GID is still written; only one that
    // has fallen silent ends the write here.
    try {
      if (HasGid(device.Versions)) c.Journal->Gid = ReadGid(device);
    } catch (const TCliFailure& e) {
      if (e.Code() == kExitNoDevice) throw;
    }
  }
  Require(device.Session->Run(TStep::ConfigWrite, frame, TDeviceSession::kConfigWriteWait));
  Said(c, kConfigWrittenText);
  if (!c.Options.Verify) return kExitOk;
  // What was sent and what the device now holds, both through the editor,
  // so that only what the editor shows can count as a difference.
  const TSide held = ImageSide(ReadDeviceImage(device), device.Versions);
  if (!Differences(c, *sent, held)) {
    Said(c, kVerified);
    return kExitOk;
  }
  Said(c, kNotVerified);
  return kExitRefused;
}

// --- flash ---------------------------------------------------------------

// "y", "yes", "д" or "да" in any case, spaces around allowed.
bool IsYes(std::string_view answer) {
  constexpr std::string_view kSpace = " \t\r\n";
  const std::size_t first = answer.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return false;
  answer = answer.substr(first, answer.find_last_not_of(kSpace) - first + 1);
  std::string folded;
  for (std::size_t i = 0; i < answer.size(); ++i) {
    const auto b = static_cast<unsigned char>(answer[i]);
    if (b >= 'A' && b <= 'Z') {
      folded += static_cast<char>(b - 'A' + 'a');
    } else if (b == 0xD0 && i + 1 < answer.size() &&
               static_cast<unsigned char>(answer[i + 1]) >= 0x90 &&
               static_cast<unsigned char>(answer[i + 1]) <= 0x9F) {
      // UTF-8 capitals "А" to "П" lie 0x20 below their small letters.
      folded += answer[i];
      folded += static_cast<char>(answer[++i] + 0x20);
    } else {
      folded += answer[i];
    }
  }
  return folded == "y" || folded == "yes" || folded == "д" || folded == "да";
}

// Asks `question` on stderr and reads one line of the answer.
bool Confirmed(const TContext& c, const std::string& question) {
  c.Err << question << "? [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(c.In, answer)) {
    c.Err << '\n';
    return false;
  }
  return IsYes(answer);
}

// The update's progress on stderr: on a terminal one line redrawn in place,
// elsewhere (a log, a pipe) a line per block taken.
class TFlashProgress {
 public:
  static constexpr std::size_t kWidth = 30;

  TFlashProgress(std::ostream& err, bool terminal, std::size_t blocks)
      : FErr(err), FTerminal(terminal), FBlocks(blocks) {}
  ~TFlashProgress() { Finish(); }
  TFlashProgress(const TFlashProgress&) = delete;
  TFlashProgress& operator=(const TFlashProgress&) = delete;

  void Show(std::size_t taken) {
    if (!FTerminal) {
      if (taken > 0) FErr << "блок " << taken << " из " << FBlocks << '\n';
      return;
    }
    const std::size_t filled = taken * kWidth / FBlocks;
    FErr << "\r[" << std::string(filled, '#') << std::string(kWidth - filled, '.') << "] " << taken
         << '/' << FBlocks << std::flush;
    FOpen = true;
  }
  // Ends the redrawn line, so that the next message starts a line of its own.
  void Finish() {
    if (FOpen) FErr << '\n';
    FOpen = false;
  }

 private:
  std::ostream& FErr;
  bool FTerminal;
  std::size_t FBlocks;
  bool FOpen = false;
};

// The ".dmp" to send for the firmware file named on the command line: itself,
// or for a ".hex" the converter's output, as the window makes it.
std::string FirmwareDump(const std::string& chosen) {
  if (!IsHexFirmwareName(chosen)) return chosen;
  // The converter would wait on a pipe for ever, as a read of it here would.
  if (const std::string refusal = SpecialFileRefusal(chosen, false); !refusal.empty())
    throw TCliFailure(kExitBadInput, refusal);
  std::string dump;
  if (const std::string problem = ConvertHexFirmware(ProgramDir(), chosen, dump); !problem.empty())
    throw TCliFailure(kExitBadInput, problem);
  return dump;
}

int Flash(const TContext& c) {
  // A firmware that stops half way leaves a device that no longer starts:
  // both files are read and judged whole before the port is opened. Their
  // names are taken as they are: stdin carries the answer to the question.
  const TFirmwareFile firmware =
      ReadFirmwareFile(ReadNamedFile(FirmwareDump(c.Options.Args[0]), kFirmwareFileLimit));
  if (!firmware.Problem.empty()) throw TCliFailure(kExitBadInput, firmware.Problem);
  std::string configText;
  TVersions configVersions;
  if (c.Options.Config) {
    configText = ReadNamedFile(*c.Options.Config, kConfigFileLimit);
    configVersions = FileVersions(configText);
  }

  TLoggedIn device(c);
  TDeviceSession& session = *device.Session;
  const TVersions& v = device.Versions;
  // Besides the blocks the queue takes the update's start, the version request that
  // ends the update and the configuration write.
  const std::size_t reserved = c.Options.Config ? 3 : 2;
  if (const std::string refusal =
          FirmwareFileRefusal(firmware, v.Hw, session.FreeSlots(), reserved);
      !refusal.empty())
    throw TCliFailure(kExitBadInput, refusal);
  // The configuration is for the firmware the device runs now, and is
  // written right after the blocks, before the device restarts: only when the
  // new firmware reads the same image.
  std::string configFrame;
  if (c.Options.Config) {
    configFrame = ConfigWriteFor(configText, configVersions, v, false, "");
    const std::string across = ConfigAcrossFirmwareRefusal(
        v.Hw, v.Sw, firmware.HasVersion ? firmware.Sw : std::string(), configText);
    if (!across.empty()) throw TCliFailure(kExitBadInput, across);
  }
  // As the window: a file that names no version changes without a question.
  if (firmware.HasVersion && !c.Options.Yes &&
      !Confirmed(c, FirmwareChangeQuestion(v.Sw, firmware.Sw)))
    throw TCliFailure(kExitRefused, kFirmwareCancelled);

  // Everything goes into the queue at once, as the window sends it. The
  // device ends the update, and restarts in the new firmware, at the first
  // version request after the blocks: the window's idle poll asks it; here,
  // with no polls, it is asked once the whole chain has gone through. After
  // a failed step it is not asked: nothing more is sent.
  TDeviceLink& link = session.Link();
  if (!link.StartFirmware(firmware.Frames, configFrame))
    throw TCliFailure(kExitBadInput, "В очереди команд нет места для обновления прошивки.");
  // The link follows the update as its answers come; this only waits for them.
  const TFirmwareUpdate& update = *link.Update();
  // Only the version request's sending matters: the device may be
  // restarting and not answer.
  auto completeUpdate = [&session] { session.Run(TStep::Version, VersionRequest()); };

  const std::size_t blocks = update.Blocks();
  TFlashProgress progress(c.Err, c.ErrIsTerminal, blocks);
  progress.Show(0);
  std::chrono::milliseconds wait = TDeviceSession::kCommandWait;
  while (link.Updating()) {
    const TOutcome outcome = session.NextOutcome(wait);
    // Nothing came in time: the device has fallen silent.
    if (outcome.Step == TStep::None && outcome.Kind == TOutcomeKind::NoAnswer) link.GiveUpUpdate();
    if (outcome.Step == TStep::FirmwareBlock && link.Updating())
      progress.Show(update.Acknowledged());
    const std::size_t next = std::min(update.Acknowledged(), blocks - 1);
    wait = LineWait(TDeviceSession::kCommandWait, firmware.Frames[next].size());
  }
  progress.Show(update.Acknowledged());
  progress.Finish();
  if (update.State() == TFirmwareUpdate::TState::Failed) {
    const std::string message = std::string(kFirmwareWriteError) + "\n" + update.FailureText(true);
    throw TCliFailure(update.FailedSilent() ? kExitNoDevice : kExitRefused, message);
  }
  c.Err << kFirmwareWritten << '\n';

  if (!configFrame.empty()) {
    TOutcome config =
        session.NextOutcome(LineWait(TDeviceSession::kConfigWriteWait, configFrame.size()));
    config.Step = TStep::ConfigWrite;
    completeUpdate();
    Require(config);
    c.Err << kConfigWrittenText << '\n';
  } else {
    completeUpdate();
  }
  return kExitOk;
}

int Passwd(const TContext& c) {
  const std::string& typed = c.Options.Args[0];
  const std::string password = PasswordForDevice(typed, c.Options.Command);
  if (password.size() > kMaxPasswordLength)
    throw TCliFailure(kExitUsage, "Новый пароль длиннее " + std::to_string(kMaxPasswordLength) +
                                      " символов.\nПодробнее: tunewell-cli passwd --help");
  TLoggedIn device(c);
  // Only the device's "ok" confirms the change; a busy device, an error or
  // garbage leaves the old password in force.
  Require(device.Session->Run(TStep::Password, PasswordRequest(password)));
  c.Err << kPasswordChangedText << '\n';
  return kExitOk;
}

int Decode(const TContext& c) {
  const TVersions versions{*c.Options.Hw, *c.Options.Sw};
  const std::string image = ReadInput(c, c.Options.Args[0], kImageFileLimit);
  WriteOutput(c, DecodeImage(image, versions));
  return kExitOk;
}

int Encode(const TContext& c) {
  // Bytes of the image would garble the terminal and help nobody.
  if (ToStdout(c) && c.OutIsTerminal) throw TCliFailure(kExitUsage, kImageToTerminal);
  const std::string text = ReadInput(c, c.Options.Args[0], kConfigFileLimit);
  const TVersions versions = FileVersions(text);
  WriteOutput(c, EncodeFile(text, versions));
  return kExitOk;
}

int Register(const TContext& c) {
  const std::string text = RegisterCommandOutput(c.Options);
  if (c.Options.Args[0] == "show")
    WriteOutput(c, text);
  else
    c.Out << text;
  return kExitOk;
}

int Dispatch(const TContext& c) {
  // An output that could never be saved is refused before anything is read
  // or asked of the device, as WriteFileAtomically would refuse it after.
  if (!ToStdout(c))
    if (const std::string refusal = SpecialFileRefusal(*c.Options.Output, true); !refusal.empty())
      throw TCliFailure(kExitBadInput, refusal);
  const std::string& command = c.Options.Command;
  if (command == "ports") return Ports(c);
  if (command == "info") return Info(c);
  if (command == "read") return Read(c);
  if (command == "write") return Write(c);
  if (command == "flash") return Flash(c);
  if (command == "passwd") return Passwd(c);
  if (command == "diff") return Diff(c);
  if (command == "report") return Report(c);
  if (command == "register") return Register(c);
  if (command == "decode") return Decode(c);
  if (command == "keys") {
    c.Out << KeysCommandOutput(c.Options);
    return kExitOk;
  }
  return Encode(c);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, bool errIsTerminal, bool outIsTerminal) {
  try {
    const TCliOptions options = ParseCliArgs(args);
    if (options.Help || options.Version) {
      out << (options.Help ? CliHelp(options.Command) : CliVersion());
      return kExitOk;
    }
    // A journal that cannot be opened stops the write before the device is
    // touched, like an exchange log.
    std::unique_ptr<TWriteJournal> journal;
    TJournalEntry entry;
    if (options.Journal) {
      journal = std::make_unique<TWriteJournal>(*options.Journal);
      if (!journal->Error().empty()) throw TCliFailure(kExitBadInput, journal->Error());
      entry.Port = options.Port.value_or("");
    }
    std::string logProblem;
    int code = kExitOk;
    // Outlives the command's link, which tells it of every operation.
    TCliRecords records(options);
    try {
      // info only asks the device who it is: no operation, nothing to record.
      code = Dispatch(TContext{options, in, out, err, errIsTerminal, outIsTerminal, &logProblem,
                               journal ? &entry : nullptr,
                               options.Command == "info" ? nullptr : &records});
    } catch (const TCliFailure& e) {
      err << e.what() << '\n';
      code = e.Code();
      entry.Message = e.what();
    }
    code = records.Finish(code, err, entry.Message);
    // A record that lost lines is no record: said, and never a success.
    if (!logProblem.empty()) {
      err << logProblem << '\n';
      if (code == kExitOk) code = kExitBadInput;
      entry.Message += (entry.Message.empty() ? "" : "\n") + logProblem;
    }
    if (journal) {
      entry.Time = std::chrono::system_clock::now();
      entry.Exit = code;
      if (!journal->Append(entry)) {
        err << journal->Error() << '\n';
        if (code == kExitOk) code = kExitBadInput;
      }
    }
    return code;
  } catch (const TCliFailure& e) {
    err << e.what() << '\n';
    return e.Code();
  } catch (const std::exception& e) {
    // A fault of our own; still say what it was rather than abort.
    err << "Внутренняя ошибка: " << e.what() << '\n';
    return kExitBadInput;
  }
}
