#include "cli/cli_set.h"

#include "cli/cli_failure.h"

std::string ApplyCommandLineSettings(const std::string& text,
                                     const std::vector<std::string>& settings,
                                     const IKXConfig* editor) {
  try {
    return ApplySettings(text, settings, editor);
  } catch (const TSettingError& e) {
    throw TCliFailure(kExitUsage, "--set " + e.Setting() + ": " + e.Why() +
                                      "\nПодробнее: tunewell-cli write --help");
  }
}
