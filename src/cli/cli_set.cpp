/*
 * Runs ApplySettings and rewraps a TSettingError as a usage failure carrying the setting, the
 * reason and where to look up the keys.
 */
#include "cli/cli_set.h"

#include "cli/cli_failure.h"
#include "editors/model_card.h"

std::string ApplyCommandLineSettings(const std::string& text,
                                     const std::vector<std::string>& settings,
                                     const IKXConfig* editor) {
  try {
    return ApplySettings(text, settings, editor);
  } catch (const TSettingError& e) {
    // Without an editor or its card, the hint naming the keys command is left out.
    const TModelCard* card = editor != nullptr ? editor->ModelCard() : nullptr;
    const std::string keys =
        card != nullptr ? std::string("\nКлючи файла: tunewell-cli keys ") + card->Name : "";
    throw TCliFailure(kExitUsage, "--set " + e.Setting() + ": " + e.Why() + keys +
                                      "\nПодробнее: tunewell-cli write --help");
  }
}
