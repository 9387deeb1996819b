// Operations on a simulated device, recorded through the device link into
// each engine as they happened: what was done, how it ended, the device and
// its configuration, and never a password.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "editors/editor_select.h"
#include "editors/firmware_file.h"
#include "editors/kx_config.h"
#include "postgres_server.h"
#include "register/local_register.h"
#include "register/recorder.h"
#include "register/shared_register.h"
#include "session/device_session.h"
#include "session/protocol.h"
#include "sim/sim_device.h"
#include "sim_versions.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Fixture(const std::string& name) {
  return Slurp(fs::path(TW_FIXTURES_DIR) / name);
}

// The image the register's configuration text makes again.
std::string Encoded(const TRegisterRecord& record) {
  const std::unique_ptr<IKXConfig> model = ModelForVersions(record.Hw, record.Sw);
  if (!model || !model->FromJson(record.Config)) return "(no model or refused)";
  return model->ToDevice();
}

// Passwords no UUID, time or image could hold by chance.
constexpr char kLogin[] = "Lg!n-7q";
constexpr char kNewPassword[] = "kotik#42";

struct TDeviceUnderTest {
  explicit TDeviceUnderTest(TSimOptions options)
      : Sim((options.Loopback = true, options.Password = kLogin, options)) {}
  TSimDevice Sim;
};

// A device reporting these versions, answering at once.
TSimOptions Versions(std::uint8_t swMinor, std::uint8_t swMajor, std::uint8_t hwMinor,
                     std::uint8_t hwMajor) {
  TSimOptions o = SimVersions(swMinor, swMajor, hwMinor, hwMajor);
  o.Paced = false;
  return o;
}

TSimOptions Kx22() {
  TSimOptions o = Versions(1, 2, 1, 6);
  o.Image = Fixture("kx22_full.bin");
  return o;
}

TSimOptions Kx41(std::uint8_t hwMinor, int firmwareErrorAt = 0) {
  TSimOptions o = Versions(5, 2, hwMinor, 9);
  o.Gid = std::string("\x03\x0B\x00\x00\x00\x2A", 6);
  o.FirmwareErrorAt = firmwareErrorAt;
  return o;
}

// One operation and how the register must have it.
struct TRow {
  const char* Name;
  std::function<TSimOptions()> Device;
  // Runs the operation on a logged-in session (the sim to set up first).
  std::function<void(TDeviceSession&, TSimDevice&)> Act;
  const char* Operation;
  const char* Outcome;
  const char* Detail;    // a part of it; "" when it must be empty
  bool Config;           // the record carries a configuration
};

constexpr std::chrono::milliseconds kShortWait{300};

void FlashFixture(TDeviceSession& session) {
  const TFirmwareFile file = ReadFirmwareFile(Fixture("kx41_fw_2.6.dmp"));
  ASSERT_TRUE(file.Problem.empty()) << file.Problem;
  ASSERT_TRUE(session.Link().StartFirmware(file.Frames));
  for (int i = 0; i < 10000 && session.Link().Updating(); ++i)
    if (session.NextOutcome(TDeviceSession::kCommandWait).Step == TStep::None)
      session.Link().GiveUpUpdate();
}

const TRow kRows[] = {
    {"read", Kx22,
     [](TDeviceSession& s, TSimDevice&) {
       s.Run(TStep::ConfigRead, ConfigReadRequest(), TDeviceSession::kConfigReadWait);
     },
     "read", "ok", "", true},
    {"write", Kx22,
     [](TDeviceSession& s, TSimDevice&) {
       s.Run(TStep::ConfigWrite, ConfigWriteRequest(Fixture("kx22_full.bin")),
             TDeviceSession::kConfigWriteWait);
     },
     "write", "ok", "", true},
    {"refused write", Kx22,
     [](TDeviceSession& s, TSimDevice& sim) {
       sim.SetWriteError("busy");
       s.Run(TStep::ConfigWrite, ConfigWriteRequest(Fixture("kx22_full.bin")),
             TDeviceSession::kConfigWriteWait);
     },
     "write", "refused", "busy", true},
    {"unanswered read", Kx22,
     [](TDeviceSession& s, TSimDevice& sim) {
       sim.SetSilent(true);
       s.Run(TStep::ConfigRead, ConfigReadRequest(), kShortWait);
     },
     "read", "no-answer", "не отвечает", false},
    {"write cut off by closing", Kx22,
     [](TDeviceSession& s, TSimDevice& sim) {
       sim.SetSilent(true);
       s.Link().WriteConfig(ConfigWriteRequest(Fixture("kx22_full.bin")));
       s.Close();
     },
     "write", "lost", "закрыто", true},
    {"password", Kx22,
     [](TDeviceSession& s, TSimDevice&) { s.Run(TStep::Password, PasswordRequest(kNewPassword)); },
     "password", "ok", "", false},
    {"gid", [] { return Kx41(10); },
     [](TDeviceSession& s, TSimDevice&) {
       s.Run(TStep::GidRead, GidReadRequest());
       s.Run(TStep::GidWrite, GidWriteRequest(std::string("\x03\x0B\x00\x00\x00\x2B", 6)));
     },
     "gid", "ok", "", false},
    {"flash", [] { return Kx41(3); },
     [](TDeviceSession& s, TSimDevice&) { FlashFixture(s); }, "flash", "ok", "", false},
    {"refused flash", [] { return Kx41(3, 2); },
     [](TDeviceSession& s, TSimDevice&) { FlashFixture(s); }, "flash", "refused", "Блок 2", false},
};

