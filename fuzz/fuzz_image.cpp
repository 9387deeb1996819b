// Configuration images as a device might send them, to every editor and
// variant. An image the editor takes must be one it can save and write back
// (or refuse to write only for a text too long for its field); the image it
// writes must read back to the configuration it showed, and an image it
// wrote itself must come back exactly.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "editors/kx_config.h"
#include "fuzz_editors.h"

namespace {

using TJson = nlohmann::ordered_json;

// True when the configuration has a selection of none (-1) anywhere.
bool HasNoneChosen(const TJson& j) {
  if (j.is_number_integer()) return j.get<long long>() == -1;
  if (!j.is_structured()) return false;
  for (const auto& item : j)  // array elements and object values alike
    if (HasNoneChosen(item)) return true;
  return false;
}

// The model's image, or none when it refuses a text too long for its field or
// a selection left without a choice;
// anything else it throws aborts.
std::optional<std::string> Written(IKXConfig& model, const TEditorChoice& choice) {
  try {
    return model.ToDevice();
  } catch (const TFieldTooLong& e) {
    if (e.Field().empty() || e.Limit() == 0)
      FuzzFail("TFieldTooLong without its field", EditorLabel(choice) + ": " + e.what());
    return std::nullopt;
  } catch (const TFieldNotChosen& e) {
    // A byte that names no entry leaves a selector empty, and some such
    // selectors cannot be written until a choice is made.
    if (e.Key().empty()) FuzzFail("TFieldNotChosen without its key", EditorLabel(choice));
    return std::nullopt;
  } catch (const std::exception& e) {
    FuzzFail("ToDevice threw", EditorLabel(choice) + ": " + e.what());
  }
}

// A new model that has read `image`, which must be taken.
std::unique_ptr<IKXConfig> ReadBack(const std::string& image, const TEditorChoice& choice) {
  auto model = MakeEditor(choice);
  try {
    model->FromDevice(image);
  } catch (const std::exception& e) {
    FuzzFail("an image the editor wrote was refused", EditorLabel(choice) + ": " + e.what());
  }
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TEditorChoice choice = PickEditor(data, size);
  const std::string image(reinterpret_cast<const char*>(data), size);

  auto shown = MakeEditor(choice);
  const std::string before = shown->ToJson();
  try {
    shown->FromDevice(image);
  } catch (const std::exception&) {
    // Refused with a message, and nothing changed.
    if (shown->ToJson() != before)
      FuzzFail("a refused image changed the editor", EditorLabel(choice));
    return 0;
  }
  std::string json;
  try {
    json = shown->ToJson();
  } catch (const std::exception& e) {
    FuzzFail("ToJson threw after FromDevice", EditorLabel(choice) + ": " + e.what());
  }

  // A device text that fills its field without its NUL is read whole and
  // refused when written back, naming the field, rather than cut unseen.
  const std::optional<std::string> written = Written(*shown, choice);
  if (!written) return 0;

  // A device code that names no entry shows as none, and none is written as
  // the list's default code; the editor's rules then act on that entry. Such
  // a configuration cannot come back unchanged; any other must.
  auto held = ReadBack(*written, choice);
  const std::string heldJson = held->ToJson();
  if (!HasNoneChosen(TJson::parse(json)) && heldJson != json)
    FuzzFail("the written image reads back differently",
             EditorLabel(choice) + "\n--- read:\n" + json + "\n--- read back:\n" + heldJson);

  // What the editor wrote itself comes back exactly, and is written the same.
  const std::optional<std::string> again = Written(*held, choice);
  if (!again) FuzzFail("an image the editor wrote cannot be written again", EditorLabel(choice));
  auto third = ReadBack(*again, choice);
  if (third->ToJson() != heldJson)
    FuzzFail("an image the editor wrote reads back differently", EditorLabel(choice));
  if (Written(*third, choice) != again)
    FuzzFail("an image the editor wrote is written differently", EditorLabel(choice));
  return 0;
}
