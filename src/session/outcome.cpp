#include "session/outcome.h"

#include "editors/cp1251.h"
#include "link/codec.h"
#include "link/thread_com.h"
#include "session/protocol.h"

namespace {

// "<" + name + ">"
std::string Label(std::string_view name) {
  std::string label = "<";
  label.append(name).append(">");
  return label;
}

std::string_view CommandOf(TStep step) {
  switch (step) {
    case TStep::Version:
      return kVersionCommand;
    case TStep::Login:
      return kLoginCommand;
    case TStep::Password:
      return kPasswordCommand;
    case TStep::ConfigRead:
    case TStep::ConfigWrite:
      return kConfigCommand;
    case TStep::GidRead:
    case TStep::GidWrite:
      return kProducerCommand;
    case TStep::FirmwareInit:
      return kInitCommand;
    case TStep::FirmwareBlock:
      return kFirmwareCommand;
    case TStep::None:
      break;
  }
  return {};
}

// The data frame a step asks for, by name; empty for the steps answered "ok".
std::string_view DataOf(TStep step) {
  switch (step) {
    case TStep::Version:
      return kVersionCommand;
    case TStep::ConfigRead:
      return kConfigCommand;
    case TStep::GidRead:
      return kProducerCommand;
    default:
      return {};
  }
}

}  // namespace

TOutcome OutcomeOf(TStep step, std::string_view entry) {
  TOutcome outcome;
  outcome.Step = step;
  // The label is the command's own; a bare marker comes from a test or an
  // old caller and stands for the command all the same.
  const std::string label = Label(EntryCommand(entry));
  const std::string_view rest = entry.starts_with('<') ? entry.substr(label.size()) : entry;
  if (rest == TThreadCom::kTimeoutMarker) {
    outcome.Kind = TOutcomeKind::NoAnswer;
    return outcome;
  }
  if (rest == TThreadCom::kMalformedMarker) {
    outcome.Kind = TOutcomeKind::Malformed;
    return outcome;
  }
  const std::string_view data = DataOf(step);
  if (!data.empty() && rest.starts_with(Label(data))) {
    outcome.Value = std::string(rest.substr(data.size() + 2));
    // A version report without its four bytes cannot name the device.
    if (step == TStep::Version && outcome.Value.size() < kVersionReportBytes) {
      outcome.Kind = TOutcomeKind::Malformed;
      return outcome;
    }
    outcome.Kind = TOutcomeKind::Data;
    return outcome;
  }
  if (data.empty() && rest.starts_with(Label(kOkStatus))) {
    outcome.Kind = TOutcomeKind::Ok;
    return outcome;
  }
  outcome.Kind = TOutcomeKind::Refused;
  outcome.Answer = std::string(rest.substr(0, kMaxReplyDetail));
  const std::string error = Label(kErrorStatus);
  outcome.Value = rest.starts_with(error)
                      ? std::string(rest.substr(error.size(), kMaxReplyDetail))
                      : outcome.Answer;
  return outcome;
}

TStep StepOfEntry(std::string_view entry) {
  const std::string command = EntryCommand(entry);
  const std::string_view rest = entry.substr(std::min(entry.size(), command.size() + 2));
  const bool carriesData = rest.starts_with(Label(command));
  for (const TStep step : {TStep::Version, TStep::Login, TStep::Password, TStep::ConfigRead,
                           TStep::ConfigWrite, TStep::GidRead, TStep::GidWrite,
                           TStep::FirmwareInit, TStep::FirmwareBlock}) {
    if (CommandOf(step) != command) continue;
    // "config" and "producer" name both a read and a write.
    const bool reads = step == TStep::ConfigRead || step == TStep::GidRead;
    const bool writes = step == TStep::ConfigWrite || step == TStep::GidWrite;
    if ((reads && !carriesData) || (writes && carriesData)) continue;
    return step;
  }
  return TStep::None;
}

TStep StepOfRequest(std::string_view frame) {
  const std::string command = CommandName(frame);
  const bool binary = frame.size() > command.size() + 2 && frame[command.size() + 2] == '#';
  // A binary "config" or "producer" frame writes; the text one asks.
  return StepOfEntry(NormaliseReply(frame, binary ? Label(kOkStatus) : Label(command)));
}

std::string ShownDeviceText(std::string_view deviceText) {
  // 0x98, which the code page leaves without a character, comes out as the
  // control U+0098 and is escaped with the others.
  return VisibleText(Cp1251ToUtf8(deviceText));
}

namespace {

// What the device answered, for the end of a message; a refusal that came
// with nothing more says so in words rather than end on a colon.
std::string AnswerText(std::string_view answer) {
  const std::string shown = ShownDeviceText(answer);
  return shown.empty() ? "Прибор не сообщил подробностей." : "Ответ прибора: " + shown;
}

}  // namespace

std::string FailureText(const TOutcome& outcome) {
  if (outcome.Kind == TOutcomeKind::NoAnswer) return kNoAnswerText;
  if (outcome.Kind == TOutcomeKind::Malformed) {
    return outcome.Step == TStep::Version ? kShortVersionText : kMalformedText;
  }
  const std::string value = ShownDeviceText(outcome.Value);
  switch (outcome.Step) {
    case TStep::Login:
      return kWrongPasswordText;
    case TStep::ConfigRead:
      return std::string(kConfigReadErrorText) + "\n" + AnswerText(outcome.Value);
    case TStep::ConfigWrite:
      return "Ошибка записи конфигурации " + value + " !";
    case TStep::Password:
      if (outcome.Answer.starts_with(Label(kErrorStatus))) return kPasswordRefusedText;
      return "Прибор не подтвердил смену пароля. " + AnswerText(outcome.Answer);
    case TStep::GidRead:
      return kNoGidText;
    case TStep::GidWrite:
      return kGidWriteErrorText;
    default:
      return "Прибор не выполнил команду. " + AnswerText(outcome.Answer);
  }
}
