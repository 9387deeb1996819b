/*
 * Turns a model name or an "HW/SW" pair into simulator options holding a ready configuration
 * image. Both kinds of input are first reduced to a pair of version strings, and the editor chosen
 * from that pair decides the image and the displayed name. Nothing is kept between calls.
 */
#include "sim/demo_device.h"

#include <charconv>

#include "editors/editor_select.h"

namespace {

// "X.Y" -> X, Y.
bool Split(const std::string& version, std::uint8_t& major, std::uint8_t& minor) {
  const std::size_t dot = version.find('.');
  if (dot == std::string::npos) return false;
  unsigned a = 0, b = 0;
  const char* text = version.data();
  // An empty part, as in "9." or ".3", fails to parse. The range test comes before the narrowing
  // below, where 256 would turn into 0.
  if (std::from_chars(text, text + dot, a).ec != std::errc{} ||
      std::from_chars(text + dot + 1, text + version.size(), b).ec != std::errc{} || a > 255 ||
      b > 255)
    return false;
  major = static_cast<std::uint8_t>(a);
  minor = static_cast<std::uint8_t>(b);
  return true;
}

// A model's typical versions ("kx-81" names the KX-81 too), or the versions
// "HW/SW" themselves.
TVersions DemoVersions(const std::string& model) {
  std::string name = model;
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const TVersions typical = TypicalVersions(name);
  const std::size_t slash = model.find('/');
  // A known name wins over the slash. With neither, the empty versions returned tell the caller
  // that the model is unknown; "9.3/5.5" gives "9.3" and "5.5".
  if (!typical.Hw.empty() || slash == std::string::npos) return typical;
  return {model.substr(0, slash), model.substr(slash + 1)};
}

}  // namespace

std::string DemoModels() {
  std::string names;
  for (const TCardLine& line : ModelCards())
    names += (names.empty() ? "" : ", ") + std::string(line.Card->Name);
  return names;
}

bool DemoDeviceOptions(const std::string& model, TSimOptions& options, std::string& error) {
  const TVersions versions = DemoVersions(model);
  const TEditorChoice choice = ChooseEditor(versions.Hw, versions.Sw);
  const std::unique_ptr<IKXConfig> config = CreateConfigModel(choice.Kind);
  // Split fills options as it goes, so a bad firmware version leaves the hardware version already
  // set when this returns false.
  if (versions.Hw.empty() || !config || !Split(versions.Hw, options.HwMajor, options.HwMinor) ||
      !Split(versions.Sw, options.SwMajor, options.SwMinor)) {
    error = "Неизвестная модель «" + model + "». Можно: " + DemoModels() +
            " или версии прибора и прошивки, например 9.3/5.5.";
    return false;
  }
  // The variant has to be set up before ToDevice, which takes the image from this config.
  config->Init(choice.Variant);
  options.Image = config->ToDevice();
  // Devices that carry a GID have one from the factory.
  options.Gid = std::string("\x03\x0B\x00\x00\x00\x2A", 6);
  options.Loopback = true;
  return true;
}

std::string DemoModelName(const std::string& model) {
  const TVersions versions = DemoVersions(model);
  const TEditorKind kind = ChooseEditor(versions.Hw, versions.Sw).Kind;
  return kind == TEditorKind::None ? model : EditorName(kind);
}
