// What the window tells the technician about its device link: an update that
// cannot be left by accident, a lost or silent device, a read over unsaved
// edits, the status line, and the sheet's GID and source belonging to the
// configuration in the editor.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "editors/config_file.h"
#include "editors/kx_config.h"
#include "recording_prompts.h"
#include "sim/sim_device.h"
#include "sim_window.h"
#include "ui/flash_dialog.h"
#include "ui/login_dialog.h"
#include "window_helpers.h"

namespace {

QString U(const char* text) {
  return QString::fromUtf8(text);
}

std::string ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

class WindowLinkTest : public TSimWindowTest {
 protected:
  // A firmware file of `blocks` small blocks that names no version (no question).
  QString FirmwareFile(int blocks) {
    std::string text;
    for (int i = 0; i < blocks; ++i) text += "<fw<0102030405" + std::to_string(10 + i) + ">>\r\n";
    const QString path = FDir.filePath("fw.dmp");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
  }
  // Starts a slow update of `blocks` blocks and closes its dialog with the
  // title bar's button, answering yes: the blocks go on without it.
  void UpdateWithoutTheDialog(int blocks) {
    FSim->SetAnswerDelay(30);
    FPrompts.Files.push_back(FirmwareFile(blocks));
    FPrompts.Answers.push_back(true);
    FPrompts.OnExec = [](QDialog& dialog) {
      auto& flash = dynamic_cast<TfrmFlash&>(dialog);
      flash.show();
      flash.btnFlashClick();
      EXPECT_TRUE(flash.Sending());
      flash.close();
      return flash.result();
    };
    FWindow->btnFlash->click();
    ASSERT_EQ(FWindow->FlashDialog(), nullptr);
    ASSERT_EQ(FWindow->LinkState(), lsUpdating);
  }
  bool ShownStartingWith(const std::string& kind, const char* start) const {
    for (const QString& text : FPrompts.Texts(kind))
      if (text.startsWith(U(start))) return true;
    return false;
  }
  // The sheet as HTML.
  std::string Sheet() {
    const QString path = FDir.filePath(QString("sheet%1.html").arg(++FSheets));
    FPrompts.Files.push_back(path);
    FWindow->btnReport->click();
    return ReadAll(path);
  }

  QTemporaryDir FDir;
  int FSheets = 0;
};

// Esc does nothing while the blocks go; the title bar's button asks, and no
// keeps the dialog; yes closes it, the update goes on and the window says
// how it ended.
TEST_F(WindowLinkTest, AnUpdateCannotBeLeftByAccidentFromItsDialog) {
  Start();
  ConnectAndLogIn();
  FSim->SetAnswerDelay(30);
  FPrompts.Files.push_back(FirmwareFile(40));
  FPrompts.Answers = {false, true};
  std::size_t takenWhenClosed = 0;
  FPrompts.OnExec = [&](QDialog& dialog) {
    auto& flash = dynamic_cast<TfrmFlash&>(dialog);
    flash.show();
    flash.btnFlashClick();
    EXPECT_TRUE(flash.Sending());
    QTest::keyClick(&flash, Qt::Key_Escape);
    EXPECT_TRUE(flash.isVisible());
    EXPECT_FALSE(flash.Ended());
    EXPECT_TRUE(WaitUntil([&] { return flash.Acknowledged() >= 2; }));
    EXPECT_FALSE(flash.close());  // no: the dialog stays
    EXPECT_TRUE(flash.isVisible());
    EXPECT_TRUE(flash.Sending());
    takenWhenClosed = flash.Acknowledged();
    EXPECT_TRUE(flash.close());  // yes
    return flash.result();
  };
  FWindow->btnFlash->click();

  EXPECT_EQ(FWindow->FlashDialog(), nullptr);
  EXPECT_EQ(FWindow->LinkState(), lsUpdating);
  EXPECT_FALSE(FWindow->btnConfigRead->isEnabled());
  EXPECT_FALSE(FWindow->btnFlash->isEnabled());
  const std::vector<QString> asked = FPrompts.Texts("confirm");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0].contains(U("передано"))) << asked[0].toStdString();
  EXPECT_GE(takenWhenClosed, 2u);
  EXPECT_TRUE(FWindow->lblStatus->text().contains(U("Запись прошивки: передано")))
      << FWindow->lblStatus->text().toStdString();

  ASSERT_TRUE(
      WaitUntil([&] { return FPrompts.Shown("information", U("Прошивка записана успешно!")); }));
  EXPECT_EQ(FSim->FirmwareUpdates(), 1u);
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsLoggedIn; }));
  EXPECT_TRUE(FPrompts.Texts("error").empty());
}

