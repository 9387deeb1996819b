// tunewell-cli as a technician runs it: the built program, started as a
// process, against a simulated device on a pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli.h"
#include "session/write_journal.h"
#include "cli/cli_set.h"
#include "editors/config_file.h"
#include "editors/editor_select.h"
#include "editors/field_helpers.h"
#include "editors/firmware_file.h"
#include "editors/model_cards.h"
#include "firmware_chain_cases.h"
#include "link/codec.h"
#include "pty.h"
#include "session/protocol.h"
#include "sim/sim_device.h"

#include "cli_harness.h"

namespace {

// --- the device -----------------------------------------------------------

TEST_F(CliTest, InfoNamesTheDeviceAndItsEditor) {
  struct TRow {
    TSimOptions Sim;
    std::string Gid;
    std::string Expected;
  };
  const std::vector<TRow> rows = {
      {Device(5, 2, 3, 9), "",
       "hardware: 9.3\nfirmware: 2.5\ntitle: KX-41 v 9.3    FirmWare v 2.5\n"
       "editor: KX-41\nvariant: 0\n"},
      {Device(5, 2, 10, 9), std::string("\x03\x0B\x00\x00\x00\x01", 6),
       "hardware: 9.10\nfirmware: 2.5\ntitle: KX-41 v 9.10    FirmWare v 2.5\n"
       "editor: KX-41\nvariant: 2\ngid: 030B00000001\n"},
      {Device(0, 0, 10, 9), std::string(6, '\0'),
       "hardware: 9.10\nfirmware: 0.0\ntitle: KX-41 v 9.10\n"
       "editor: KX-44\nvariant: 2\ngid: 000000000000\n"},
      {Device(1, 4, 3, 9), "",
       "hardware: 9.3\nfirmware: 4.1\ntitle: KX-41 v 9.3    FirmWare v 4.1\n"
       "editor: KX-42\nvariant: 1\n"},
      {Device(12, 5, 3, 9), "",
       "hardware: 9.3\nfirmware: 5.12\ntitle: KX-41 v 9.3    FirmWare v 5.12\n"
       "editor: KX-43\nvariant: 3\n"},
      {Device(1, 2, 0, 3), "",
       "hardware: 3.0\nfirmware: 2.1\ntitle: Прибор v3.0    FirmWare v 2.1\n"
       "editor: none\nvariant: 0\n"},
  };
  for (const TRow& row : rows) {
    TSimOptions options = row.Sim;
    if (!row.Gid.empty()) options.Gid = row.Gid;
    TSimDevice sim(options);
    const TRun run = RunTool({"info", "-p", sim.Path()});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, row.Expected);
    EXPECT_TRUE(Sent(sim, "<login<9072>>"));
    // Only 9.10 devices are asked for their GID.
    EXPECT_EQ(Sent(sim, "<producer<?>>"), !row.Gid.empty()) << row.Expected;
  }
}

TEST_F(CliTest, ReadGivesTheWindowsFileAndWriteSendsTheSameImageBack) {
  const std::string image = Slurp(Fixture("kx41_full.bin"));
  const std::string cfg = Slurp(Fixture("kx41_full.cfg"));
  ASSERT_FALSE(image.empty());
  ASSERT_FALSE(cfg.empty());

  TSimOptions options = Device(5, 2, 3, 9);
  options.Image = image;
  TSimDevice source(options);
  const TRun toStdout = RunTool({"read", "-p", source.Path()});
  ASSERT_EQ(toStdout.Exit, 0) << toStdout.Err;
  EXPECT_EQ(toStdout.Out, cfg);
  EXPECT_NE(toStdout.Err.find(kReadOk), std::string::npos);

  // An explicit -o name is used as given.
  const fs::path file = Temp("saved.txt");
  const TRun toFile = RunTool({"read", "-p", source.Path(), "-o", file.string()});
  ASSERT_EQ(toFile.Exit, 0) << toFile.Err;
  EXPECT_TRUE(toFile.Out.empty());
  EXPECT_EQ(Slurp(file), cfg);

  TSimDevice target(Device(5, 2, 3, 9));
  const TRun write = RunTool({"write", "-p", target.Path(), file.string()});
  ASSERT_EQ(write.Exit, 0) << write.Err;
  EXPECT_NE(write.Err.find(kWriteOk), std::string::npos);
  EXPECT_EQ(target.LastWrittenImage(), image);
}

TEST_F(CliTest, ReadOfADeviceWithoutEditorTouchesNothing) {
  TSimDevice sim(Device(1, 2, 0, 3));
  const TRun run = RunTool({"read", "-p", sim.Path(), "-o", Temp("x.cfg").string()});
  EXPECT_EQ(run.Exit, 4);
  EXPECT_FALSE(Sent(sim, "<config<"));
  EXPECT_FALSE(fs::exists(Temp("x.cfg")));
}

TEST_F(CliTest, WrongPasswordIsRefusedAndTheRightOneAccepted) {
  TSimOptions options = Device(5, 2, 3, 9);
  options.Password = "5555";
  TSimDevice sim(options);

  const TRun wrong = RunTool({"info", "-p", sim.Path()});
  EXPECT_EQ(wrong.Exit, 1);
  EXPECT_NE(wrong.Err.find("Неверный пароль!"), std::string::npos) << wrong.Err;
  EXPECT_TRUE(wrong.Out.empty());

  const TRun right = RunTool({"info", "-p", sim.Path(), "--password", "5555"});
  EXPECT_EQ(right.Exit, 0) << right.Err;
  EXPECT_TRUE(Sent(sim, "<login<5555>>"));
}

TEST_F(CliTest, SilentDeviceOrMissingPortEndsQuicklyWithExit3) {
  TSimDevice sim;
  sim.SetSilent(true);
  for (const char* command : {"info", "read"}) {
    const TRun run = RunTool({command, "-p", sim.Path()});
    EXPECT_EQ(run.Exit, 3) << command;
    EXPECT_NE(run.Err.find(kNoAnswer), std::string::npos) << run.Err;
    EXPECT_LT(run.Seconds, 15.0) << command;
  }

  const TRun missing = RunTool({"info", "-p", "/dev/no-such-tty"});
  EXPECT_EQ(missing.Exit, 3);
  EXPECT_NE(missing.Err.find("Ошиба открытия порта!"), std::string::npos) << missing.Err;
}

// The device answers the login, then nothing more: the command that was under
// way ends with exit 3 instead of waiting, and claims nothing.
TEST_F(CliTest, DeviceFallingSilentAfterLoginEndsWithExit3) {
  for (const char* command : {"read", "write"}) {
    SCOPED_TRACE(command);
    TSimDevice sim(Device(5, 2, 3, 9));
    // Everything up to the login is answered; the configuration request,
    // read or write, gets nothing back. (Switching the device silent once
    // the login has been seen raced the tool on a loaded machine.)
    sim.SetRawAnswer("<config<", "");
    const fs::path out = Temp("silent.cfg");
    std::vector<std::string> args{command, "-p", sim.Path()};
    if (command == std::string("read"))
      args.insert(args.end(), {"-o", out.string()});
    else
      args.push_back(Fixture("kx41_full.cfg").string());
    const TRun run = RunTool(args);
    EXPECT_TRUE(Sent(sim, "<login<"));
    EXPECT_EQ(run.Exit, 3) << run.Err;
    EXPECT_NE(run.Err.find(kNoAnswer), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("успешно"), std::string::npos) << run.Err;
    EXPECT_LT(run.Seconds, 15.0);
    EXPECT_FALSE(fs::exists(out));
    // The login did go through: the command itself was left unanswered.
    EXPECT_TRUE(Sent(sim, command == std::string("read") ? "<config<?>>" : "<config<#"));
  }
}

// The device refuses the write: nothing is claimed, the detail is shown.
TEST_F(CliTest, RefusedWriteReportsTheDevicesDetail) {
  TSimOptions options = Device(5, 2, 3, 9);
  options.WriteError = "7";
  TSimDevice sim(options);
  const TRun run = RunTool({"write", "-p", sim.Path(), Fixture("kx41_full.cfg").string()});
  EXPECT_EQ(run.Exit, 1);
  EXPECT_NE(run.Err.find("Ошибка записи конфигурации 7 !"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find(kWriteOk), std::string::npos);
}

// A file as the window would have saved it for other versions.
std::string Refiled(const std::string& cfg, const std::string& hw, const std::string& sw) {
  if (!hw.empty()) return RenderConfigFile(cfg, {hw, sw});
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(cfg);
  json.erase("versionhw");
  json.erase("versionsw");
  return json.dump(2, ' ', true);
}

TEST_F(CliTest, WriteChecksTheFilesVersionsAgainstTheDevice) {
  const std::string cfg = Slurp(Fixture("kx41_full.cfg"));
  const std::string image = Slurp(Fixture("kx41_full.bin"));
  ASSERT_FALSE(cfg.empty());
  struct TRow {
    std::string FileHw, FileSw;
    bool Force;
    int Exit;
    const char* Message;
  };
  const std::vector<TRow> rows = {
      {"", "", false, 4, kBadFile},           {"", "", true, 4, kBadFile},
      {"9.10", "2.5", true, 4, kOtherDevice}, {"9.3", "2.3", false, 4, kOtherFirmware},
      {"9.3", "2.3", true, 0, kWriteOk},      {"9.3", "2.5", false, 0, kWriteOk},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.FileHw + "/" + row.FileSw + (row.Force ? " --force" : ""));
    const fs::path file = Temp("w.cfg");
    Spit(file, Refiled(cfg, row.FileHw, row.FileSw));
    TSimDevice sim(Device(5, 2, 3, 9));
    std::vector<std::string> args{"write", "-p", sim.Path(), file.string()};
    if (row.Force) args.push_back("--force");
    const TRun run = RunTool(args);
    EXPECT_EQ(run.Exit, row.Exit) << run.Err;
    EXPECT_NE(run.Err.find(row.Message), std::string::npos) << run.Err;
    EXPECT_EQ(Sent(sim, "<config<#"), row.Exit == 0);
    EXPECT_EQ(sim.LastWrittenImage(), row.Exit == 0 ? image : "");
  }
}

TEST_F(CliTest, DeviceWithFirmware00TakesAFileOfAnyFirmware) {
  // Devices reporting firmware "0.0" that have an editor; the first one the
  // project models is used.
  struct TCandidate {
    TSimOptions Sim;
    std::string Hw;
  };
  const std::vector<TCandidate> candidates = {{Device(0, 0, 10, 9), "9.10"},
                                              {Device(0, 0, 5, 7), "7.5"},
                                              {Device(0, 0, 1, 6), "6.1"},
                                              {Device(0, 0, 1, 5), "5.1"}};
  for (const TCandidate& c : candidates) {
    const TEditorChoice choice = ChooseEditor(c.Hw, "0.0");
    std::unique_ptr<IKXConfig> model = CreateConfigModel(choice.Kind);
    const fs::path file = Temp("zero.cfg");
    if (!model) {
      // Not modelled yet: the version check still passes, the editor is missing.
      Spit(file, RenderConfigFile("{\"a\": 1}", {c.Hw, "3.7"}));
      TSimDevice sim(c.Sim);
      const TRun run = RunTool({"write", "-p", sim.Path(), file.string()});
      EXPECT_EQ(run.Exit, 4) << c.Hw;
      EXPECT_EQ(run.Err.find(kOtherFirmware), std::string::npos) << run.Err;
      EXPECT_NE(run.Err.find(EditorName(choice.Kind)), std::string::npos) << run.Err;
      continue;
    }
    model->Init(choice.Variant);
    Spit(file, RenderConfigFile(model->ToJson(), {c.Hw, "3.7"}));
    TSimDevice sim(c.Sim);
    const TRun run = RunTool({"write", "-p", sim.Path(), file.string()});
    EXPECT_EQ(run.Exit, 0) << c.Hw << ": " << run.Err;
    EXPECT_EQ(sim.LastWrittenImage(), model->ToDevice());
    return;
  }
}

TEST_F(CliTest, PasswdChangesTheDevicesPassword) {
  TSimDevice sim(Device(5, 2, 3, 9));
  const TRun run = RunTool({"passwd", "-p", sim.Path(), "1234"});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_TRUE(Sent(sim, "<password<1234>>"));
  EXPECT_EQ(sim.Password(), "1234");

  // The old default no longer opens it; the new one does, and changes it again.
  EXPECT_EQ(RunTool({"info", "-p", sim.Path()}).Exit, 1);
  const TRun again = RunTool({"passwd", "-p", sim.Path(), "--password", "1234", "87654321"});
  EXPECT_EQ(again.Exit, 0) << again.Err;
  EXPECT_EQ(sim.Password(), "87654321");
}

// kxsim started as a technician starts it, in the background: its first line
// of output is the terminal to use.
class TKxsim {
 public:
  explicit TKxsim(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<std::string> all{TW_KXSIM_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&FPid, TW_KXSIM_PATH, &actions, nullptr, argv.data(), environ) != 0) FPid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char c = 0;
    while (FPid != 0 && std::chrono::steady_clock::now() < limit) {
      pollfd pfd{out[0], POLLIN, 0};
      if (poll(&pfd, 1, 100) <= 0) continue;
      if (read(out[0], &c, 1) != 1 || c == '\n') break;
      FPath.push_back(c);
    }
    close(out[0]);
  }
  ~TKxsim() {
    if (FPid == 0) return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
  const std::string& Path() const { return FPath; }

 private:
  pid_t FPid = 0;
  std::string FPath;
};

