/*
 * Writes one configuration into devices plugged in one after another, driven by Tick. Tick opens a
 * port that is not among the finished, and the link's callbacks then carry FStage from the first
 * answer through login, GID and write to the check, with Expect setting a deadline for each stage.
 * Success and failure both end in Finish, which frees FActive for the next device; answers that
 * come late are dropped by the checks of FActive and FStage. The free functions count numbers and
 * GIDs, and FUsed and FGids hold those already spent.
 */
#include "session/series.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "editors/config_diff.h"
#include "editors/config_file.h"
#include "editors/config_set.h"
#include "editors/editor_select.h"
#include "editors/file_json.h"
#include "editors/model_card.h"
#include "link/codec.h"
#include "session/device_session.h"
#include "session/exit_codes.h"
#include "session/outcome.h"
#include "session/protocol.h"

namespace {

// The series' own texts.
constexpr const char* kAnswering = "Ожидание ответа прибора";
constexpr const char* kLoggingIn = "Вход в прибор";
constexpr const char* kReadingGid = "Чтение GID";
constexpr const char* kWritingGid = "Запись GID";
constexpr const char* kGidsRunOut = "GID для серии кончились: начните с другого.";
constexpr const char* kGidNotKept = "Прибор не сохранил GID: записан %1, прочитан %2.";
constexpr const char* kWriting = "Запись конфигурации";
constexpr const char* kVerifying = "Проверка записанного";
constexpr const char* kPortNotOpened = "Порт не открывается: ";
constexpr const char* kNotVerified = "Прибор хранит не то, что записано: ";
constexpr const char* kWrittenBefore =
    "Этот прибор (GID %1) уже записан в этой серии, строка %2. Повторно серия его не пишет.";
constexpr const char* kUnplugged = "Прибор отключён: ";
constexpr std::size_t kDifferencesShown = 3;
// Up to 15 hexadecimal digits: the value stays within a file's numbers.
constexpr std::size_t kMostDigits = 15;

// Only the first mark is replaced, and a text without it comes back unchanged. Nested calls search
// the inner result again, so what replaces %1 must not contain "%2"; a hexadecimal GID cannot.
std::string Replace(std::string text, const std::string& mark, const std::string& with) {
  const std::size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), with);
  return text;
}

}  // namespace

// The kind of JSON value decides how the series counts: a string member in decimal, an integer
// member in hexadecimal. A key whose value is neither is passed over for the next one in
// kObjectKeys.
std::optional<TSeriesNumber> SeriesNumberOf(const std::string& text) {
  TFileJson root;
  if (!ParseFileJson(text, root) || !root.is_object()) return std::nullopt;
  for (const char* key : kObjectKeys) {
    const auto found = root.find(key);
    if (found == root.end()) continue;
    if (found->is_string()) return TSeriesNumber{key, false};
    if (found->is_number_integer()) return TSeriesNumber{key, true};
  }
  return std::nullopt;
}

// Fifteen hexadecimal digits reach at most 2^60 - 1, which fits a signed 64-bit number, so the
// conversion in SeriesFileValue cannot overflow for a text accepted here.
bool IsSeriesNumber(const std::string& shown, const TSeriesNumber& number) {
  const int base = number.Hex ? 16 : 10;
  if (shown.empty() || shown.size() > kMostDigits) return false;
  return std::all_of(shown.begin(), shown.end(), [base](char c) {
    const int d = HexDigit(c);
    return d >= 0 && d < base;
  });
}

// Adds one on the text itself, from the last digit leftwards, so leading zeros survive: in "0199"
// both nines turn to 0 and the 1 to 2, giving "0200". Only when no digit can take the carry is a 1
// put in front. The text must have passed IsSeriesNumber. Digits that are not touched keep their
// letter case.
std::string NextSeriesNumber(const std::string& shown, const TSeriesNumber& number) {
  const int base = number.Hex ? 16 : 10;
  std::string next = shown;
  for (std::size_t i = next.size(); i-- > 0;) {
    const int d = HexDigit(next[i]) + 1;
    if (d < base) {
      next[i] = "0123456789ABCDEF"[d];
      return next;
    }
    next[i] = '0';
  }
  return "1" + next;
}

