// A firmware update through the exchange thread against the simulated device
// (paced like a 38400-baud line), measured against what the protocol itself
// makes each block wait:
//
//   floor per block = device think time + the block's frame and the device's
//                     answer on the wire at 10 bits a byte + the 151 ms empty
//                     follow-up read that ends the answer.
//
// As the window does, "<init<>>" and every block go into the command queue at
// once; the thread then sends them back to back. The time of an update is
// taken on the device's side: from the arrival of the first block to the
// arrival of the first request after the last one (the idle poll that ends
// the update), so each block's whole exchange is counted once. Whatever the
// ratio shows above 1 is the program's own overhead between blocks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editors/firmware_file.h"
#include "link/codec.h"
#include "link/ring.h"
#include "link/serial_port.h"
#include "link/thread_com.h"
#include "session/protocol.h"
#include "sim/sim_device.h"
#include "sim_rig.h"

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;
using TMs = std::chrono::duration<double, std::milli>;

constexpr std::size_t kBlocks = 200;
constexpr std::size_t kBlockBytes = 128;
constexpr const char* kBlockAnswer = "<ok<>>";

// The firmware file's text: a version line and kBlocks lines of kBlockBytes.
std::string FirmwareText() {
  std::string text = "<version<9.3.2.6>>\r\n";
  for (std::size_t b = 0; b < kBlocks; ++b) {
    std::string block;
    for (std::size_t i = 0; i < kBlockBytes; ++i)
      block.push_back(static_cast<char>(b * 131 + i * 17 + 5));
    text += "<fw<" + HexEncode(block) + ">>\r\n";
  }
  return text;
}

TSimOptions FlashOptions() {
  TSimOptions options;
  options.AnswerDelayMs = kAnswerDelayMs;
  options.Paced = true;
  options.NewSwMinor = 6;
  options.NewSwMajor = 2;
  return options;
}

class TRig : public TSimRig {
 public:
  TRig() : TSimRig(FlashOptions()) {}

  // The next `count` entries that are not idle-poll reports, or fewer when
  // they do not come within `limit`.
  std::vector<std::string> Entries(std::size_t count, TClock::duration limit) {
    std::vector<std::string> entries;
    const auto deadline = TClock::now() + limit;
    while (entries.size() < count && TClock::now() < deadline) {
      while (!FRx.IsEmpty() && entries.size() < count) {
        std::string entry = FRx.Pop();
        if (entry != TThreadCom::kTimeoutMarker && !entry.starts_with("<version>"))
          entries.push_back(std::move(entry));
      }
      std::this_thread::sleep_for(1ms);
    }
    return entries;
  }
};

void BM_FirmwareUpdate(benchmark::State& state) {
  const TFirmwareFile file = ReadFirmwareFile(FirmwareText());
  if (!file.Problem.empty()) return state.SkipWithError(file.Problem.c_str());
  TRig rig;
  if (!rig.FError.empty()) return state.SkipWithError(rig.FError.c_str());

  double frameBytes = 0;
  for (const std::string& frame : file.Frames) frameBytes += static_cast<double>(frame.size());
  const double answerBytes = std::string_view(kBlockAnswer).size();
  const double floorMs = static_cast<double>(kBlocks) * (kAnswerDelayMs + kFollowUpMs) +
                         (frameBytes + static_cast<double>(kBlocks) * answerBytes) * kByteMs;

  std::vector<std::string> chain{FirmwareInitRequest()};
  chain.insert(chain.end(), file.Frames.begin(), file.Frames.end());
  double totalMs = 0;
  for (auto _ : state) {
    // Each update ends in a restart, logged out.
    rig.FTx.Push("<login<9072>>");
    if (rig.Entries(1, 10s) != std::vector<std::string>{"<login><ok>"})
      return state.SkipWithError("login failed");
    const std::size_t updates = rig.FDevice->FirmwareUpdates();
    const std::size_t before = rig.FDevice->RequestCount();
    if (!rig.FTx.PushAll(chain)) return state.SkipWithError("the queue took no chain");
    const std::vector<std::string> entries = rig.Entries(chain.size(), 120s);
    if (entries.size() != chain.size()) return state.SkipWithError("entries missing");
    for (std::size_t i = 1; i < entries.size(); ++i)
      if (entries[i] != "<fw><ok>")
        return state.SkipWithError(("block refused: " + entries[i]).c_str());
    // The request after the last block ends the update.
    if (!rig.WaitRequests(before + chain.size() + 1))
      return state.SkipWithError("no request after the blocks");
    const auto requests = rig.FDevice->Requests();
    const auto times = rig.FDevice->RequestTimes();
    // The chain may follow an idle poll that was in flight when it was queued.
    std::size_t first = before;
    while (first < requests.size() && requests[first] != file.Frames.front()) ++first;
    if (first + kBlocks >= requests.size()) return state.SkipWithError("blocks not seen in order");
    for (std::size_t i = 0; i < kBlocks; ++i)
      if (requests[first + i] != file.Frames[i]) return state.SkipWithError("blocks out of order");
    if (rig.FDevice->FirmwareUpdates() != updates + 1)
      return state.SkipWithError("the update did not complete");
    const double ms = TMs(times[first + kBlocks] - times[first]).count();
    totalMs += ms;
    state.SetIterationTime(ms / 1000);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["update_s"] = totalMs / n / 1000;
  state.counters["block_ms"] = totalMs / n / kBlocks;
  state.counters["floor_block_ms"] = floorMs / kBlocks;
  state.counters["ratio_to_floor"] = totalMs / n / floorMs;
  state.counters["blocks"] = kBlocks;
  state.counters["block_bytes"] = kBlockBytes;
}

BENCHMARK(BM_FirmwareUpdate)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
