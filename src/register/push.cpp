#include "register/push.h"

#include <string>
#include <vector>

namespace {

// Marks are written in batches: one transaction per batch, and a failure
// costs at most one batch sent again.
constexpr std::size_t kMarkBatch = 500;

}  // namespace

std::size_t PushRecords(TLocalRegister& local, IRegister& shared) {
  const std::vector<TRegisterRecord> records = local.Unpushed();
  std::vector<std::string> sent;
  std::size_t count = 0;
  for (const TRegisterRecord& record : records) {
    shared.Add(record);
    sent.push_back(record.Id);
    ++count;
    if (sent.size() == kMarkBatch) {
      local.MarkPushed(sent);
      sent.clear();
    }
  }
  if (!sent.empty()) local.MarkPushed(sent);
  return count;
}
