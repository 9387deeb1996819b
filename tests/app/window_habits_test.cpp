// The habits of a desktop program: keys for the panel's buttons, what the
// window remembers between runs, a title that names the open file and says
// when it is edited, and the name a configuration is offered to be saved under.
#include <gtest/gtest.h>

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>

#include "editors/config_file.h"
#include "editors/editor_select.h"
#include "session/outcome.h"
#include "sim_window.h"
#include "ui/flash_dialog.h"

namespace {

QString U(const char* text) {
  return QString::fromUtf8(text);
}

void WriteText(const QString& path, const std::string& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.data(), qint64(text.size()));
}

bool Asked(const TRecordingPrompts& prompts, const std::string& kind) {
  for (const TBox& box : prompts.Boxes)
    if (box.Kind == kind) return true;
  return false;
}

// A window on a simulated KX-41 whose settings are a file of the test's own.
class WindowHabitsTest : public TSimWindowTest {
 protected:
  void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
  // The window as the program starts it, its settings read from the file;
  // the device stays from one window to the next.
  void Open(TEditorFactory factory = {}) {
    if (FSim == nullptr) {
      Start({}, std::move(factory));
    } else {
      FWindow.reset();
      FWindow = std::make_unique<TfrmMain>(
          &FPrompts, [this] { return FPorts; }, std::move(factory));
    }
    FWindow->UseRegisterSettings(FDir.filePath("settings.ini"));
  }
  // Shown and in front, so that its keys reach it.
  void Activate() {
    FWindow->show();
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
  }
  QString Folder(const char* name) {
    QDir(FDir.path()).mkpath(name);
    return QDir(FDir.filePath(name)).absolutePath();
  }
  // A configuration file of the simulated device's model.
  QString ConfigFile(const char* folder, const char* name, const std::string& json) {
    const QString path = QDir(Folder(folder)).filePath(name);
    WriteText(path, RenderConfigFile(json, {"9.3", "2.5"}));
    return path;
  }
  void Tick() {
    // Input anywhere makes the window look at its state again.
    QTest::mouseClick(FWindow->lblStatus, Qt::LeftButton);
  }
  QString Title() const { return FWindow->windowTitle(); }

  QTemporaryDir FDir;
  TFakeFactory FFactory;
};

