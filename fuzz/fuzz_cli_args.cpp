// Command lines for tunewell-cli, as NUL-separated words: each is read or
// refused as a usage error, and every command it names has its help.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "fuzz_fail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t nul = std::min(text.find('\0', start), text.size());
    args.emplace_back(text.substr(start, nul - start));
    start = nul + 1;
  }
  if (!text.empty() && text.back() == '\0') args.pop_back();  // a last terminator ends the list

  // Help on any word: a command's own, or the program's.
  if (!args.empty() && CliHelp(args[0]).empty()) FuzzFail("an empty help text");

  TCliOptions options;
  try {
    options = ParseCliArgs(args);
  } catch (const TCliFailure& e) {
    if (e.Code() != kExitUsage || std::string_view(e.what()).empty())
      FuzzFail("a usage error without its code or message");
    return 0;
  }
  // --version, like --help, stands without a command.
  if (!options.Help && !options.Version && options.Command.empty())
    FuzzFail("a command line without a command");
  if (options.Version && CliVersion().empty()) FuzzFail("an empty version text");
  if (options.Port && options.Port->empty() && !options.Help && !options.Version)
    FuzzFail("an empty port name let through");
  if (CliHelp(options.Command).empty()) FuzzFail("an empty help text");
  return 0;
}