// Hexadecimal spellings of one number share a file value ("FF" and "00FF" both give "255"), while
// decimal text keeps its zeros, so "17" and "017" count as two different numbers in a used set.
std::string SeriesFileValue(const std::string& shown, const TSeriesNumber& number) {
  if (!number.Hex) return shown;
  std::uint64_t value = 0;
  std::from_chars(shown.data(), shown.data() + shown.size(), value, 16);
  return std::to_string(value);
}

// Each candidate is turned into its file value before the lookup, because that is what `used`
// holds: with "4660" used, hexadecimal "1234" moves on to "1235". A text that is no number cannot
// be counted and is returned as it came.
std::string UnusedSeriesNumber(std::string shown, const TSeriesNumber& number,
                               const std::set<std::string>& used) {
  if (!IsSeriesNumber(shown, number)) return shown;
  while (used.contains(SeriesFileValue(shown, number))) shown = NextSeriesNumber(shown, number);
  return shown;
}

std::string SeriesShownValue(const std::string& text, const TSeriesNumber& number) {
  TFileJson root;
  if (!ParseFileJson(text, root) || !root.is_object()) return {};
  const auto found = root.find(number.Key);
  if (found == root.end()) return {};
  if (!number.Hex) {
    const std::string value = found->is_string() ? found->get<std::string>() : std::string();
    return IsSeriesNumber(value, number) ? value : std::string();
  }
  // A negative number would print as a huge unsigned one, so it gives an empty text instead.
  if (!found->is_number_integer() || found->get<std::int64_t>() < 0) return {};
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04llX",
                static_cast<unsigned long long>(found->get<std::int64_t>()));
  return digits;
}

std::string SeriesDeviceName(const TVersions& versions) {
  const TEditorKind kind = ChooseEditor(versions.Hw, versions.Sw).Kind;
  const std::string model = kind != TEditorKind::None ? EditorName(kind) : DeviceName(versions.Hw);
  return model + " (" + versions.Hw + " / " + versions.Sw + ")";
}

// The number made here needs no key, since IsSeriesNumber looks only at Hex.
bool IsSeriesGid(const std::string& hex) {
  return hex.size() == 12 && IsSeriesNumber(hex, TSeriesNumber{{}, true}) && !IsBlankGid(hex);
}

// GIDs are compared as text, hence the upper case before the first lookup. After "FFFFFFFFFFFF"
// the count runs over to 13 digits, which IsSeriesGid refuses; that ends the loop and gives the
// empty result.
std::string UnusedSeriesGid(std::string hex, const std::set<std::string>& used) {
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (IsSeriesGid(hex) && used.contains(hex))
    hex = NextSeriesNumber(hex, TSeriesNumber{{}, true});
  return IsSeriesGid(hex) ? hex : std::string();
}

// A device that never answered has no versions, so its editor is left empty rather than chosen
// from nothing. The object number appears only when a configuration was sent.
TJournalEntry JournalEntryOf(const TSeriesDevice& device) {
  TJournalEntry entry;
  entry.Time = device.Time;
  entry.Port = device.Port;
  if (!device.Versions.Hw.empty()) {
    entry.Editor = EditorName(ChooseEditor(device.Versions.Hw, device.Versions.Sw).Kind);
    entry.Hw = device.Versions.Hw;
    entry.Sw = device.Versions.Sw;
  }
  entry.Gid = device.Gid;
  // As the command line's journal: the number the device got, as its file has it.
  entry.Object = device.Config.empty() ? std::string() : ObjectNumber(device.Config);
  entry.Exit = device.Exit;
  entry.Message = device.Message;
  return entry;
}