TEST_F(WindowHabitsTest, KeysPressThePanelButtonsOnlyWhileTheyAreOpen) {
  Open();
  Activate();
  EXPECT_TRUE(FWindow->btnImport->toolTip().endsWith(U(", Ctrl+O")));
  EXPECT_TRUE(FWindow->btnExport->toolTip().endsWith(U(", Ctrl+S")));
  EXPECT_TRUE(FWindow->btnConfigRead->toolTip().endsWith(U(", F5")));

  // No editor and no device: saving and reading are closed, opening is not.
  ASSERT_FALSE(FWindow->btnExport->isEnabled());
  ASSERT_FALSE(FWindow->btnConfigRead->isEnabled());
  QTest::keyClick(FWindow.get(), Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(FWindow.get(), Qt::Key_F5);
  RunFor(400);
  EXPECT_FALSE(Asked(FPrompts, "save"));
  EXPECT_EQ(FWindow->PendingSteps(), 0u);
  QTest::keyClick(FWindow.get(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(WaitUntil([&] { return Asked(FPrompts, "open"); }, 2000));

  ConnectAndLogIn();
  Activate();
  QTest::keyClick(FWindow.get(), Qt::Key_F5);
  EXPECT_TRUE(WaitUntil([&] { return FPrompts.Shown("plain", U(kConfigReadText)); }));
  QTest::keyClick(FWindow.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(WaitUntil([&] { return Asked(FPrompts, "save"); }, 2000));
}

TEST_F(WindowHabitsTest, PlacePortAndFoldersAreRememberedAcrossARestart) {
  const QString configs = Folder("configs");
  const QString firmware = Folder("firmware");
  Open(FFactory.Factory());
  FPorts.push_back(FDir.filePath("no-such-port").toStdString());
  FWindow->move(37, 41);
  // A configuration opened from one folder, firmware looked for in another.
  FPrompts.Files = {ConfigFile("configs", "office.cfg", "{}")};
  FWindow->btnImport->click();
  FWindow->btnConnect->click();
  QAction* device = nullptr;
  for (QAction* item : FWindow->pmSerialPort->actions())
    if (item->text().toStdString() == FSim->Path()) device = item;
  ASSERT_NE(device, nullptr);
  FWindow->pmSerialPort->hide();
  FWindow->mniSerialPortClick(device);
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsLoggedIn; }));
  FPrompts.OnExec = [&](QDialog& dialog) {
    if (auto* flash = dynamic_cast<TfrmFlash*>(&dialog)) {
      FPrompts.Files = {QDir(firmware).filePath("absent.dmp")};
      flash->btnFlashClick();
    }
    return int(QDialog::Rejected);
  };
  FWindow->btnFlash->click();
  // Within the run: the next dialog starts where the last one ended.
  FPrompts.Files.clear();
  FWindow->btnImport->click();
  EXPECT_EQ(FPrompts.Starts.back().toStdString(), configs.toStdString());
  FWindow->close();

  Open(FFactory.Factory());
  EXPECT_EQ(FWindow->pos(), QPoint(37, 41));
  FWindow->btnImport->click();
  EXPECT_EQ(FPrompts.Starts.back().toStdString(), configs.toStdString());
  // The port opened last is ticked and picked in the menu.
  FWindow->btnConnect->click();
  ASSERT_NE(FWindow->pmSerialPort->activeAction(), nullptr);
  EXPECT_EQ(FWindow->pmSerialPort->activeAction()->text().toStdString(), FSim->Path());
  EXPECT_TRUE(FWindow->pmSerialPort->activeAction()->isChecked());
  FWindow->pmSerialPort->hide();
  // A device line is not opened twice: another device for the firmware.
  FSim = std::make_unique<TSimDevice>(TSimOptions{});
  FPorts = {FSim->Path()};
  ConnectAndLogIn();
  QString firmwareStart;
  FPrompts.OnExec = [&](QDialog& dialog) {
    if (auto* flash = dynamic_cast<TfrmFlash*>(&dialog)) firmwareStart = flash->Folder();
    return int(QDialog::Rejected);
  };
  FWindow->btnFlash->click();
  EXPECT_EQ(firmwareStart.toStdString(), firmware.toStdString());
}

TEST_F(WindowHabitsTest, TitleNamesTheOpenFileAndMarksUnsavedEdits) {
  const QString app = U(kAppTitle);
  Open(FFactory.Factory());
  EXPECT_EQ(Title(), app);
  FPrompts.Files = {ConfigFile("configs", "office.cfg", "{\"phone\":\"1\"}")};
  FWindow->btnImport->click();
  EXPECT_EQ(Title(), app + " - office.cfg");

  Fake(*FWindow)->Json = "{\"phone\":\"2\"}";
  Tick();
  EXPECT_TRUE(WaitUntil([&] { return Title() == app + " - office.cfg *"; }, 2000))
      << Title().toStdString();

  // Saved under another name: the title follows it, and the mark goes.
  FPrompts.Files = {FDir.filePath("configs/branch")};
  FWindow->btnExport->click();
  EXPECT_EQ(Title(), app + " - branch.cfg");

  // Read from the device, the configuration is no file's.
  ConnectAndLogIn();
  FWindow->btnConfigRead->click();
  ASSERT_TRUE(WaitUntil([&] { return FPrompts.Shown("plain", U(kConfigReadText)); }));
  EXPECT_EQ(Title(), app);
}

TEST_F(WindowHabitsTest, SavingOffersAFileNameOfModelObjectAndDate) {
  Open(FFactory.Factory());
  const TVersions kx44 = TypicalVersions("KX-44");
  FWindow->SelectDeviceEditor(kx44.Hw, kx44.Sw);
  Fake(*FWindow)->Json = "{\"objectid\":\"000101\"}";
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  FWindow->btnExport->click();
  EXPECT_EQ(FPrompts.Starts.back().toStdString(), "KX-44_000101_" + today.toStdString() + ".cfg");

  // The open file itself once there is one.
  const QString office = ConfigFile("configs", "office.cfg", "{\"objectid\":\"000101\"}");
  FPrompts.Files = {office};
  FWindow->btnImport->click();
  FWindow->btnExport->click();
  EXPECT_EQ(FPrompts.Starts.back().toStdString(), office.toStdString());

  // Another device's editor holds no file's configuration: a new name, in
  // the folder configurations were last kept in.
  FWindow->SelectDeviceEditor(kx44.Hw, kx44.Sw);
  Fake(*FWindow)->Json = "{\"objectid\":\"000102\"}";
  FWindow->btnExport->click();
  EXPECT_EQ(FPrompts.Starts.back().toStdString(),
            QDir(Folder("configs")).filePath(U("KX-44_000102_") + today + ".cfg").toStdString());
}

}  // namespace
