// Configuration files: the envelope with the versions, file names, reading and
// atomic writing, and the frame that carries an image to the device.
#include <gtest/gtest.h>

#ifndef _WIN32  // pipes, terminals and a child process for the POSIX cases
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "editors/config_file.h"
#include "editors/file_json.h"
#include "editors/kx4x/kx41_config.h"
#include "link/codec.h"
#ifndef _WIN32
#include "../link/ordinary_user.h"
#endif

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// A fresh directory per test, removed afterwards.
class TTempDir {
 public:
  TTempDir() {
    static std::atomic<unsigned> counter{0};
    const auto tag = std::to_string(std::random_device{}()) + "-" + std::to_string(counter++);
    FPath = fs::temp_directory_path() / ("tw_editors_" + tag);
    fs::create_directories(FPath);
  }
  ~TTempDir() {
    std::error_code ec;
    fs::remove_all(FPath, ec);
  }
  fs::path operator/(const std::string& name) const { return FPath / name; }
  const fs::path& Path() const { return FPath; }

 private:
  fs::path FPath;
};

std::string Slurp(const fs::path& p) {
  std::string content, error;
  EXPECT_TRUE(ReadWholeFile(p.string(), content, error)) << error;
  return content;
}

std::size_t EntriesIn(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// `levels` arrays nested in a member of an object that has a second member.
std::string Nested(std::size_t levels) {
  return R"({"a":)" + std::string(levels, '[') + std::string(levels, ']') + R"(,"b":0})";
}

}  // namespace

TEST(File, RenderAddsVersionsAndEndsLinesWithCrLf) {
  TKX41Config c;
  c.Init(0);
  c.Data().Channels.Phone[0] = "\xCF";  // Cyrillic П
  const std::string file = RenderConfigFile(c.ToJson(), {"9.10", "2.5"});

  const auto j = nlohmann::ordered_json::parse(file);
  EXPECT_EQ(j["versionsw"], "2.5");
  EXPECT_EQ(j["versionhw"], "9.10");
  EXPECT_EQ(j.size(), 15u);
  EXPECT_EQ(std::prev(j.end()).key(), "versionhw");
  EXPECT_EQ(std::prev(j.end(), 2).key(), "versionsw");

  EXPECT_NE(file.find("\\u041f"), std::string::npos);
  for (std::size_t i = 0; i < file.size(); ++i) {
    const auto ch = static_cast<unsigned char>(file[i]);
    EXPECT_TRUE(ch < 0x80) << "plain ASCII at " << i;
    if (ch == '\n') {
      EXPECT_TRUE(i > 0 && file[i - 1] == '\r') << "bare LF at " << i;
    }
    if (ch == '\r') {
      EXPECT_TRUE(i + 1 < file.size() && file[i + 1] == '\n') << "bare CR at " << i;
    }
  }
  EXPECT_EQ(file.substr(file.size() - 3), "}\r\n");
  EXPECT_EQ(ReadFileVersions(file).Hw, "9.10");

  TKX41Config back;
  back.Init(0);
  EXPECT_TRUE(back.FromJson(file));
  EXPECT_EQ(back.ToJson(), c.ToJson());
}

TEST(File, RenderKeepsTextsThatAreNoObject) {
  EXPECT_EQ(RenderConfigFile("not json\nsecond", {"9.3", "2.5"}), "not json\r\nsecond\r\n");
  EXPECT_EQ(RenderConfigFile("[1,\r\n2]", {"9.3", "2.5"}), "[1,\r\n2]\r\n");
  // Versions that are no UTF-8 cannot be rendered; the editor's text is kept.
  EXPECT_EQ(RenderConfigFile("{\"a\": 1}", {"9.3", "\xFF"}), "{\"a\": 1}\r\n");
  // Versions already present are replaced, not repeated.
  const std::string again =
      RenderConfigFile(RenderConfigFile("{\"a\": 1}", {"9.3", "2.5"}), {"9.4", "2.6"});
  EXPECT_EQ(again,
            "{\r\n  \"a\": 1,\r\n  \"versionsw\": \"2.6\",\r\n  \"versionhw\": \"9.4\"\r\n}\r\n");
}

