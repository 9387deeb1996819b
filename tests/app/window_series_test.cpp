// Series programming in the window: devices plugged in and out one after
// another (pseudo-terminals made and closed), each written with its own
// number, checked, recorded, and never written twice; the same devices
// through the command line's loop leave the same records.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "app/series_window.h"
#include "app/window_register.h"
#include "link/codec.h"
#include "recording_prompts.h"
#include "register/local_register.h"
#include "session/series.h"
#include "sim/sim_device.h"
#include "sim_versions.h"
#include "sim_window.h"
#include "window_helpers.h"

#ifndef _WIN32
#include "cli/cli.h"
#endif

namespace {

QString U(const char* text) {
  return QString::fromUtf8(text);
}

std::string Fixture(const char* name) {
  QFile file(QString(TW_FIXTURES_DIR) + "/" + name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// A KX-44 (hardware 9.10, firmware 5.9) holding the fixture's configuration,
// with its own GID.
TSimOptions Kx44(int serial) {
  TSimOptions o = SimVersions(9, 5, 10, 9);
  o.Paced = false;
  o.Image = Fixture("kx44_full.bin");
  o.Gid = HexDecode("030B0000000" + std::to_string(serial));
  return o;
}

class WindowSeriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FRegisterPath = FDir.filePath("register.sqlite").toStdString();
    QSettings(FDir.filePath("settings.ini"), QSettings::IniFormat)
        .setValue("register/shared", QString::fromStdString(FRegisterPath));
    FRecords = std::make_unique<TWindowRecords>(FPrompts, nullptr, FDir.filePath("settings.ini"));
    FDialog = std::make_unique<TfrmSeries>(
        FPrompts, FRecords.get(), [this] { return FPorts; }, nullptr);
    FPictures = qEnvironmentVariable("TW_SERIES_PICTURES");
  }
  void TearDown() override {
    FDialog.reset();
    FRecords.reset();
  }

  TSimDevice& Plug(const TSimOptions& options) {
    FSims.push_back(std::make_unique<TSimDevice>(options));
    FPorts.push_back(FSims.back()->Path());
    return *FSims.back();
  }
  // The device's port goes, and the series sees it go before anything else
  // is plugged in (a new pseudo-terminal may take the same name, as a device
  // plugged into the same socket does, but never within the same moment).
  void Unplug(TSimDevice& device) {
    const std::string port = device.Path();
    std::erase(FPorts, port);
    device.Disappear();
    EXPECT_TRUE(WaitUntil([&] {
      return !FDialog->Series() ||
             (!FDialog->Series()->Finished().contains(port) && !FDialog->Series()->Busy());
    }));
  }
  // Waits for the device `index` (from 1) to be done.
  const TSeriesDevice* Done(int index) {
    const bool done = WaitUntil([&] {
      const TSeriesDevice* last = FDialog->Series()->Current();
      return last != nullptr && last->Index == index &&
             last->State != TSeriesDevice::TState::Working;
    });
    EXPECT_TRUE(done) << "device " << index;
    return done ? FDialog->Series()->Current() : nullptr;
  }
  // Saves what the technician sees when pictures are asked for.
  void Picture(const char* name) {
    if (FPictures.isEmpty()) return;
    QDir().mkpath(FPictures);
    FDialog->show();
    RunFor(150);
    FDialog->grab().save(FPictures + "/" + name + ".png");
  }
  // A record made before the series (by the command line, another series).
  void Earlier(const char* operation, const char* object, const char* gid) {
    TRegisterRecord earlier;
    earlier.Id = NewRecordId();
    earlier.Time = RegisterTimeNow();
    earlier.Model = "KX-41";
    earlier.Object = object;
    earlier.Gid = gid;
    earlier.Operation = operation;
    earlier.Outcome = "ok";
    TLocalRegister(FRegisterPath).Add(earlier);
  }
  std::vector<TRegisterRecord> Records(const std::string& operation) {
    std::vector<TRegisterRecord> all = TLocalRegister(FRegisterPath).List({});
    std::erase_if(all, [&](const TRegisterRecord& r) { return r.Operation != operation; });
    std::reverse(all.begin(), all.end());  // in the order they were made
    return all;
  }

  QTemporaryDir FDir;
  std::string FRegisterPath;
  TRecordingPrompts FPrompts;
  std::unique_ptr<TWindowRecords> FRecords;
  std::vector<std::string> FPorts;
  std::vector<std::unique_ptr<TSimDevice>> FSims;
  std::unique_ptr<TfrmSeries> FDialog;
  QString FPictures;
};

TEST_F(WindowSeriesTest, DevicesPluggedInOneAfterAnotherAreWrittenCheckedAndRecordedOnce) {
  // A number given before, by the command line or another series, is skipped.
  Earlier("write", "000103", "");
  const std::string plan = Fixture("kx44_full.cfg");
  ASSERT_TRUE(FDialog->UseTemplate(plan, "plan.cfg"));
  // The template's own number, 654321, is proposed first; the series starts at 000101.
  EXPECT_EQ(FDialog->edtNumber->text().toStdString(), "654321");
  FDialog->edtNumber->setText("000101");
  Picture("1-template");
  FDialog->btnStart->click();
  ASSERT_NE(FDialog->Series(), nullptr);
  EXPECT_EQ(FDialog->lblResult->text().toStdString(), "Подключите прибор");
  Picture("2-waiting");

  // Five in a row: each is written as soon as it is plugged in.
  const std::vector<std::string> numbers = {"000101", "000102", "000104", "000105", "000106"};
  for (int i = 0; i < 5; ++i) {
    TSimDevice& device = Plug(Kx44(i + 1));
    const TSeriesDevice* done = Done(i + 1);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->State, TSeriesDevice::TState::Written) << done->Message;
    EXPECT_EQ(done->Number, numbers[static_cast<std::size_t>(i)]);
    EXPECT_EQ(done->Gid, "030B0000000" + std::to_string(i + 1));
    EXPECT_EQ(FDialog->lblResult->text().toStdString(),
              numbers[static_cast<std::size_t>(i)] + " — записан");
    if (i == 0) Picture("3-written");
    // Left plugged in, it is not written again.
    RunFor(400);
    EXPECT_EQ(FDialog->Series()->Devices().size(), static_cast<std::size_t>(i + 1));
    const std::vector<std::string> requests = device.Requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const std::string& r) { return r.starts_with("<config<#"); }),
              1);
    Unplug(device);
  }

  // One that refuses the write: its number is spent all the same.
  Plug([] {
    TSimOptions o = Kx44(6);
    o.WriteError = "7";
    return o;
  }());
  const TSeriesDevice* refused = Done(6);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->State, TSeriesDevice::TState::Failed);
  EXPECT_EQ(refused->Number, "000107");
  EXPECT_EQ(refused->Exit, 1);
  EXPECT_EQ(FDialog->lblResult->text().toStdString(), "000107 — НЕ ЗАПИСАН");
  Picture("4-refused");
  Unplug(*FSims.back());

  // One of another model: refused before anything is written, no number spent.
  TSimOptions other = SimVersions(4, 2, 5, 7);  // KX-81
  other.Paced = false;
  TSimDevice& kx81 = Plug(other);
  const TSeriesDevice* wrong = Done(7);
  ASSERT_NE(wrong, nullptr);
  EXPECT_EQ(wrong->State, TSeriesDevice::TState::Failed);
  EXPECT_TRUE(wrong->Number.empty());
  EXPECT_NE(wrong->Message.find("для другого устройства"), std::string::npos) << wrong->Message;
  EXPECT_NE(wrong->Message.find("прибор: KX-81 (7.5 / 2.4)"), std::string::npos) << wrong->Message;
  EXPECT_EQ(wrong->Exit, 4);
  for (const std::string& request : kx81.Requests())
    EXPECT_FALSE(request.starts_with("<config<")) << request;
  Picture("5-other-model");
  Unplug(kx81);

  // One unplugged in the middle of its write.
  TSimDevice& pulled = Plug(Kx44(8));
  pulled.DisappearOn("<config<#");
  ASSERT_TRUE(WaitUntil([&] {
    return pulled.RequestCount() > 0 && !pulled.Requests().empty() &&
           pulled.Requests().back().starts_with("<config<#");
  }));
  Unplug(pulled);
  const TSeriesDevice* lost = Done(8);
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->State, TSeriesDevice::TState::Failed);
  EXPECT_EQ(lost->Number, "000108");
  EXPECT_EQ(lost->Exit, 3);
  EXPECT_EQ(lost->Message, "Прибор отключён: Связь с прибором потеряна.");
  Picture("6-unplugged");

  // And the series goes on.
  TSimDevice& last = Plug(Kx44(9));
  const TSeriesDevice* ninth = Done(9);
  ASSERT_NE(ninth, nullptr);
  EXPECT_EQ(ninth->State, TSeriesDevice::TState::Written) << ninth->Message;
  EXPECT_EQ(ninth->Number, "000109");
  EXPECT_TRUE(
      FDialog->lblCounter->text().startsWith(U("Приборов: 9 · записано: 6 · не записано: 3")))
      << FDialog->lblCounter->text().toStdString();
  Picture("7-list");
  Unplug(last);

  // The register: one write per device that was written to, with its outcome;
  // a verifying read after each success; no number given twice.
  const std::vector<TRegisterRecord> writes = Records("write");
  std::vector<std::pair<std::string, std::string>> got;
  for (const TRegisterRecord& r : writes) got.emplace_back(r.Object, r.Outcome);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"000103", "ok"},      {"000101", "ok"},   {"000102", "ok"},
      {"000104", "ok"},      {"000105", "ok"},   {"000106", "ok"},
      {"000107", "refused"}, {"000108", "lost"}, {"000109", "ok"}};
  EXPECT_EQ(got, expected);
  ASSERT_EQ(writes.size(), 9u);
  EXPECT_EQ(writes[1].Gid, "030B00000001");
  EXPECT_EQ(writes[1].Hw + " " + writes[1].Sw, "9.10 5.9");
  EXPECT_NE(writes[1].Config.find("\"id\": \"000101\""), std::string::npos);
  EXPECT_EQ(Records("read").size(), 6u);
  std::set<std::string> objects;
  for (const TRegisterRecord& r : writes) EXPECT_TRUE(objects.insert(r.Object).second) << r.Object;

  // The list in the journal's form, and a sheet per written device.
  FPrompts.Files = {FDir.filePath("series"), FDir.filePath("sheets.pdf")};
  FDialog->btnCsv->click();
  FDialog->btnSheets->click();
  QFile csv(FDir.filePath("series.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 10);
  EXPECT_EQ(lines[0], "time,port,editor,hardware,firmware,gid,object,exit,message");
  EXPECT_TRUE(lines[1].contains(",KX-44,9.10,5.9,030B00000001,000101,0,"))
      << lines[1].toStdString();
  EXPECT_TRUE(lines[6].contains(",000107,1,")) << lines[6].toStdString();
  EXPECT_TRUE(lines[7].contains(",KX-81,7.5,2.4,,,4,")) << lines[7].toStdString();
  QFile sheets(FDir.filePath("sheets.pdf"));
  ASSERT_TRUE(sheets.open(QIODevice::ReadOnly));
  EXPECT_TRUE(sheets.readAll().startsWith("%PDF"));
}

TEST_F(WindowSeriesTest, StoppedSeriesTakesNoDeviceAndAClosingWindowAsksBeforeBreakingAWrite) {
  ASSERT_TRUE(FDialog->UseTemplate(Fixture("kx44_full.cfg"), "plan.cfg"));
  FDialog->edtNumber->setText("000201");
  FDialog->btnStart->click();
  FDialog->btnStart->click();  // stop
  ASSERT_FALSE(FDialog->Series()->Running());
  EXPECT_EQ(FDialog->btnStart->text().toStdString(), "Продолжить");
  TSimDevice& device = Plug(Kx44(1));
  RunFor(600);
  EXPECT_TRUE(FDialog->Series()->Devices().empty());
  // Resumed from another number, typed while stopped.
  FDialog->edtNumber->setText("000250");
  FDialog->btnStart->click();
  const TSeriesDevice* done = Done(1);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->Number, "000250");
  Unplug(device);

  // A slow device is being written: closing asks; "no" keeps the write going.
  TSimOptions slow = Kx44(2);
  slow.AnswerDelayMs = 1500;
  Plug(slow);
  ASSERT_TRUE(WaitUntil([&] { return FDialog->Series()->Busy(); }));
  FDialog->show();
  FPrompts.Answers = {false};
  FDialog->close();
  EXPECT_TRUE(FDialog->isVisible());
  EXPECT_TRUE(FDialog->Series()->Busy());
  FPrompts.Answers = {true};
  FDialog->close();
  EXPECT_FALSE(FDialog->isVisible());
  EXPECT_FALSE(FDialog->Series()->Busy());
  EXPECT_EQ(FDialog->Series()->Current()->State, TSeriesDevice::TState::Failed);
}