// What is typed on kxsim's command line reaches the program as the device's
// own Windows-1251 text would.
TEST_F(CliTest, KxsimTakesTypedTextAsTheDeviceWouldHoldIt) {
  {
    TKxsim sim({"--password", "пароль"});
    ASSERT_FALSE(sim.Path().empty());
    const TRun run = RunTool({"info", "-p", sim.Path(), "--password", "пароль"});
    EXPECT_EQ(run.Exit, 0) << run.Err;
  }
  {
    TKxsim sim({"--write-error", "занят"});
    ASSERT_FALSE(sim.Path().empty());
    const TRun run = RunTool({"write", "-p", sim.Path(), Fixture("kx41_full.cfg").string()});
    EXPECT_EQ(run.Exit, 1) << run.Err;
    EXPECT_NE(run.Err.find("Ошибка записи конфигурации занят !"), std::string::npos) << run.Err;
  }
}

// Started without an image, kxsim holds as many bytes as the editor for its
// versions reads, so a KX-21 and both KX-22 variants can be read, written and
// read back.
TEST_F(CliTest, KxsimServesAnImageTheEditorCanRead) {
  struct TRow {
    const char* Hw;
    const char* Sw;
    std::size_t Codes;
    const char* File;  // written and read back
  };
  const TRow rows[] = {
      {"5.2", "1.3", 20, "kx21_full.cfg"},
      {"6.1", "2.1", 46, "kx22_full.cfg"},
      {"6.1", "2.2", 46, nullptr},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::string(row.Hw) + " " + row.Sw);
    TKxsim sim({"--hw", row.Hw, "--sw", row.Sw, "--unpaced"});
    ASSERT_FALSE(sim.Path().empty());
    const TRun first = RunTool({"read", "-p", sim.Path()});
    ASSERT_EQ(first.Exit, 0) << first.Err;
    EXPECT_EQ(nlohmann::ordered_json::parse(first.Out)["kods"].size(), row.Codes) << first.Out;
    if (row.File == nullptr) continue;

    const std::string cfg = Fixture(row.File).string();
    const TRun write = RunTool({"write", "-p", sim.Path(), cfg});
    ASSERT_EQ(write.Exit, 0) << write.Err;
    const TRun again = RunTool({"read", "-p", sim.Path()});
    ASSERT_EQ(again.Exit, 0) << again.Err;
    EXPECT_EQ(again.Out, Slurp(cfg));
  }
}

// Options kxsim cannot honour stop it at once with exit 2, before it offers a
// terminal that would misbehave (or, for an image no frame can carry, die at
// the first read).
TEST_F(CliTest, KxsimRefusesOptionsItCannotHonour) {
  const fs::path big = Temp("big.bin");
  Spit(big, std::string(16383, 'x'));
  const fs::path fifo = Temp("image.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::vector<std::string>> rows = {
      {"--gid", "-1-1-1-1-1-1"},  {"--gid", "+f0000000000"},  {"--gid", " 10000000000"},
      {"--password", "a>b"},      {"--password", "#1"},       {"--image", big.string()},
      {"--image", FDir.string()}, {"--image", fifo.string()}, {"--key", "12345"},
      {"--key", "0123456789AG"},
      // The default device is a KX-41; its image is not the KX-21's.
      {"--image", Fixture("kx21_full.bin").string()},
      {"--image", Fixture("kx41_full.bin").string(), "--hw", "5.2", "--sw", "1.3"},
  };
  for (const auto& args : rows) {
    const TRun run = RunTool(args, {}, TW_KXSIM_PATH);
    EXPECT_EQ(run.Exit, 2) << args[0] << " " << args[1] << "\n" << run.Out;
    EXPECT_TRUE(run.Out.empty()) << args[1];
    EXPECT_FALSE(run.Err.empty()) << args[1];
  }
}

// --- the command line -------------------------------------------------------

TEST_F(CliTest, UsageErrorsExit2WithoutTouchingTheDevice) {
  TSimDevice sim;
  const std::string port = sim.Path();
  const std::vector<std::vector<std::string>> rows = {
      {},
      {"frobnicate"},
      {"info", "-p", port, "--bogus"},
      {"info", "-p"},
      {"info", "-p", port, "--force"},
      {"info", "-p", port, "extra"},
      {"read", "-p", port, "--hw", "9.3"},
      {"write", "-p", port},
      {"write", "-p", port, "a.cfg", "b.cfg"},
      {"passwd", "-p", port},
      {"passwd", "-p", port, "123456789"},
      {"passwd", "-p", port, "a>b"},
      {"passwd", "-p", port, "#123"},
      {"info", "-p", port, "--password", "#9072"},
      {"info", "-p", ""},
      {"read", "--port="},
      {"passwd", "-p", port, "--force", "1"},
      {"flash", "-p", port},
      {"flash", "-p", port, "a.dmp", "b.dmp"},
      {"flash", "-p", port, "--config"},
      {"flash", "-p", port, "--force", "a.dmp"},
      {"flash", "-p", port, "-o", "x", "a.dmp"},
      {"flash", "-p", port, "--yes=1", "a.dmp"},
      {"write", "-p", port, "-y", "a.cfg"},
      {"write", "-p", port, "--config", "b.cfg", "a.cfg"},
      {"decode", "--hw", "9.3", "image.bin"},
      {"decode", "--sw", "2.5", "image.bin"},
      {"decode", "--hw", "9.3", "--sw", "2.5"},
      {"encode"},
      {"encode", "-p", port, "a.cfg"},
      {"ports", "extra"},
      {"help", "frobnicate"},
      {"diff"},
      {"diff", "a.cfg", "b.cfg", "c.cfg"},
      {"diff", "-p", port, "a.cfg", "b.cfg"},
      {"diff", "--log", "x.log", "a.cfg", "b.cfg"},
      {"diff", "-p", port, "--verify", "a.cfg"},
      {"read", "-p", port, "--log"},
      {"read", "-p", port, "--log="},
      {"decode", "--log", "x.log", "--hw", "9.3", "--sw", "2.5", "image.bin"},
      {"read", "-p", port, "--verify"},
      {"write", "-p", port, "--set", "period", "a.cfg"},
      {"write", "-p", port, "--set", "=3", "a.cfg"},
      {"write", "-p", port, "--journal=", "a.cfg"},
      {"read", "-p", port, "--set", "period=3"},
      {"diff", "--journal", "j.csv", "a.cfg", "b.cfg"},
      {"keys"},
      {"keys", "KX-99"},
      {"keys", "--hw", "9.3", "KX-41"},
      {"keys", "--hw", "5.1", "--sw", "1.4", "KX-41"},
      {"keys", "-p", port, "KX-41"},
      {"keys", "KX-41", "KX-42"},
  };
  for (const auto& args : rows) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    const TRun run = RunTool(args);
    EXPECT_EQ(run.Exit, 2) << line << "\n" << run.Err;
    EXPECT_TRUE(run.Out.empty()) << line;
    EXPECT_FALSE(run.Err.empty()) << line;
  }
  EXPECT_FALSE(Sent(sim, "<login<"));
}

TEST_F(CliTest, HelpForTheProgramAndEveryCommand) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
      {{"--help"}, "encode"},
      {{"help"}, "passwd"},
      {{"ports", "--help"}, "ports"},
      {{"info", "-h"}, "info"},
      {{"read", "--help"}, "-o"},
      {{"write", "--help"}, "--force"},
      {{"passwd", "--help"}, "НОВЫЙ"},
      {{"decode", "--help"}, "--hw"},
      {{"encode", "--help"}, "encode"},
      {{"help", "write"}, "--force"},
      {{"flash", "--help"}, "--config"},
  };
  for (const auto& [args, word] : rows) {
    const TRun run = RunTool(args);
    EXPECT_EQ(run.Exit, 0) << args[0];
    EXPECT_NE(run.Out.find("Использование"), std::string::npos) << args[0];
    EXPECT_NE(run.Out.find(word), std::string::npos) << args[0];
  }
}

TEST_F(CliTest, VersionGoesToStdout) {
  const TRun run = RunTool({"--version"});
  EXPECT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(run.Out, "tunewell-cli " TW_VERSION "\n");
  EXPECT_EQ(run.Err, "");
}

// A command's help lists the exit codes that command can end with, and only
// those: "ports" opens no port, decode and encode talk to no device.
TEST_F(CliTest, EachCommandsHelpListsItsOwnExitCodes) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"ports", "02"},    {"info", "01234"},  {"read", "01234"},
      {"write", "01234"}, {"flash", "01234"}, {"passwd", "01234"},
      {"diff", "01234"},  {"decode", "024"},  {"encode", "024"},
      {"keys", "02"},
  };
  for (const auto& [command, codes] : rows) {
    const TRun run = RunTool({command, "--help"});
    ASSERT_EQ(run.Exit, 0) << command;
    const std::size_t list = run.Out.find("Коды возврата:\n");
    ASSERT_NE(list, std::string::npos) << run.Out;
    // "  N  text" lines; continuation lines are indented further.
    std::string listed;
    std::istringstream lines(run.Out.substr(list));
    for (std::string line; std::getline(lines, line);)
      if (line.size() > 4 && line.starts_with("  ") && line[2] >= '0' && line[2] <= '9' &&
          line[3] == ' ')
        listed += line[2];
    EXPECT_EQ(listed, codes) << command << "\n" << run.Out;
  }
}

// keys lists what a file of each model keeps as the window names it: every
// key a file of the model has, with the caption, bounds, the value of a new
// configuration and the help the window shows; --hw/--sw pick the generation.
TEST_F(CliTest, KeysNameEveryFieldAsTheWindowDoes) {
  for (const TCardLine& line : ModelCards()) {
    SCOPED_TRACE(line.Card->Name);
    const TRun run = RunTool({"keys", "--json", line.Card->Name});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const nlohmann::json keys = nlohmann::json::parse(run.Out);
    ASSERT_FALSE(keys.empty());
    // The file a new configuration of the model saves has no member keys
    // does not list.
    const std::unique_ptr<IKXConfig> model = line.Card->Create();
    const TServe serve = line.Card->Serves(line.Card->TypicalHw, line.Card->TypicalSw);
    model->Init(serve.Variant);
    std::set<std::string> listed;
    for (const auto& k : keys) {
      const std::string key = k["key"];
      listed.insert(key.substr(0, key.find_first_of("[.")));
      if (k["caption"] == "") continue;  // kept in the file, shown nowhere
      EXPECT_NE(k["help"], "") << key;
      EXPECT_NE(k["page"], "") << key;
    }
    const nlohmann::json file = nlohmann::json::parse(model->ToJson());
    for (const auto& member : file.items()) {
      if (member.key() != "versionhw" && member.key() != "versionsw") {
        EXPECT_TRUE(listed.contains(member.key())) << member.key();
      }
    }
  }
  // One line a key, in columns a script can cut.
  TRun run = RunTool({"keys", "kx-41"});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_NE(run.Out.find("period\tПараметры › Голосовой канал › Период\tот 1 до 24 час\t4 час\t"),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("power\tПараметры › Контроль › Питание\t\tнет\t"), std::string::npos)
      << run.Out;
  // A secret's value stays unsaid; a list's entries are its bounds.
  run = RunTool({"keys", "--json", "KX-81"});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  bool zoneSeen = false;
  for (const auto& k : nlohmann::json::parse(run.Out)) {
    if (k["secret"] == true) {
      EXPECT_EQ(k["default"], "") << k["key"];
    }
    if (k["key"] == "zone[8].typ") {
      zoneSeen = true;
      EXPECT_EQ(k["kind"], "choice");
      EXPECT_EQ(k["min"], -1);
      EXPECT_EQ(k["max"].get<int>() + 1, static_cast<int>(k["items"].size()));
      EXPECT_EQ(k["caption"], "Тип зоны 5");
    }
  }
  EXPECT_TRUE(zoneSeen);
  // Versions the model's editor serves are taken; another model's are not.
  EXPECT_EQ(RunTool({"keys", "--hw", "9.3", "--sw", "3.1", "KX-42"}).Exit, 0);
  EXPECT_EQ(RunTool({"keys", "--hw", "9.3", "--sw", "2.5", "KX-42"}).Exit, 2);
}

