// How a command of tunewell-cli ends when it cannot succeed: an exit code
// and a message for stderr.
#pragma once

#include <stdexcept>
#include <string>

#include "session/exit_codes.h"

// Ends a command with a message for stderr and an exit code.
class TCliFailure : public std::runtime_error {
 public:
  TCliFailure(TCliExit code, const std::string& message)
      : std::runtime_error(message), FCode(code) {}
  TCliExit Code() const { return FCode; }

 private:
  TCliExit FCode;
};