TSeries::TSeries(TSeriesPlan plan, std::set<std::string> used, std::set<std::string> gids)
    : FPlan(std::move(plan)), FUsed(std::move(used)), FGids(std::move(gids)) {
  // Picked only now that the used sets are in place, so the first device already skips whatever is
  // taken.
  if (FPlan.Number) FNext = Unused(FPlan.First);
  if (!FPlan.FirstGid.empty()) FNextGid = UnusedSeriesGid(FPlan.FirstGid, FGids);
}

// The link is still alive in this body, as members are destroyed after it, so a device under way
// can be ended properly.
TSeries::~TSeries() {
  Abandon();
}

void TSeries::Abandon() {
  if (!FActive) return;
  // The link is closed first. Should that already end the device through a callback, Finish finds
  // no active one and the result recorded first stands.
  FLink.Close();
  Fail(kExitNoDevice, kClosedBeforeAnswerText);
}

std::string TSeries::Unused(std::string shown) const {
  return FPlan.Number ? UnusedSeriesNumber(std::move(shown), *FPlan.Number, FUsed) : shown;
}

std::string TSeries::NextNumber() const {
  return FNext;
}

// A number already used is accepted but not given: FNext moves on to the first free one after it,
// and the result is still true.
bool TSeries::SetNext(const std::string& shown) {
  if (!FPlan.Number || !IsSeriesNumber(shown, *FPlan.Number)) return false;
  FNext = Unused(shown);
  FChanged = true;
  return true;
}

int TSeries::WrittenCount() const {
  return static_cast<int>(std::count_if(FDevices.begin(), FDevices.end(), [](const auto& d) {
    return d.State == TSeriesDevice::TState::Written;
  }));
}

int TSeries::FailedCount() const {
  return static_cast<int>(std::count_if(FDevices.begin(), FDevices.end(), [](const auto& d) {
    return d.State == TSeriesDevice::TState::Failed;
  }));
}

// The order matters: ports that left are released first, then the device under way is moved on,
// and only then is a new one started, so a device that ends in this call makes room for the next
// at once.
bool TSeries::Tick(const std::vector<std::string>& ports) {
  const auto present = [&ports](const std::string& port) {
    return std::find(ports.begin(), ports.end(), port) != ports.end();
  };
  // A finished device unplugged: its port may bring the next one.
  std::erase_if(FFinished, [&](const std::string& port) { return !present(port); });
  if (FActive) {
    // The device went while it was being written (the port failed) or,
    // silent, its port left the list: what was under way ends as lost,
    // before a timeout of the same exchange could say it went unanswered.
    FLink.CheckPort(ports);
    // Both calls on the link may call back and end the device, so FActive is asked again before
    // each further step.
    if (FActive) FLink.Pump();
    if (FActive && TClock::now() >= FDeadline) {
      // Nothing came in time: what was asked ends unanswered.
      for (const TStep step : {TStep::GidWrite, TStep::ConfigWrite, TStep::ConfigRead})
        FLink.GiveUp(step);
      Fail(kExitNoDevice, kNoAnswerText);
    }
  }
  if (!FActive && FRunning) {
    for (const std::string& port : ports) {
      // A port that fails to open joins the finished ones too, so the next tick goes on to another
      // port instead of trying the same one forever.
      if (FFinished.contains(port)) continue;
      Start(port);
      break;
    }
  }
  // Hands over the changes since the last tick and clears the flag, including one made by SetNext
  // in between.
  return std::exchange(FChanged, false);
}