// The binary image is not written to a terminal, where it would only garble
// the screen; to a file, or as text (decode), a terminal is fine.
TEST_F(CliTest, EncodeWritesNoImageToATerminal) {
  // The program with its stdout (and stderr) on a terminal; what it showed.
  auto onTerminal = [](const std::vector<std::string>& args) {
    TPty terminal;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, terminal.SlavePath().c_str(), O_RDWR | O_NOCTTY,
                                     0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> all{TW_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    TRun run;
    if (posix_spawn(&pid, TW_CLI_PATH, &actions, nullptr, argv.data(), environ) != 0) return run;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    char buffer[4096];
    pollfd pfd{terminal.Master(), POLLIN, 0};
    while (poll(&pfd, 1, 100) > 0) {
      const ssize_t n = read(terminal.Master(), buffer, sizeof buffer);
      if (n <= 0) break;
      run.Out.append(buffer, static_cast<std::size_t>(n));
    }
    return run;
  };
  const std::string cfg = Fixture("kx41_full.cfg").string();
  const TRun refused = onTerminal({"encode", cfg});
  EXPECT_EQ(refused.Exit, 2) << refused.Out;
  EXPECT_TRUE(refused.Out.starts_with("Двоичный образ не выводится в терминал")) << refused.Out;
  EXPECT_LT(refused.Out.size(), 300u) << "no image bytes on the screen";

  const fs::path out = Temp("image.bin");
  const TRun toFile = onTerminal({"encode", "-o", out.string(), cfg});
  EXPECT_EQ(toFile.Exit, 0) << toFile.Out;
  EXPECT_EQ(Slurp(out), Slurp(Fixture("kx41_full.bin")));

  const TRun text =
      onTerminal({"decode", "--hw", "9.3", "--sw", "2.5", Fixture("kx41_full.bin").string()});
  EXPECT_EQ(text.Exit, 0) << text.Out;
  EXPECT_NE(text.Out.find("versionhw"), std::string::npos);
}

TEST_F(CliTest, PortsListsWithoutFailing) {
  const TRun run = RunTool({"ports"});
  EXPECT_EQ(run.Exit, 0) << run.Err;
  // Either ports, one a line, or none and the window's message.
  if (run.Out.empty())
    EXPECT_NE(run.Err.find("Кабель не подключен!"), std::string::npos);
  else
    EXPECT_EQ(run.Out.back(), '\n');

  // With no port to take, a device command says the window's message first,
  // then how to name a port; it exits as for no device.
  if (!run.Out.empty()) GTEST_SKIP() << "this machine has a port";
  const TRun info = RunTool({"info"});
  EXPECT_EQ(info.Exit, 3);
  EXPECT_TRUE(info.Err.starts_with("Кабель не подключен!\n")) << info.Err;
  EXPECT_NE(info.Err.find("ключом -p ПОРТ"), std::string::npos) << info.Err;
  EXPECT_NE(info.Err.find("tunewell-cli ports"), std::string::npos) << info.Err;
}

// --- files and images ---------------------------------------------------------

// One row per editor: its fixture image and file, made for these versions.
struct TFixtureRow {
  const char* Image;
  const char* File;
  const char* Hw;
  const char* Sw;
};
const TFixtureRow kFixtureRows[] = {
    {"kx21_full.bin", "kx21_full.cfg", "5.2", "1.3"},
    {"kx22_full.bin", "kx22_full.cfg", "6.1", "2.1"},
    {"kx41_full.bin", "kx41_full.cfg", "9.3", "2.5"},
    {"kx42_full.bin", "kx42_full.cfg", "9.3", "4.1"},
    {"kx43_full.bin", "kx43_full.cfg", "9.3", "5.12"},
    {"kx44_full.bin", "kx44_full.cfg", "9.10", "5.9"},
    {"kx81_full.bin", "kx81_full.cfg", "7.5", "2.4"},
    {"kx82_full.bin", "kx82_full.cfg", "7.5", "1.4"},
};

TEST_F(CliTest, DecodeAndEncodeRoundTripEveryEditorsFixture) {
  for (const TFixtureRow& row : kFixtureRows) {
    SCOPED_TRACE(row.Image);
    const std::string image = Slurp(Fixture(row.Image));
    const std::string cfg = Slurp(Fixture(row.File));
    ASSERT_FALSE(image.empty());
    ASSERT_FALSE(cfg.empty());
    const std::string imagePath = Fixture(row.Image).string();
    const std::string cfgPath = Fixture(row.File).string();

    const TRun decoded = RunTool({"decode", "--hw", row.Hw, "--sw", row.Sw, imagePath});
    EXPECT_EQ(decoded.Exit, 0) << decoded.Err;
    EXPECT_EQ(decoded.Out, cfg);

    const TRun fromStdin = RunTool({"decode", "--hw", row.Hw, "--sw", row.Sw, "-"}, image);
    EXPECT_EQ(fromStdin.Exit, 0) << fromStdin.Err;
    EXPECT_EQ(fromStdin.Out, cfg);

    const TRun encoded = RunTool({"encode", cfgPath});
    EXPECT_EQ(encoded.Exit, 0) << encoded.Err;
    EXPECT_EQ(encoded.Out, image);

    const fs::path out = Temp("image.bin");
    const TRun toFile = RunTool({"encode", "-o", out.string(), "-"}, cfg);
    EXPECT_EQ(toFile.Exit, 0) << toFile.Err;
    EXPECT_TRUE(toFile.Out.empty());
    EXPECT_EQ(Slurp(out), image);
  }
}

TEST_F(CliTest, DecodeAndEncodeRefuseWhatTheyCannotUse) {
  const std::string image = Slurp(Fixture("kx41_full.bin"));
  const std::string cfg = Slurp(Fixture("kx41_full.cfg"));
  ASSERT_FALSE(cfg.empty());
  const fs::path shortImage = Temp("short.bin");
  Spit(shortImage, image.substr(0, 10));
  const fs::path badChecksum = Temp("badcrc.bin");
  Spit(badChecksum, image + static_cast<char>(Crc8(image) ^ 1));
  const fs::path noVersions = Temp("noversions.cfg");
  Spit(noVersions, Refiled(cfg, "", ""));
  const fs::path notJson = Temp("not.cfg");
  Spit(notJson, "not json at all");
  const fs::path wrongTypes = Temp("wrongtypes.cfg");
  {
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(cfg);
    for (auto& [key, value] : json.items())
      if (value.is_string() && key != "versionhw" && key != "versionsw") value = 12345;
    Spit(wrongTypes, json.dump(2));
  }
  const std::string imagePath = Fixture("kx41_full.bin").string();
  struct TRow {
    std::vector<std::string> Args;
    const char* Message;  // empty: any message
  };
  const std::vector<TRow> rows = {
      {{"decode", "--hw", "3.0", "--sw", "2.1", imagePath}, "none"},
      {{"decode", "--hw", "9.3", "--sw", "2.5", shortImage.string()}, kReadError},
      {{"decode", "--hw", "9.3", "--sw", "2.5", shortImage.string()},
       "слишком короткий: 10 байт, а нужно 194."},
      {{"decode", "--hw", "9.3", "--sw", "2.5", badChecksum.string()},
       "Контрольная сумма конфигурации не совпадает"},
      {{"decode", "--hw", "9.3", "--sw", "2.5", Temp("missing.bin").string()}, ""},
      {{"encode", noVersions.string()}, kBadFile},
      {{"encode", notJson.string()}, kBadFile},
      {{"encode", wrongTypes.string()}, kLoadError},
      {{"encode", "-o", (Temp("no-dir") / "x.bin").string(), Fixture("kx41_full.cfg").string()},
       ""},
  };
  for (const TRow& row : rows) {
    const TRun run = RunTool(row.Args);
    EXPECT_EQ(run.Exit, 4) << row.Args.back() << "\n" << run.Err;
    EXPECT_TRUE(run.Out.empty()) << row.Args.back();
    EXPECT_FALSE(run.Err.empty());
    EXPECT_NE(run.Err.find(row.Message), std::string::npos) << run.Err;
  }
}

// --- hostile answers ----------------------------------------------------------

// The checksum that follows the image is checked: a damaged transfer is
// refused with its reason, and nothing is saved.
TEST_F(CliTest, ReadChecksTheChecksumThatFollowsTheImage) {
  const std::string image = Slurp(Fixture("kx41_full.bin"));
  const std::string cfg = Slurp(Fixture("kx41_full.cfg"));
  ASSERT_FALSE(image.empty());
  const auto crc = static_cast<char>(Crc8(image));
  const struct {
    char Checksum;
    int Exit;
  } rows[] = {{crc, 0}, {static_cast<char>(crc ^ 0x40), 4}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Exit);
    const std::string payload = image + row.Checksum;
    TScriptedDevice device([&](const std::string& command) -> std::string {
      if (command == "<config<?>>")
        return "<config<#" + EncodeLength7(payload.size()) + payload + ">>";
      return "<error<>>";
    });
    const fs::path out = Temp("read" + std::to_string(row.Exit) + ".cfg");
    const TRun run = RunTool({"read", "-p", device.Path(), "-o", out.string()});
    EXPECT_EQ(run.Exit, row.Exit) << run.Err;
    if (row.Exit == 0) {
      EXPECT_EQ(Slurp(out), cfg);
    } else {
      EXPECT_NE(
          run.Err.find(std::string(kReadError) + "\nКонтрольная сумма конфигурации не совпадает"),
          std::string::npos)
          << run.Err;
      EXPECT_FALSE(fs::exists(out));
    }
  }
}

// Only the device's "ok" confirms a new password; anything else is shown.
TEST_F(CliTest, PasswdClaimsSuccessOnlyOnTheDevicesOk) {
  const struct {
    std::string Answer;
    int Exit;
    std::string Message;
  } rows[] = {
      {"<ok<>>", 0, "Пароль доступа изменён."},
      {"<error<>>", 1, "Прибор не принял новый пароль."},
      {"<busy<>>", 1, "Ответ прибора: <busy>"},
      {"<ok2<\x01\x1B[2J>>", 1, "Ответ прибора: <ok2>\\x01\\x1B[2J"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Answer);
    TScriptedDevice device([&](const std::string& command) {
      return command.starts_with("<password<") ? row.Answer : "<error<>>"s;
    });
    const TRun run = RunTool({"passwd", "-p", device.Path(), "1234"});
    EXPECT_EQ(run.Exit, row.Exit) << run.Err;
    EXPECT_NE(run.Err.find(row.Message), std::string::npos) << run.Err;
    EXPECT_TRUE(device.Received("<password<1234>>"));
    if (row.Exit != 0) {
      EXPECT_EQ(run.Err.find("изменён"), std::string::npos) << run.Err;
    }
  }
}

// An answer that starts a frame and never completes one is reported as such
// at once, not after the read's long wait as a silent device.
TEST_F(CliTest, MalformedAnswerEndsTheCommandAtOnceWithExit3) {
  const std::string answers[] = {
      "<config<#"s + "\x81\x81\x01" + std::string(30, 'a') + ">>",
      "<config<#\x7F\x01\x02",
  };
  for (const std::string& answer : answers) {
    TScriptedDevice device([&](const std::string& command) {
      return command == "<config<?>>" ? answer : "<error<>>"s;
    });
    const fs::path out = Temp("m.cfg");
    const TRun run = RunTool({"read", "-p", device.Path(), "-o", out.string()});
    EXPECT_EQ(run.Exit, 3) << run.Err;
    EXPECT_NE(run.Err.find("Ответ прибора искажён"), std::string::npos) << run.Err;
    EXPECT_LT(run.Seconds, 6.0);
    EXPECT_FALSE(fs::exists(out));
  }
}

