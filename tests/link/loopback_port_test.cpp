// The in-process line, seen as the program sees any port (serial_port.h) with
// a TLoopbackLine as the device. What every line promises (the read timing,
// busy, gone) is checked in port_line_test.cpp; here what is the loopback's
// own: its names and handles, what is dropped when, handles that outlive
// their opening, the device's end, two threads at work. Runs on Linux and
// Windows alike.
#include "link/loopback_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "link/serial_port.h"
#include "read_string.h"

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

namespace {

// What the device receives within `wait`.
std::string DeviceReads(TLoopbackLine& line, TClock::duration wait = 5s) {
  std::string got;
  line.Receive(got, TClock::now() + wait);
  return got;
}

// A line with the program's end open, as the program opens a port.
class LoopbackPort : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason = "stale";
    ASSERT_TRUE(OpenSerialPort(PortDevicePath(FLine.Name()), FPort, 38400, &reason)) << reason;
    EXPECT_TRUE(reason.empty());
  }
  void TearDown() override { CloseSerialPort(FPort); }

  TLoopbackLine FLine;
  TPortHandle FPort = kInvalidPortHandle;
};

TEST_F(LoopbackPort, NamesAndHandlesNoRealPortHas) {
  EXPECT_TRUE(FLine.Name().starts_with("loop:")) << FLine.Name();
  EXPECT_EQ(PortDevicePath(FLine.Name()), FLine.Name());
  EXPECT_LT(FPort, kInvalidPortHandle);
  EXPECT_TRUE(FLine.IsOpen());
  TLoopbackLine other;
  EXPECT_NE(other.Name(), FLine.Name());
}

TEST_F(LoopbackPort, PurgeInputDropsWhatWasReceived) {
  FLine.Send("stale answer");
  PurgeInput(FPort);
  EXPECT_EQ(ReadString(FPort, 20), "");
  FLine.Send("fresh");
  EXPECT_EQ(ReadString(FPort, 20), "fresh");
}

// A device's bytes on a port nobody holds are lost, and so is what either
// side left pending when the port was closed: the next holder starts clean.
TEST_F(LoopbackPort, OpeningStartsWithNothingPending) {
  ASSERT_TRUE(WriteAll(FPort, "for nobody"));
  FLine.Send("unread");
  CloseSerialPort(FPort);
  FPort = kInvalidPortHandle;
  EXPECT_FALSE(FLine.IsOpen());
  FLine.Send("lost");
  EXPECT_EQ(DeviceReads(FLine, 50ms), "");

  ASSERT_TRUE(OpenSerialPort(FLine.Name(), FPort, 38400));
  EXPECT_EQ(ReadString(FPort, 20), "");
  FLine.Send("fresh");
  EXPECT_EQ(ReadString(FPort, 20), "fresh");
}

// A closed handle is dead for good: it does not reach the line's next holder.
TEST_F(LoopbackPort, AClosedHandleStaysDeadOnceTheLineIsReopened) {
  const TPortHandle first = FPort;
  CloseSerialPort(FPort);
  FPort = kInvalidPortHandle;
  TPortHandle second = kInvalidPortHandle;
  std::string reason;
  ASSERT_TRUE(OpenSerialPort(FLine.Name(), second, 38400, &reason)) << reason;
  FPort = second;
  EXPECT_NE(second, first);
  EXPECT_FALSE(WriteAll(first, "<version<?>>"));
  FLine.Send("mine");
  char buffer[8];
  EXPECT_EQ(ReadTimed(first, buffer, 8), 0u);
  EXPECT_EQ(ReadString(FPort, 8), "mine");
}

TEST_F(LoopbackPort, PulledCableLosesWhatWasUnreadAndItsNameNoLongerOpens) {
  FLine.Send("lost with the cable");
  FLine.Unplug();
  EXPECT_EQ(ReadString(FPort, 50), "");
  FLine.Send("after");
  EXPECT_EQ(ReadString(FPort, 50), "");

  // The port is closed as usual, and the name no longer opens.
  CloseSerialPort(FPort);
  FPort = kInvalidPortHandle;
  std::string reason;
  EXPECT_FALSE(OpenSerialPort(FLine.Name(), FPort, 38400, &reason));
  EXPECT_EQ(FPort, kInvalidPortHandle);
  EXPECT_NE(reason.find("не найден"), std::string::npos) << reason;
}

TEST(LoopbackOpen, RefusesAsARealPortWould) {
  std::optional<TLoopbackLine> gone(std::in_place);
  const std::string goneName = gone->Name();
  gone.reset();
  TLoopbackLine line;
  const struct {
    std::string name;
    int baud;
    const char* says;
  } cases[] = {
      {goneName, 38400, "не найден"},
      {"loop:", 38400, "не найден"},
      {"loop:x", 38400, "не найден"},
      {line.Name(), 12345, "не поддерживает нужные параметры"},
  };
  for (const auto& c : cases) {
    TPortHandle handle = 7;
    std::string reason;
    EXPECT_FALSE(OpenSerialPort(c.name, handle, c.baud, &reason)) << c.name;
    EXPECT_EQ(handle, kInvalidPortHandle) << c.name;
    EXPECT_NE(reason.find(c.says), std::string::npos) << c.name << ": " << reason;
  }
  EXPECT_FALSE(line.IsOpen());
}

TEST(LoopbackLine, ReceiveWaitsForTheProgramOrAWake) {
  TLoopbackLine line;
  std::string got;
  auto start = TClock::now();
  EXPECT_FALSE(line.Receive(got, start + 60ms));
  EXPECT_GE(TClock::now() - start, 60ms);

  std::thread waker([&] {
    std::this_thread::sleep_for(30ms);
    line.Wake();
  });
  start = TClock::now();
  EXPECT_FALSE(line.Receive(got, start + 30s));
  EXPECT_LT(TClock::now() - start, 10s);
  waker.join();
  EXPECT_EQ(got, "");
}

// The exchange thread on one side, the device's thread on the other: a device
// that echoes every request, many round trips, nothing lost or reordered.
TEST(LoopbackLine, CarriesRoundTripsBetweenThreads) {
  TLoopbackLine line;
  TPortHandle port = kInvalidPortHandle;
  ASSERT_TRUE(OpenSerialPort(line.Name(), port, 38400));
  std::atomic<bool> stop{false};
  std::thread device([&] {
    while (!stop) {
      std::string request;
      if (line.Receive(request, TClock::now() + 100ms)) line.Send(request);
    }
  });
  for (int i = 0; i < 200; ++i) {
    const std::string request = "<n<" + std::to_string(i) + std::string(i % 37, '.') + ">>";
    ASSERT_TRUE(WriteAll(port, request));
    std::string answer;
    const auto deadline = TClock::now() + 10s;
    while (answer.size() < request.size() && TClock::now() < deadline)
      answer += ReadString(port, request.size() - answer.size());
    ASSERT_EQ(answer, request) << i;
  }
  stop = true;
  device.join();
  CloseSerialPort(port);
}

}  // namespace