TEST(File, ReadFileVersions) {
  struct TCase {
    std::string text, hw, sw;
  };
  const TCase cases[] = {
      {R"({"versionsw": "2.5", "versionhw": "9.10"})", "9.10", "2.5"},
      {R"({"versionhw": "7.5"})", "7.5", ""},
      {R"({"phone": []})", "", ""},
      {R"({"versionsw": 25, "versionhw": "9.3"})", "9.3", ""},
      {R"({"versionsw": "2.5", "versionhw": null})", "", "2.5"},
      {"{}", "", ""},
      {R"(["versionhw", "9.3"])", "", ""},
      {"not json", "", ""},
      {"", "", ""},
      {"{\r\n  \"versionhw\": \"5.2\",\r\n  \"versionsw\": \"1.3\"\r\n}\r\n", "5.2", "1.3"},
  };
  for (const auto& c : cases) {
    const TVersions v = ReadFileVersions(c.text);
    EXPECT_EQ(v.Hw, c.hw) << c.text;
    EXPECT_EQ(v.Sw, c.sw) << c.text;
  }
}

TEST(File, ConfigFileName) {
  const std::pair<std::string, std::string> cases[] = {
      {"conf.txt", "conf.cfg"},
      {"conf.CFG", "conf.cfg"},
      {"conf", "conf.cfg"},
      {"conf.cfg", "conf.cfg"},
      {"dir.v1/conf", "dir.v1/conf.cfg"},
      {"/home/t/a.b.json", "/home/t/a.b.cfg"},
      {"conf.", "conf.cfg"},
      {".hidden", ".hidden.cfg"},
      {"dir/.cfg", "dir/.cfg.cfg"},
      {"conf.cfgx", "conf.cfg"},
  };
  for (const auto& [chosen, want] : cases) EXPECT_EQ(ConfigFileName(chosen), want) << chosen;
}

// The offered name is a plain file name in the chosen folder, whatever the
// object number holds: a slash in it would name a folder that is not there.
TEST(File, SuggestedConfigName) {
  const struct {
    std::string model, object, want;
  } cases[] = {
      {"KX-44", "000101", "KX-44_000101_2026-12-14.cfg"},
      {"KX-81", "", "KX-81_2026-12-14.cfg"},
      {"KX-21", "12/3", "KX-21_12_3_2026-12-14.cfg"},
      {"KX-21", "a:b*c?\"d\"<e>|f\\g\tz", "KX-21_a_b_c__d__e__f_g_z_2026-12-14.cfg"},
      {"", "7", "7_2026-12-14.cfg"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SuggestedConfigName(c.model, c.object, "2026-12-14"), c.want) << c.object;
}

TEST(File, WriteAtomicallyReplacesContent) {
  TTempDir dir;
  const fs::path target = dir / "conf.cfg";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(target.string(), "first", error)) << error;
  EXPECT_EQ(Slurp(target), "first");
#ifndef _WIN32
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
  // Line ends, NUL and Ctrl-Z go through untouched, also where files have a text mode.
  const std::string binary = "second\0\r\n\n\x1A\xFF"s;
  ASSERT_TRUE(WriteFileAtomically(target.string(), binary, error)) << error;
  EXPECT_EQ(Slurp(target), binary);
#ifndef _WIN32
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "the file keeps its permissions";
#endif
  EXPECT_EQ(EntriesIn(dir.Path()), 1u) << "no temporary file left";
}