// A device that starts sending without pause is given up on after the
// command's usual wait, and the exit does not then wait for the link to
// finish collecting its endless answer.
TEST_F(CliTest, ChatteringDeviceDoesNotHoldTheExit) {
  static constexpr unsigned char kGidDevice[] = {5, 2, 10, 9};
  std::atomic<bool> chattering{false};
  std::atomic<bool> done{false};
  TScriptedDevice device(
      [&](const std::string& command) {
        if (command == "<producer<?>>") chattering = true;
        return ""s;
      },
      kGidDevice);
  std::thread chatter([&] {
    while (!chattering && !done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::fcntl(device.Master(), F_SETFL, ::fcntl(device.Master(), F_GETFL) | O_NONBLOCK);
    const std::string burst(40, '<');  // about the pace of the line
    while (!done) {
      [[maybe_unused]] const auto n = ::write(device.Master(), burst.data(), burst.size());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  const TRun run = RunTool({"info", "-p", device.Path()});
  done = true;
  chatter.join();
  EXPECT_TRUE(chattering);
  EXPECT_EQ(run.Exit, 3) << run.Err;
  EXPECT_NE(run.Err.find(kNoAnswer), std::string::npos) << run.Err;
  EXPECT_LT(run.Seconds, 6.0);
}

// A GID reply cut short prints no short GID.
TEST_F(CliTest, InfoRefusesAnIncompleteGid) {
  static constexpr unsigned char kGidDevice[] = {5, 2, 10, 9};
  TScriptedDevice device(
      [](const std::string& command) {
        return command == "<producer<?>>" ? "<producer<#\x03\x01\x02\x03>>"s : "<error<>>"s;
      },
      kGidDevice);
  const TRun run = RunTool({"info", "-p", device.Path()});
  EXPECT_EQ(run.Exit, 1) << run.Err;
  EXPECT_NE(run.Err.find("Прибор сообщил GID не полностью: 3 байта из 6."), std::string::npos)
      << run.Err;
  EXPECT_TRUE(run.Out.empty()) << run.Out;
}

// --- firmware ------------------------------------------------------------------

const char* const kFirmwareFixture = "kx41_fw_2.6.dmp";  // for 9.3, firmware 2.6, 3 blocks

// A firmware file: a version line (unless `version` is empty), then a line
// per block.
std::string Dmp(const std::string& version, const std::vector<std::string>& blocks) {
  std::string text = version.empty() ? "" : "<version<" + version + ">>\n";
  for (const std::string& block : blocks) text += "<fw<" + HexEncode(block) + ">>\n";
  return text;
}

std::vector<std::string> Blocks(std::size_t count, std::size_t bytes) {
  std::vector<std::string> blocks;
  for (std::size_t b = 0; b < count; ++b) {
    std::string block;
    for (std::size_t i = 0; i < bytes; ++i) block.push_back(static_cast<char>(b * 41 + i * 7));
    blocks.push_back(block);
  }
  return blocks;
}

// The blocks of a firmware file's text, decoded here on their own.
std::vector<std::string> BlocksOf(const std::string& text) {
  std::vector<std::string> blocks;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("<fw<")) blocks.push_back(HexDecode(line.substr(4, line.size() - 6)));
  }
  return blocks;
}

// What the device was sent besides the idle polls.
std::vector<std::string> Commands(const TSimDevice& sim) {
  std::vector<std::string> commands;
  for (const std::string& r : sim.Requests())
    if (r != "<version<?>>") commands.push_back(r);
  return commands;
}

std::vector<std::string> Frames(const std::vector<std::string>& blocks) {
  std::vector<std::string> frames;
  for (const std::string& block : blocks) frames.push_back(BinaryFrame("fw", block));
  return frames;
}

std::string Joined(const std::vector<std::string>& blocks) {
  std::string all;
  for (const std::string& block : blocks) all += block;
  return all;
}

// The question is asked when the file names a version and -y is not given;
// only a yes sends anything after the login. A sent update is completed: the
// device is asked its version after the blocks and restarts in the new firmware.
TEST_F(CliTest, FlashAsksBeforeChangingTheFirmwareAndCompletesTheUpdate) {
  const fs::path fixture = Fixture(kFirmwareFixture);
  const std::vector<std::string> blocks = BlocksOf(Slurp(fixture));
  ASSERT_EQ(blocks.size(), 3u);
  const fs::path versionless = Temp("versionless.dmp");
  Spit(versionless, Dmp("", blocks));
  struct TRow {
    std::vector<std::string> Options;
    std::string Input;
    fs::path File;
    bool Asked;
    int Exit;
  };
  const std::vector<TRow> rows = {
      {{"-y"}, "", fixture, false, 0}, {{"--yes"}, "n\n", fixture, false, 0},
      {{}, "y\n", fixture, true, 0},   {{}, "  YES \r\n", fixture, true, 0},
      {{}, "Да\n", fixture, true, 0},  {{}, "д\n", fixture, true, 0},
      {{}, "n\n", fixture, true, 1},   {{}, "yes please\n", fixture, true, 1},
      {{}, "\n", fixture, true, 1},    {{}, "", fixture, true, 1},
      {{}, "", versionless, false, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.File.filename().string() + " input \"" + row.Input + "\"");
    TSimDevice sim(Device(5, 2, 3, 9));
    std::vector<std::string> args{"flash", "-p", sim.Path()};
    args.insert(args.end(), row.Options.begin(), row.Options.end());
    args.push_back(row.File.string());
    const TRun run = RunTool(args, row.Input);
    EXPECT_EQ(run.Exit, row.Exit) << run.Err;
    EXPECT_EQ(run.Err.find("Смена прошивки с версии 2.5 на 2.6? [y/N] ") != std::string::npos,
              row.Asked)
        << run.Err;
    EXPECT_TRUE(run.Out.empty());
    if (row.Exit != 0) {
      EXPECT_NE(run.Err.find("Смена прошивки отменена."), std::string::npos) << run.Err;
      EXPECT_EQ(Commands(sim), std::vector<std::string>{"<login<9072>>"});
      EXPECT_EQ(sim.FirmwareUpdates(), 0u);
      continue;
    }
    std::vector<std::string> expected{"<login<9072>>", FirmwareInitRequest()};
    for (const std::string& frame : Frames(blocks)) expected.push_back(frame);
    EXPECT_EQ(Commands(sim), expected);
    EXPECT_EQ(sim.FirmwareUpdates(), 1u);
    EXPECT_EQ(sim.Firmware(), Joined(blocks));
    EXPECT_FALSE(sim.LoggedIn());  // restarted
    // Not a terminal: a line per block, then the window's message.
    EXPECT_NE(run.Err.find("блок 1 из 3\nблок 2 из 3\nблок 3 из 3\n" +
                           std::string(kFirmwareWritten) + "\n"),
              std::string::npos)
        << run.Err;
  }
}

// Files that cannot be sent whole are refused before the port is opened.
TEST_F(CliTest, FlashRefusesUnusableFilesBeforeOpeningThePort) {
  const std::string cfg = Slurp(Fixture("kx41_full.cfg"));
  const std::string good = Fixture(kFirmwareFixture).string();
  const fs::path nonHex = Temp("nonhex.dmp");
  Spit(nonHex, "<version<9.3.2.6>>\n<fw<0102>>\n<fw<01x2>>\n");
  const fs::path empty = Temp("empty.dmp");
  Spit(empty, "");
  const fs::path cut = Temp("cut.dmp");
  Spit(cut, "<version<9.3.2.6>>\n<fw<0102>>\n<fw<0304");
  const fs::path badCfg = Temp("bad.cfg");
  Spit(badCfg, Refiled(cfg, "", ""));
  struct TRow {
    std::vector<std::string> Args;
    std::string Message;
  };
  const std::vector<TRow> rows = {
      {{nonHex.string()}, "Строка 3 файла прошивки: символ 3 блока"},
      {{empty.string()}, "нет ни одной строки с блоком прошивки"},
      {{cut.string()}, "Строка 3 файла прошивки: строка блока не закончена"},
      {{Temp("missing.dmp").string()}, "missing.dmp"},
      {{"--config", badCfg.string(), good}, kBadFile},
      {{"--config", Temp("missing.cfg").string(), good}, "missing.cfg"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Args.front());
    TSimDevice sim(Device(5, 2, 3, 9));
    std::vector<std::string> args{"flash", "-p", sim.Path(), "-y"};
    args.insert(args.end(), row.Args.begin(), row.Args.end());
    const TRun run = RunTool(args);
    EXPECT_EQ(run.Exit, 4) << run.Err;
    EXPECT_NE(run.Err.find(row.Message), std::string::npos) << run.Err;
    EXPECT_EQ(sim.RequestCount(), 0u);
  }
}

// What does not fit the device is refused after the login, before anything
// else is sent: not even "<init<>>".
TEST_F(CliTest, FlashRefusesWhatDoesNotFitTheDeviceBeforeSendingAnything) {
  const std::string cfg = Slurp(Fixture("kx41_full.cfg"));
  const std::string good = Fixture(kFirmwareFixture).string();
  const fs::path otherHw = Temp("other.dmp");
  Spit(otherHw, Dmp("9.10.2.6", Blocks(2, 16)));
  const fs::path tooMany = Temp("many.dmp");
  Spit(tooMany, Dmp("9.3.2.6", Blocks(9999, 1)));
  const fs::path cfgOtherHw = Temp("otherhw.cfg");
  Spit(cfgOtherHw, Refiled(cfg, "9.10", "2.5"));
  const fs::path cfgOtherSw = Temp("othersw.cfg");
  Spit(cfgOtherSw, Refiled(cfg, "9.3", "2.6"));
  struct TRow {
    std::vector<std::string> Args;
    std::string Message;
  };
  const std::vector<TRow> rows = {
      {{otherHw.string()}, kFirmwareOtherDevice},
      {{tooMany.string()},
       "Файл прошивки содержит 9999 блоков, а в очереди команд есть место только для 9998."},
      {{"--config", cfgOtherHw.string(), good}, kOtherDevice},
      {{"--config", cfgOtherSw.string(), good},
       std::string(kOtherFirmware) + " (файл: 2.6, прибор: 2.5)."},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Args.back());
    TSimDevice sim(Device(5, 2, 3, 9));
    std::vector<std::string> args{"flash", "-p", sim.Path()};
    args.insert(args.end(), row.Args.begin(), row.Args.end());
    const TRun run = RunTool(args);
    EXPECT_EQ(run.Exit, 4) << run.Err;
    EXPECT_NE(run.Err.find(row.Message), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("[y/N]"), std::string::npos) << run.Err;
    EXPECT_EQ(Commands(sim), std::vector<std::string>{"<login<9072>>"});
  }
}

// --config writes the configuration right after the blocks, before the
// device restarts, and reports it as write does.
TEST_F(CliTest, FlashWritesTheConfigurationAfterTheBlocks) {
  const std::string image = Slurp(Fixture("kx41_full.bin"));
  const std::vector<std::string> blocks = Blocks(4, 130);
  const fs::path file = Temp("fw.dmp");
  Spit(file, Dmp("9.3.2.6", blocks));
  for (const std::string writeError : {"", "7"}) {
    SCOPED_TRACE(writeError);
    TSimOptions options = Device(5, 2, 3, 9);
    options.WriteError = writeError;
    TSimDevice sim(options);
    const TRun run = RunTool({"flash", "-p", sim.Path(), "-y", "--config",
                              Fixture("kx41_full.cfg").string(), file.string()});
    std::vector<std::string> expected{"<login<9072>>", FirmwareInitRequest()};
    for (const std::string& frame : Frames(blocks)) expected.push_back(frame);
    expected.push_back(ConfigWriteRequest(image));
    EXPECT_EQ(Commands(sim), expected);
    EXPECT_EQ(sim.FirmwareUpdates(), 1u);
    const std::size_t written = run.Err.find(kFirmwareWritten);
    EXPECT_NE(written, std::string::npos) << run.Err;
    if (writeError.empty()) {
      EXPECT_EQ(run.Exit, 0) << run.Err;
      EXPECT_GT(run.Err.find(kWriteOk), written) << run.Err;
      EXPECT_EQ(sim.LastWrittenImage(), image);
    } else {
      EXPECT_EQ(run.Exit, 1) << run.Err;
      EXPECT_GT(run.Err.find("Ошибка записи конфигурации 7 !"), written) << run.Err;
    }
  }
}

// A step the device refuses, leaves unanswered or answers garbled ends the
// update there: nothing of it is sent afterwards, the configuration queued
// behind the blocks neither, nothing is claimed, and the failure is named.
class CliFlashChainTest : public CliTest, public ::testing::WithParamInterface<TChainCase> {};

TEST_P(CliFlashChainTest, NothingOfTheUpdateFollowsAFailedStep) {
  const TChainCase& c = GetParam();
  const std::vector<std::string> blocks = Blocks(3, 20);
  const std::vector<std::string> frames = Frames(blocks);
  const fs::path file = Temp("fw.dmp");
  Spit(file, Dmp("9.3.2.6", blocks));
  TSimDevice sim(Device(5, 2, 3, 9));
  FailStep(sim, c, frames);
  const TRun run = RunTool({"flash", "-p", sim.Path(), "-y", file.string(), "--config",
                            Fixture("kx41_full.cfg").string()});
  EXPECT_EQ(run.Exit, c.Silent() ? 3 : 1) << run.Err;
  EXPECT_NE(run.Err.find(kFirmwareWriteError), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find(c.FailingBlock == 0 ? "Прибор не начал обновление прошивки"
                                             : "Блок " + std::to_string(c.FailingBlock) + " из 3"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Err.find("Конфигурация не записана."), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find(kFirmwareWritten), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find(kWriteOk), std::string::npos) << run.Err;
  std::vector<std::string> expected{"<login<9072>>"};
  for (const std::string& step : SentUpToFailure(c, frames)) expected.push_back(step);
  EXPECT_EQ(Commands(sim), expected);
  EXPECT_EQ(sim.FirmwareUpdates(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Steps, CliFlashChainTest, ::testing::ValuesIn(ChainCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// A configuration built for the firmware the device runs is refused, before
// anything is sent, when the new firmware needs another editor (KX-41 2.5 to
// 4.1, a KX-42): written after it, it would be read as another image.
TEST_F(CliTest, FlashRefusesAConfigurationTheNewFirmwareReadsOtherwise) {
  const fs::path file = Temp("fw.dmp");
  Spit(file, Dmp("9.3.4.1", Blocks(2, 8)));
  TSimDevice sim(Device(5, 2, 3, 9));
  const TRun run = RunTool({"flash", "-p", sim.Path(), "-y", "--config",
                            Fixture("kx41_full.cfg").string(), file.string()});
  EXPECT_EQ(run.Exit, 4) << run.Err;
  EXPECT_NE(run.Err.find("KX-42 вместо KX-41"), std::string::npos) << run.Err;
  EXPECT_EQ(Commands(sim), std::vector<std::string>{"<login<9072>>"});
}

// A ".hex" goes through the converter beside the program, as in the window;
// without one, or when it fails, nothing is sent and the port stays shut. A
// ".hex" is never sent as if it were a ".dmp".
TEST_F(CliTest, FlashRunsTheConverterForAHexFile) {
  const std::vector<std::string> blocks = Blocks(2, 8);
  const fs::path program = Temp("tunewell-cli");
  fs::copy_file(TW_CLI_PATH, program);
  const fs::path hex = Temp("fw.hex");
  Spit(hex, Dmp("9.3.2.6", blocks));  // what the converter would make of it
  const fs::path converter = Temp("crypthex");
  struct TRow {
    const char* Name;
    std::string Script;  // the converter; empty: none beside the program
    int Exit;
    std::string Said;
  };
  const TRow rows[] = {
      {"missing", "", 4, "Программа преобразования файлов HEX не найдена."},
      {"failing", "#!/bin/sh\nexit 3\n", 4, "код 3"},
      {"writing nothing", "#!/bin/sh\nexit 0\n", 4, "не записала файл"},
      {"converting", "#!/bin/sh\ncp \"$1\" \"$2\"\n", 0, kFirmwareWritten},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    fs::remove(converter);
    fs::remove(Temp("fw.dmp"));
    if (!row.Script.empty()) {
      Spit(converter, row.Script);
      fs::permissions(converter, fs::perms::owner_all);
    }
    TSimDevice sim(Device(5, 2, 3, 9));
    const TRun run = RunTool({"flash", "-p", sim.Path(), "-y", hex.string()}, {}, program.c_str());
    EXPECT_EQ(run.Exit, row.Exit) << run.Err;
    EXPECT_NE(run.Err.find(row.Said), std::string::npos) << run.Err;
    if (row.Exit == 0) {
      EXPECT_EQ(sim.Firmware(), Joined(blocks));
    } else {
      EXPECT_EQ(sim.RequestCount(), 0u);
    }
  }
}

// Answers kxsim never gives: each is shown safely, the blocks after stay unsent.
TEST_F(CliTest, FlashReportsOddAnswersToABlock) {
  const std::vector<std::string> blocks = Blocks(3, 8);
  const std::vector<std::string> frames = Frames(blocks);
  const fs::path file = Temp("fw.dmp");
  Spit(file, Dmp("9.3.2.6", blocks));
  struct TRow {
    std::string Answer;  // to block 2
    std::string Message;
  };
  const std::vector<TRow> rows = {
      {"<ok<>>", kFirmwareWritten},
      {"<busy<\x1B[2J>>", "Блок 2 из 3 не принят прибором: <busy>\\x1B[2J"},
      {"<ok<", "Блок 2 из 3 не принят прибором: ответ искажён"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Answer);
    TScriptedDevice device([&](const std::string& command) -> std::string {
      if (command == frames[1]) return row.Answer;
      return "<ok<>>";
    });
    const TRun run = RunTool({"flash", "-p", device.Path(), "-y", file.string()});
    EXPECT_EQ(run.Exit, row.Answer == "<ok<>>" ? 0 : 1) << run.Err;
    EXPECT_NE(run.Err.find(row.Message), std::string::npos) << run.Err;
    EXPECT_EQ(device.Received(frames[2]), row.Answer == "<ok<>>");
  }
}

// A device that leaves the idle polls unanswered after the login: the poll
// in flight when the update is queued ends in a "timeout" of its own, which
// is not taken for the answer to "<init<>>".
TEST_F(CliTest, FlashIsNotMisledByAnUnansweredPollBeforeIt) {
  const std::vector<std::string> blocks = Blocks(3, 8);
  const fs::path file = Temp("fw.dmp");
  Spit(file, Dmp("9.3.2.6", blocks));
  TPty pty;
  std::atomic<bool> loggedIn{false};
  TFakeDevice device(pty, [&](const std::string& command) -> std::string {
    if (command == "<version<?>>") return loggedIn ? "" : "<version<#\x04\x05\x02\x03\x09>>"s;
    loggedIn = true;
    return "<ok<>>";
  });
  const TRun run = RunTool({"flash", "-p", pty.SlavePath(), "-y", file.string()});
  EXPECT_EQ(run.Exit, 0) << run.Err;
  EXPECT_NE(run.Err.find(kFirmwareWritten), std::string::npos) << run.Err;
  std::vector<std::string> sent;
  for (const std::string& c : device.Commands())
    if (c != "<version<?>>") sent.push_back(c);
  std::vector<std::string> expected{"<login<9072>>", FirmwareInitRequest()};
  for (const std::string& frame : Frames(blocks)) expected.push_back(frame);
  EXPECT_EQ(sent, expected);
}

// A device falling silent in the middle of an update ends the command with
// exit 3, naming the block left unanswered; the blocks after it stay unsent.
TEST_F(CliTest, DeviceFallingSilentDuringAnUpdateEndsWithExit3) {
  const std::vector<std::string> blocks = Blocks(20, 64);
  const fs::path file = Temp("fw.dmp");
  Spit(file, Dmp("9.3.2.6", blocks));
  TSimDevice sim(Device(5, 2, 3, 9));
  // Time to fall silent after the third block arrives, before its answer.
  sim.SetAnswerDelay(100);
  auto running = std::async(std::launch::async, [&] {
    return RunTool({"flash", "-p", sim.Path(), "-y", file.string()});
  });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto blocksSent = [&] {
    std::size_t n = 0;
    for (const std::string& r : sim.Requests()) n += r.starts_with("<fw<");
    return n;
  };
  while (blocksSent() < 3 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  sim.SetSilent(true);
  const TRun run = running.get();
  EXPECT_EQ(run.Exit, 3) << run.Err;
  const std::size_t sent = blocksSent();
  EXPECT_GE(sent, 3u);
  EXPECT_NE(run.Err.find("Блок " + std::to_string(sent) + " из 20: " + kNoAnswer),
            std::string::npos)
      << run.Err;
  EXPECT_EQ(run.Err.find(kFirmwareWritten), std::string::npos) << run.Err;
  EXPECT_LT(run.Seconds, 15.0);
}

// On a terminal the progress is one line redrawn in place, ended before the
// next message.
TEST_F(CliTest, FlashProgressOnATerminalIsOneRedrawnLine) {
  const fs::path file = Temp("fw.dmp");
  Spit(file, Dmp("", Blocks(2, 8)));
  TSimDevice sim(Device(5, 2, 3, 9));
  std::istringstream in;
  std::ostringstream out, err;
  const int exit = RunCli({"flash", "-p", sim.Path(), file.string()}, in, out, err, true);
  EXPECT_EQ(exit, 0) << err.str();
  EXPECT_EQ(err.str(), "\r[" + std::string(30, '.') + "] 0/2\r[" + std::string(15, '#') +
                           std::string(15, '.') + "] 1/2\r[" + std::string(30, '#') + "] 2/2\n" +
                           kFirmwareWritten + "\n");
}

// kxsim plays updates as its options say: a new version after a complete one,
// a refused block and the old version after a failed one.
TEST_F(CliTest, KxsimPlaysFirmwareUpdates) {
  const std::string fixture = Fixture(kFirmwareFixture).string();
  {
    TKxsim sim({"--new-sw", "2.6", "--unpaced"});
    ASSERT_FALSE(sim.Path().empty());
    const TRun run = RunTool({"flash", "-p", sim.Path(), "-y", fixture});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    const TRun info = RunTool({"info", "-p", sim.Path()});
    EXPECT_NE(info.Out.find("firmware: 2.6\n"), std::string::npos) << info.Out;
  }
  {
    TKxsim sim({"--new-sw", "2.6", "--fw-error-at", "2", "--unpaced"});
    ASSERT_FALSE(sim.Path().empty());
    const TRun run = RunTool({"flash", "-p", sim.Path(), "-y", fixture});
    EXPECT_EQ(run.Exit, 1) << run.Err;
    EXPECT_NE(run.Err.find("Блок 2 из 3 не принят прибором"), std::string::npos) << run.Err;
    const TRun info = RunTool({"info", "-p", sim.Path()});
    EXPECT_NE(info.Out.find("firmware: 2.5\n"), std::string::npos) << info.Out;
  }
}

// --- hostile files -------------------------------------------------------------

TEST_F(CliTest, HostileFilesAreRefusedWithTheUsualMessages) {
  const std::string cfg = Slurp(Fixture("kx41_full.cfg"));
  const std::string image = Slurp(Fixture("kx41_full.bin"));
  ASSERT_FALSE(cfg.empty());
  const std::size_t depth = 50000;
  const std::string deep = "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') +
                           ",\"b\":0,\"versionhw\":\"9.3\",\"versionsw\":\"2.5\"}";
  const fs::path deepFile = Temp("deep.cfg");
  Spit(deepFile, deep);
  const fs::path hugeFile = Temp("huge.cfg");
  Spit(hugeFile, cfg + std::string(kConfigFileLimit.Bytes, ' '));
  const fs::path hugeImage = Temp("huge.bin");
  Spit(hugeImage, image + std::string(kImageFileLimit.Bytes, '\0'));
  const fs::path apnFile = Temp("apn.cfg");
  const fs::path pinFile = Temp("pin.cfg");
  {
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(cfg);
    json["apn"] = R"("internet","mts,2024","")";
    Spit(apnFile, json.dump(2));
    json = nlohmann::ordered_json::parse(cfg);
    json["pin"] = "655F046";
    Spit(pinFile, json.dump(2));
  }
  // The last "pin" would win, unseen.
  const fs::path twiceFile = Temp("twice.cfg");
  Spit(twiceFile, "{\"pin\": \"00000000\"," + cfg.substr(cfg.find('{') + 1));
  const fs::path nulFile = Temp("nul.cfg");
  {
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(cfg);
    json["versionhw"] = "9.3"s + '\0';
    Spit(nulFile, json.dump(2));
  }
  const std::string twice = "Ключ «pin» повторяется в файле";
  const std::string nul = "Ключ «versionhw»: в версии «9.3\\x00» управляющий символ";
  const std::string tooLarge = "слишком большой для файла конфигурации";
  const std::string badApn = std::string(kLoadError) +
                             "\nПоле «APN пользователь» содержит запятую или кавычку (ключ «apn»)";
  struct TRow {
    std::vector<std::string> Args;
    std::string Input;
    std::string Message;
  };
  const std::vector<TRow> rows = {
      {{"encode", deepFile.string()}, "", kBadFile},
      {{"encode", "-"}, deep, kBadFile},
      {{"write", "-p", "/dev/no-such-tty", deepFile.string()}, "", kBadFile},
      {{"write", "-p", "/dev/no-such-tty", "--set", "b=1", deepFile.string()}, "", kBadFile},
      {{"write", "-p", "/dev/no-such-tty", "--journal", Temp("deep.csv").string(),
        deepFile.string()},
       "",
       kBadFile},
      {{"encode", hugeFile.string()}, "", tooLarge},
      {{"encode", "-"}, cfg + std::string(kConfigFileLimit.Bytes, ' '), "«stdin» " + tooLarge},
      {{"write", "-p", "/dev/no-such-tty", hugeFile.string()}, "", tooLarge},
      {{"decode", "--hw", "9.3", "--sw", "2.5", hugeImage.string()}, "", "образа конфигурации"},
      {{"decode", "--hw", "9.3", "--sw", "2.5", "-"},
       image + std::string(kImageFileLimit.Bytes, '\0'),
       "образа конфигурации"},
      {{"encode", apnFile.string()}, "", badApn},
      {{"write", "-p", "/dev/no-such-tty", apnFile.string()}, "", "Ошиба открытия порта!"},
      {{"encode", pinFile.string()}, "", "Нечётное число шестнадцатеричных цифр"},
      {{"encode", twiceFile.string()}, "", std::string(kBadFile) + "\n" + twice},
      {{"write", "-p", "/dev/no-such-tty", "--set", "pin=1234", "--journal",
        Temp("twice.csv").string(), twiceFile.string()},
       "",
       twice},
      {{"diff", twiceFile.string(), Fixture("kx41_full.cfg").string()}, "", twice},
      {{"encode", nulFile.string()}, "", std::string(kBadFile) + "\n" + nul},
      {{"flash", "-p", "/dev/no-such-tty", "-y", "--config", nulFile.string(),
        Fixture("kx41_fw_2.6.dmp").string()},
       "",
       nul},
      {{"report", "-"}, Slurp(nulFile), nul},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Args.front() + " " + row.Args.back());
    const TRun run = RunTool(row.Args, row.Input);
    EXPECT_EQ(run.Exit, row.Message.starts_with("Ошиба") ? 3 : 4) << run.Err;
    EXPECT_NE(run.Err.find(row.Message), std::string::npos) << run.Err;
    EXPECT_TRUE(run.Out.empty());
  }
}

// -o keeps what stands at the name: a link stays a link to the file it names.
// "-o -" is stdout.
TEST_F(CliTest, OutputThroughLinksKeepsTheLinks) {
  const std::string image = Slurp(Fixture("kx41_full.bin"));
  const std::string cfgPath = Fixture("kx41_full.cfg").string();
  fs::create_directory(Temp("real"));
  Spit(Temp("real") / "image.bin", "old");
  fs::create_symlink(Temp("real") / "image.bin", Temp("link.bin"));
  const TRun toLink = RunTool({"encode", "-o", Temp("link.bin").string(), cfgPath});
  EXPECT_EQ(toLink.Exit, 0) << toLink.Err;
  EXPECT_TRUE(fs::is_symlink(Temp("link.bin")));
  EXPECT_EQ(Slurp(Temp("real") / "image.bin"), image);

  const TRun toStdout = RunTool({"encode", "-o", "-", cfgPath});
  EXPECT_EQ(toStdout.Exit, 0) << toStdout.Err;
  EXPECT_EQ(toStdout.Out, image);
  EXPECT_FALSE(fs::exists(Temp("-")));
}

// Inputs and outputs that are no regular files would hold the command for
// ever (a pipe nobody writes or reads, a terminal) or lose what it writes (a
// device, a pipe read by nobody who keeps it): each is refused at once,
// naming it (exit 4), before the device is asked anything. Data goes through
// stdin and stdout as "-".
TEST_F(CliTest, PipesAndDevicesAreNoFilesToReadOrWrite) {
  const std::string fifo = Temp("pipe").string();
  const std::string hex = Temp("firmware.hex").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(hex.c_str(), 0600), 0);
  const std::string cfg = Fixture("kx41_full.cfg").string();
  const std::string image = Fixture("kx41_full.bin").string();
  const std::string dmp = Fixture("kx41_fw_2.6.dmp").string();
  TSimOptions options = Device(5, 2, 3, 9);
  options.Image = Slurp(image);
  TSimDevice sim(options);
  const std::string port = sim.Path();
  struct TRow {
    std::vector<std::string> Args;
    std::string Named;
  };
  const std::vector<TRow> rows = {
      {{"decode", "--hw", "9.3", "--sw", "2.5", fifo}, fifo},
      {{"decode", "--hw", "9.3", "--sw", "2.5", "-o", fifo, image}, fifo},
      {{"encode", fifo}, fifo},
      {{"encode", "-o", fifo, cfg}, fifo},
      {{"encode", "-o", "/dev/null", cfg}, "/dev/null"},
      // Here stdout is a pipe; "-" is the way to it.
      {{"encode", "-o", "/dev/stdout", cfg}, "/dev/stdout"},
      {{"report", fifo}, fifo},
      {{"report", "-o", fifo, cfg}, fifo},
      {{"diff", cfg, fifo}, fifo},
      {{"diff", "-p", port, fifo}, fifo},
      {{"read", "-p", port, "-o", fifo}, fifo},
      {{"report", "-p", port, "-o", "/dev/null"}, "/dev/null"},
      {{"write", "-p", port, fifo}, fifo},
      {{"flash", "-p", port, "-y", fifo}, fifo},
      {{"flash", "-p", port, "-y", hex}, hex},
      {{"flash", "-p", port, "-y", "--config", fifo, dmp}, fifo},
      {{"info", "-p", port, "--log", fifo}, fifo},
      {{"info", "-p", port, "--log", "/dev/null"}, "/dev/null"},
      {{"write", "-p", port, "--journal", fifo, cfg}, fifo},
      {{"write", "-p", port, "--journal", "/dev/null", cfg}, "/dev/null"},
  };
  for (const TRow& row : rows) {
    std::string line;
    for (const std::string& a : row.Args) line += a + " ";
    const TRun run = RunTool(row.Args);
    EXPECT_EQ(run.Exit, 4) << line << "\n" << run.Err;
    EXPECT_NE(run.Err.find("«" + row.Named + "»: это "), std::string::npos) << line << run.Err;
    EXPECT_NE(run.Err.find(", а не обычный файл"), std::string::npos) << line << run.Err;
    EXPECT_TRUE(run.Out.empty()) << line;
  }
  EXPECT_FALSE(Sent(sim, "<login<"));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace

// --- exchange log, diff, verified write -----------------------------------------

namespace {

TEST_F(CliTest, TheLogOfAReadHoldsEveryFrameButNeverThePassword) {
  TSimOptions options;
  options.Password = "4321";
  options.Image = Slurp(Fixture("kx41_full.bin"));
  TSimDevice sim(options);
  const fs::path log = Temp("exchange.log");
  Spit(log, "earlier line\n");
  const TRun run = RunTool({"read", "-p", sim.Path(), "--password", "4321", "--log", log.string(),
                            "-o", Temp("read.cfg").string()});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const std::string text = Slurp(log);
  EXPECT_TRUE(text.starts_with("earlier line\n"));  // appended to
  for (const std::string& line : {" # port opened " + sim.Path(), " > <version<?>>"s,
                                  " < <version<#\\x04\\x05\\x02\\x03\\x09>>"s, " > <login<****>>"s,
                                  " < <ok<>>"s, " > <config<?>>"s, " < <config<#"s, " # closed"s})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("4321"), std::string::npos);
}

TEST_F(CliTest, ALogThatCannotBeOpenedStopsBeforeAnythingIsSent) {
  TSimDevice sim;
  const TRun run = RunTool({"info", "-p", sim.Path(), "--log", "/nonexistent-dir/x.log"});
  EXPECT_EQ(run.Exit, 4);
  EXPECT_NE(run.Err.find("/nonexistent-dir/x.log"), std::string::npos) << run.Err;
  EXPECT_FALSE(Sent(sim, "<login<"));
}

TEST_F(CliTest, DiffComparesFilesAsTheirEditorsSeeThem) {
  const std::string kx41 = Slurp(Fixture("kx41_full.cfg"));
  const std::string kx81 = Slurp(Fixture("kx81_full.cfg"));
  auto changed = [&](const std::string& text, const std::function<void(nlohmann::ordered_json&)>& f,
                     const std::string& name) {
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
    f(json);
    Spit(Temp(name), json.dump(4));  // other formatting does not count
    return Temp(name).string();
  };
  const std::string same = changed(
      kx41, [](auto& j) { j["unknown"] = 1; }, "same.cfg");
  const std::string plain = changed(
      kx41, [](auto& j) { j["period"] = 3, j["phone"][1] = "111", j["versionsw"] = "2.6"; },
      "plain.cfg");
  const std::string zone = changed(
      kx81, [](auto& j) { j["zone"][2]["typ"] = 0; }, "zone.cfg");
  Spit(Temp("a41.cfg"), kx41);
  Spit(Temp("a81.cfg"), kx81);
  const struct {
    std::vector<std::string> Args;
    int Exit;
    std::string Out;
    std::string Err;
  } rows[] = {
      {{Temp("a41.cfg").string(), same}, 0, "", ""},
      {{Temp("a41.cfg").string(), plain},
       1,
       "versionsw: \"2.5\" -> \"2.6\"\nphone[1]: \"9161234567\" -> \"111\"\nperiod: 12 -> 3\n",
       ""},
      {{Temp("a81.cfg").string(), zone}, 1, "zone[2].typ: 3 -> 0\n", ""},
      {{Temp("a41.cfg").string(), Temp("a81.cfg").string()},
       4,
       "",
       "Конфигурации для разных редакторов: KX-41 (9.3, 2.5) и KX-81 (7.5, 2.4)."},
      {{Temp("a41.cfg").string(), Temp("missing.cfg").string()}, 4, "", "missing.cfg"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> args = {"diff"};
    args.insert(args.end(), row.Args.begin(), row.Args.end());
    const TRun run = RunTool(args);
    SCOPED_TRACE(row.Args.back());
    EXPECT_EQ(run.Exit, row.Exit) << run.Err;
    if (row.Exit != 4) {
      EXPECT_EQ(run.Out, row.Out);
    }
    EXPECT_NE(run.Err.find(row.Err), std::string::npos) << run.Err;
  }
}

// --labels names each difference as the window shows it; the plain form
// above stays as scripts know it.
TEST_F(CliTest, DiffLabelsSpeaksTheEditorsWords) {
  auto changed = [&](const char* fixture, const std::function<void(nlohmann::ordered_json&)>& f,
                     const std::string& name) {
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(Slurp(Fixture(fixture)));
    Spit(Temp(std::string("a_") + fixture), json.dump(2));
    f(json);
    Spit(Temp(name), json.dump(2));
    return std::vector<std::string>{Temp(std::string("a_") + fixture).string(),
                                    Temp(name).string()};
  };
  const struct {
    std::vector<std::string> Files;
    int Exit;
    std::string Out;
  } rows[] = {
      {changed(
           "kx21_full.cfg",
           [](auto& j) {
             j["guse"] = false, j["period"] = 5, j["zonetype"][1] = 1, j["kods"][2] = 34;
             j["pin"] = "1111", j["apn"] = R"("internet.mts.ru","beeline","x")";
             j["ip"][0] = "1.2.3.4:80";
           },
           "b21.cfg"),
       1,
       "Параметры › Общие › PIN: изменён\n"
       "Параметры › GPRS › Пользователь: mts → beeline\n"
       "Параметры › GPRS › Пароль: изменён\n"
       "Параметры › Общие › GPRS: да → нет\n"
       "Параметры › IP : порт › 1: 192.168.1.10:8080 → 1.2.3.4:80\n"
       "Параметры › Голосовой канал › Период теста: 12 час. → 5 час.\n"
       "Коды › Постановка в охрану: 21 → 22\n"
       "Параметры › Шлейф › Тип зоны 2: Проходная → Охранная\n"},
      {changed(
           "kx81_full.cfg",
           [](auto& j) {
             j["zone"][2]["typ"] = 0, j["zone"][2]["typeShelif"] = 1, j["passAdmin"][0] = "99";
             j["phoneAdmin"][1] = "1";
             j["versionsw"] = "2.5";
           },
           "b81.cfg"),
       1,
       // A member the pages do not show keeps its key.
       "versionsw: 2.4 → 2.5\n"
       "Зоны › Тип шлейфа 3: Окон. резистор → Норм. замкнут\n"
       "Зоны › Тип зоны 3: Входная → Не используется\n"
       "Телефоны › Администрирование › Телефон 2: 9031112233 → 1\n"
       "Телефоны › Коды доступа › Блокирование: изменён\n"},
      {changed(
           "kx41_full.cfg", [](auto& j) { j["shleif"][1] = !j["shleif"][1].template get<bool>(); },
           "b41.cfg"),
       1, "Параметры › Контроль › Шлейф 2: нет → да\n"},
      {changed(
           "kx43_full.cfg", [](auto&) {}, "b43.cfg"),
       0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Files.back());
    std::vector<std::string> args = {"diff", "--labels"};
    args.insert(args.end(), row.Files.begin(), row.Files.end());
    const TRun run = RunTool(args);
    EXPECT_EQ(run.Exit, row.Exit) << run.Err;
    EXPECT_EQ(run.Out, row.Out);
  }
}

// --labels leaves out what the window hides (the KX-44's Internet box and
// object number, the KX-81's unused event-code rows and its GPRS page with
// GPRS off) though the exit still says the two differ and the plain form
// lists it; a file's control characters reach the terminal as escapes.
TEST_F(CliTest, DiffLabelsShowsWhatTheWindowShowsAndNoControls) {
  using TEdit = std::function<void(nlohmann::ordered_json&)>;
  const struct {
    const char* Fixture;
    TEdit Both, Second;
    std::string Labelled, Plain;
  } rows[] = {
      {"kx44_full.cfg", [](auto&) {}, [](auto& j) { j["internet"] = false, j["id"] = "1"; }, "",
       "internet: true -> false\nid: \"654321\" -> \"1\"\n"},
      {"kx43_full.cfg", [](auto&) {}, [](auto& j) { j["id"] = "1"; },
       "Параметры › GPRS › Объект: 654321 → 1\n", "id: \"654321\" -> \"1\"\n"},
      {"kx81_full.cfg", [](auto& j) { j["isGprsUse"] = false; },
       [](auto& j) { j["kods"][13] = 1, j["kods"][36] = 2, j["minGprsPeriod"] = 9; }, "",
       "minGprsPeriod: 45 -> 9\nkods[13]: 0 -> 1\nkods[36]: 0 -> 2\n"},
      {"kx21_full.cfg", [](auto&) {}, [](auto& j) { j["phone"][3] = "+7\x1b[2J\x1b]0;t\x07!"; },
       R"(Параметры › Телефоны ПЦН › 4: (пусто) → +7\x1B[2J\x1B]0;t\x07!)"
       "\n",
       "phone[3]: \"\" -> \"+7\\u001b[2J\\u001b]0;t\\u0007!\"\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Fixture);
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(Slurp(Fixture(row.Fixture)));
    row.Both(json);
    Spit(Temp("a.cfg"), json.dump(2));
    row.Second(json);
    Spit(Temp("b.cfg"), json.dump(2));
    const TRun labelled =
        RunTool({"diff", "--labels", Temp("a.cfg").string(), Temp("b.cfg").string()});
    EXPECT_EQ(labelled.Exit, 1) << labelled.Err;
    EXPECT_EQ(labelled.Out, row.Labelled);
    EXPECT_EQ(labelled.Err.find("окно редактора не показывает") != std::string::npos,
              row.Labelled.empty())
        << labelled.Err;
    const TRun plain = RunTool({"diff", Temp("a.cfg").string(), Temp("b.cfg").string()});
    EXPECT_EQ(plain.Exit, 1) << plain.Err;
    EXPECT_EQ(plain.Out, row.Plain);
  }
}

// report: the sheet of a file or of the device, secrets masked unless asked.
TEST_F(CliTest, ReportWritesTheSheetOfAFileOrTheDevice) {
  Spit(Temp("k41.cfg"), Slurp(Fixture("kx41_full.cfg")));
  TRun run = RunTool({"report", Temp("k41.cfg").string()});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(run.Out.rfind("<!DOCTYPE html>", 0), 0u);
  for (const char* text : {"<h1>Конфигурация KX-41</h1>", "<h2>Параметры</h2>",
                           ">1</th><td>+375291234567</td>", ">PIN</th><td>••••</td>"})
    EXPECT_NE(run.Out.find(text), std::string::npos) << text;
  EXPECT_EQ(run.Out.find("655F0466"), std::string::npos);

  run = RunTool(
      {"report", "--show-secrets", "-o", Temp("k41.html").string(), Temp("k41.cfg").string()});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(run.Out, "");
  // The PIN as the window shows it, not the file's scrambled form.
  EXPECT_NE(Slurp(Temp("k41.html")).find(">PIN</th><td>1234</td>"), std::string::npos);

  // From the device: read as read reads, with the GID of a 9.10 device.
  TSimOptions options = Device(5, 2, 10, 9);  // KX-41 9.10, firmware 2.5
  options.Image = Slurp(Fixture("kx41_full.bin"));
  options.Gid = std::string("\x03\x0B\x00\x00\x00\x01", 6);
  TSimDevice sim(options);
  run = RunTool({"report", "-p", sim.Path()});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const std::string port = sim.Path();
  for (const char* text : {"<td>030B00000001</td>", "<td>9.10</td>", "+375291234567", port.c_str()})
    EXPECT_NE(run.Out.find(text), std::string::npos) << text;

  const struct {
    std::vector<std::string> Args;
    int Exit;
  } refused[] = {
      {{"report", "-p", sim.Path(), Temp("k41.cfg").string()}, 2},
      {{"report", Temp("k41.cfg").string(), Temp("k41.cfg").string()}, 2},
      {{"report", "--labels", Temp("k41.cfg").string()}, 2},
      {{"report", Temp("missing.cfg").string()}, 4},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.Args.back());
    run = RunTool(row.Args);
    EXPECT_EQ(run.Exit, row.Exit) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
}

TEST_F(CliTest, DiffComparesTheDeviceWithAFile) {
  TSimOptions options = Device(4, 2, 5, 7);  // KX-81 7.5, firmware 2.4
  options.Image = Slurp(Fixture("kx81_full.bin"));
  TSimDevice sim(options);
  const std::string cfg = Slurp(Fixture("kx81_full.cfg"));
  Spit(Temp("same.cfg"), cfg);
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(cfg);
  json["minSiren"] = 3;
  Spit(Temp("other.cfg"), json.dump());

  TRun run = RunTool({"diff", "-p", sim.Path(), Temp("same.cfg").string()});
  EXPECT_EQ(run.Exit, 0) << run.Err << run.Out;
  EXPECT_EQ(run.Out, "");
  run = RunTool({"diff", "-p", sim.Path(), Temp("other.cfg").string()});
  EXPECT_EQ(run.Exit, 1) << run.Err;
  EXPECT_EQ(run.Out, "minSiren: 10 -> 3\n");
  // A file of another editor is named before the device is asked for anything.
  Spit(Temp("a41.cfg"), Slurp(Fixture("kx41_full.cfg")));
  run = RunTool({"diff", "-p", sim.Path(), Temp("a41.cfg").string()});
  EXPECT_EQ(run.Exit, 4);
  EXPECT_NE(run.Err.find("KX-81 (7.5, 2.4) и KX-41 (9.3, 2.5)"), std::string::npos) << run.Err;
}

TEST_F(CliTest, VerifiedWriteReadsBackAndComparesWhatTheDeviceKept) {
  const std::string cfg = Slurp(Fixture("kx41_full.cfg"));
  Spit(Temp("kx41.cfg"), cfg);
  for (const int altered : {-1, 12}) {
    SCOPED_TRACE(altered);
    TSimOptions options;
    options.AlterWrittenByte = altered;
    TSimDevice sim(options);
    const TRun run = RunTool({"write", "--verify", "-p", sim.Path(), Temp("kx41.cfg").string()});
    EXPECT_NE(run.Err.find(kWriteOk), std::string::npos) << run.Err;
    const std::vector<std::string> requests = sim.Requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "<config<?>>"), 1);
    if (altered < 0) {
      EXPECT_EQ(run.Exit, 0) << run.Err;
      EXPECT_EQ(run.Out, "");
      EXPECT_NE(run.Err.find("Конфигурация проверена"), std::string::npos) << run.Err;
    } else {
      EXPECT_EQ(run.Exit, 1) << run.Err;
      EXPECT_FALSE(run.Out.empty());
      EXPECT_NE(run.Err.find("Проверка не пройдена"), std::string::npos) << run.Err;
    }
  }
}

// A command's log ends with the last frame it needed and the closing line:
// once the device has answered, the link sends nothing it was not asked for,
// so no poll is left cut off by the end.
TEST_F(CliTest, TheLogEndsAtTheLastFrameTheCommandNeeded) {
  TSimOptions options;
  options.Image = Slurp(Fixture("kx41_full.bin"));
  TSimDevice sim(options);
  const fs::path log = Temp("exchange.log");
  const TRun run =
      RunTool({"read", "-p", sim.Path(), "--log", log.string(), "-o", Temp("r.cfg").string()});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  std::vector<std::string> lines;
  std::istringstream text(Slurp(log));
  for (std::string line; std::getline(text, line);) lines.push_back(line.substr(line.find(' ')));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.back(), " # closed");
  EXPECT_TRUE(lines[lines.size() - 2].starts_with(" < <config<#")) << Slurp(log);
  const auto login = std::find(lines.begin(), lines.end(), " > <login<****>>");
  ASSERT_NE(login, lines.end());
  EXPECT_EQ(std::count(login, lines.end(), " > <version<?>>"), 0) << Slurp(log);
  const std::vector<std::string> requests = sim.Requests();
  EXPECT_EQ(requests.back(), "<config<?>>");
}

// "-" is stdin for diff as for decode and encode.
TEST_F(CliTest, DiffReadsStdinForADash) {
  const std::string cfg = Slurp(Fixture("kx41_full.cfg"));
  Spit(Temp("a.cfg"), cfg);
  const TRun same = RunTool({"diff", Temp("a.cfg").string(), "-"}, cfg);
  EXPECT_EQ(same.Exit, 0) << same.Err;
  const TRun other =
      RunTool({"diff", "-", Temp("a.cfg").string()}, Slurp(Fixture("kx21_full.cfg")));
  EXPECT_EQ(other.Exit, 4) << other.Err;
}

// A verified write whose read-back the device refuses says what came instead.
TEST_F(CliTest, VerifyShowsWhatARefusedReadBackBrought) {
  Spit(Temp("kx41.cfg"), Slurp(Fixture("kx41_full.cfg")));
  TScriptedDevice device([](const std::string& command) -> std::string {
    return command == "<config<?>>" ? "<busy<later>>" : "<ok<>>";
  });
  const TRun run = RunTool({"write", "--verify", "-p", device.Path(), Temp("kx41.cfg").string()});
  EXPECT_EQ(run.Exit, 1) << run.Err;
  EXPECT_NE(run.Err.find(kWriteOk), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("Ответ прибора: <busy>later"), std::string::npos) << run.Err;
}

// Runs the program on a disk that is full for the files it appends to: no
// file may grow past 1 KB, and the write that would fails (SIGXFSZ ignored).
// The register, which would meet the same full disk, is left out.
TRun RunOnFullDisk(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"",
                                  TW_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back("--no-register");
  return RunTool(all, {}, "/bin/sh");
}

// A log that loses lines is no record: the command says so and does not end
// as a success.
TEST_F(CliTest, ALogThatCannotBeWrittenIsReported) {
  TSimDevice sim;
  const fs::path log = Temp("exchange.log");
  Spit(log, std::string(2048, '.') + "\n");
  const TRun run = RunOnFullDisk({"info", "-p", sim.Path(), "--log", log.string()});
  EXPECT_EQ(run.Exit, 4) << run.Err;
  EXPECT_NE(run.Err.find("Не удалось записать журнал обмена «" + log.string() + "»"),
            std::string::npos)
      << run.Err;
  EXPECT_NE(run.Out.find("editor: KX-41"), std::string::npos) << run.Out;
}

// -o does not replace a file its user may not write (exit 4, the file as it
// was), though the folder would let a new one take its place. Run as an
// ordinary user (root may write anything).
TEST_F(CliTest, OutputKeepsAFileItsUserMayNotWrite) {
  const fs::path kept = Temp("kept.cfg");
  Spit(kept, "old");
  // The program and its input beside the output: an ordinary user may not
  // reach into the build tree (a private temporary checkout, say).
  const fs::path tool = Temp("tunewell-cli"), image = Temp("kx41.bin");
  fs::copy_file(TW_CLI_PATH, tool);
  fs::copy_file(Fixture("kx41_full.bin"), image);
  fs::permissions(image, fs::perms::all);
  std::vector<std::string> args{"decode", "--hw",         "9.3", "--sw",
                                "2.5",    image.string(), "-o",  kept.string()};
  const char* program = tool.c_str();
  if (geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::chown(kept.c_str(), kNobody, kNobody), 0);
    fs::permissions(FDir, fs::perms::all);
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", tool.string()});
    program = "/usr/bin/setpriv";
    if (!fs::exists(program)) GTEST_SKIP() << "setpriv is needed to run as an ordinary user";
  }
  fs::permissions(kept, fs::perms::owner_read | fs::perms::group_read);
  const TRun run = RunTool(args, {}, program);
  EXPECT_EQ(run.Exit, 4) << run.Err;
  EXPECT_NE(run.Err.find("Нет прав на запись"), std::string::npos) << run.Err;
  EXPECT_EQ(Slurp(kept), "old");
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::group_read);
}

}  // namespace

// --- series writes ------------------------------------------------------------

// The file's text after `settings`, parsed; the failure when they are refused.
nlohmann::ordered_json Set(const std::string& text, const std::vector<std::string>& settings) {
  return nlohmann::ordered_json::parse(ApplyCommandLineSettings(text, settings));
}

TEST_F(CliTest, SetPutsValuesUnderTheFilesOwnKeys) {
  const std::string cfg = Slurp(Fixture("kx81_full.cfg"));
  ASSERT_FALSE(cfg.empty());
  const nlohmann::ordered_json original = nlohmann::ordered_json::parse(cfg);
  struct TRow {
    std::vector<std::string> Settings;
    nlohmann::json::json_pointer Where;
    nlohmann::ordered_json Value;
  };
  const std::vector<TRow> rows = {
      {{"minSiren=3"}, "/minSiren"_json_pointer, 3},
      {{"id=-1"}, "/id"_json_pointer, -1},  // the editor judges the value, not --set
      {{"isGprsUse=false"}, "/isGprsUse"_json_pointer, false},
      {{"phoneCall[1]=111"}, "/phoneCall/1"_json_pointer, "111"},
      {{"phoneCall[0]="}, "/phoneCall/0"_json_pointer, ""},
      {{"zone[9].typ=2"}, "/zone/9/typ"_json_pointer, 2},
      {{"apn=\"a,b\",\"u\",\"=\""}, "/apn"_json_pointer, "\"a,b\",\"u\",\"=\""},
      {{"pin=Объект"}, "/pin"_json_pointer, "Объект"},
      {{"minSiren=3", "minSiren=4"}, "/minSiren"_json_pointer, 4},  // in order
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Settings.back());
    nlohmann::ordered_json expected = original;
    expected[row.Where] = row.Value;
    EXPECT_EQ(Set(cfg, row.Settings), expected);  // and nothing else changed
  }
  // What is no configuration is left to the file's own check.
  EXPECT_EQ(ApplyCommandLineSettings("not json", {"a=1"}), "not json");

  struct TBad {
    std::string Setting;
    std::string Named;  // what the message must name
  };
  const std::vector<TBad> bad = {
      {"nosuch=1", "nosuch"},
      {"[0]=1", "[0]=1"},
      {"phoneCall[4]=1", "phoneCall"},
      {"phoneCall[-1]=1", "phoneCall[-1]"},
      {"phoneCall[x]=1", "phoneCall[x]"},
      {"phoneCall[1=1", "phoneCall[1"},
      {"phoneCall=1", "phoneCall[0]"},
      {"minSiren[0]=1", "minSiren"},
      {"zone[0].nosuch=1", "zone[0].nosuch"},
      {"zone[0]typ=1", "zone[0]typ"},
      {"zone[0]=1", "zone[0].ПОЛЕ"},
      {"zone[4].typ=1", "zone[4]"},  // an unused zone is null
      {"minSiren=abc", "minSiren"},
      {"minSiren=1.5", "minSiren"},
      {"minSiren= 3", "minSiren"},
      {"minSiren=99999999999999999999", "minSiren"},
      {"isGprsUse=да", "isGprsUse"},
      {"isGprsUse=1", "isGprsUse"},
  };
  for (const TBad& row : bad) {
    try {
      ApplyCommandLineSettings(cfg, {"minSiren=3", row.Setting});
      ADD_FAILURE() << row.Setting << " taken";
    } catch (const TCliFailure& e) {
      EXPECT_EQ(e.Code(), kExitUsage) << row.Setting;
      EXPECT_NE(std::string(e.what()).find(row.Named), std::string::npos) << e.what();
    }
  }
}

// The editor of `versions`, initialised.
std::unique_ptr<IKXConfig> ModelOf(const TVersions& versions) {
  const TEditorChoice choice = ChooseEditor(versions.Hw, versions.Sw);
  std::unique_ptr<IKXConfig> model = CreateConfigModel(choice.Kind);
  model->Init(choice.Variant);
  return model;
}

// The model behind an image, as a file's JSON.
nlohmann::ordered_json Held(const std::string& image, const TVersions& versions) {
  std::unique_ptr<IKXConfig> model = ModelOf(versions);
  model->FromDevice(image);
  return nlohmann::ordered_json::parse(model->ToJson());
}

TEST_F(CliTest, WriteWithSetSendsTheFileAsTheValuesMakeIt) {
  const fs::path file = Fixture("kx81_full.cfg");
  const std::string before = Slurp(file);
  TSimDevice sim(Device(4, 2, 5, 7));
  const TRun run = RunTool({"write", "-p", sim.Path(), "--set", "id=4660", "--set=phoneCall[0]=555",
                            "--set", "zone[1].typ=2", file.string()});
  ASSERT_EQ(run.Exit, 0) << run.Err;
  const nlohmann::ordered_json held = Held(sim.LastWrittenImage(), {"7.5", "2.4"});
  EXPECT_EQ(held["id"], 4660);
  EXPECT_EQ(held["phoneCall"][0], "555");
  EXPECT_EQ(held["zone"][1]["typ"], 2);
  EXPECT_EQ(held["minSiren"], nlohmann::ordered_json::parse(before)["minSiren"]);
  EXPECT_EQ(Slurp(file), before);  // the file itself is left as it is

  // A key the file does not have is the command line's fault; a value the
  // editor cannot take is the file's, as if it had been saved so. Neither
  // reaches the device.
  struct TRow {
    std::string Setting;
    int Exit;
  };
  for (const TRow& row : std::vector<TRow>{{"idd=1", 2},
                                           {"id=abc", 2},
                                           {"minSiren=16", 2},
                                           {"zone[1].typ=5", 2},
                                           {"kods[70]=-5", 4},
                                           {"phoneCall[0]=" + std::string(40, '1'), 4}}) {
    TSimDevice other(Device(4, 2, 5, 7));
    const TRun refused =
        RunTool({"write", "-p", other.Path(), "--set", row.Setting, file.string()});
    EXPECT_EQ(refused.Exit, row.Exit) << row.Setting << "\n" << refused.Err;
    EXPECT_FALSE(Sent(other, "<config<#")) << row.Setting;
  }
  // A number the file would clamp is refused with the field's bounds, not
  // written as another value; where to see every key is said.
  TSimDevice other(Device(4, 2, 5, 7));
  const TRun clamped = RunTool({"write", "-p", other.Path(), "--set", "minSiren=16", file.string()});
  EXPECT_NE(clamped.Err.find("minSiren - число от 2 до 15, а не «16»"), std::string::npos)
      << clamped.Err;
  EXPECT_NE(clamped.Err.find("tunewell-cli keys KX-81"), std::string::npos) << clamped.Err;
}

// A simulated device reporting the versions "MAJOR.MINOR" of a fixture row.
TSimOptions DeviceOf(const TFixtureRow& row) {
  auto part = [](const char* version, bool major) {
    const std::string text(version);
    const std::size_t dot = text.find('.');
    return static_cast<std::uint8_t>(std::stoi(major ? text.substr(0, dot) : text.substr(dot + 1)));
  };
  return Device(part(row.Sw, false), part(row.Sw, true), part(row.Hw, false), part(row.Hw, true));
}

// The SIM PIN is given as the window shows it, four digits, on every model:
// the file's scrambled form is the program's business, and a PIN the device
// would get wrong is refused before anything is sent.
TEST_F(CliTest, SetTakesThePinAsItsDigits) {
  for (const TFixtureRow& row : kFixtureRows) {
    SCOPED_TRACE(row.File);
    const std::string file = Fixture(row.File).string();
    TSimDevice sim(DeviceOf(row));
    const TRun run = RunTool({"write", "-p", sim.Path(), "--verify", "--set", "pin=1234", file});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(Held(sim.LastWrittenImage(), {row.Hw, row.Sw})["pin"], PinToFile("1234"));

    // The sheet reads the PIN back as its digits, masked unless asked.
    const fs::path written = Temp("pin.cfg");
    std::ofstream(written, std::ios::binary) << ApplyCommandLineSettings(
        Slurp(Fixture(row.File)), {"pin=4321"}, ModelOf({row.Hw, row.Sw}).get());
    const TRun shown = RunTool({"report", "--show-secrets", written.string()});
    EXPECT_NE(shown.Out.find(">PIN</th><td>4321</td>"), std::string::npos);
    const TRun masked = RunTool({"report", written.string()});
    EXPECT_NE(masked.Out.find(">PIN</th><td>••••</td>"), std::string::npos);

    for (const std::string pin : {"12", "12345", "12a4", "", "655F0466", "１２３４"}) {
      TSimDevice other(DeviceOf(row));
      const TRun refused = RunTool({"write", "-p", other.Path(), "--set", "pin=" + pin, file});
      EXPECT_EQ(refused.Exit, kExitUsage) << pin << "\n" << refused.Err;
      EXPECT_NE(refused.Err.find("--set pin=" + pin + ": PIN - это 4 цифры"), std::string::npos)
          << refused.Err;
      EXPECT_FALSE(Sent(other, "<config<#")) << pin;
    }
  }
}

// A CSV text as rows of fields (RFC 4180 quoting).
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted && c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
      rows.back().back() += c;
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == ',') {
      rows.back().emplace_back();
    } else if (!quoted && c == '\n') {
      rows.emplace_back(1);
    } else {
      rows.back().back() += c;
    }
  }
  if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
  return rows;
}