TEST_F(WindowSeriesTest, ADeviceWrittenIsNotWrittenAgainWhenPluggedBackInButAFailedOneIs) {
  ASSERT_TRUE(FDialog->UseTemplate(Fixture("kx44_full.cfg"), "plan.cfg"));
  FDialog->edtNumber->setText("000401");
  FDialog->btnStart->click();
  TSimOptions refusing = Kx44(2);
  refusing.WriteError = "7";
  const std::vector<TSimOptions> plugged = {Kx44(1), refusing, Kx44(1), Kx44(2)};
  std::vector<const TSeriesDevice*> done;
  for (std::size_t i = 0; i < plugged.size(); ++i) {
    TSimDevice& device = Plug(plugged[i]);
    done.push_back(Done(static_cast<int>(i) + 1));
    ASSERT_NE(done.back(), nullptr);
    if (i == 2) {
      const std::vector<std::string> requests = device.Requests();
      for (const std::string& r : requests) EXPECT_FALSE(r.starts_with("<config<#")) << r;
    }
    Unplug(device);
  }
  const std::vector<TSeriesDevice>& devices = FDialog->Series()->Devices();
  EXPECT_EQ(devices[0].State, TSeriesDevice::TState::Written);
  EXPECT_EQ(devices[1].State, TSeriesDevice::TState::Failed);
  // The first device again: refused, no number spent.
  EXPECT_EQ(devices[2].State, TSeriesDevice::TState::Failed);
  EXPECT_NE(devices[2].Message.find("строка 1"), std::string::npos) << devices[2].Message;
  EXPECT_TRUE(devices[2].Number.empty());
  // The one that refused, tried again, is written with the next number.
  EXPECT_EQ(devices[3].State, TSeriesDevice::TState::Written) << devices[3].Message;
  EXPECT_EQ(devices[3].Number, "000403");
}

