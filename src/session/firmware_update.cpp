#include "session/firmware_update.h"

#include <memory>
#include <utility>

#include "editors/editor_select.h"
#include "session/protocol.h"

namespace {

constexpr char kGarbled[] = "ответ искажён (кадр неполный или неверный).";

// The image the editor for `hw`/`sw` builds from `json`; empty when it
// cannot (no editor, a file it refuses, a text that does not fit).
std::string ImageFor(const std::string& hw, const std::string& sw, const std::string& json) {
  std::unique_ptr<IKXConfig> model = ModelForVersions(hw, sw);
  if (!model || !model->FromJson(json)) return {};
  try {
    return model->ToDevice();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

TFirmwareUpdate::TFirmwareUpdate(std::vector<std::string> blocks, std::string configFrame)
    : FBlocks(std::move(blocks)), FConfigFrame(std::move(configFrame)) {}

std::vector<TAsk> TFirmwareUpdate::Chain() const {
  std::vector<TAsk> chain;
  chain.reserve(FBlocks.size() + 2);
  chain.push_back({TStep::FirmwareInit, FirmwareInitRequest()});
  for (const std::string& block : FBlocks) chain.push_back({TStep::FirmwareBlock, block});
  if (!FConfigFrame.empty()) chain.push_back({TStep::ConfigWrite, FConfigFrame});
  return chain;
}

TFirmwareUpdate::TState TFirmwareUpdate::Take(const TOutcome& outcome) {
  if (FState != TState::Running || outcome.Kind == TOutcomeKind::NotSent) return FState;
  TStep step = outcome.Step;
  // A wait that ran out names no step: it is the one the update is at.
  if (step == TStep::None && outcome.Kind == TOutcomeKind::NoAnswer)
    step = FInitDone ? TStep::FirmwareBlock : TStep::FirmwareInit;
  if (step != TStep::FirmwareInit && step != TStep::FirmwareBlock) return FState;
  if (outcome.Kind != TOutcomeKind::Ok) {
    FState = TState::Failed;
    FFailure = outcome;
    FFailure.Step = step;
    return FState;
  }
  if (step == TStep::FirmwareInit) {
    FInitDone = true;
  } else if (++FAcknowledged == FBlocks.size()) {
    FState = TState::Written;
  }
  return FState;
}

std::string TFirmwareUpdate::FailureDetail(bool withAnswer) const {
  if (FFailure.Step == TStep::FirmwareInit) {
    std::string text = "Прибор не начал обновление прошивки: ";
    if (FFailure.Kind == TOutcomeKind::NoAnswer) return text + kNoAnswerText;
    if (FFailure.Kind == TOutcomeKind::Malformed) return text + kGarbled;
    return text + ShownDeviceText(FFailure.Answer);
  }
  const std::string block =
      "Блок " + std::to_string(FAcknowledged + 1) + " из " + std::to_string(FBlocks.size());
  if (FFailure.Kind == TOutcomeKind::NoAnswer) return block + ": " + kNoAnswerText + ".";
  if (FFailure.Kind == TOutcomeKind::Malformed) return block + " не принят прибором: " + kGarbled;
  if (!withAnswer) return block + " не принят прибором.";
  return block + " не принят прибором: " + ShownDeviceText(FFailure.Answer);
}

std::string ConfigAcrossFirmwareRefusal(const std::string& hw, const std::string& fromSw,
                                        const std::string& toSw, const std::string& json) {
  if (toSw.empty() || toSw == fromSw) return {};
  const TEditorChoice from = ChooseEditor(hw, fromSw);
  const TEditorChoice to = ChooseEditor(hw, toSw);
  const std::string head = "Конфигурация не записывается после смены прошивки с версии " +
                           fromSw + " на " + toSw + ": ";
  const std::string tail = " Прочитайте конфигурацию из прибора после обновления.";
  if (from.Kind != to.Kind)
    return head + "у новой прошивки другой редактор (" + EditorName(to.Kind) + " вместо " +
           EditorName(from.Kind) + ")." + tail;
  const std::string before = ImageFor(hw, fromSw, json);
  if (before.empty() || before != ImageFor(hw, toSw, json))
    return head + "новая прошивка хранит конфигурацию иначе." + tail;
  return {};
}

std::string TFirmwareUpdate::FailureText(bool withAnswer) const {
  // Nothing of the update goes after a failed step, the configuration neither.
  std::string text = FailureDetail(withAnswer);
  if (ConfigDropped()) text += "\nКонфигурация не записана.";
  return text;
}