// With the dialog closed, "Отключить" and closing the window still ask,
// naming how far the update got; no keeps everything going.
TEST_F(WindowLinkTest, DisconnectAndCloseAskWhileAnUpdateRunsWithoutItsDialog) {
  Start();
  ConnectAndLogIn();
  UpdateWithoutTheDialog(40);
  FPrompts.Answers = {false, false};
  FWindow->btnConnect->click();
  EXPECT_EQ(FWindow->LinkState(), lsUpdating);
  EXPECT_TRUE(FWindow->btnConnect->isChecked());
  EXPECT_FALSE(FWindow->close());
  const std::vector<QString> asked = FPrompts.Texts("confirm");
  ASSERT_EQ(asked.size(), 3u);  // the dialog's own, then these two
  EXPECT_TRUE(asked[1].contains(U("передано")) && asked[1].contains(U("отключить прибор")))
      << asked[1].toStdString();
  EXPECT_TRUE(asked[2].contains(U("передано")) && asked[2].contains(U("закрыть программу")))
      << asked[2].toStdString();
  ASSERT_TRUE(
      WaitUntil([&] { return FPrompts.Shown("information", U("Прошивка записана успешно!")); }));
  EXPECT_EQ(FSim->FirmwareUpdates(), 1u);
}

// Yes to "Отключить" leaves the update broken off, and says so with how far
// it got.
TEST_F(WindowLinkTest, DisconnectingInTheMiddleSaysTheUpdateIsBroken) {
  Start();
  ConnectAndLogIn();
  UpdateWithoutTheDialog(60);
  FPrompts.Answers = {true};
  FWindow->btnConnect->click();
  EXPECT_EQ(FWindow->LinkState(), lsDisconnected);
  EXPECT_TRUE(ShownStartingWith("error", "Ошибка записи ПО!\nЗапись прошивки прервана: передано"));
  EXPECT_FALSE(FPrompts.Shown("information", U("Прошивка записана успешно!")));
}

// A read that gets no answer is said; a device whose port goes is said to be
// lost, and the title no longer names it or its GID.
TEST_F(WindowLinkTest, ASilentAndThenLostDeviceIsSaid) {
  TSimOptions options;
  options.HwMinor = 10;  // 9.10 with a GID
  options.Gid = std::string("\x00\x00\x00\x00\x12\x34", 6);
  Start(options);
  ConnectAndLogIn();
  ASSERT_TRUE(WaitUntil([&] { return FWindow->lblVersion->text().contains("GID 000000001234"); }));

  FSim->SetSilent(true);
  FWindow->btnConfigRead->click();
  ASSERT_TRUE(WaitUntil([&] { return ShownStartingWith("error", "Устройство не отвечает"); }));
  EXPECT_EQ(FWindow->LinkState(), lsConnecting);
  EXPECT_TRUE(FWindow->lblStatus->text().contains(U("Ожидание ответа прибора")));

  FPorts.clear();
  FSim->Disappear();
  ASSERT_TRUE(WaitUntil([&] { return ShownStartingWith("error", "Связь с прибором потеряна."); }));
  EXPECT_EQ(FWindow->LinkState(), lsDisconnected);
  EXPECT_FALSE(FWindow->lblVersion->text().contains("GID"));
  EXPECT_FALSE(FWindow->lblVersion->text().contains("KX-41"));
  EXPECT_EQ(FWindow->btnConnect->text(), U("Подключить"));
  EXPECT_TRUE(FWindow->lblStatus->text().contains(U("Нет связи")));
}

// "Прочитать" over edits made since the last read asks: no keeps them and
// sends nothing, yes reads.
TEST_F(WindowLinkTest, ReadingOverUnsavedEditsAsksFirst) {
  TFakeFactory factory;
  Start({}, factory.Factory());
  ConnectAndLogIn();
  // A fresh editor holds no edits: it is read without a question.
  FWindow->btnConfigRead->click();
  ASSERT_TRUE(WaitUntil([&] { return FSim->ConfirmedReads() == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return !FPrompts.Texts("plain").empty(); }));
  EXPECT_TRUE(FPrompts.Texts("confirm").empty());

  Fake(*FWindow)->Json = "{\"phone\":\"2\"}";  // the technician's edit
  FPrompts.Answers = {false};
  FWindow->btnConfigRead->click();
  RunFor(300);
  EXPECT_EQ(Count(FSim->Requests(), "<config<?>>"), 1);
  EXPECT_EQ(Fake(*FWindow)->Json, "{\"phone\":\"2\"}");
  ASSERT_EQ(FPrompts.Texts("confirm").size(), 1u);
  EXPECT_TRUE(FPrompts.Texts("confirm")[0].contains(U("не сохранены")));

  FPrompts.Answers = {true};
  FWindow->btnConfigRead->click();
  ASSERT_TRUE(WaitUntil([&] { return FSim->ConfirmedReads() == 2; }));
}

