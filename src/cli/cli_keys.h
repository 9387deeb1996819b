// tunewell-cli keys: every key an editor's files keep, with its caption,
// bounds, the value of a new configuration and its help, for scripts that
// build or check files (write --set, diff).
#pragma once

#include <string>

#include "cli/cli.h"

// What `keys MODEL [--hw V --sw V] [--json]` prints. Throws TCliFailure (exit
// 2) for a model no editor serves or versions its editor does not serve.
std::string KeysCommandOutput(const TCliOptions& options);
