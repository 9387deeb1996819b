// The register from the command line: every command that reached the device
// leaves its record, and the register's own commands read them back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "cli_harness.h"

namespace {

using TJson = nlohmann::ordered_json;

// The image must already hold the object name Объект7: the first read happens before any write,
// and the --object filter still counts its record.
TSimOptions Kx22() {
  TSimOptions o = Device(1, 2, 1, 6);
  o.Paced = false;
  o.Image = Slurp(Fixture("kx22_full.bin"));
  return o;
}

// Extra arguments go after --json. A failed run is reported here and yields an empty array, so
// callers fail on a size check instead of on a parse exception.
TJson Listed(const std::vector<std::string>& more = {}) {
  std::vector<std::string> args{"register", "list", "--json"};
  args.insert(args.end(), more.begin(), more.end());
  const TRun run = RunTool(args);
  EXPECT_EQ(run.Exit, 0) << run.Err;
  return run.Exit == 0 ? TJson::parse(run.Out) : TJson::array();
}

TEST_F(CliTest, EveryCommandOnTheDeviceLeavesItsRecord) {
  TSimDevice sim(Kx22());
  const std::string cfg = Fixture("kx22_full.cfg").string();
  // The order of these four commands fixes the indexes used below: the list is newest first, so
  // all[4] is this read and all[0] the password change.
  ASSERT_EQ(RunTool({"read", "-p", sim.Path(), "--technician", "Сидоров"}).Exit, 0);
  ASSERT_EQ(RunTool({"write", "-p", sim.Path(), "--verify", cfg}).Exit, 0);
  // From here on the simulator refuses writes, so this must follow the verified write. The
  // password change after it still succeeds.
  sim.SetWriteError("busy");
  ASSERT_EQ(RunTool({"write", "-p", sim.Path(), cfg}).Exit, 1);
  ASSERT_EQ(RunTool({"passwd", "-p", sim.Path(), "kotik#42"}).Exit, 0);

  // Four commands give 1 + 2 + 1 + 1 = 5 records. The size check is an ASSERT because the constant
  // indexes up to all[4] would otherwise reach past the end.
  const TJson all = Listed();
  ASSERT_EQ(all.size(), 5u) << all.dump(1);
  // Newest first; the verified write is a write and the read that checked it.
  std::vector<std::string> done;
  for (const TJson& r : all)
    done.push_back(r["operation"].get<std::string>() + " " + r["outcome"].get<std::string>());
  EXPECT_EQ(done, (std::vector<std::string>{"password ok", "write refused", "read ok", "write ok",
                                            "read ok"}));
  // ordered_json keeps members as printed, so this comparison pins their order as well as their
  // names.
  std::vector<std::string> keys;
  for (const auto& [key, value] : all[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "time", "technician", "computer", "port", "model",
                                            "hw", "sw", "gid", "object", "operation", "outcome",
                                            "detail"}));
  EXPECT_EQ(all[4]["technician"], "Сидоров");
  EXPECT_EQ(all[4]["model"], "KX-22");
  EXPECT_EQ(all[4]["port"], sim.Path());
  // The refused write's record carries the text the device answered with.
  EXPECT_NE(all[1]["detail"].get<std::string>().find("busy"), std::string::npos);
  EXPECT_EQ(all[3]["object"], "Объект7");
  EXPECT_EQ(all[0]["object"], "") << "a password change alone does not tell it";

  // Filters: the records of one object, of one model, since a day.
  EXPECT_EQ(Listed({"--object", "Объект7"}).size(), 4u);
  // A filter that matches nothing is still a success: Listed expects exit 0 and gets an empty
  // array.
  EXPECT_EQ(Listed({"--object", "Объект8"}).size(), 0u);
  EXPECT_EQ(Listed({"--model", "KX-41"}).size(), 0u);
  EXPECT_EQ(Listed({"--since", "2000-01-01"}).size(), 5u);