enum class TEngine { Sqlite, Postgres };

class RecorderTest : public testing::TestWithParam<TEngine> {
 protected:
  void SetUp() override {
    char path[] = "/tmp/tw-recorder-XXXXXX";
    ASSERT_NE(mkdtemp(path), nullptr);
    FDir = path;
    setenv("XDG_DATA_HOME", (FDir / "data").c_str(), 1);
    if (GetParam() == TEngine::Sqlite) {
      FTarget = (FDir / "team.sqlite").string();
    } else {
      try {
        FTarget = TPostgresServer::Get().NewDatabase();
      } catch (const std::runtime_error& error) {
        FAIL() << error.what();
      }
    }
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(FDir, error);
  }

  // The records where they were meant to go, newest first.
  std::vector<TRegisterRecord> Records() { return OpenRegister(FTarget)->List({}); }
  // Every byte the register keeps on this computer (and, for a team, there).
  std::string Stored() {
    std::string bytes;
    for (const auto& entry : fs::recursive_directory_iterator(FDir))
      if (entry.is_regular_file()) bytes += Slurp(entry.path());
    if (GetParam() == TEngine::Postgres)
      for (const std::string& row : TPostgresServer::Query(FTarget, "SELECT records::text FROM records"))
        bytes += row;
    return bytes;
  }

  fs::path FDir;
  std::string FTarget;
};

TEST_P(RecorderTest, EveryOperationIsRecordedAsItEnded) {
  TRecorderSettings settings;
  settings.Target = FTarget;
  settings.Technician = "Петров";
  TRegisterRecorder recorder(settings);
  std::size_t expected = 0;
  for (const TRow& row : kRows) {
    SCOPED_TRACE(row.Name);
    TDeviceUnderTest device(row.Device());
    {
      TDeviceSession session(device.Sim.Path(), kLogin);
      session.Link().SetRecorder(&recorder);
      ASSERT_TRUE(session.WaitForDevice());
      ASSERT_TRUE(session.Login().Succeeded());
      row.Act(session, device.Sim);
    }
    ++expected;
    EXPECT_EQ(recorder.Failure(), "");
    EXPECT_EQ(recorder.Waiting(), "");
    const std::vector<TRegisterRecord> records = Records();
    ASSERT_EQ(records.size(), expected) << "one record, and only one, per operation";
    const TRegisterRecord& r = records.front();
    EXPECT_EQ(r.Operation, row.Operation);
    EXPECT_EQ(r.Outcome, row.Outcome);
    if (*row.Detail == '\0') {
      EXPECT_EQ(r.Detail, "");
    } else {
      EXPECT_NE(r.Detail.find(row.Detail), std::string::npos) << r.Detail;
    }
    EXPECT_EQ(r.Technician, "Петров");
    EXPECT_EQ(r.Port, device.Sim.Path());
    EXPECT_EQ(r.Model, DeviceModel(r.Hw));
    EXPECT_FALSE(r.Computer.empty());
    EXPECT_EQ(r.Config.empty(), !row.Config) << r.Config;
    if (row.Config) {
      // The configuration read or written comes back as the very image.
      EXPECT_EQ(Encoded(r), Fixture("kx22_full.bin"));
      EXPECT_EQ(r.Object, "Объект7");
    }
    if (std::string(row.Operation) == "gid") {
      EXPECT_EQ(r.Gid, "030B0000002B") << "the device is known by the GID it took";
    }
  }
  const std::string stored = Stored();
  EXPECT_EQ(stored.find(kNewPassword), std::string::npos) << "the new password is never kept";
  EXPECT_EQ(stored.find(kLogin), std::string::npos) << "nor the login's";
}

INSTANTIATE_TEST_SUITE_P(Engines, RecorderTest, testing::Values(TEngine::Sqlite, TEngine::Postgres),
                         [](const testing::TestParamInfo<TEngine>& info) {
                           return info.param == TEngine::Sqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
