#include "editors/editor_select.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "editors/kx2x/kx21_config.h"
#include "editors/kx2x/kx22_config.h"
#include "editors/kx4x/kx41_config.h"
#include "editors/kx4x/kx42_config.h"
#include "editors/kx4x/kx43_config.h"
#include "editors/kx8x/kx81_config.h"

namespace {

bool StartsWith(const std::string& s, char c) {
  return !s.empty() && s.front() == c;
}

// The firmware text from its third character on, read as a decimal number
// ("5.25" gives 25). A two-digit major leaves ".x" there, which is no number.
std::optional<int> FirmwareMinor(const std::string& sw) {
  if (sw.size() < 3) return std::nullopt;
  const char* first = sw.data() + 2;
  const char* last = sw.data() + sw.size();
  int value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc{} || end != last || *first == '-') return std::nullopt;
  return value;
}

}  // namespace

TVersions VersionsFromReport(std::string_view bytes) {
  if (bytes.size() < 4) return {};
  auto n = [&](std::size_t i) { return std::to_string(static_cast<unsigned char>(bytes[i])); };
  return {n(3) + "." + n(2), n(1) + "." + n(0)};
}

std::string DeviceTitle(const std::string& hw, const std::string& sw) {
  std::string title;
  switch (hw.empty() ? '\0' : hw.front()) {
    case '9':
      title = "KX-41 v " + hw;
      break;
    case '7':
      title = "KX-81 v " + hw;
      break;
    case '6':
      title = "KX-22 v " + hw;
      break;
    case '5':
      title = "KX-21 v " + hw;
      break;
    default:
      title = "Прибор v" + hw;
      break;
  }
  if (sw != "0.0") title += "    FirmWare v " + sw;
  return title;
}

// The rules apply in order; each one that applies replaces the editor chosen
// so far and may set the variant. A rule that needs the firmware minor and
// cannot read it leaves the versions without an editor.
TEditorChoice ChooseEditor(const std::string& hw, const std::string& sw) {
  using K = TEditorKind;
  TEditorChoice c;
  const bool hw9 = StartsWith(hw, '9');
  const bool hw910 = hw == "9.10";
  const char major = sw.empty() ? '\0' : sw.front();
  const std::optional<int> minor = FirmwareMinor(sw);

  if (hw910) {  // 1
    if (!minor) return {};
    c = {K::KX44, *minor < 9 ? 2 : 3};
  }
  if (hw9 && (major == '1' || major == '2' || (major == '0' && sw != "0.0")))
    c.Kind = K::KX41;                         // 2
  if (hw9 && major == '3') c.Kind = K::KX42;  // 3
  if (hw9 && major == '4') c = {K::KX42, 1};  // 4
  if (hw9 && major == '5' && !hw910) {        // 5
    c.Kind = K::KX43;
    if (sw == "5.5") {
      c.Variant = 1;
    } else {
      if (!minor) return {};
      const int m = *minor;
      if (m >= 25)
        c.Variant = 21;
      else if (m >= 20)
        c.Variant = 20;
      else if (m >= 9)
        c.Variant = 3;
      else if (m >= 6)
        c.Variant = 2;
    }
  }
  if (StartsWith(hw, '7')) c.Kind = sw == "1.4" ? K::KX82 : K::KX81;  // 6
  if (StartsWith(hw, '6')) {                                          // 7
    c.Kind = K::KX22;
    if (sw == "2.1") c.Variant = 1;
  }
  if (StartsWith(hw, '5')) c.Kind = K::KX21;  // 8

  if (c.Kind == K::None) c.Variant = 0;
  return c;
}

const char* EditorName(TEditorKind kind) {
  switch (kind) {
    case TEditorKind::KX21:
      return "KX-21";
    case TEditorKind::KX22:
      return "KX-22";
    case TEditorKind::KX41:
      return "KX-41";
    case TEditorKind::KX42:
      return "KX-42";
    case TEditorKind::KX43:
      return "KX-43";
    case TEditorKind::KX44:
      return "KX-44";
    case TEditorKind::KX81:
      return "KX-81";
    case TEditorKind::KX82:
      return "KX-82";
    case TEditorKind::None:
      break;
  }
  return "none";
}

TVersions TypicalVersions(std::string_view model) {
  static constexpr struct {
    std::string_view Model, Hw, Sw;
  } kTypical[] = {
      {"KX-21", "5.2", "1.3"}, {"KX-22", "6.1", "2.1"},  {"KX-41", "9.3", "2.5"},
      {"KX-42", "9.3", "4.1"}, {"KX-43", "9.3", "5.12"}, {"KX-44", "9.10", "5.9"},
      {"KX-81", "7.5", "2.4"}, {"KX-82", "7.5", "1.4"},
  };
  for (const auto& t : kTypical)
    if (t.Model == model) return {std::string(t.Hw), std::string(t.Sw)};
  return {};
}

const std::vector<TEditorVariant>& EditorVariants() {
  static const std::vector<TEditorVariant> variants = [] {
    // Which of two versions that reach the same variant stands for it: the
    // one closer to the model's typical versions (hardware first, then the
    // firmware's major, then the whole firmware), else the first found.
    const auto rank = [](const TEditorVariant& v) {
      const TVersions typical = TypicalVersions(EditorName(v.Choice.Kind));
      const auto major = [](const std::string& sw) { return sw.substr(0, sw.find('.')); };
      return std::array<bool, 3>{v.Versions.Hw != typical.Hw,
                                 major(v.Versions.Sw) != major(typical.Sw),
                                 v.Versions.Sw != typical.Sw};
    };
    std::vector<TEditorVariant> found;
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

namespace {

struct TModelFactory {
  TEditorKind Kind;
  std::unique_ptr<IKXConfig> (*Create)();
};

// A model, made with `args` (a twin's flavour).
template <class TModel, auto... args>
std::unique_ptr<IKXConfig> Make() {
  return std::make_unique<TModel>(args...);
}

// One row per editor that has a configuration model.
constexpr TModelFactory kModels[] = {
    {TEditorKind::KX21, &Make<TKX21Config>},
    {TEditorKind::KX22, &Make<TKX22Config>},
    {TEditorKind::KX41, &Make<TKX41Config>},
    {TEditorKind::KX42, &Make<TKX42Config>},
    {TEditorKind::KX43, &Make<TKX43Config, TKX43Flavour::KX43>},
    {TEditorKind::KX44, &Make<TKX43Config, TKX43Flavour::KX44>},
    {TEditorKind::KX81, &Make<TKX81Config, TKX81Flavour::KX81>},
    {TEditorKind::KX82, &Make<TKX81Config, TKX81Flavour::KX82>},
};

}  // namespace

std::unique_ptr<IKXConfig> CreateConfigModel(TEditorKind kind) {
  for (const auto& m : kModels) {
    if (m.Kind == kind) return m.Create();
  }
  return nullptr;
}

std::size_t ImageLength(const TEditorChoice& choice) {
  const std::unique_ptr<IKXConfig> model = CreateConfigModel(choice.Kind);
  if (!model) return 0;
  // A model's defaults always fit its fields, so this never throws.
  model->Init(choice.Variant);
  return model->ToDevice().size();
}