TEST_F(CliTest, TheJournalRecordsEachWriteOfASeries) {
  const std::string cfg = Fixture("kx44_full.cfg").string();
  TSimOptions options = Device(9, 5, 10, 9);
  options.Gid = std::string("\x03\x0B\x00\x00\x00\x01", 6);
  TSimDevice sim(options);
  const fs::path journal = Temp("series.csv");
  auto write = [&](const std::string& object) {
    return RunTool(
        {"write", "-p", sim.Path(), "--journal", journal.string(), "--set", "id=" + object, cfg});
  };
  // The object number is the one the device got: this editor keeps six digits.
  EXPECT_EQ(write("1234567").Exit, 0);
  sim.SetWriteError("7");
  EXPECT_EQ(write("000018").Exit, 1);
  sim.SetWriteError("");
  EXPECT_EQ(write("7,\"8\"").Exit, 0);
  const TRun mistyped =
      RunTool({"write", "-p", sim.Path(), "--journal", journal.string(), "--set", "idd=1", cfg});
  EXPECT_EQ(mistyped.Exit, 2);

  const std::string text = Slurp(journal);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;  // one line each
  const auto rows = CsvRows(text);
  ASSERT_EQ(rows.size(), 5u) << text;
  EXPECT_EQ(rows[0], (std::vector<std::string>{"time", "port", "editor", "hardware", "firmware",
                                               "gid", "object", "exit", "message"}));
  const std::vector<std::vector<std::string>> expected = {
      {sim.Path(), "KX-44", "9.10", "5.9", "030B00000001", "123456", "0", kWriteOk},
      {sim.Path(), "KX-44", "9.10", "5.9", "030B00000001", "000018", "1",
       "Ошибка записи конфигурации 7 !"},
      {sim.Path(), "KX-44", "9.10", "5.9", "030B00000001", "7,\"8\"", "0", kWriteOk},
      // Refused before the device was asked anything: only the port is known.
      {sim.Path(), "", "", "", "", "", "2", ""},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::vector<std::string>& row = rows[i + 1];
    ASSERT_EQ(row.size(), 9u) << text;
    // "2026-12-13T04:31:07Z"
    EXPECT_EQ(row[0].size(), 20u) << row[0];
    EXPECT_EQ(row[0][10], 'T');
    EXPECT_EQ(row[0].back(), 'Z');
    std::vector<std::string> rest(row.begin() + 1, row.end());
    if (expected[i][7].empty()) {
      EXPECT_NE(rest[7].find("idd"), std::string::npos) << rest[7];
      rest[7].clear();
    }
    EXPECT_EQ(rest, expected[i]) << text;
  }

  // A device that gives only part of its GID is still written: the GID is
  // the journal's, not the write's.
  static constexpr unsigned char kKX44[] = {9, 5, 10, 9};
  TScriptedDevice shortGid(
      [](const std::string& command) {
        if (command == "<producer<?>>") return "<producer<#\x03\x01\x02\x03>>"s;
        return command.starts_with("<config<#") ? "<ok<>>"s : "<error<>>"s;
      },
      kKX44);
  const fs::path other = Temp("other.csv");
  const TRun run =
      RunTool({"write", "-p", shortGid.Path(), "--journal", other.string(), "--set", "id=5", cfg});
  EXPECT_EQ(run.Exit, 0) << run.Err;
  EXPECT_TRUE(shortGid.Received("<config<#"));
  const auto otherRows = CsvRows(Slurp(other));
  ASSERT_EQ(otherRows.size(), 2u);
  EXPECT_EQ(
      std::vector<std::string>(otherRows[1].begin() + 1, otherRows[1].end()),
      (std::vector<std::string>{shortGid.Path(), "KX-44", "9.10", "5.9", "", "5", "0", kWriteOk}));
}

