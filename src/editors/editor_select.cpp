/*
 * Turns a device's version texts into its name, its editor and a configuration model. ChooseEditor
 * does the matching by asking the model cards in order, and ModelForVersions and EditorVariants
 * both go through it, so the rules stay in the cards. A model from CreateConfigModel still needs
 * Init with the chosen variant; ModelForVersions and ImageLength do that themselves. The only
 * state kept is the list EditorVariants builds once.
 */
#include "editors/editor_select.h"

#include <algorithm>
#include <array>

#include "editors/model_card.h"

// The report runs from low to high: bytes 5, 2, 10, 9 give hardware "9.10" and firmware "2.5". A
// shorter report gives two empty texts, and bytes past the fourth are ignored.
TVersions VersionsFromReport(std::string_view bytes) {
  if (bytes.size() < 4) return {};
  auto n = [&](std::size_t i) { return std::to_string(static_cast<unsigned char>(bytes[i])); };
  return {n(3) + "." + n(2), n(1) + "." + n(0)};
}

// Only the first character counts, so "9.3" and "9.10" are the same model. The empty text is
// replaced by NUL because front() needs at least one character.
std::string DeviceModel(const std::string& hw) {
  switch (hw.empty() ? '\0' : hw.front()) {
    case '9':
      return "KX-41";
    case '7':
      return "KX-81";
    case '6':
      return "KX-22";
    case '5':
      return "KX-21";
    default:
      return {};
  }
}

std::string DeviceName(const std::string& hw) {
  const std::string model = DeviceModel(hw);
  return model.empty() ? "Прибор v" + hw : model + " v " + hw;
}

std::string DeviceTitle(const std::string& hw, const std::string& sw) {
  std::string title = DeviceName(hw);
  if (!NoFirmware(sw)) title += "    FirmWare v " + sw;
  return title;
}

TEditorChoice ChooseEditor(const std::string& hw, const std::string& sw) {
  for (const TCardLine& line : ModelCards()) {
    const TServe serve = line.Card->Serves(hw, sw);
    // An unreadable version ends the search, so no later card can claim the device. Otherwise the
    // first card that serves it wins, which makes the order of ModelCards() matter.
    if (serve.Answer == TServe::Unreadable) return {};
    if (serve.Answer == TServe::Served) return {line.Kind, serve.Variant};
  }
  return {};
}

const char* EditorName(TEditorKind kind) {
  const TModelCard* card = CardOf(kind);
  return card != nullptr ? card->Name : "none";
}

TVersions TypicalVersions(std::string_view model) {
  for (const TCardLine& line : ModelCards())
    if (model == line.Card->Name)
      return {std::string(line.Card->TypicalHw), std::string(line.Card->TypicalSw)};
  return {};
}

const std::vector<TEditorVariant>& EditorVariants() {
  // The search runs once, on the first call; later calls return the same vector.
  static const std::vector<TEditorVariant> variants = [] {
    // Which of two versions that reach the same variant stands for it: the
    // one closer to the model's typical versions (hardware first, then the
    // firmware's major, then the whole firmware), else the first found.
    const auto rank = [](const TEditorVariant& v) {
      const TVersions typical = TypicalVersions(EditorName(v.Choice.Kind));
      const auto major = [](const std::string& sw) { return sw.substr(0, sw.find('.')); };
      // Arrays compare element by element with false before true, so the lower rank is the closer
      // one. {false, true, true}, with only the hardware matching, beats {true, false, false},
      // with only the firmware matching.
      return std::array<bool, 3>{v.Versions.Hw != typical.Hw,
                                 major(v.Versions.Sw) != major(typical.Sw),
                                 v.Versions.Sw != typical.Sw};
    };
    std::vector<TEditorVariant> found;
    // The grid covers hardware 0.0 to 9.12 and firmware 0.0 to 9.30. A card rule that starts only
    // beyond these bounds would leave its variant out of the list, so widen the loops with it.
    for (int hwMajor = 0; hwMajor <= 9; ++hwMajor)
      for (int hwMinor = 0; hwMinor <= 12; ++hwMinor)
        for (int swMajor = 0; swMajor <= 9; ++swMajor)
          for (int swMinor = 0; swMinor <= 30; ++swMinor) {
            const TEditorVariant v{{},
                                   {std::to_string(hwMajor) + "." + std::to_string(hwMinor),
                                    std::to_string(swMajor) + "." + std::to_string(swMinor)}};
            const TEditorChoice choice = ChooseEditor(v.Versions.Hw, v.Versions.Sw);
            if (choice.Kind == TEditorKind::None) continue;
            const auto same =
                std::find_if(found.begin(), found.end(),
                             [&](const TEditorVariant& f) { return f.Choice == choice; });
            // Only a strictly lower rank replaces an entry. The loops count upwards as numbers, so
            // among equals the lowest version stays, and 2.9 comes before 2.10.
            if (same == found.end())
              found.push_back({choice, v.Versions});
            else if (rank({choice, v.Versions}) < rank(*same))
              same->Versions = v.Versions;
          }
    std::sort(found.begin(), found.end(), [](const TEditorVariant& a, const TEditorVariant& b) {
      return a.Choice.Kind != b.Choice.Kind ? a.Choice.Kind < b.Choice.Kind
                                            : a.Choice.Variant < b.Choice.Variant;
    });
    return found;
  }();
  return variants;
}

std::unique_ptr<IKXConfig> CreateConfigModel(TEditorKind kind) {
  const TModelCard* card = CardOf(kind);
  return card != nullptr ? card->Create() : nullptr;
}

std::unique_ptr<IKXConfig> ModelForVersions(const std::string& hw, const std::string& sw) {
  const TEditorChoice choice = ChooseEditor(hw, sw);
  std::unique_ptr<IKXConfig> model = CreateConfigModel(choice.Kind);
  if (model) model->Init(choice.Variant);
  return model;
}

// Measures the image of a throwaway model with default values, so the length follows ToDevice and
// needs no table of its own.
std::size_t ImageLength(const TEditorChoice& choice) {
  const std::unique_ptr<IKXConfig> model = CreateConfigModel(choice.Kind);
  if (!model) return 0;
  // A model's defaults always fit its fields, so this never throws.
  model->Init(choice.Variant);
  return model->ToDevice().size();
}
