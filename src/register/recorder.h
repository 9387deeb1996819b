// Keeps each operation the device link reports as one record of the register:
// first in the register on this computer, then, when a team's shared register
// is named, pushed there. Both front ends set one on their link.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>

#include "register/local_register.h"
#include "register/register.h"
#include "session/device_link.h"

struct TRecorderSettings {
  // Where records go: empty for the register on this computer; a
  // postgresql:// URL for a team's (the records are kept here first); any
  // other text is the path of a register file, which is then the only one.
  std::string Target;
  std::string Technician;  // empty: the system user
  std::string Computer;    // empty: this computer's name
  // Push to the shared register after each record (the command line). The
  // window pushes from a thread of its own instead (PushWaiting), so that a
  // server out of reach never holds its events.
  bool PushAtOnce = true;
};

// The shared register a target names, or empty.
std::string SharedUrlOf(const TRecorderSettings& settings);
// Sends the shared register `url` what this computer's register has not sent
// yet, on connections of its own (any thread). Returns an empty text, or why
// it could not; `unreachable` tells a server out of reach from other failures.
std::string PushWaiting(const std::string& url, bool& unreachable);

// The record of one operation. Its configuration is the image as a ".cfg"
// text, as the window saves it; the object number is taken from it, else from
// `knownObject` (an earlier read or write of the same device).
TRegisterRecord RecordOf(const TOperationReport& report, const std::string& technician,
                         const std::string& computer, const std::string& knownObject = {});

// "read", "write", "flash", "password", "gid"; and "ok", "refused", ...
const char* OperationWord(TOperation operation);
const char* EndWord(TOperationEnd end);

// The name of the user running the program, and of this computer.
std::string SystemUserName();
std::string ComputerName();

class TRegisterRecorder : public IOperationRecorder {
 public:
  // Opens the register; raises TRegisterError when it cannot be (a file that
  // is not a register, a folder that cannot be written). A shared register is
  // not reached here: see Push.
  explicit TRegisterRecorder(const TRecorderSettings& settings);
  ~TRegisterRecorder() override;
  TRegisterRecorder(const TRegisterRecorder&) = delete;
  TRegisterRecorder& operator=(const TRegisterRecorder&) = delete;

  // Keeps the record, then pushes what waits. Never throws: what went wrong
  // is in Failure and Waiting.
  void OperationEnded(const TOperationReport& report) override;
  // Sends the shared register what it lacks; a no-op without one. Returns
  // false when it could not (Waiting or Failure then say why).
  bool Push();
  // Every object number a write carried to a device, in this computer's
  // register and, when one is named and answers, the shared one (the
  // numbers other technicians gave). `sharedProblem`: why the shared
  // register's could not be added, else empty. Raises TRegisterError when
  // this computer's register cannot be read.
  std::set<std::string> ObjectsWritten(std::string* sharedProblem = nullptr);
  // Every GID a record names, here and in the shared register, likewise.
  std::set<std::string> GidsKnown(std::string* sharedProblem = nullptr);

  // Why a record could not be kept, or the shared register refused records
  // for a reason other than being out of reach; empty while all is well.
  // Kept until the next record that succeeds.
  const std::string& Failure() const { return FFailure; }
  // Why records wait here for the shared register (it is out of reach);
  // empty when it has them all or none is named.
  const std::string& Waiting() const { return FWaiting; }
  // The file this computer's records are kept in.
  const std::string& LocalPath() const { return FLocal->Path(); }

 private:
  // What `ask` finds in this computer's register and the shared one.
  std::set<std::string> Known(std::vector<std::string> (IRegister::*ask)(),
                              std::string* sharedProblem);
  std::unique_ptr<TLocalRegister> FLocal;
  std::string FSharedUrl;
  std::unique_ptr<IRegister> FShared;
  std::string FTechnician;
  std::string FComputer;
  std::string FFailure;
  std::string FWaiting;
  bool FPushAtOnce = true;
  // The object number last seen on the device behind the link.
  std::string FObject;
  TDeviceIdentity FObjectOf;
};