TEST(File, FailedWriteKeepsWhatWasThere) {
  TTempDir dir;
  std::string error;

  // The target is a directory (with a file in it): the rename fails even for root.
  const fs::path asDir = dir / "conf.cfg";
  fs::create_directory(asDir);
  std::ofstream(asDir / "inside") << "kept";
  EXPECT_FALSE(WriteFileAtomically(asDir.string(), "new", error));
  EXPECT_NE(error.find("conf.cfg"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(asDir));
  EXPECT_EQ(Slurp(asDir / "inside"), "kept");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u) << "the temporary file is removed";

  // The directory does not exist.
  error.clear();
  EXPECT_FALSE(WriteFileAtomically((dir / "missing" / "conf.cfg").string(), "new", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(File, ReadWholeFileReportsFailures) {
  TTempDir dir;
  std::string content = "untouched", error;
  EXPECT_FALSE(ReadWholeFile((dir / "absent.cfg").string(), content, error));
  EXPECT_EQ(error, "Не удалось открыть файл «" + (dir / "absent.cfg").string() +
                       "»: нет такого файла или папки");
  EXPECT_EQ(content, "untouched");
  error.clear();
  EXPECT_FALSE(ReadWholeFile(dir.Path().string(), content, error)) << "a directory is no file";
  EXPECT_EQ(error, "Не удалось прочитать файл «" + dir.Path().string() + "»: это папка, а не файл");

  const std::string big(200000, 'x');
  ASSERT_TRUE(WriteFileAtomically((dir / "big").string(), big, error)) << error;
  EXPECT_EQ(Slurp(dir / "big"), big);
}

// The object itself is level one; the limit is far above the two levels real
// files have, and text past it is refused whole.
TEST(File, ParseFileJsonRefusesNestingPastTheLimit) {
  const struct {
    std::size_t levels;
    bool ok;
  } cases[] = {{1, true}, {kMaxJsonNesting - 1, true}, {kMaxJsonNesting, false}, {50000, false}};
  for (const auto& c : cases) {
    TFileJson value;
    std::string problem;
    EXPECT_EQ(ParseFileJson(Nested(c.levels), value, &problem), c.ok) << c.levels;
    EXPECT_EQ(problem.empty(), c.ok) << problem;
  }
  TFileJson value;
  std::string problem;
  EXPECT_FALSE(ParseFileJson("{\"a\": tru}", value, &problem));
  EXPECT_NE(problem.find("не является JSON"), std::string::npos) << problem;
}

// Every reader of file text goes through the same limit, so a hostile file is
// just a file that is not a configuration.
TEST(File, DeeplyNestedTextIsNoConfiguration) {
  const std::string deep = Nested(50000);
  const std::string withVersions = R"({"versionhw": "9.3", "versionsw": "2.5", "a":)" +
                                   std::string(50000, '[') + std::string(50000, ']') + "}";
  EXPECT_EQ(ReadFileVersions(withVersions).Hw, "");
  EXPECT_EQ(RenderConfigFile(deep, {"9.3", "2.5"}), deep + "\r\n");
}

TEST(File, ReadWholeFileRefusesFilesPastItsLimit) {
  TTempDir dir;
  std::string error;
  const fs::path atLimit = dir / "at.cfg";
  const fs::path over = dir / "over.cfg";
  ASSERT_TRUE(
      WriteFileAtomically(atLimit.string(), std::string(kConfigFileLimit.Bytes, ' '), error));
  ASSERT_TRUE(
      WriteFileAtomically(over.string(), std::string(kConfigFileLimit.Bytes + 1, ' '), error));

  std::string content;
  EXPECT_TRUE(ReadWholeFile(atLimit.string(), content, error)) << error;
  EXPECT_EQ(content.size(), kConfigFileLimit.Bytes);
  content = "untouched";
  EXPECT_FALSE(ReadWholeFile(over.string(), content, error));
  EXPECT_EQ(error,
            "Файл «" + over.string() + "» слишком большой для файла конфигурации: больше 1024 КБ.");
  EXPECT_EQ(content, "untouched");

  // Images have a limit of their own.
  EXPECT_FALSE(ReadWholeFile(atLimit.string(), content, error, kImageFileLimit));
  EXPECT_NE(error.find("образа конфигурации: больше 64 КБ"), std::string::npos) << error;
}

// A name in Cyrillic (UTF-8, as every path in the program) is the same file
// for saving, reading and the file system.
TEST(File, CyrillicNamesAreKept) {
  TTempDir dir;
  const std::u8string name = u8"Офис.cfg";
  const std::u8string utf8 = (dir.Path() / fs::path(name)).u8string();
  const std::string path(utf8.begin(), utf8.end());
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path, "office", error)) << error;
  ASSERT_TRUE(WriteFileAtomically(path, "office, again", error)) << error;
  std::string content;
  ASSERT_TRUE(ReadWholeFile(path, content, error)) << error;
  EXPECT_EQ(content, "office, again");
  ASSERT_EQ(EntriesIn(dir.Path()), 1u);
  const std::u8string listed = fs::directory_iterator(dir.Path())->path().filename().u8string();
  EXPECT_EQ(std::string(listed.begin(), listed.end()), std::string(name.begin(), name.end()));
}

#ifndef _WIN32
// Saving through a chain of links (the second one relative) replaces the file
// at its end; the links stay links.
TEST(File, WriteThroughSymlinksReplacesTheirTarget) {
  TTempDir dir;
  fs::create_directory(dir / "real");
  std::string error;
  ASSERT_TRUE(WriteFileAtomically((dir / "real" / "conf.cfg").string(), "old", error));
  fs::create_symlink("real/conf.cfg", dir / "middle.cfg");
  fs::create_symlink(dir / "middle.cfg", dir / "link.cfg");

  ASSERT_TRUE(WriteFileAtomically((dir / "link.cfg").string(), "new", error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "link.cfg"));
  EXPECT_TRUE(fs::is_symlink(dir / "middle.cfg"));
  EXPECT_EQ(Slurp(dir / "real" / "conf.cfg"), "new");
  EXPECT_EQ(EntriesIn(dir / "real"), 1u) << "the temporary file was made beside the target";

  // A link to a file not made yet: the file is made where it points.
  fs::create_symlink("real/later.cfg", dir / "dangling.cfg");
  ASSERT_TRUE(WriteFileAtomically((dir / "dangling.cfg").string(), "made", error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.cfg"));
  EXPECT_EQ(Slurp(dir / "real" / "later.cfg"), "made");

  fs::create_symlink("loop.cfg", dir / "loop.cfg");
  EXPECT_FALSE(WriteFileAtomically((dir / "loop.cfg").string(), "x", error));
  EXPECT_TRUE(fs::is_symlink(dir / "loop.cfg"));
}

// A pipe with nobody at its other end, a terminal, a device or a socket
// would hold a reader or a writer for ever, or swallow what is saved: each is
// refused at once, for reading and for saving, naming it and saying what it
// is, and stays what it was. A link to one is judged by where it leads.
TEST(File, PipesDevicesAndSocketsAreRefusedAtOnce) {
  ::alarm(60);  // a wait on a far end ends the run rather than hanging it
  TTempDir dir;
  const fs::path fifo = dir / "pipe.cfg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, dir / "link.cfg");
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const fs::path socketPath = dir / "socket.cfg";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  const struct {
    fs::path Path;
    std::string Kind;
  } cases[] = {
      {fifo, "канал (FIFO)"},
      {dir / "link.cfg", "канал (FIFO)"},
      {::ptsname(terminal), "устройство"},
      {"/dev/null", "устройство"},
      {socketPath, "сокет"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path.string());
    const fs::file_type type = fs::symlink_status(c.Path).type();
    const std::string what = "»: это " + c.Kind + ", а не обычный файл";
    std::string content = "untouched", error;
    EXPECT_FALSE(ReadWholeFile(c.Path.string(), content, error));
    EXPECT_EQ(error, "Не удалось открыть файл «" + c.Path.string() + what);
    EXPECT_EQ(content, "untouched");
    EXPECT_FALSE(WriteFileAtomically(c.Path.string(), "saved", error));
    EXPECT_EQ(error, "Не удалось записать файл «" + c.Path.string() + what);
    EXPECT_EQ(fs::symlink_status(c.Path).type(), type);
  }
  EXPECT_EQ(EntriesIn(dir.Path()), 3u) << "nothing made beside them";
  ::close(sock);
  ::close(terminal);
  ::alarm(0);
}

// Renaming needs only the directory's permission, so a save could replace a
// file its user may not write. Such a file is refused and left as it was.
TEST(File, FileTheUserMayNotWriteIsNotReplaced) {
  AsOrdinaryUser([] {
    TTempDir dir;
    const fs::path target = dir / "conf.cfg";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(target.string(), "kept", error)) << error;
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    EXPECT_FALSE(WriteFileAtomically(target.string(), "new", error));
    EXPECT_EQ(error, "Нет прав на запись в файл «" + target.string() + "».");
    EXPECT_EQ(Slurp(target), "kept");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u) << "no temporary file left";
  });
}

// A save that fails halfway through writing (the file size limit cuts the
// write) leaves the old file as it was and no temporary file behind.
TEST(File, SaveFailingMidwayKeepsTheOldFile) {
  TTempDir dir;
  const fs::path target = dir / "conf.cfg";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(target.string(), "old content", error));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Past 4 KB a write fails with EFBIG instead of killing the process.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string message;
    const bool saved = WriteFileAtomically(target.string(), std::string(100000, 'n'), message);
    ::_exit(saved ? 1 : message.find("conf.cfg") != std::string::npos ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must fail and say which file";
  EXPECT_EQ(Slurp(target), "old content");
  EXPECT_EQ(EntriesIn(dir.Path()), 1u) << "no temporary file left";
}
#endif
