// The command line's part of the register: the recorder a command that talks
// to a device sets on its link, and the register's own commands. Built without
// the register (the Windows build for now), the recorder is none and the
// commands say the register is missing.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "cli/cli.h"
#include "session/device_link.h"

class TCliRecords {
 public:
  explicit TCliRecords(const TCliOptions& options);
  ~TCliRecords();
  TCliRecords(const TCliRecords&) = delete;
  TCliRecords& operator=(const TCliRecords&) = delete;

  // The recorder for the device's link, opened at the first call; null with
  // --no-register. Throws TCliFailure (exit 4) when the register cannot be
  // opened: nothing has been sent to the device then.
  IOperationRecorder* Recorder();
  // After the command: says on `err` what became of the records and returns
  // the exit code to end with (4 in place of 0 when a record was not kept);
  // `message` gets the same words for the journal.
  int Finish(int code, std::ostream& err, std::string& message);

 private:
  struct TState;
  const TCliOptions& FOptions;
  std::unique_ptr<TState> FState;
};

// register list / census / push: what is printed on stdout. register show:
// the record's configuration text. Throw TCliFailure on failure.
std::string RegisterCommandOutput(const TCliOptions& options);
