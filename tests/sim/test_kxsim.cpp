// kxsim's command line, run as the built program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct TRun {
  int Exit = -1;
  std::string Out;
  std::string Err;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs kxsim with `args` (plain words, passed through the shell). One that
// starts serving instead of refusing is stopped after a few seconds.
TRun RunKxsim(const std::string& args) {
  const std::string tag = "tw-kxsim-" + std::to_string(getpid());
  const fs::path out = fs::temp_directory_path() / (tag + ".out");
  const fs::path err = fs::temp_directory_path() / (tag + ".err");
  const std::string command =
      "timeout 5 " TW_KXSIM_PATH " " + args + " </dev/null >" + out.string() + " 2>" + err.string();
  const int status = std::system(command.c_str());
  TRun run;
  run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Out = Slurp(out);
  run.Err = Slurp(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

// An option typed where a value belongs is a forgotten value, not the value:
// kxsim stops with a usage error before it offers a terminal.
TEST(Kxsim, RefusesAnOptionWhereAValueBelongs) {
  const struct {
    const char* Args;
    const char* Says;
  } rows[] = {
      {"--noise --silent", "--noise: не указано значение (\"--silent\" - это ключ)"},
      {"--write-error --unpaced", "--write-error: не указано значение (\"--unpaced\" - это ключ)"},
      {"--password --help", "--password: не указано значение (\"--help\" - это ключ)"},
      {"--hw 9.3 --sw", "--sw: не указано значение"},
      {"--password 123456789", "--password: не более 8 символов"},
      {"--bogus", "неизвестный ключ \"--bogus\""},
      {"--hw 9", "--hw: нужна версия X.Y, указано \"9\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Args);
    const TRun run = RunKxsim(row.Args);
    EXPECT_EQ(run.Exit, 2);
    EXPECT_EQ(run.Out, "") << "no terminal is offered";
    EXPECT_NE(run.Err.find(row.Says), std::string::npos) << run.Err;
  }
}

// Help and version go to stdout and end with 0, as with the other programs.
TEST(Kxsim, HelpAndVersion) {
  for (const char* help : {"--help", "-h"}) {
    const TRun run = RunKxsim(help);
    EXPECT_EQ(run.Exit, 0) << help;
    EXPECT_EQ(run.Err, "") << help;
    EXPECT_TRUE(run.Out.starts_with("Использование: kxsim")) << run.Out;
    // Every option the program takes is explained.
    for (const char* option :
         {"--hw",          "--sw",      "--password",  "--image",    "--gid",
          "--write-error", "--unpaced", "--silent",    "--noise",    "--bursts",
          "--gap",         "--delay",   "--key-every", "--key",      "--new-sw",
          "--fw-error-at", "--link",    "--commands",  "--variants", "--version"})
      EXPECT_NE(run.Out.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
  const TRun version = RunKxsim("--version");
  EXPECT_EQ(version.Exit, 0);
  EXPECT_EQ(version.Out, "kxsim " TW_VERSION "\n");
}

// The help names every model on a line of its own with the versions that make
// it, every editor variant's as --variants lists them.
TEST(Kxsim, HelpNamesEachModelsVersions) {
  const std::string help = RunKxsim("--help").Out;
  std::istringstream variants(RunKxsim("--variants").Out);
  std::string model, hw, sw, variant;
  std::set<std::string> models;
  while (variants >> model >> hw >> sw >> variant) {
    models.insert(model);
    const std::size_t row = help.find("\n  " + model + " ");
    ASSERT_NE(row, std::string::npos) << model << " in\n" << help;
    const std::string line = help.substr(row + 1, help.find('\n', row + 1) - row - 1);
    // "--hw 9.3 --sw 5.0, 5.5; --hw 9.10 --sw 5.0": the firmware among its hardware's.
    const std::size_t group = line.find("--hw " + hw + " --sw ");
    ASSERT_NE(group, std::string::npos) << hw << " in " << line;
    std::string sws = line.substr(group, line.find(';', group) - group);
    sws = sws.substr(sws.find(" --sw ") + 6) + ",";
    EXPECT_NE((" " + sws).find(" " + sw + ","), std::string::npos) << sw << " in " << line;
  }
  EXPECT_EQ(models.size(), 8u) << "every model has a variant";
}

// A program that finds the device again after kxsim was stopped and started
// opens the link: it is there while kxsim serves, points at the terminal
// named on the first line, and goes with it. The standard input changes the
// behaviour and asks for the counts; the counts come again when it stops.
TEST(Kxsim, KeepsALinkWhileItServesAndTakesItsInput) {
  const fs::path dir = fs::temp_directory_path() / ("tw-kxsim-link-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string d = dir.string();
  {
    std::ofstream script(dir / "run.sh");
    script << "cd " << d << "\n"
           << "printf 'counts\\ngarble zz\\nbehave\\n' | " TW_KXSIM_PATH
              " --link kx --commands >out 2>err &\n"
           << "pid=$!\n"
           << "for i in $(seq 200); do grep -q '^counts' out && break; sleep 0.05; done\n"
           << "readlink kx >link\n"
           << "kill $pid; wait $pid; echo $? >exit\n"
           << "if test -e kx; then echo left >>link; fi\n";
  }
  ASSERT_EQ(std::system(("bash " + (dir / "run.sh").string()).c_str()), 0);
  const std::string out = Slurp(dir / "out");
  const std::string err = Slurp(dir / "err");
  const std::string path = out.substr(0, out.find('\n'));
  EXPECT_TRUE(path.starts_with("/dev/")) << out;
  EXPECT_EQ(Slurp(dir / "link"), path + "\n") << "the link points at the terminal, and goes";
  EXPECT_EQ(Slurp(dir / "exit"), "0\n");
  EXPECT_NE(out.find("\ncounts 0 0 0\n"), std::string::npos) << out;
  EXPECT_NE(err.find("непонятная команда \"garble zz\""), std::string::npos) << err;
  EXPECT_NE(err.find("остановлен, запросов: 0, подтверждено чтений: 0, записей: 0"),
            std::string::npos)
      << err;
  fs::remove_all(dir);
}

}  // namespace