TEST_F(WindowSeriesTest, DevicesWithoutAGidGetTheNextOneNoRecordNamesAndKeepItInTheirRecords) {
  Earlier("read", "", "030B00000011");
  ASSERT_TRUE(FDialog->UseTemplate(Fixture("kx44_full.cfg"), "plan.cfg"));
  ASSERT_TRUE(FDialog->chkGid->isEnabled());
  FDialog->chkGid->setChecked(true);
  FDialog->edtGid->setText("030b00000010");
  FDialog->edtNumber->setText("000501");
  FDialog->btnStart->click();
  TSimOptions blank = Kx44(1);
  blank.Gid = std::string(6, '\0');
  const std::vector<TSimOptions> plugged = {blank, Kx44(1), blank};
  std::vector<std::string> held;
  for (std::size_t i = 0; i < plugged.size(); ++i) {
    TSimDevice& device = Plug(plugged[i]);
    const TSeriesDevice* done = Done(static_cast<int>(i) + 1);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->State, TSeriesDevice::TState::Written) << done->Message;
    held.push_back(HexEncode(device.Gid()));
    Unplug(device);
  }
  // The first and last had none: 10, then 12 (11 is in the register); the
  // second keeps its own.
  EXPECT_EQ(held, (std::vector<std::string>{"030B00000010", "030B00000001", "030B00000012"}));
  const std::vector<TRegisterRecord> gids = Records("gid");
  ASSERT_EQ(gids.size(), 2u);
  EXPECT_EQ(gids[0].Gid, "030B00000010");
  EXPECT_EQ(gids[1].Gid, "030B00000012");
  const std::vector<TRegisterRecord> writes = Records("write");
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].Gid, "030B00000010");
  EXPECT_EQ(writes[2].Gid, "030B00000012");
  // A model that keeps no GID is offered none.
  FDialog.reset();
  FDialog = std::make_unique<TfrmSeries>(
      FPrompts, FRecords.get(), [this] { return FPorts; }, nullptr);
  ASSERT_TRUE(FDialog->UseTemplate(Fixture("kx81_full.cfg"), "kx81.cfg"));
  EXPECT_FALSE(FDialog->chkGid->isEnabled());
}

