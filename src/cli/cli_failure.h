// How a command of tunewell-cli ends when it cannot succeed: an exit code
// and a message for stderr.
#pragma once

#include <stdexcept>
#include <string>

// Exit codes; scripts rely on them.
enum TCliExit : int {
  kExitOk = 0,
  kExitRefused = 1,   // the device said no (wrong password, refused write or firmware
                      // block), or the firmware change was not confirmed
  kExitUsage = 2,     // the command line itself is wrong
  kExitNoDevice = 3,  // no port, the port cannot be opened, no (readable) answer in time
  kExitBadInput = 4,  // a file or image that cannot be used, versions that do not fit
};

// Ends a command with a message for stderr and an exit code.
class TCliFailure : public std::runtime_error {
 public:
  TCliFailure(TCliExit code, const std::string& message)
      : std::runtime_error(message), FCode(code) {}
  TCliExit Code() const { return FCode; }

 private:
  TCliExit FCode;
};