  // A configuration comes back as the file the window saves, by a prefix of its id.
  const std::string written = all[3]["id"].get<std::string>().substr(0, 8);
  const TRun shown = RunTool({"register", "show", written});
  EXPECT_EQ(shown.Exit, 0) << shown.Err;
  EXPECT_EQ(shown.Out, Slurp(cfg));
  const fs::path out = Temp("again.cfg");
  EXPECT_EQ(RunTool({"register", "show", written, "-o", out.string()}).Exit, 0);
  EXPECT_EQ(Slurp(out), Slurp(cfg));
  const TRun none = RunTool({"register", "show", all[0]["id"].get<std::string>()});
  EXPECT_EQ(none.Exit, 4) << "a password change carries no configuration";
  EXPECT_NE(none.Err.find("нет конфигурации"), std::string::npos) << none.Err;
  // An unknown id exits with 4, the same code as a record without a configuration.
  EXPECT_EQ(RunTool({"register", "show", "ffffffff"}).Exit, 4);

  // The four records that identify the device collapse into devices: 1, and the password change is
  // counted as unidentified: 1.
  const TRun census = RunTool({"register", "census", "--json"});
  EXPECT_EQ(census.Exit, 0) << census.Err;
  EXPECT_EQ(TJson::parse(census.Out),
            TJson::parse(R"([{"model":"KX-22","sw":"2.1","devices":1,"unidentified":1}])"))
      << "the password change names no device";
  // The search covers the raw bytes of the register file, so it also catches a password that no
  // command would print.
  EXPECT_EQ(Slurp(LocalRegister()).find("kotik#42"), std::string::npos);
}

TEST_F(CliTest, ARegisterThatCannotTakeTheRecordIsSaid) {
  const std::string cfg = Fixture("kx22_full.cfg").string();
  {
    SCOPED_TRACE("a file that is not a register: refused before the device is touched");
    TSimDevice sim(Kx22());
    const fs::path bad = Temp("notes.sqlite");
    Spit(bad, "shopping list\n");
    const TRun run = RunTool({"write", "-p", sim.Path(), "--register", bad.string(), cfg});
    EXPECT_EQ(run.Exit, 4) << run.Err;
    EXPECT_NE(run.Err.find("--no-register"), std::string::npos) << run.Err;
    // Checked before the info command below, which uses the same simulator.
    EXPECT_TRUE(sim.Requests().empty());
    EXPECT_EQ(Slurp(bad), "shopping list\n");
    // info carries out no operation: it has nothing to record.
    EXPECT_EQ(RunTool({"info", "-p", sim.Path(), "--register", bad.string()}).Exit, 0);
  }
  {
    SCOPED_TRACE("--no-register keeps nothing");
    TSimDevice sim(Kx22());
    EXPECT_EQ(RunTool({"read", "-p", sim.Path(), "--no-register"}).Exit, 0);
    // This holds only while no earlier block has recorded locally, so the block that does comes
    // last.
    EXPECT_FALSE(fs::exists(LocalRegister()));
  }
  {
    SCOPED_TRACE("a team's register out of reach: the record waits here");
    TSimDevice sim(Kx22());
    setenv("TUNEWELL_REGISTER", "postgresql://tunewell@127.0.0.1:1/register", 1);
    const TRun run = RunTool({"write", "-p", sim.Path(), cfg});
    // Unset at once so that the listing below reads the local register and later tests don't
    // inherit the address.
    unsetenv("TUNEWELL_REGISTER");
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_NE(run.Err.find("Общий реестр недоступен"), std::string::npos) << run.Err;
    EXPECT_EQ(Listed().size(), 1u);
    const TRun push = RunTool({"register", "push", "postgresql://tunewell@127.0.0.1:1/register"});
    // The write above succeeds without the shared register, but a push that cannot reach it has
    // failed.
    EXPECT_EQ(push.Exit, 3) << push.Err;
  }
}

TEST_F(CliTest, RegisterCommandLinesAreChecked) {
  // Each row must be refused as a usage error, exit 2, including options that belong to another
  // subcommand. Rows may not be empty, since the failure message uses args.back().
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"register"},
           {"register", "forget"},
           {"register", "show"},
           {"register", "census", "--object", "1"},
           {"register", "show", "ab", "--json"},
           {"register", "list", "-o", "x.cfg"},
           {"register", "list", "extra"},
           {"register", "push"},
           {"read", "--register", "a.sqlite", "--no-register"},
           {"read", "--register", ""},
           {"decode", "--no-register", "--hw", "9.3", "--sw", "2.5", "x.bin"},
       }) {
    const TRun run = RunTool(args);
    EXPECT_EQ(run.Exit, 2) << args.back() << ": " << run.Err;
  }
}

}  // namespace