TEST_F(CliTest, AJournalThatCannotBeWrittenIsNoSuccess) {
  const std::string cfg = Fixture("kx41_full.cfg").string();
  {
    // Not to be opened: nothing reaches the device.
    TSimDevice sim(Device(5, 2, 3, 9));
    const TRun run = RunTool({"write", "-p", sim.Path(), "--journal", FDir.string(), cfg});
    EXPECT_EQ(run.Exit, 4);
    EXPECT_NE(run.Err.find("журнал записей"), std::string::npos) << run.Err;
    EXPECT_FALSE(Sent(sim, "<login<"));
  }
  {
    // A line cut short by an earlier failure spoils only itself.
    const fs::path journal = Temp("cut.csv");
    Spit(journal, "time,port,editor,hardware,firmware,gid,object,exit,message\n2026-12-");
    TSimDevice sim(Device(5, 2, 3, 9));
    EXPECT_EQ(RunTool({"write", "-p", sim.Path(), "--journal", journal.string(), cfg}).Exit, 0);
    const auto rows = CsvRows(Slurp(journal));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][1], sim.Path());
    EXPECT_EQ(rows[2][2], "KX-41");
  }
  {
    // The device took the file, but the record of it is lost (a full disk):
    // said, and not a success.
    const fs::path journal = Temp("full.csv");
    Spit(journal, "time,port,editor,hardware,firmware,gid,object,exit,message\n" +
                      std::string(2048, '.') + "\n");
    TSimDevice sim(Device(5, 2, 3, 9));
    const TRun run = RunOnFullDisk({"write", "-p", sim.Path(), "--journal", journal.string(), cfg});
    EXPECT_EQ(run.Exit, 4) << run.Err;
    EXPECT_NE(run.Err.find(kWriteOk), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("не дописан"), std::string::npos) << run.Err;
  }
}

