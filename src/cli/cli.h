// tunewell-cli: the device and its configuration files from the command line.
//
// The commands drive the same link (TThreadCom over the serial port) and the
// same configuration models as the window, so a file read here opens there and
// the other way round.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_failure.h"

struct TCliOptions {
  std::string Command;                  // "ports", "info", ...; empty: none given
  std::optional<std::string> Port;      // -p / --port
  std::optional<std::string> Password;  // --password, as typed (UTF-8)
  std::optional<std::string> Output;    // -o / --output
  std::optional<std::string> Hw;        // --hw
  std::optional<std::string> Sw;        // --sw
  std::optional<std::string> Config;    // --config
  std::optional<std::string> Log;       // --log
  std::optional<std::string> Journal;   // --journal
  std::optional<std::string> Register;  // --register URL|FILE
  std::optional<std::string> Technician;  // --technician
  std::optional<std::string> Object;    // --object (register list)
  std::optional<std::string> Gid;       // --gid (register list)
  std::optional<std::string> Model;     // --model (register list)
  std::optional<std::string> Since;     // --since (register list)
  std::vector<std::string> Sets;        // --set KEY=VALUE, in the order given
  bool NoRegister = false;              // --no-register
  bool Json = false;                    // --json (register list, census, keys)
  bool Force = false;                   // --force
  bool Yes = false;                     // -y / --yes
  bool Verify = false;                  // --verify
  bool Labels = false;                  // --labels (diff)
  bool ShowSecrets = false;             // --show-secrets (report)
  bool Help = false;                    // -h / --help, or the command "help"
  bool Version = false;                 // --version
  std::vector<std::string> Args;        // the rest, in order ("-" included)
};

// Reads the command line (without the program name). Throws TCliFailure with
// kExitUsage for unknown commands and options, options the command does not
// take, missing values and a wrong number of arguments.
TCliOptions ParseCliArgs(const std::vector<std::string>& args);

// Help text of the program (empty command) or of one command.
std::string CliHelp(const std::string& command);

// "tunewell-cli 2.9.1" and a line break.
std::string CliVersion();

// Runs one command line; data goes to `out`, messages to `err`, answers to
// questions come from `in`. `errIsTerminal` tells that `err` is shown on a
// terminal, where progress is redrawn in place rather than written line by
// line; `outIsTerminal` that `out` is, which takes no binary image. Returns
// the exit code.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, bool errIsTerminal = false, bool outIsTerminal = false);