TEST_F(WindowSeriesTest, TemplatesNoSeriesCanBeMadeOfAreRefusedAtOnce) {
  EXPECT_FALSE(FDialog->UseTemplate("not a configuration", "x.cfg"));
  EXPECT_FALSE(FDialog->btnStart->isEnabled());
  // A model without an object number: the template goes to every device as it is.
  ASSERT_TRUE(FDialog->UseTemplate(Fixture("kx41_full.cfg"), "kx41.cfg"));
  EXPECT_FALSE(FDialog->edtNumber->isEnabled());
  EXPECT_TRUE(FDialog->lblNumber->text().contains(U("нет номера объекта")));
  Picture("template-kx41");
  // The KX-81's device identifier counts in the window's hexadecimal.
  ASSERT_TRUE(FDialog->UseTemplate(Fixture("kx81_full.cfg"), "kx81.cfg"));
  EXPECT_EQ(FDialog->edtNumber->text().toStdString(), "BEEF");
  Picture("template-kx81");
  FDialog->edtNumber->setText("12G4");
  FDialog->btnStart->click();
  EXPECT_EQ(FDialog->Series(), nullptr);
  EXPECT_FALSE(FPrompts.Texts("error").empty());
}

class WindowSeriesButtonTest : public TSimWindowTest {};

