// What the configuration models cost. ToJson runs on every 200 ms tick of the
// window, so its share of a tick is reported next to its time.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "editors/config_file.h"
#include "editors/cp1251.h"
#include "editors/editor_select.h"
#include "editors/kx4x/kx41_config.h"

namespace {

// Every field filled, as a technician's configuration would be.
TKX41Config FullConfig() {
  TKX41Config c;
  c.Init(0);
  TKX41Data& d = c.Data();
  d.Pin = "1234";
  d.Channels.Phone = {"+375291234567", "9161234567", "+79001112233", "4951234567"};
  d.Channels.Ip = {"192.168.1.10", "10.0.0.2", "172.16.5.4"};
  d.Channels.Apn = {"internet.beeline.ru", "beeline", Utf8ToCp1251("пароль1")};
  d.Gprs = true;
  d.Remote = true;
  d.Power = true;
  d.Channels.Period = 12;
  d.Channels.Try = 4;
  d.Channels.GprsPeriod = 30;
  d.Channels.GprsTry = 3;
  return c;
}

constexpr double kTickMicroseconds = 200'000.0;

// CPU time of this thread: the machine running the benchmarks is shared, and
// the cost to the window is what its own thread spends.
double ThreadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void BM_KX41ToJson(benchmark::State& state) {
  TKX41Config c = FullConfig();
  const double start = ThreadCpuMicroseconds();
  for (auto _ : state) benchmark::DoNotOptimize(c.ToJson());
  const double perCall =
      (ThreadCpuMicroseconds() - start) / static_cast<double>(state.iterations());
  state.counters["us_per_call"] = perCall;
  // Target: below 0.1 % of the 200 ms tick that calls it.
  state.counters["tick_pct"] = 100.0 * perCall / kTickMicroseconds;
}
BENCHMARK(BM_KX41ToJson);

void BM_KX41ImageRoundTrip(benchmark::State& state) {
  TKX41Config c = FullConfig();
  const std::string image = c.ToDevice();
  for (auto _ : state) {
    c.FromDevice(image);
    benchmark::DoNotOptimize(c.ToDevice());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KX41ImageRoundTrip);

void BM_KX41JsonRoundTrip(benchmark::State& state) {
  TKX41Config c = FullConfig();
  const std::string json = c.ToJson();
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.FromJson(json));
    benchmark::DoNotOptimize(c.ToJson());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KX41JsonRoundTrip);

// Every editor's four conversions on its card's full fixture image, in the
// variant of the card's typical device, each as a share of the window's
// 200 ms tick (goal: under 0.0005 of it).
std::unique_ptr<IKXConfig> Loaded(const TModelCard& card, std::string& image) {
  const std::string name = std::string(card.Fixture) + ".bin";
  std::ifstream in(std::string(TW_FIXTURES_DIR) + "/" + name, std::ios::binary);
  image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const TEditorChoice choice =
      ChooseEditor(std::string(card.TypicalHw), std::string(card.TypicalSw));
  std::unique_ptr<IKXConfig> model = card.Create();
  if (image.empty()) throw std::runtime_error("no fixture " + name);
  model->Init(choice.Variant);
  model->FromDevice(image);
  return model;
}

enum TOperation { kFromDevice, kToDevice, kToJson, kFromJson };

void BM_Editor(benchmark::State& state, const TModelCard* card, TOperation op) {
  std::string image;
  std::unique_ptr<IKXConfig> model = Loaded(*card, image);
  const std::string json = model->ToJson();
  const double start = ThreadCpuMicroseconds();
  for (auto _ : state) {
    switch (op) {
      case kFromDevice:
        model->FromDevice(image);
        break;
      case kToDevice:
        benchmark::DoNotOptimize(model->ToDevice());
        break;
      case kToJson:
        benchmark::DoNotOptimize(model->ToJson());
        break;
      case kFromJson:
        benchmark::DoNotOptimize(model->FromJson(json));
        break;
    }
  }
  const double perCall =
      (ThreadCpuMicroseconds() - start) / static_cast<double>(state.iterations());
  state.counters["tick_ratio"] = perCall / kTickMicroseconds;
}

// Named as before: "BM_Editor/KX21_FromDevice" and so on, one per card.
[[maybe_unused]] const bool kEditorBenchmarks = [] {
  constexpr std::pair<TOperation, const char*> kOperations[] = {{kFromDevice, "FromDevice"},
                                                                {kToDevice, "ToDevice"},
                                                                {kToJson, "ToJson"},
                                                                {kFromJson, "FromJson"}};
  for (const TCardLine& line : ModelCards()) {
    std::string name = line.Card->Name;
    name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
    for (const auto& [op, opName] : kOperations)
      benchmark::RegisterBenchmark(("BM_Editor/" + name + "_" + opName).c_str(), &BM_Editor,
                                   line.Card, op);
  }
  return true;
}();

void BM_RenderConfigFile(benchmark::State& state) {
  TKX41Config c = FullConfig();
  const std::string json = c.ToJson();
  for (auto _ : state) benchmark::DoNotOptimize(RenderConfigFile(json, {"9.3", "2.5"}));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderConfigFile);

}  // namespace
