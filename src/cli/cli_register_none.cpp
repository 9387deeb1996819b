// The command line built without the register.
#include "cli/cli_register.h"

namespace {

constexpr const char* kNoRegister = "В этой сборке tunewell-cli нет реестра.";

}  // namespace

struct TCliRecords::TState {};

TCliRecords::TCliRecords(const TCliOptions& options) : FOptions(options) {}

TCliRecords::~TCliRecords() = default;

IOperationRecorder* TCliRecords::Recorder() {
  // Asked for by name, its absence is said; by default nothing is recorded.
  if (FOptions.Register) throw TCliFailure(kExitBadInput, kNoRegister);
  return nullptr;
}

int TCliRecords::Finish(int code, std::ostream& /*err*/, std::string& /*message*/) {
  return code;
}

std::string RegisterCommandOutput(const TCliOptions& /*options*/) {
  throw TCliFailure(kExitBadInput, kNoRegister);
}
