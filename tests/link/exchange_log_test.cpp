// The exchange log's lines: escaping, hidden passwords, folded idle polls,
// one line per received frame, and a file that is appended to.
#include "link/exchange_log.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link/system_error.h"

namespace {

std::string TempPath() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const auto path =
      std::filesystem::temp_directory_path() / (std::string("tw-log-") + test->name() + ".log");
  std::filesystem::remove(path);
  return path.string();
}

// The lines of the file without their time stamps.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    const std::size_t blank = line.find(' ');
    EXPECT_NE(blank, std::string::npos) << line;
    // Seconds with three decimals.
    const std::string stamp = line.substr(0, blank);
    EXPECT_GE(stamp.size(), 5u);
    EXPECT_EQ(stamp[stamp.size() - 4], '.') << line;
    lines.push_back(line.substr(blank + 1));
  }
  return lines;
}

TEST(ExchangeLog, ShowsBytesSafelyAndHidesPasswords) {
  const struct {
    std::string Frame;
    std::string Shown;
  } cases[] = {
      {"<config<?>>", "<config<?>>"},
      {std::string("<config<#\x03\x00\xFF\x10>>", 15), "<config<#\\x03\\x00\\xFF\\x10>>"},
      {"a\\b\r\n", "a\\\\b\\x0D\\x0A"},
      {"<login<9072>>", "<login<****>>"},
      {"<password<s3cr>t>>", "<password<****>>"},
      {"<login<half", "<login<****"},
      {"<loginx<9072>>", "<loginx<9072>>"},
  };
  for (const auto& c : cases) EXPECT_EQ(TExchangeLog::Shown(c.Frame), c.Shown) << c.Shown;
}

TEST(ExchangeLog, FoldsRepeatedPollsAndSplitsFrames) {
  const std::string path = TempPath();
  {
    TExchangeLog log(path);
    ASSERT_TRUE(log.IsOpen()) << log.Error();
    log.PortOpened("/dev/ttyACM0");
    const std::string version = std::string("<version<\x05\x02\x03\x09>>", 15);
    for (int i = 0; i < 5; ++i) log.Exchange("<version<?>>", version, true);
    log.Exchange("<login<4321>>",
                 "<ok<>><key<#\x07"
                 "ABCDEF\x01>>",
                 false);
    log.Exchange("<version<?>>", "", true);
    log.Exchange("<version<?>>", "", true);
    log.Exchange("<config<?>>", "", false);
    log.PortLost();
    log.PortClosed();
  }
  {
    TExchangeLog again(path);  // appends
    again.PortOpened("/dev/ttyACM1");
  }
  const std::vector<std::string> expected = {
      "# port opened /dev/ttyACM0",
      "> <version<?>>",
      "< <version<\\x05\\x02\\x03\\x09>>",
      "# the poll above repeated 4 more times, same answer",
      "> <login<****>>",
      "< <ok<>>",
      "< <key<#\\x07ABCDEF\\x01>>",
      "> <version<?>>",
      "# timeout",
      "# the poll above repeated 1 more times, same answer",
      "> <config<?>>",
      "# timeout",
      "# port lost",
      "# closed",
      "# port opened /dev/ttyACM1",
  };
  EXPECT_EQ(Lines(path), expected);
  std::remove(path.c_str());
}

TEST(ExchangeLog, AFileThatCannotBeOpenedSaysWhy) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "no-such-folder-tw" / "x.log").string();
  TExchangeLog log(path);
  EXPECT_FALSE(log.IsOpen());
  EXPECT_NE(log.Error().find(path), std::string::npos);
  log.Event("nothing happens");  // and nothing breaks
}

#ifndef _WIN32
// A pipe nobody reads would hold the exchange thread at its first line, and
// what goes into a device is no log: both are refused as the log opens.
TEST(ExchangeLog, APipeOrADeviceIsNoLog) {
  const std::string fifo = TempPath();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& [path, kind] : {std::pair{fifo, "канал (FIFO)"}, {"/dev/full", "устройство"}}) {
    TExchangeLog log(path);
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(log.Error(), "Не удалось открыть журнал обмена «" + path + "»: это " + kind +
                               ", а не обычный файл");
  }
  std::filesystem::remove(fifo);
}

// A file that may not grow (a full disk: here the process's file size limit,
// with the signal it would bring ignored) takes no line: the log says so once
// and drops what follows, while the exchange goes on. The owner may ask from
// its own thread while the exchange thread writes.
TEST(ExchangeLog, AFileThatCannotBeWrittenSaysWhy) {
  const std::string path = TempPath();
  std::ofstream(path) << std::string(4096, '.');
  TExchangeLog log(path);
  ASSERT_TRUE(log.IsOpen()) << log.Error();
  EXPECT_FALSE(log.Failed());
  EXPECT_EQ(log.Error(), "");

  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
  const rlimit full{4096, old.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  std::thread exchange([&] {
    log.PortOpened("/dev/ttyACM0");
    for (int i = 0; i < 100; ++i) log.Exchange("<version<?>>", "<ok<>>", false);
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!log.Failed() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  const std::string error = log.Error();
  exchange.join();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldSignal);
  ASSERT_TRUE(log.Failed());
  EXPECT_EQ(error, "Не удалось записать журнал обмена «" + path + "»: " + SystemErrorText(EFBIG));
  EXPECT_EQ(log.Error(), error) << "the first error stays";
  std::filesystem::remove(path);
}
#endif

}  // namespace