TEST_F(WindowSeriesButtonTest, ClosesTheConnectionAndOffersTheEditorsConfigurationAsTemplate) {
  Start(Kx44(1));
  ConnectAndLogIn();
  ASSERT_TRUE(WaitUntil([&] { return FWindow->Config() != nullptr; }));
  bool opened = false;
  FPrompts.OnExec = [&](QDialog& dialog) {
    auto& series = dynamic_cast<TfrmSeries&>(dialog);
    opened = true;
    // The series opens each port itself: the window's connection is closed.
    EXPECT_FALSE(FWindow->IsSerialOpen());
    EXPECT_TRUE(series.lblTemplate->text().startsWith(U("конфигурация в редакторе")));
    EXPECT_EQ(series.edtNumber->text().toStdString(), "123456");  // the device's own
    EXPECT_TRUE(series.btnStart->isEnabled());
    return int(QDialog::Rejected);
  };
  FWindow->btnSeries->click();
  EXPECT_TRUE(opened);
  // A demonstration has one simulated device: no series is offered.
  FWindow->SetDemo("KX-44", FSim->Path());
  EXPECT_TRUE(FWindow->btnSeries->isHidden());
}

#ifndef _WIN32
// The README's loop (write --verify --set id=N --journal) over five devices
// leaves the records the window's series leaves for the same five.
TEST_F(WindowSeriesTest, TheCommandLineLoopLeavesTheSameRecordsAsTheWindow) {
  const std::string plan = Fixture("kx44_full.cfg");
  ASSERT_TRUE(FDialog->UseTemplate(plan, "plan.cfg"));
  FDialog->edtNumber->setText("000301");
  FDialog->btnStart->click();
  for (int i = 1; i <= 5; ++i) {
    TSimDevice& device = Plug(Kx44(i));
    ASSERT_NE(Done(i), nullptr);
    Unplug(device);
  }
  const std::vector<TRegisterRecord> window = TLocalRegister(FRegisterPath).List({});

  const std::string cliRegister = FDir.filePath("cli.sqlite").toStdString();
  const std::string planPath = FDir.filePath("plan.cfg").toStdString();
  {
    QFile file(QString::fromStdString(planPath));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(plan.data(), static_cast<qint64>(plan.size()));
  }
  for (int i = 1; i <= 5; ++i) {
    TSimDevice device(Kx44(i));
    std::istringstream in;
    std::ostringstream out, err;
    const int exit =
        RunCli({"write", "-p", device.Path(), "--verify", "--set", "id=00030" + std::to_string(i),
                "--journal", FDir.filePath("series.csv").toStdString(), "--register", cliRegister,
                planPath},
               in, out, err);
    ASSERT_EQ(exit, 0) << err.str();
  }
  const std::vector<TRegisterRecord> cli = TLocalRegister(cliRegister).List({});
  ASSERT_EQ(window.size(), 10u);
  ASSERT_EQ(cli.size(), window.size());
  for (std::size_t i = 0; i < cli.size(); ++i) {
    SCOPED_TRACE(i);
    TRegisterRecord a = window[i], b = cli[i];
    // Each record is its own, made at its own time on its own port.
    for (TRegisterRecord* r : {&a, &b}) r->Id = r->Time = r->Port = "";
    EXPECT_EQ(a, b);
  }
}
#endif

}  // namespace
