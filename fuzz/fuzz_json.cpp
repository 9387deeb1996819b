// Configuration file texts, to every editor and variant. A text the editor
// takes must give a file it takes again unchanged, and an image it can build
// (and read) or refuse only for a text too long for its field.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "editors/config_file.h"
#include "editors/kx_config.h"
#include "fuzz_editors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TEditorChoice choice = PickEditor(data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);

  auto model = MakeEditor(choice);
  const std::string before = model->ToJson();
  if (!model->FromJson(text)) {
    // Refused with a reason, and nothing changed.
    if (model->JsonError().empty())
      FuzzFail("FromJson failed without a reason", EditorLabel(choice));
    if (model->ToJson() != before)
      FuzzFail("a refused file changed the editor", EditorLabel(choice));
    return 0;
  }
  if (!model->JsonError().empty())
    FuzzFail("FromJson succeeded with a reason", EditorLabel(choice));

  // The editor's text, and the file the window saves from it.
  const std::string json = model->ToJson();
  const TVersions versions{"9.10", "2.5"};
  const std::string file = RenderConfigFile(json, versions);
  const TVersions read = ReadFileVersions(file);
  if (read.Hw != versions.Hw || read.Sw != versions.Sw) FuzzFail("a saved file lost its versions");
  for (const std::string& saved : {json, file}) {
    auto again = MakeEditor(choice);
    if (!again->FromJson(saved))
      FuzzFail("the saved file was refused",
               EditorLabel(choice) + ": " + again->JsonError() + "\n" + saved);
    if (again->ToJson() != json)
      FuzzFail(
          "the saved file reads back differently",
          EditorLabel(choice) + "\n--- saved:\n" + json + "\n--- read back:\n" + again->ToJson());
  }

  std::string image;
  try {
    image = model->ToDevice();
  } catch (const TFieldTooLong&) {
    return 0;
  } catch (const TFieldNotChosen& e) {
    if (e.Key().empty()) FuzzFail("TFieldNotChosen without its key", EditorLabel(choice));
    return 0;
  } catch (const std::exception& e) {
    FuzzFail("ToDevice threw something other than TFieldTooLong or TFieldNotChosen",
             EditorLabel(choice) + ": " + e.what());
  }
  try {
    MakeEditor(choice)->FromDevice(image);
  } catch (const std::exception& e) {
    FuzzFail("the image built from a file was refused", EditorLabel(choice) + ": " + e.what());
  }
  return 0;
}