// The device is listed before its port is opened, so a port that does not open shows up as a
// failed device with its reason.
void TSeries::Start(const std::string& port) {
  TSeriesDevice device;
  device.Index = static_cast<int>(FDevices.size()) + 1;
  device.Port = port;
  device.Time = std::chrono::system_clock::now();
  FDevices.push_back(device);
  // An index, not a pointer: FDevices may move its elements when it grows.
  FActive = FDevices.size() - 1;
  FChanged = true;
  // Has to be set before Open, because the link logs in by itself once the device answers.
  FLink.SetLoginPassword(FPlan.Password);
  std::string reason;
  if (!FLink.Open(port, reason, FLog, FWake)) {
    Fail(kExitNoDevice, kPortNotOpened + (reason.empty() ? PortDevicePath(port) : reason));
    return;
  }
  Expect(TStage::Answer, kAnswerWait, kAnswering);
}

// Needs a device under way. The deadline starts anew for each stage, so time a quick step left
// over is not carried on, and Tick ends the device once it has passed.
void TSeries::Expect(TStage stage, std::chrono::milliseconds wait, const char* doing) {
  FStage = stage;
  FDeadline = TClock::now() + wait;
  Active().Message = doing;
  FChanged = true;
}

void TSeries::DeviceReported(const TVersions& versions) {
  // Only the first report counts; a later one would throw a device already being written back to
  // the login stage.
  if (!FActive || FStage != TStage::Answer) return;
  Active().Versions = versions;
  // The device is judged here, before anything is written to it, so one that does not fit the
  // template keeps its own configuration.
  switch (FileFit(FPlan.Versions, versions)) {
    case TFileFit::Fits:
      break;
    case TFileFit::BadFile:
    case TFileFit::OtherDevice:
      Fail(kExitBadInput, std::string(kOtherDeviceText) +
                              " Шаблон: " + SeriesDeviceName(FPlan.Versions) +
                              ", прибор: " + SeriesDeviceName(versions) + ".");
      return;
    case TFileFit::OtherFirmware:
      Fail(kExitBadInput, std::string(kOtherFirmwareText) +
                              ". Шаблон: " + SeriesDeviceName(FPlan.Versions) +
                              ", прибор: " + SeriesDeviceName(versions) + ".");
      return;
  }
  // The link has sent the login as soon as the device answered.
  Expect(TStage::Login, TDeviceSession::kCommandWait, kLoggingIn);
}

