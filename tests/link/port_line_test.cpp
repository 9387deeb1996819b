// What serial_port.h promises of every line the program opens, on each line
// there is: a pseudo-terminal (not on Windows) and the in-process loopback.
// The test plays the device on the line's other end.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "link/loopback_port.h"
#include "link/serial_port.h"
#include "read_string.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>

#include "pty.h"
#endif

using namespace std::string_literals;
using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

namespace {

// The device's end of a line.
class TDeviceEnd {
 public:
  virtual ~TDeviceEnd() = default;
  virtual std::string PortName() const = 0;
  virtual void Send(std::string_view bytes) = 0;
  // What the program wrote, up to `n` bytes, waiting at most `wait`.
  virtual std::string Received(std::size_t n, std::chrono::milliseconds wait) = 0;
  // The cable is pulled.
  virtual void Pull() = 0;
};

class TLoopbackEnd final : public TDeviceEnd {
 public:
  std::string PortName() const override { return FLine.Name(); }
  void Send(std::string_view bytes) override { FLine.Send(bytes); }
  std::string Received(std::size_t n, std::chrono::milliseconds wait) override {
    const auto deadline = TClock::now() + wait;
    std::string got;
    while (got.size() < n && FLine.Receive(got, deadline)) {
    }
    return got;
  }
  void Pull() override { FLine.Unplug(); }

 private:
  TLoopbackLine FLine;
};

#ifndef _WIN32
class TPtyEnd final : public TDeviceEnd {
 public:
  std::string PortName() const override { return FPty.SlavePath(); }
  void Send(std::string_view bytes) override { FPty.Write(bytes); }
  std::string Received(std::size_t n, std::chrono::milliseconds wait) override {
    return FPty.Read(n, wait);
  }
  void Pull() override { FPty.CloseMaster(); }

 private:
  TPty FPty;
};
#endif

struct TLineKind {
  const char* Name;
  std::function<std::unique_ptr<TDeviceEnd>()> Make;
};

// Test lists name the line, not its bytes.
void PrintTo(const TLineKind& kind, std::ostream* out) {
  *out << kind.Name;
}

std::string BusyText(const std::string& name) {
#ifdef _WIN32
  return SerialOpenErrorText(name, ERROR_ACCESS_DENIED);
#else
  return SerialOpenErrorText(name, EBUSY);
#endif
}

// A line with the program's end open, as the program opens a port.
class PortLine : public ::testing::TestWithParam<TLineKind> {
 protected:
  void SetUp() override {
    FDevice = GetParam().Make();
    std::string reason;
    ASSERT_TRUE(OpenSerialPort(PortDevicePath(FDevice->PortName()), FPort, 38400, &reason))
        << reason;
    EXPECT_TRUE(reason.empty());
  }
  void TearDown() override { CloseSerialPort(FPort); }

  std::unique_ptr<TDeviceEnd> FDevice;
  TPortHandle FPort = kInvalidPortHandle;
};

TEST_P(PortLine, CarriesEveryByteValueBothWays) {
  // CR, LF, XON/XOFF, Ctrl-C, NUL and high bytes would all be eaten or
  // changed by a terminal not in raw mode.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));

  ASSERT_TRUE(WriteAll(FPort, all));
  EXPECT_EQ(FDevice->Received(all.size(), 5s), all);

  FDevice->Send(all);
  std::string got;
  const auto deadline = TClock::now() + 10s;
  while (got.size() < all.size() && TClock::now() < deadline) got += ReadString(FPort, 300);
  EXPECT_EQ(got, all);
}

TEST_P(PortLine, ReadWithNothingArrivingWaitsNPlusOneMs) {
  for (std::size_t n : {1u, 150u, 300u}) {
    const auto start = TClock::now();
    char buffer[300];
    EXPECT_EQ(ReadTimed(FPort, buffer, n), 0u) << n;
    const auto waited = TClock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(n + 1)) << n;
    EXPECT_LT(waited, std::chrono::milliseconds(n + 1) + 3s) << n;
  }
}

TEST_P(PortLine, ReadReturnsABurstWhole) {
  const std::string burst = "<version<#\x04\x05\x02\x0A\x09>>"s + std::string(80, '\0');
  FDevice->Send(burst);
  EXPECT_EQ(ReadString(FPort, 300), burst);
}

TEST_P(PortLine, ReadNeverTakesMoreThanAsked) {
  FDevice->Send("0123456789abcdefghij");
  char buffer[16];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  ASSERT_EQ(ReadTimed(FPort, buffer, 8), 8u);
  EXPECT_EQ(std::string(buffer, 8), "01234567");
  EXPECT_EQ(std::string(buffer + 8, 8), "########");
  EXPECT_EQ(ReadString(FPort, 150), "89abcdefghij");
}

// A read waiting for its first byte takes what comes; one gap after data ends
// it, and the follow-up read, waiting in turn, collects the rest.
TEST_P(PortLine, ReadStopsAtSilenceAfterDataAndAFollowUpReadGetsTheRest) {
  // Timed from before the device starts: its first bytes come at least 50 ms
  // after this, however late the reading thread is scheduled.
  const auto start = TClock::now();
  std::thread device([&] {
    std::this_thread::sleep_for(50ms);
    FDevice->Send("<config<#");
    // Well inside the first read's 301 ms and the follow-up's 151 ms.
    std::this_thread::sleep_for(100ms);
    FDevice->Send(
        "\x03"
        "abc>>");
  });
  const std::string first = ReadString(FPort, 300);
  const auto waited = TClock::now() - start;
  const std::string rest = ReadString(FPort, 150);
  device.join();
  EXPECT_EQ(first, "<config<#");
  EXPECT_GE(waited, 50ms);
  EXPECT_EQ(rest,
            "\x03"
            "abc>>");
}

TEST_P(PortLine, GonePortWaitsOutTheReadAndRefusesWrites) {
  FDevice->Pull();
  for (int i = 0; i < 3; ++i) {
    const auto start = TClock::now();
    char buffer[50];
    EXPECT_EQ(ReadTimed(FPort, buffer, 50), 0u);
    // Returning at once would make the exchange loop spin.
    EXPECT_GE(TClock::now() - start, 51ms);
  }
  EXPECT_FALSE(WriteAll(FPort, "<version<?>>"));
}

TEST_P(PortLine, SecondOpenIsRefusedAsBusyUntilClosed) {
  const std::string path = PortDevicePath(FDevice->PortName());
  TPortHandle second = 12345;
  std::string reason;
  EXPECT_FALSE(OpenSerialPort(path, second, 38400, &reason));
  EXPECT_EQ(second, kInvalidPortHandle);
  EXPECT_EQ(reason, BusyText(path));

  CloseSerialPort(FPort);
  FPort = kInvalidPortHandle;
  ASSERT_TRUE(OpenSerialPort(path, second, 38400, &reason)) << reason;
  FPort = second;
}

INSTANTIATE_TEST_SUITE_P(Lines, PortLine,
                         ::testing::Values(
#ifndef _WIN32
                             TLineKind{"Pty", [] { return std::make_unique<TPtyEnd>(); }},
#endif
                             TLineKind{"Loopback",
                                       [] { return std::make_unique<TLoopbackEnd>(); }}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
