// The window program as it is started: its command line, answered before Qt
// starts (so without a display), and the icon the window shows.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QIcon>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/main_window.h"
#include "recording_prompts.h"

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

// Runs tunewell with `args` (plain words, through the shell) with no display
// at all: neither X11 nor Wayland, nor the offscreen platform of the tests.
// One that opens a window regardless is stopped after a few seconds.
TRun RunTunewell(const std::string& args) {
  const std::string tag = "tw-app-" + std::to_string(getpid());
  const fs::path out = fs::temp_directory_path() / (tag + ".out");
  const fs::path err = fs::temp_directory_path() / (tag + ".err");
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 " +
                              std::string(TW_TUNEWELL_PATH) + " " + args + " </dev/null >" +
                              out.string() + " 2>" + err.string();
  const int status = std::system(command.c_str());
  TRun run;
  run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.Out = Slurp(out);
  run.Err = Slurp(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

TEST(Program, HelpAndVersionNeedNoDisplay) {
  for (const char* help : {"--help", "-h", "--demo KX-81 --help"}) {
    const TRun run = RunTunewell(help);
    EXPECT_EQ(run.Exit, 0) << help << "\n" << run.Err;
    EXPECT_EQ(run.Err, "") << help;
    EXPECT_TRUE(run.Out.starts_with("Использование: tunewell")) << run.Out;
    for (const char* option :
         {"--port", "--log", "--demo", "--screenshot", "--pages", "--help", "--version"})
      EXPECT_NE(run.Out.find(std::string(option) + " "), std::string::npos) << option;
  }
  const TRun version = RunTunewell("--version");
  EXPECT_EQ(version.Exit, 0) << version.Err;
  EXPECT_EQ(version.Out, "tunewell " TW_VERSION "\n");
}

// A mistake is named, with where to read more, before any window could open.
TEST(Program, MistakesAreNamedBeforeAWindowOpens) {
  const struct {
    const char* Args;
    int Exit;
    const char* Says;
  } rows[] = {
      {"--bogus", 2, "tunewell: неизвестный ключ --bogus\nПодробнее: tunewell --help\n"},
      {"--port", 2, "tunewell: ключу --port нужно значение\nПодробнее: tunewell --help\n"},
      {"--port /dev/pts/1 --log", 2, "tunewell: ключу --log нужно значение\n"},
      {"--log=", 2, "tunewell: ключу --log нужно непустое значение\n"},
      {"-style", 2, "tunewell: ключу -style нужно значение\n"},
      {"--pages /tmp/x", 2, "tunewell: ключ --pages работает только с --demo\n"},
      {"--demo kx-99", 2, "tunewell: Неизвестная модель «kx-99». Можно: KX-21"},
      {"--log /nonexistent-tw/x.log", 4,
       "tunewell: Не удалось открыть журнал обмена «/nonexistent-tw/x.log»: нет такого файла или "
       "папки\n"},
  };
  for (const auto& row : rows) {
    const TRun run = RunTunewell(row.Args);
    EXPECT_EQ(run.Exit, row.Exit) << row.Args << "\n" << run.Err;
    EXPECT_TRUE(run.Err.starts_with(row.Says)) << row.Args << "\n" << run.Err;
    EXPECT_EQ(run.Out, "") << row.Args;
  }
}

// The window carries the icon of the menu entry, drawn for small and large
// places alike.
TEST(Program, TheWindowShowsItsIcon) {
  TRecordingPrompts prompts;
  TfrmMain window(&prompts, [] { return std::vector<std::string>{}; });
  const QIcon icon = window.windowIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(16, 16)));
  EXPECT_TRUE(sizes.contains(QSize(256, 256)));
  // Drawn, not blank: the 32-pixel image has opaque pixels.
  const QImage image = icon.pixmap(32, 32).toImage();
  ASSERT_EQ(image.size(), QSize(32, 32));
  EXPECT_EQ(image.pixelColor(16, 16).alpha(), 255);
}

}  // namespace
