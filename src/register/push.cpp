#include "register/push.h"

#include <string>
#include <vector>

namespace {

// One transaction on each side per batch: a failure costs at most one batch
// sent again, and a long backlog is never read into memory at once.
constexpr std::size_t kPushBatch = 500;

}  // namespace

std::size_t PushRecords(TLocalRegister& local, IRegister& shared) {
  std::size_t count = 0;
  for (;;) {
    const std::vector<TRegisterRecord> batch = local.Unpushed(kPushBatch);
    if (batch.empty()) return count;
    shared.AddMany(batch);
    std::vector<std::string> ids;
    for (const TRegisterRecord& record : batch) ids.push_back(record.Id);
    local.MarkPushed(ids);
    count += batch.size();
  }
}