// The status line in each state: nothing, waiting, logged in with the last
// operation and its outcome.
TEST_F(WindowLinkTest, TheStatusLineSaysWhatTheLinkIsDoing) {
  TSimOptions options;
  options.Password = "1234";
  Start(options);
  EXPECT_TRUE(FWindow->lblStatus->text().contains(U("Нет связи с прибором")));
  FWindow->btnConnect->click();
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsAwaitingLogin; }));
  ASSERT_TRUE(WaitUntil([&] { return FWindow->lblStatus->text().contains(U("Вход")); }));
  EXPECT_TRUE(FWindow->lblStatus->text().contains(U(FSim->Path().c_str())));
  EXPECT_TRUE(FWindow->lblStatus->text().contains(U("KX-41 v 9.3, ПО 2.5")))
      << FWindow->lblStatus->text().toStdString();
  ASSERT_TRUE(
      WaitUntil([&] { return FWindow->LoginDialog() && FWindow->LoginDialog()->isVisible(); }));
  FWindow->SendLogin("1234");
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsLoggedIn; }));
  EXPECT_TRUE(FWindow->lblStatus->text().contains(U("На связи")));
  FWindow->btnConfigRead->click();
  ASSERT_TRUE(WaitUntil(
      [&] { return FWindow->lblStatus->text().contains(U("Чтение конфигурации: успешно")); }));
  FSim->SetWriteError("7");
  FWindow->btnConfigSave->click();
  ASSERT_TRUE(WaitUntil([&] {
    return FWindow->StatusText().contains(U("Запись конфигурации: Ошибка записи конфигурации 7"));
  })) << FWindow->StatusText().toStdString();
}

// The sheet's GID and source are the configuration's: a GID written into a
// 9.10 is not printed for a KX-81 read after it, and a configuration opened
// from a file names the file and no GID.
TEST_F(WindowLinkTest, TheSheetNamesTheConfigurationsOwnGidAndSource) {
  TSimOptions nineTen;
  nineTen.HwMinor = 10;
  Start(nineTen);
  FPrompts.OnExec = [](QDialog&) { return int(QDialog::Accepted); };  // the proposed GID
  ConnectAndLogIn();
  ASSERT_TRUE(WaitUntil([&] { return FWindow->lblVersion->text().contains("GID 030B00000001"); }));
  FPrompts.OnExec = nullptr;
  FWindow->btnConfigRead->click();
  ASSERT_TRUE(
      WaitUntil([&] { return FPrompts.Shown("plain", U("Конфигурация прочитана успешно!")); }));
  std::string sheet = Sheet();
  EXPECT_NE(sheet.find("030B00000001"), std::string::npos);
  EXPECT_NE(sheet.find(FSim->Path() + ", прочитана "), std::string::npos);
  // An edit since the read is said on the sheet.
  const std::string json = FWindow->Config()->ToJson();
  FWindow->btnConnect->click();  // disconnect (no save asked: nothing edited)
  ASSERT_EQ(FWindow->LinkState(), lsDisconnected);

  // Another device: a KX-81.
  TSimOptions kx81;
  kx81.HwMajor = 7;
  kx81.HwMinor = 5;
  kx81.SwMajor = 2;
  kx81.SwMinor = 4;
  std::ifstream image(std::string(TW_FIXTURES_DIR) + "/kx81_full.bin", std::ios::binary);
  kx81.Image.assign(std::istreambuf_iterator<char>(image), {});
  auto other = std::make_unique<TSimDevice>(kx81);
  FPorts = {other->Path()};
  ConnectAndLogIn();
  ASSERT_TRUE(WaitUntil([&] { return FWindow->HwVersion() == "7.5"; }));
  sheet = Sheet();
  EXPECT_EQ(sheet.find("030B00000001"), std::string::npos);
  EXPECT_EQ(sheet.find(FSim->Path()), std::string::npos);
  FWindow->btnConfigRead->click();
  ASSERT_TRUE(WaitUntil([&] { return other->ConfirmedReads() == 1; }));
  ASSERT_TRUE(WaitUntil([&] {
    return std::ranges::count(FPrompts.Texts("plain"), U("Конфигурация прочитана успешно!")) == 2;
  }));
  sheet = Sheet();
  EXPECT_EQ(sheet.find("GID"), std::string::npos);
  EXPECT_NE(sheet.find(other->Path() + ", прочитана "), std::string::npos);
  FWindow->btnConnect->click();

  // A file: its name, and no GID.
  const QString cfg = FDir.filePath("kx41.cfg");
  {
    std::ofstream out(cfg.toStdString(), std::ios::binary);
    out << RenderConfigFile(json, {"9.10", "2.5"});
  }
  FPrompts.Files.push_back(cfg);
  FWindow->btnImportClick();
  ASSERT_EQ(FWindow->HwVersion(), "9.10");
  sheet = Sheet();
  EXPECT_EQ(sheet.find("030B00000001"), std::string::npos);
  EXPECT_NE(sheet.find(cfg.toStdString()), std::string::npos);
  EXPECT_EQ(sheet.find("изменена"), std::string::npos);
  // Edited since it was opened: the sheet says so.
  std::ifstream fixture(std::string(TW_FIXTURES_DIR) + "/kx41_full.cfg", std::ios::binary);
  ASSERT_TRUE(FWindow->Config()->FromJson(
      std::string(std::istreambuf_iterator<char>(fixture), std::istreambuf_iterator<char>())));
  sheet = Sheet();
  EXPECT_NE(sheet.find(cfg.toStdString() + "; изменена в программе после этого"),
            std::string::npos);
}

}  // namespace
