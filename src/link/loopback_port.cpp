// In-process serial line; see loopback_port.h.
#include "link/loopback_port.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The gap after received data that ends a read, as on a real port.
constexpr auto kIntervalTimeout = 1ms;

// The first handle given out; the next ones count down from it.
constexpr TPortHandle kFirstLoopbackHandle = -2;

}  // namespace

// Whoever holds both its lock and the registry's takes the registry's first.
struct TLoopbackState {
  std::mutex Mutex;
  std::condition_variable ProgramWake;  // bytes for the program, or it was closed
  std::condition_variable DeviceWake;   // bytes for the device, or Wake()
  std::string ToProgram;
  std::string ToDevice;
  TPortHandle Holder = kInvalidPortHandle;  // the program's handle while it holds the port
  bool Unplugged = false;
  bool WakeDevice = false;
};

namespace {

using TLineState = std::shared_ptr<TLoopbackState>;

// Every line still plugged in, by name, and every open program end, by handle.
// A program end outlives an unplugged line until the program closes it, as a
// port handle outlives its device.
struct TRegistry {
  std::mutex Mutex;
  std::map<std::string, TLineState, std::less<>> Lines;
  std::map<TPortHandle, TLineState> Open;
  unsigned long long LineCount = 0;
  TPortHandle NextHandle = kFirstLoopbackHandle;
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

// The line behind an open program end; null for a closed or unknown handle.
TLineState Find(TPortHandle handle) {
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Mutex);
  const auto it = registry.Open.find(handle);
  return it == registry.Open.end() ? nullptr : it->second;
}

}  // namespace

bool IsLoopbackName(std::string_view name) {
  return name.starts_with(kLoopbackPrefix);
}

bool IsLoopbackHandle(TPortHandle handle) {
  return handle <= kFirstLoopbackHandle;
}

TLoopbackOpen OpenLoopback(std::string_view name, TPortHandle& handle) {
  handle = kInvalidPortHandle;
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Mutex);
  const auto it = registry.Lines.find(name);
  if (it == registry.Lines.end()) return TLoopbackOpen::NotFound;
  TLoopbackState& line = *it->second;
  std::lock_guard lineLock(line.Mutex);
  if (line.Holder != kInvalidPortHandle) return TLoopbackOpen::Busy;
  handle = registry.NextHandle;
  registry.NextHandle = registry.NextHandle == std::numeric_limits<TPortHandle>::min()
                            ? kFirstLoopbackHandle
                            : registry.NextHandle - 1;
  line.Holder = handle;
  // A port is opened with nothing pending in either direction.
  line.ToProgram.clear();
  line.ToDevice.clear();
  registry.Open[handle] = it->second;
  return TLoopbackOpen::Opened;
}

void CloseLoopback(TPortHandle handle) {
  TLineState line;
  {
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    const auto it = registry.Open.find(handle);
    if (it == registry.Open.end()) return;
    line = std::move(it->second);
    registry.Open.erase(it);
  }
  std::lock_guard lock(line->Mutex);
  if (line->Holder != handle) return;
  line->Holder = kInvalidPortHandle;
  // Whatever is still pending has no reader any more.
  line->ToProgram.clear();
  line->ToDevice.clear();
  line->ProgramWake.notify_all();
}

void PurgeLoopbackInput(TPortHandle handle) {
  const TLineState line = Find(handle);
  if (!line) return;
  std::lock_guard lock(line->Mutex);
  if (line->Holder == handle) line->ToProgram.clear();
}

bool WriteLoopback(TPortHandle handle, std::string_view bytes) {
  const TLineState line = Find(handle);
  if (!line) return false;
  std::lock_guard lock(line->Mutex);
  if (line->Unplugged || line->Holder != handle) return false;
  line->ToDevice.append(bytes);
  line->DeviceWake.notify_all();
  return true;
}

std::size_t ReadLoopback(TPortHandle handle, char* buffer, std::size_t n) {
  if (n == 0) return 0;
  const auto start = TClock::now();
  const auto deadline = start + std::chrono::milliseconds(n + 1);
  const TLineState line = Find(handle);
  std::size_t got = 0;
  bool closed = !line;
  if (line) {
    std::unique_lock lock(line->Mutex);
    auto lastData = start;
    while (got < n) {
      if (line->Holder != handle) {
        closed = true;
        break;
      }
      if (!line->ToProgram.empty()) {
        const std::size_t take = std::min(n - got, line->ToProgram.size());
        std::memcpy(buffer + got, line->ToProgram.data(), take);
        line->ToProgram.erase(0, take);
        got += take;
        lastData = TClock::now();
        continue;
      }
      const auto until = got == 0 ? deadline : std::min(deadline, lastData + kIntervalTimeout);
      if (TClock::now() >= until) break;
      line->ProgramWake.wait_until(lock, until);
    }
  }
  // A closed port fails at once; waiting out the timeout keeps the exchange
  // loop at its normal pace instead of spinning. An unplugged line has
  // already waited: nothing arrives on it.
  if (closed && got == 0) std::this_thread::sleep_until(deadline);
  return got;
}

TLoopbackLine::TLoopbackLine() : FState(std::make_shared<TLoopbackState>()) {
  TRegistry& registry = Registry();
  std::lock_guard lock(registry.Mutex);
  FName = std::string(kLoopbackPrefix) + std::to_string(++registry.LineCount);
  registry.Lines.emplace(FName, FState);
}

TLoopbackLine::~TLoopbackLine() {
  Unplug();
}

const std::string& TLoopbackLine::Name() const {
  return FName;
}

void TLoopbackLine::Send(std::string_view bytes) {
  std::lock_guard lock(FState->Mutex);
  if (FState->Unplugged || FState->Holder == kInvalidPortHandle) return;
  FState->ToProgram.append(bytes);
  FState->ProgramWake.notify_all();
}

bool TLoopbackLine::Receive(std::string& into, TClock::time_point until) {
  std::unique_lock lock(FState->Mutex);
  FState->DeviceWake.wait_until(lock, until,
                                [this] { return !FState->ToDevice.empty() || FState->WakeDevice; });
  FState->WakeDevice = false;
  if (FState->ToDevice.empty()) return false;
  into.append(FState->ToDevice);
  FState->ToDevice.clear();
  return true;
}

void TLoopbackLine::Wake() {
  std::lock_guard lock(FState->Mutex);
  FState->WakeDevice = true;
  FState->DeviceWake.notify_all();
}

void TLoopbackLine::Unplug() {
  {
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Mutex);
    registry.Lines.erase(FName);
  }
  std::lock_guard lock(FState->Mutex);
  FState->Unplugged = true;
  // What was on its way is lost with the cable.
  FState->ToProgram.clear();
  FState->ToDevice.clear();
  FState->ProgramWake.notify_all();
}

bool TLoopbackLine::IsOpen() const {
  std::lock_guard lock(FState->Mutex);
  return FState->Holder != kInvalidPortHandle;
}
