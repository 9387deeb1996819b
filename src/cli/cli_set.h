// Values put into a configuration file's text from the command line
// (write --set KEY=VALUE): ApplySettings, its refusals as command-line errors.
#pragma once

#include <string>
#include <vector>

#include "editors/config_set.h"

// ApplySettings; a setting the file cannot take ends the command (kExitUsage)
// naming it.
std::string ApplyCommandLineSettings(const std::string& text,
                                     const std::vector<std::string>& settings,
                                     const IKXConfig* editor = nullptr);