// A spreadsheet opening the journal runs a cell that starts as a formula: an
// object number "=2+5" typed into a file, "=HYPERLINK(...)" in one refused.
// Every cell that starts so (whatever field it is) is written as text behind
// an apostrophe; the rest as they are.
TEST_F(CliTest, TheJournalHoldsNoFormulaASpreadsheetWouldRun) {
  struct TRow {
    std::string Value;
    std::string Cell;
  };
  const std::vector<TRow> rows = {
      {"=2+5", "'=2+5"},
      {"+7", "'+7"},
      {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\t=1", "'\t=1"},
      {"\r\n=1", "'=1"},  // a leading line break hides nothing
      {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
      {"12=3", "12=3"},
      {"", ""},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Value);
    TJournalEntry entry{{},        row.Value, row.Value, row.Value, row.Value,
                        row.Value, row.Value, 3,         row.Value};
    std::string expected = IsoTime(entry.Time);
    for (int field = 0; field < 6; ++field) expected += "," + row.Cell;
    EXPECT_EQ(JournalLine(entry), expected + ",3," + row.Cell + "\n");
  }

  // The file's own object number, recorded though the port never opened.
  const fs::path journal = Temp("series.csv");
  const std::string formula = "=HYPERLINK(\"http://x\",\"y\")";
  const TRun run = RunTool({"write", "-p", "/dev/no-such-tty", "--journal", journal.string(),
                            "--set", "objectid=" + formula, Fixture("kx22_full.cfg").string()});
  EXPECT_EQ(run.Exit, 3) << run.Err;
  const auto csv = CsvRows(Slurp(journal));
  ASSERT_EQ(csv.size(), 2u);
  EXPECT_EQ(csv[1][6], "'" + formula);
}

// A value given twice would leave one of them silently unused (a script's
// default and its override): an option that takes one value is given once,
// and exit 2 names it. So is a version with a control character. --set is a
// list, and a flag means the same however often it comes.
TEST_F(CliTest, OptionsGivenTwiceAndVersionsWithControlsAreUsageErrors) {
  TSimDevice sim(Device(5, 2, 3, 9));
  const std::string port = sim.Path();
  struct TRow {
    std::vector<std::string> Args;
    std::string Named;
  };
  const std::vector<TRow> rows = {
      {{"info", "-p", port, "-p", port}, "--port"},
      {{"info", "-p", port, "--password", "1", "--password=2"}, "--password"},
      {{"decode", "--hw", "9.3", "--sw", "2.5", "-o", "a", "--output", "b", "x"}, "--output"},
      {{"decode", "--hw", "9.3", "--hw", "9.4", "--sw", "2.5", "x"}, "--hw"},
      {{"decode", "--hw", "9.3", "--sw", "2.5", "--sw=2.5", "x"}, "--sw"},
      {{"flash", "-p", port, "--config", "a", "--config", "b", "x.dmp"}, "--config"},
      {{"info", "-p", port, "--log", "a", "--log", "a"}, "--log"},
      {{"write", "-p", port, "--journal", "a", "--journal", "b", "f"}, "--journal"},
      {{"decode", "--hw", "9.3\x01", "--sw", "2.5", "x"}, "--hw: в версии «9.3\\x01»"},
      {{"decode", "--hw", "9.3", "--sw", "2.5\n", "x"}, "--sw: в версии «2.5\\x0A»"},
  };
  for (const TRow& row : rows) {
    const TRun run = RunTool(row.Args);
    EXPECT_EQ(run.Exit, 2) << row.Named << "\n" << run.Err;
    EXPECT_NE(run.Err.find("Ключ " + row.Named), std::string::npos) << run.Err;
    EXPECT_TRUE(run.Out.empty()) << row.Named;
  }
  EXPECT_FALSE(Sent(sim, "<login<"));

  const TRun again =
      RunTool({"write", "-p", port, "--force", "--force", "--verify", "--verify", "--set",
               "period=5", "--set", "period=7", Fixture("kx41_full.cfg").string()});
  EXPECT_EQ(again.Exit, 0) << again.Err;
  EXPECT_NE(again.Err.find(kWriteOk), std::string::npos) << again.Err;
}
