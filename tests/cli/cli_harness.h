// The command line tests' harness: the built program run as a process with
// its own data folder, and devices on pseudo-terminals.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pty.h"
#include "sim/sim_device.h"
#include "sim_versions.h"

extern char** environ;

namespace cli_harness {

namespace fs = std::filesystem;


inline constexpr const char* kReadOk = "Конфигурация прочитана успешно!";
inline constexpr const char* kWriteOk = "Конфигурация записана успешно!";
inline constexpr const char* kBadFile = "Формат файла конфигурации неверный!";
inline constexpr const char* kOtherDevice = "Конфигурация предназначена для другого устройства!";
inline constexpr const char* kOtherFirmware = "Версия ПО не соотвествует версии конфигурации";
inline constexpr const char* kLoadError = "Ошибка загрузки конфигурации!";
inline constexpr const char* kReadError = "Ошибка чтения конфигурации !";
inline constexpr const char* kNoAnswer = "Устройство не отвечает";

using namespace std::string_literals;

struct TRun {
  int Exit = -1;
  std::string Out;
  std::string Err;
  double Seconds = 0;
};

// Runs the built program (or `program`) with `args`, feeding `input` to its
// stdin. A program that has not ended after a minute is killed and reported as
// exit -1.
inline TRun RunTool(const std::vector<std::string>& args, const std::string& input = {},
             const char* program = TW_CLI_PATH) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
    posix_spawn_file_actions_addclose(&actions, fd);

  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  close(err[1]);
  TRun run;
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    return run;
  }
  // stdin is written whole up front where it fits in the pipe; the inputs
  // here are small images and files.
  signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
  if (input.empty()) {
    close(in[1]);
    fds[2].fd = -1;
  }
  const auto limit = start + std::chrono::seconds(60);
  bool killed = false;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (std::chrono::steady_clock::now() > limit) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (poll(fds, 3, 100) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
      } else {
        (i == 0 ? run.Out : run.Err).append(buffer, static_cast<std::size_t>(n));
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(fds[2].fd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == input.size()) {
        close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  for (const pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.Exit = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void Spit(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline fs::path Fixture(const std::string& name) {
  return fs::path(TW_FIXTURES_DIR) / name;
}

inline bool Sent(const TSimDevice& sim, const std::string& prefix) {
  for (const std::string& r : sim.Requests())
    if (r.starts_with(prefix)) return true;
  return false;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() /
           ("tw_cli_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(FDir);
    // Every test keeps its own register, away from the user's, and none of
    // the environment's choice.
    setenv("XDG_DATA_HOME", (FDir / "data").c_str(), 1);
    unsetenv("TUNEWELL_REGISTER");
  }
  void TearDown() override { fs::remove_all(FDir); }
  fs::path Temp(const std::string& name) const { return FDir / name; }
  // The register the program keeps by default during this test.
  fs::path LocalRegister() const { return FDir / "data" / "tunewell" / "register.sqlite"; }

  fs::path FDir;
};

inline TSimOptions Device(std::uint8_t swMinor, std::uint8_t swMajor, std::uint8_t hwMinor,
                          std::uint8_t hwMajor) {
  return SimVersions(swMinor, swMajor, hwMinor, hwMajor);
}

// A device on a pseudo-terminal that reports `version` (firmware minor and
// major, hardware minor and major), takes any login and answers every other
// command as `answer` says: for answers kxsim never gives.
class TScriptedDevice {
 public:
  using TAnswer = std::function<std::string(const std::string& command)>;
  static constexpr unsigned char kKX41[] = {5, 2, 3, 9};

  explicit TScriptedDevice(TAnswer answer, const unsigned char (&version)[4] = kKX41)
      : FVersion("<version<#\x04"s + std::string(version, version + 4) + ">>"),
        FAnswer(std::move(answer)),
        FDevice(FPty, [this](const std::string& command) -> std::string {
          if (command == "<version<?>>") return FVersion;
          if (command.starts_with("<login<")) return "<ok<>>";
          return FAnswer(command);
        }) {}

  std::string Path() const { return FPty.SlavePath(); }
  int Master() const { return FPty.Master(); }
  bool Received(const std::string& prefix) const {
    for (const std::string& c : FDevice.Commands())
      if (c.starts_with(prefix)) return true;
    return false;
  }

 private:
  TPty FPty;
  std::string FVersion;
  TAnswer FAnswer;
  TFakeDevice FDevice;
};

}  // namespace cli_harness

using namespace cli_harness;