// Moves the device on by one step per answer. Each case checks the stage first, so an answer
// belonging to an earlier stage cannot set off a step twice.
void TSeries::StepEnded(const TOutcome& outcome, bool asked) {
  if (!FActive || !asked) return;
  // Silence or a broken frame ends as kExitNoDevice, a clear no from the device as kExitRefused.
  const int failure = outcome.Unanswered() ? kExitNoDevice : kExitRefused;
  switch (outcome.Step) {
    case TStep::Login:
      if (FStage != TStage::Login) return;
      if (!outcome.Succeeded()) return Fail(failure, FailureText(outcome));
      // The GID is read before the write because it is what tells that this device was already
      // written. Where none is kept, or the read cannot be started, the write follows directly.
      if (KeepsGid(Active().Versions.Hw)) {
        if (FLink.ReadGid()) return Expect(TStage::Gid, TDeviceSession::kCommandWait, kReadingGid);
      }
      return BeginWrite();
    case TStep::GidRead: {
      // Two stages wait for this answer: GidCheck compares it with the GID just given, Gid asks
      // what the device had before.
      if (FStage == TStage::GidCheck) {
        const std::optional<std::string> held =
            outcome.Succeeded() ? GidOfReply(outcome.Value) : std::nullopt;
        if (held && *held == Active().Gid) return BeginWrite();
        if (!outcome.Succeeded()) return Fail(failure, FailureText(outcome));
        return Fail(kExitRefused, Replace(Replace(kGidNotKept, "%1", Active().Gid), "%2",
                                          held ? *held : std::string("?")));
      }
      if (FStage != TStage::Gid) return;
      // A device that does not give its GID is still written; only one
      // that has fallen silent ends here.
      if (outcome.Unanswered()) return Fail(kExitNoDevice, FailureText(outcome));
      // Empty both for a refusal and for a reply that holds no GID. Such a device is written
      // without being given one; only a GID that was read and is blank leads to BeginGid.
      const std::optional<std::string> gid =
          outcome.Succeeded() ? GidOfReply(outcome.Value) : std::nullopt;
      // A device this series has written is not written again when it is
      // plugged back in; one that failed may be tried again that way.
      if (gid && !IsBlankGid(*gid)) {
        // Stored before the search so that a device turned away is listed with its GID as well. It
        // cannot match itself, as its own state is still Working.
        Active().Gid = *gid;
        for (const TSeriesDevice& earlier : FDevices)
          if (earlier.State == TSeriesDevice::TState::Written && earlier.Gid == *gid)
            return Fail(kExitBadInput, Replace(Replace(kWrittenBefore, "%1", *gid), "%2",
                                               std::to_string(earlier.Index)));
        return BeginWrite();
      }
      // A device without a GID gets the next one when the series gives them.
      if (gid && !FPlan.FirstGid.empty()) return BeginGid();
      return BeginWrite();
    }
    case TStep::GidWrite:
      if (FStage != TStage::GidWrite) return;
      if (!outcome.Succeeded()) return Fail(failure, FailureText(outcome));
      // Read back: the records from here on name the device by it.
      if (!FLink.ReadGid()) return Fail(kExitNoDevice, kNoAnswerText);
      return Expect(TStage::GidCheck, TDeviceSession::kCommandWait, kReadingGid);
    case TStep::ConfigWrite:
      if (FStage != TStage::Write) return;
      if (!outcome.Succeeded()) return Fail(failure, FailureText(outcome));
      // The device's "ok" is not taken as proof: the configuration counts as written only after it
      // has been read back and compared.
      if (!FLink.ReadConfig()) return Fail(kExitNoDevice, kNoAnswerText);
      return Expect(TStage::Verify, TDeviceSession::kConfigReadWait, kVerifying);
    case TStep::ConfigRead: {
      if (FStage != TStage::Verify) return;
      if (!outcome.Succeeded()) return Fail(failure, FailureText(outcome));
      std::string held;
      try {
        // BeginWrite has ended any device whose versions have no model, so one is expected here.
        std::unique_ptr<IKXConfig> model =
            ModelForVersions(Active().Versions.Hw, Active().Versions.Sw);
        model->FromDevice(outcome.Value);
        held = model->ToJson();
      } catch (const std::exception& e) {
        return Fail(kExitRefused, std::string(kConfigReadErrorText) + " " + e.what());
      }
      // Both sides were read from an image by the model for the same versions, so whatever the
      // conversion to an image changes does not show up as a difference.
      const std::vector<std::string> differences =
          ConfigDifferences(FSentJson, Active().Versions, held, Active().Versions);
      if (differences.empty())
        return Finish(TSeriesDevice::TState::Written, kExitOk, kVerifiedText);
      std::string listed;
      for (std::size_t i = 0; i < differences.size() && i < kDifferencesShown; ++i)
        listed += (i > 0 ? "; " : "") + differences[i];
      // With five differences the first three are listed, followed by "; ...".
      if (differences.size() > kDifferencesShown) listed += "; ...";
      return Fail(kExitRefused, kNotVerified + listed);
    }
    default:
      return;
  }
}

// Works on a copy, since FNextGid moves on below. It is empty once the GIDs have run out, and then
// a device without one fails instead of being written unnamed. If the link does not take the
// write, the GID is not spent and the next device can get it.
void TSeries::BeginGid() {
  const std::string gid = FNextGid;
  if (gid.empty()) return Fail(kExitBadInput, kGidsRunOut);
  if (!FLink.WriteGid(HexDecode(gid))) return Fail(kExitNoDevice, kNoAnswerText);
  // Spent once sent, as a number is.
  Active().Gid = gid;
  FGids.insert(gid);
  FNextGid = UnusedSeriesGid(NextSeriesNumber(gid, TSeriesNumber{{}, true}), FGids);
  Expect(TStage::GidWrite, TDeviceSession::kCommandWait, kWritingGid);
}

