/*
 * Checks serial_port.h on a POSIX system against a pseudo-terminal, plain files and a sysfs
 * fixture. The fixture class holds the slave end open through the port functions for one test,
 * which can then inspect its terminal settings or send bytes from the master. Failed opens are
 * compared with SerialOpenErrorText for the expected errno, and a separate table pins fragments of
 * those texts, so a change of wording shows up there.
 */
#include "link/serial_port.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ordinary_user.h"
#include "pty.h"
#include "read_string.h"

using namespace std::string_literals;
using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

namespace {

// A pseudo-terminal with its slave opened as the program opens a port.
class SerialPortOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    ASSERT_TRUE(OpenSerialPort(FPty.SlavePath(), FPort, 38400, &reason)) << reason;
    EXPECT_TRUE(reason.empty());
  }
  // Runs even if the assertion in SetUp failed, and before FPty is destroyed, so the slave closes
  // ahead of the master.
  void TearDown() override { CloseSerialPort(FPort); }

  TPty FPty;
  TPortHandle FPort = kInvalidPortHandle;
};

TEST_F(SerialPortOnPty, IsRaw38400EightNOne) {
  termios tio{};
  ASSERT_EQ(tcgetattr(FPort, &tio), 0);
  EXPECT_EQ(cfgetispeed(&tio), B38400);
  EXPECT_EQ(cfgetospeed(&tio), B38400);
  // CSIZE masks a field of several bits, so the whole field is compared with CS8.
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  // ICANON would hold bytes back until a line end, ECHO would return the device's own bytes to it,
  // and ISIG would turn byte 0x03 into a signal.
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
  // IXON would swallow 0x11 and 0x13, ICRNL would change 0x0D to 0x0A, and ISTRIP would clear the
  // top bit.
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

TEST_F(SerialPortOnPty, PurgeInputDropsWhatWasReceived) {
  FPty.Write("stale answer");
  // All 12 bytes of "stale answer" must be queued first: a purge that ran earlier would miss the
  // late ones, and the next read would return them.
  ASSERT_TRUE(WaitUntil([&] {
    int pending = 0;
    return ioctl(FPort, FIONREAD, &pending) == 0 && pending == 12;
  }));
  PurgeInput(FPort);
  EXPECT_EQ(ReadString(FPort, 20), "");
  FPty.Write("fresh");
  EXPECT_EQ(ReadString(FPort, 20), "fresh");
}

TEST(OpenSerialPort, ReportsWhyItFailed) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string missing = "/dev/ttyACM-tunewell-missing";
  const std::string plainFile =
      (dir / ("tunewell-not-a-port-" + std::to_string(getpid()))).string();
  std::ofstream(plainFile) << "x";
  TPty pty;

  // Each case fails at a later stage: no such path, a file that is no terminal, a real terminal
  // with an unsupported speed.
  const struct {
    std::string path;
    int baud;
    int error;
  } cases[] = {
      {missing, 38400, ENOENT},
      {plainFile, 38400, ENOTTY},
      {pty.SlavePath(), 12345, EINVAL},
  };
  for (const auto& c : cases) {
    // Starts as a different value, so the check below proves that a failed open resets the handle.
    TPortHandle handle = 7;
    std::string reason;
    EXPECT_FALSE(OpenSerialPort(c.path, handle, c.baud, &reason)) << c.path;
    EXPECT_EQ(handle, kInvalidPortHandle) << c.path;
    EXPECT_EQ(reason, SerialOpenErrorText(c.path, c.error)) << c.path;
  }
  // No reason asked for: still fails cleanly.
  TPortHandle handle = 7;
  EXPECT_FALSE(OpenSerialPort(missing, handle, 38400));
  EXPECT_EQ(handle, kInvalidPortHandle);
  std::filesystem::remove(plainFile);
}

TEST(OpenSerialPort, ReportsMissingPermission) {
  AsOrdinaryUser([] {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tunewell-locked-" + std::to_string(getpid())))
            .string();
    std::ofstream(path) << "x";
    // Mode 0 refuses even the file's owner, but not root, hence the child process.
    chmod(path.c_str(), 0);
    TPortHandle handle = 7;
    std::string reason;
    EXPECT_FALSE(OpenSerialPort(path, handle, 38400, &reason));
    EXPECT_EQ(reason, SerialOpenErrorText(path, EACCES));
    std::filesystem::remove(path);
  });
}

TEST(SerialOpenErrorText, TellsTheCausesApart) {
  const std::string path = "/dev/ttyACM0";
  const struct {
    int error;
    std::string says;
  } cases[] = {
      {ENOENT, "не найден"},
      {ENODEV, "не найден"},
      {ENXIO, "не найден"},
      {EBUSY, "занят"},
      {EACCES, "группу dialout"},
      {EPERM, "группу dialout"},
      {ENOTTY, "не является последовательным портом"},
      {EIO, "Не удалось открыть порт /dev/ttyACM0: " +
                std::error_code(EIO, std::generic_category()).message()},
  };
  for (const auto& c : cases) {
    const std::string text = SerialOpenErrorText(path, c.error);
    EXPECT_NE(text.find(c.says), std::string::npos) << c.error << ": " << text;
    EXPECT_NE(text.find(path), std::string::npos) << c.error << ": " << text;
  }
}

TEST(EnumVirtualComPorts, ListsUsbPortsWithADeviceInNaturalOrder) {
  // The fixture also holds ttyS0 (a board port with a device), ttyACM5 (no
  // device behind it) and tty0 (a console).
  EXPECT_EQ(EnumVirtualComPorts(TW_FIXTURES_DIR "/sysfs/class/tty"),
            (std::vector<std::string>{"ttyACM0", "ttyACM2", "ttyACM10", "ttyUSB0"}));
  // A missing folder gives an empty list, not an exception.
  EXPECT_TRUE(EnumVirtualComPorts(TW_FIXTURES_DIR "/sysfs/no-such-folder").empty());
}

TEST(PortDevicePath, PrefixesBareNamesOnly) {
  EXPECT_EQ(PortDevicePath("ttyACM0"), "/dev/ttyACM0");
  EXPECT_EQ(PortDevicePath("/dev/pts/7"), "/dev/pts/7");
}

}  // namespace
