// The window's side of the queues, played against the simulated device: the
// exchange thread pushes replies and keys while this thread, on a timer tick
// like the window's dispatcher, pops them and pushes the next commands. Run
// under ThreadSanitizer this is the hand-over the window depends on.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/codec.h"
#include "link/ring.h"
#include "link/serial_port.h"
#include "link/thread_com.h"
#include "sim/sim_device.h"

namespace {

using namespace std::chrono_literals;

std::string Pattern(std::size_t n, unsigned seed) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i * 31 + seed));
  s[2] = '>';
  s[3] = '>';
  return s;
}

// The window's dispatcher reduced to what it does with the queues: it logs
// in once the device is there, then reads the configuration and writes a
// changed one back, round after round. Between rounds it queues several
// commands in one tick, as the window does when a page sends its settings.
class TWindowSide {
 public:
  static constexpr int kRounds = 6;

  TWindowSide(TRing& tx, TRing& rx, TRing& keys, std::string image)
      : FTx(tx), FRx(rx), FKeys(keys), FExpected(std::move(image)) {}

  // One tick: everything queued for the window, then what it sends in reply.
  void Tick() {
    while (!FRx.IsEmpty()) Dispatch(FRx.Pop());
    while (!FKeys.IsEmpty()) Keys.push_back(FKeys.Pop());
  }

  bool Done() const { return Rounds == kRounds; }

  int Rounds = 0;
  std::vector<std::string> Keys;
  std::vector<std::string> Unexpected;  // entries that answer nothing sent
  std::string Written;                  // the last image the device took

 private:
  void Send(const std::string& command) {
    // The room the window counts on before it queues anything.
    ASSERT_GT(FTx.Capacity() - FTx.Size(), 0);
    FTx.Push(command);
    FOutstanding.push_back(command);
  }

  void Dispatch(const std::string& entry) {
    if (entry.starts_with("<version>")) {  // the idle poll: the device is there
      if (!FLoggedIn && FOutstanding.empty()) Send("<login<9072>>");
      return;
    }
    if (FOutstanding.empty()) {
      Unexpected.push_back(entry);
      return;
    }
    const std::string command = FOutstanding.front();
    FOutstanding.pop_front();
    if (!entry.starts_with("<" + CommandName(command) + ">")) {
      Unexpected.push_back(command + " -> " + entry);
      return;
    }
    if (entry == "<login><ok>" && !FLoggedIn) {
      FLoggedIn = true;
      Send("<config<?>>");
    } else if (entry.starts_with("<config><config>")) {
      const std::string image = entry.substr(16, FExpected.size());
      EXPECT_EQ(image, FExpected) << "round " << Rounds;
      FNext = Pattern(FExpected.size(), static_cast<unsigned>(Rounds + 1));
      Send(BinaryFrame("config", FNext));
      for (int i = 0; i < Rounds % 4; ++i) Send("<login<9072>>");
    } else if (entry == "<config><ok>") {
      Written = FExpected = FNext;
      if (++Rounds < kRounds) Send("<config<?>>");
    }
  }

  TRing& FTx;
  TRing& FRx;
  TRing& FKeys;
  std::deque<std::string> FOutstanding;  // sent, not yet answered, in order
  bool FLoggedIn = false;
  std::string FExpected;  // the device's image as last read or written
  std::string FNext;
};

TEST(Handover, WindowTickAndExchangeThreadShareTheQueues) {
  TSimOptions options;
  options.Image = Pattern(194, 0);
  options.KeysAfterLogin = {"\x01\x02\x03\x04\x05\x06", std::string("\0\0>><<", 6)};
  TSimDevice device(options);
  TPortHandle port = kInvalidPortHandle;
  std::string reason;
  ASSERT_TRUE(OpenSerialPort(device.Path(), port, 38400, &reason)) << reason;

  // Small queues, so that the window's burst fills a good part of one.
  TRing tx(16), rx(16), keys(16);
  TWindowSide window(tx, rx, keys, options.Image);
  {
    TThreadCom thread(port, tx, rx, keys);
    // The window ticks every 200 ms; a shorter tick hands over more often.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!window.Done() && !::testing::Test::HasFailure() &&
           std::chrono::steady_clock::now() < deadline) {
      window.Tick();
      std::this_thread::sleep_for(20ms);
    }
    // The window stops the thread before the queues and the port go.
  }
  CloseSerialPort(port);

  EXPECT_EQ(window.Rounds, TWindowSide::kRounds);
  EXPECT_EQ(window.Unexpected, std::vector<std::string>{});
  EXPECT_EQ(device.Image(), window.Written);
  EXPECT_EQ(window.Keys, (std::vector<std::string>{"<key>" + options.KeysAfterLogin[0],
                                                   "<key>" + options.KeysAfterLogin[1]}));
}

}  // namespace