// Everything that can fail on the template or the number is done before anything is sent. A device
// that ends there leaves FNext as it was, so its number goes to the next one.
void TSeries::BeginWrite() {
  TSeriesDevice& device = Active();
  const TVersions& versions = device.Versions;
  std::unique_ptr<IKXConfig> model = ModelForVersions(versions.Hw, versions.Sw);
  if (!model)
    return Fail(kExitBadInput, "Нет редактора для прибора " + SeriesDeviceName(versions) + ".");
  std::string text = FPlan.Template;
  std::string number;
  if (FPlan.Number) {
    number = FNext;
    try {
      // Applied to a copy of the template, so each device starts from the same text. The number
      // goes in as its file value: a hexadecimal "BEEF" is set as 48879.
      text = ApplySettings(text, {FPlan.Number->Key + "=" + SeriesFileValue(number, *FPlan.Number)},
                           model.get());
    } catch (const TSettingError& e) {
      return Fail(kExitBadInput, e.what());
    }
  }
  std::string image, frame;
  try {
    if (!model->FromJson(text)) {
      const std::string why = model->JsonError();
      return Fail(kExitBadInput, why.empty() ? std::string(kLoadErrorText) : why);
    }
    image = model->ToDevice();
    frame = ConfigWriteRequest(image);
    // What is sent, as the editor reads the image back: the device is
    // judged by what it could hold.
    std::unique_ptr<IKXConfig> sent = ModelForVersions(versions.Hw, versions.Sw);
    // A fresh model reads the image, so that nothing left over from the JSON text gets into
    // FSentJson, which StepEnded later compares with what the device holds.
    sent->FromDevice(image);
    FSentJson = sent->ToJson();
  } catch (const std::exception& e) {
    // A number too long for its field, a value outside its range.
    return Fail(kExitBadInput, e.what());
  }
  if (!FLink.WriteConfig(frame)) return Fail(kExitNoDevice, kNoAnswerText);
  // The number is spent once a write carrying it has gone: a device that
  // broke off in the middle may hold it.
  device.Number = number;
  device.Sent = true;
  device.Config = RenderConfigFile(FSentJson, versions);
  if (FPlan.Number) {
    FUsed.insert(SeriesFileValue(number, *FPlan.Number));
    // Counted on from the number just sent and past any that are used, so NextNumber shows what
    // the next device will really get.
    FNext = Unused(NextSeriesNumber(number, *FPlan.Number));
  }
  // The frame's size counts towards the wait: at 38400 baud and ten bits a byte, 3840 bytes take a
  // full second on the line.
  Expect(TStage::Write, LineWait(TDeviceSession::kConfigWriteWait, frame.size()), kWriting);
}

void TSeries::LinkLost(const TFirmwareUpdate* /*broken*/) {
  // The port stays among the finished until it leaves the list: a device
  // whose port failed but is still plugged in is not written again.
  Fail(kExitNoDevice, kUnplugged + std::string(kLinkLostText));
}

// The first result wins: once FActive is empty, a second call changes nothing, so callers such as
// LinkLost need no check of their own.
void TSeries::Finish(TSeriesDevice::TState state, int exit, const std::string& message) {
  if (!FActive) return;
  TSeriesDevice& device = Active();
  device.State = state;
  device.Exit = exit;
  device.Message = message;
  // Replaces the time the device was plugged in with the time it ended, which is what its journal
  // entry then carries.
  device.Time = std::chrono::system_clock::now();
  // The device stays plugged in until the technician takes it: its port is
  // not taken again before it has left.
  FFinished.insert(device.Port);
  // Cleared before the link is closed, so that a callback set off by closing finds no active
  // device and cannot overwrite the result.
  FActive.reset();
  FChanged = true;
  FLink.Close();
}
