// What a connected, idle window costs: the main window (offscreen) against
// kxsim in a process of its own, and in the demonstration mode, where the
// simulated device runs inside the window's process. Prints the process's
// CPU time over a fixed span as a share of one core, with the window's own
// thread and the busiest other thread (the exchange thread against kxsim,
// the exchange or the simulated device's thread in the demonstration) apart.
//
//   bench_idle [SECONDS]     (default 60)
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>
#include <fcntl.h>
#include <functional>

#include "app/main_window.h"
#include "ui/prompts.h"
#include "sim/demo_device.h"
#include "sim/sim_device.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

// Time on a CPU of /proc/<pid>/task/<tid>, in nanoseconds (the scheduler's
// own count: clock ticks of /proc/.../stat are too coarse for a thread that
// runs a few milliseconds a minute).
long long CpuNs(const fs::path& task) {
  std::ifstream in(task / "schedstat");
  long long ns = 0;
  in >> ns;
  return ns;
}

std::map<std::string, long long> ThreadNs(pid_t pid) {
  std::map<std::string, long long> ns;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
    ns[task.path().filename().string()] = CpuNs(task.path());
  return ns;
}

pid_t Spawn(const std::vector<std::string>& args, const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Boxes are written to stderr, not shown: nobody is there to close them, and
// an idle window shows none.
class TLoggedPrompts : public IPrompts {
 public:
  void Error(const QString& caption, const QString& text) override { Say("error", caption, text); }
  void Information(const QString& caption, const QString& text) override {
    Say("information", caption, text);
  }
  bool Confirm(const QString& caption, const QString& text) override {
    Say("confirm", caption, text);
    return false;
  }
  void Plain(const QString& text) override { Say("plain", {}, text); }
  QString OpenFileName(const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString SaveFileName(const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  int Exec(QDialog&) override { return QDialog::Rejected; }

 private:
  static void Say(const char* kind, const QString& caption, const QString& text) {
    std::fprintf(stderr, "%s: %s %s\n", kind, caption.toUtf8().constData(),
                 text.toUtf8().constData());
  }
};

// Runs the event loop until `done` or `limit`.
bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = TClock::now() + limit;
  while (!done()) {
    if (TClock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The event loop for `span`. Not QCoreApplication::quit: it would ask the
// window to close, and an idle window with a configuration not yet stored
// asks the technician first.
void RunFor(std::chrono::milliseconds span) {
  QEventLoop loop;
  QTimer::singleShot(span, &loop, &QEventLoop::quit);
  loop.exec();
}

// Connects a window to `port` and measures it, logged in and idle, over
// `span`: the whole process and its busiest thread.
void Measure(const char* what, const std::string& port, const QString& demo,
             std::chrono::seconds span) {
  TLoggedPrompts prompts;
  TfrmMain window(&prompts, [port] { return std::vector<std::string>{port}; });
  if (!demo.isEmpty()) window.SetDemo(demo, port);
  window.show();
  window.btnConnect->click();
  if (!RunUntil([&] { return window.LinkState() == lsLoggedIn; }, std::chrono::seconds(20))) {
    std::printf("%-34s did not log in\n", what);
    return;
  }
  // Settled: the login's follow-ups (versions, GID) are over.
  RunFor(std::chrono::seconds(3));

  const auto before = ThreadNs(getpid());
  RunFor(span);
  const auto after = ThreadNs(getpid());
  // Threads that came or went during the span count from zero or not at all.
  const std::string mainTid = std::to_string(getpid());
  long long total = 0, main = 0, busiest = 0;
  for (const auto& [tid, ns] : after) {
    const auto was = before.find(tid);
    const long long used = ns - (was == before.end() ? 0 : was->second);
    total += used;
    if (tid == mainTid)
      main = used;
    else
      busiest = std::max(busiest, used);
  }
  const double spanNs = 1e9 * static_cast<double>(span.count());
  std::printf("%-34s process %.3f%% of a core: window thread %.3f%%, busiest other %.3f%%\n",
              what, 100.0 * static_cast<double>(total) / spanNs,
              100.0 * static_cast<double>(main) / spanNs,
              100.0 * static_cast<double>(busiest) / spanNs);
}

}  // namespace

int main(int argc, char** argv) {
  const std::chrono::seconds span(argc > 1 ? std::atoi(argv[1]) : 60);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  const std::string dir = fs::temp_directory_path() / ("tw_idle_" + std::to_string(getpid()));
  fs::create_directories(dir);

  // Against kxsim in a process of its own, as against a device.
  const pid_t sim = Spawn({TW_KXSIM_PATH, "--hw", "7.5", "--sw", "2.2"}, dir + "/sim.out");
  std::string port;
  RunUntil([&] { return Slurp(dir + "/sim.out").find('\n') != std::string::npos; },
           std::chrono::seconds(10));
  port = Slurp(dir + "/sim.out");
  port = port.substr(0, port.find_first_of("\r\n"));
  Measure("KX-81 against kxsim, idle:", port, {}, span);
  kill(sim, SIGTERM);
  int status = 0;
  waitpid(sim, &status, 0);

  // The demonstration: the simulated device is a thread of this process.
  TSimOptions options;
  std::string error;
  DemoDeviceOptions("KX-81", options, error);
  TSimDevice device(options);
  Measure("KX-81 demonstration, idle:", device.Path(), "KX-81", span);
  fs::remove_all(dir);
  return 0;
}
