// The window against a simulated device on a pseudo-terminal: connecting,
// logging in, losing the device, closing, and the configuration transfer.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <iterator>
#include <memory>

#include "editors/config_file.h"
#include "link/codec.h"
#include "link/exchange_log.h"
#include "recording_prompts.h"
#include "sim_window.h"
#include "session/protocol.h"
#include "sim/sim_device.h"
#include "ui/editor_frame.h"
#include "ui/event_code_list.h"
#include "ui/login_dialog.h"
#include "ui/select_dialog.h"
#include "window_helpers.h"

namespace {

// Decodes a UTF-8 literal, so that the Cyrillic captions below compare character by character with
// what the widgets return.
QString U(const char* text) {
  return QString::fromUtf8(text);
}

// Adds a login counter and a button check to the base fixture. The tests drive FWindow, let FSim
// play the device at the other end, and let FPrompts answer the window's questions and record what
// was shown.
class WindowSimTest : public TSimWindowTest {
 protected:
  // Counts in the simulator's request log, so it sees what reached the device and not what the
  // window meant to send. Logins("9072") looks for "<login<9072>>".
  long Logins(const char* password) {
    return Count(FSim->Requests(), std::string("<login<") + password + ">>");
  }
  // Enabled states of the controls the link state sets.
  void ExpectButtons(bool loggedIn, bool withEditor) {
    // Reading and writing the configuration need a login and an editor to hold the data; the
    // password and flash buttons need just the login.
    EXPECT_EQ(FWindow->btnConfigRead->isEnabled(), loggedIn && withEditor);
    EXPECT_EQ(FWindow->btnConfigSave->isEnabled(), loggedIn && withEditor);
    EXPECT_EQ(FWindow->btnChangePass->isEnabled(), loggedIn);
    EXPECT_EQ(FWindow->btnFlash->isEnabled(), loggedIn);
    EXPECT_FALSE(FWindow->btnTCP->isEnabled());
    // The USB button follows the link state and not the login: it is expected to be off while
    // connecting and awaiting a login too.
    EXPECT_EQ(FWindow->btnUsb->isEnabled(), FWindow->LinkState() == lsDisconnected);
  }

};

// Follows one connection from the first click to the disconnect, with a device that accepts the
// default password.
TEST_F(WindowSimTest, TheDefaultPasswordLogsInWithoutTheDialog) {
  Start();
  EXPECT_EQ(FWindow->LinkState(), lsDisconnected);
  EXPECT_EQ(FWindow->lblVersion->text(), U("Прибор"));
  EXPECT_FALSE(FWindow->btnExport->isEnabled());
  EXPECT_TRUE(FWindow->btnImport->isEnabled());
  ExpectButtons(false, false);

  FWindow->btnConnect->click();
  // Checked without waiting: the click itself has to move the state, the checked mark and the
  // caption, before the device has answered anything.
  EXPECT_EQ(FWindow->LinkState(), lsConnecting);
  EXPECT_TRUE(FWindow->btnConnect->isChecked());
  EXPECT_EQ(FWindow->btnConnect->text(), U("Отключить"));
  ExpectButtons(false, false);

  // The dialog is looked for on each pass of the wait, because LoginDialog() is null again after a
  // login. A look afterwards would miss one that had come and gone.
  bool dialogSeen = false;
  ASSERT_TRUE(WaitUntil([&] {
    if (FWindow->LoginDialog() != nullptr && FWindow->LoginDialog()->isVisible()) dialogSeen = true;
    return FWindow->LinkState() == lsLoggedIn;
  }));
  EXPECT_FALSE(dialogSeen);
  EXPECT_EQ(FWindow->LoginDialog(), nullptr);
  EXPECT_EQ(Logins("9072"), 1);
  EXPECT_TRUE(FPrompts.Boxes.empty());
  ASSERT_NE(FWindow->Editor(), nullptr);
  EXPECT_EQ(FWindow->Editor()->parentWidget(), FWindow->pnlKX);
  EXPECT_EQ(FWindow->lblVersion->text(), U("KX-41 v 9.3    FirmWare v 2.5"));
  ExpectButtons(true, true);
  EXPECT_TRUE(FWindow->btnExport->isEnabled());
  // A new editor counts as unsaved: the write button is tinted.
  EXPECT_TRUE(WaitUntil([&] { return FWindow->IsSaveTinted(); }));

  // Kept to compare after the disconnect: the same frame must survive it, with the version label,
  // so that the data can still be edited and exported offline.
  TEditorFrame* editor = FWindow->Editor();
  FWindow->btnConnect->click();  // disconnect; the question is answered No
  EXPECT_EQ(FPrompts.Texts("confirm"), std::vector<QString>{U("Сохранить конфигурацию ?")});
  EXPECT_EQ(FPrompts.Boxes.at(0).Caption, U("Конфигурация не записана"));
  EXPECT_EQ(FWindow->LinkState(), lsDisconnected);
  EXPECT_FALSE(FWindow->IsSerialOpen());
  EXPECT_FALSE(FWindow->btnConnect->isChecked());
  EXPECT_EQ(FWindow->btnConnect->text(), U("Подключить"));
  EXPECT_EQ(FWindow->Editor(), editor);
  EXPECT_EQ(FWindow->lblVersion->text(), U("KX-41 v 9.3    FirmWare v 2.5"));
  ExpectButtons(false, true);
  // The tint goes although nothing was written: the write button is disabled without a link.
  EXPECT_TRUE(WaitUntil([&] { return !FWindow->IsSaveTinted(); }));
}

TEST_F(WindowSimTest, RefusedPasswordsShowTheDialogThenTheMessage) {
  TSimOptions options;
  // Differs from the default 9072, so the window's automatic first login is refused and the dialog
  // has to appear.
  options.Password = "1234";
  Start(options);
  FWindow->btnConnect->click();
  ASSERT_TRUE(WaitUntil(
      [&] { return FWindow->LoginDialog() != nullptr && FWindow->LoginDialog()->isVisible(); }));
  EXPECT_TRUE(FPrompts.Texts("plain").empty());  // the first refusal only shows the dialog

  TfrmLogin* dialog = FWindow->LoginDialog();
  // It says what it asks for, and why.
  EXPECT_TRUE(dialog->lblPass->text().contains(U("пароль доступа")))
      << dialog->lblPass->text().toStdString();
  // The buddy ties the label to the field, so a mnemonic in the label moves the focus there.
  EXPECT_EQ(dialog->lblPass->buddy(), dialog->edtPass);
  dialog->edtPass->setText("0000");
  dialog->btnOK->click();
  ASSERT_TRUE(WaitUntil([&] { return !FPrompts.Texts("plain").empty(); }));
  EXPECT_EQ(FPrompts.Texts("plain"), std::vector<QString>{U("Неверный пароль!")});
  // A refusal leaves the same dialog object open for another try, so the pointer taken above stays
  // usable.
  EXPECT_EQ(FWindow->LoginDialog(), dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(FWindow->LinkState(), lsAwaitingLogin);

  dialog->edtPass->setText("1234");
  dialog->btnOK->click();
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsLoggedIn; }));
  EXPECT_EQ(FWindow->LoginDialog(), nullptr);
  // The password the device accepted replaces the default one in the window.
  EXPECT_EQ(FWindow->Password(), "1234");
  EXPECT_EQ(FPrompts.Texts("plain").size(), 1u);
}

// Silence is not a disconnect: the link falls back to lsConnecting, from which it logs in again by
// itself once the device answers.
TEST_F(WindowSimTest, ASilentDeviceDropsTheLoginAndKeepsTheEditor) {
  Start();
  ConnectAndLogIn();
  TEditorFrame* editor = FWindow->Editor();
  ASSERT_NE(editor, nullptr);

  FSim->SetSilent(true);
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsConnecting; }));
  // Read and write go off with the login although the editor stays.
  ExpectButtons(false, true);
  EXPECT_EQ(FWindow->Editor(), editor);

  FSim->SetSilent(false);
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsLoggedIn; }));
  EXPECT_EQ(Logins("9072"), 2);          // the default password again, not the last one sent
  EXPECT_EQ(FWindow->Editor(), editor);  // same versions keep the editor
  ExpectButtons(true, true);
}

// Logged in and idle, the window sleeps: the idle polls that find the device
// as it was hand it nothing, and no timer runs. A device gone quiet wakes it
// again to watch the port.
TEST_F(WindowSimTest, AnIdleLinkWakesTheWindowForNothing) {
  Start();
  ConnectAndLogIn();
  int ticks = 0;
  // Counts the refresh timer's timeouts, that is, how often the window is woken by it.
  QObject::connect(FWindow->tmrRefresh, &QTimer::timeout, [&] { ++ticks; });
  RunFor(500);  // the login's follow-ups
  // Counting starts here, so that ticks caused by the login itself are left out.
  ticks = 0;
  const std::size_t before = FSim->Requests().size();
  RunFor(1500);
  // Guards the check that follows: zero ticks would prove nothing if the link had stopped talking
  // to the device.
  EXPECT_GE(FSim->Requests().size(), before + 3);  // the device was polled all along
  EXPECT_EQ(ticks, 0);
  EXPECT_FALSE(FWindow->tmrRefresh->isActive());

  FSim->SetSilent(true);
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsConnecting; }));
  // Reset after the state change, so that the count shows the timer running on while the device
  // stays silent, and not just one wake-up.
  ticks = 0;
  RunFor(1000);
  EXPECT_GE(ticks, 3);
}

// The other password holds the window at the login dialog, when the editor already exists. A key
// read in that state must be dropped, and not kept for delivery after the login.
TEST_F(WindowSimTest, KeysReachTheEditorOnlyAfterTheLogin) {
  TSimOptions options;
  options.Password = "1234";
  TFakeFactory factory;
  Start(options, factory.Factory());
  FWindow->btnConnect->click();
  ASSERT_TRUE(WaitUntil(
      [&] { return FWindow->LoginDialog() != nullptr && FWindow->LoginDialog()->isVisible(); }));
  ASSERT_NE(Fake(*FWindow), nullptr);

  const std::size_t before = FSim->Requests().size();
  FSim->QueueKey("ABCDEF");
  // Three more requests give the device the chance to hand the key over; the 500 ms after them
  // give the window time to pass it on wrongly.
  ASSERT_TRUE(WaitUntil([&] { return FSim->Requests().size() >= before + 3; }));
  RunFor(500);
  EXPECT_TRUE(Fake(*FWindow)->Keys.empty());

  FWindow->LoginDialog()->edtPass->setText("1234");
  FWindow->LoginDialog()->btnOK->click();
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsLoggedIn; }));
  FSim->QueueKey("123456");
  ASSERT_TRUE(WaitUntil([&] { return !Fake(*FWindow)->Keys.empty(); }));
  RunFor(500);
  // Keys arrive as the hex of their bytes: "123456" is 31 32 33 34 35 36. Comparing the whole list
  // also shows that the earlier key, which would read 414243444546, did not turn up late.
  EXPECT_EQ(Fake(*FWindow)->Keys, std::vector<std::string>{"313233343536"});
}

// Whether the port leaves the list or is back under its name at once (a loose
// plug), the handle held open is dead: the window lets it go.
TEST_F(WindowSimTest, APulledCableDisconnects) {
  for (const bool backAtOnce : {false, true}) {
    SCOPED_TRACE(backAtOnce ? "back at once" : "gone from the list");
    // Each round calls Start() again, since Disappear() has ended the device of the round before.
    Start();
    ConnectAndLogIn();
    FSim->Disappear();
    // Without this the port list still names the device's path, which stands for the plug that is
    // back at once.
    if (!backAtOnce) FPorts.clear();
    ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsDisconnected; }));
    EXPECT_FALSE(FWindow->IsSerialOpen());
    EXPECT_FALSE(FWindow->btnConnect->isChecked());
    EXPECT_EQ(FWindow->btnConnect->text(), U("Подключить"));
    EXPECT_NE(FWindow->Editor(), nullptr);
    ExpectButtons(false, true);
  }
}

// No edit is needed to have unsaved changes: an editor fresh from the login counts as unsaved.
TEST_F(WindowSimTest, ClosingWithUnsavedChangesAsksBothQuestions) {
  Start();
  ConnectAndLogIn();
  // Shown first, so that isVisible() can tell below whether the refused close left the window up.
  FWindow->show();

  // A No to the first question ends the close there: the link stays logged in.
  FPrompts.Answers = {false};  // stay
  EXPECT_FALSE(FWindow->close());
  EXPECT_EQ(FWindow->LinkState(), lsLoggedIn);
  EXPECT_TRUE(FWindow->isVisible());

  // Cleared so that the texts compared below belong to the second attempt alone.
  FPrompts.Boxes.clear();
  // The answers are used in order: Yes to leaving, then No to saving. The close then goes through
  // and takes the link down with it.
  FPrompts.Answers = {true, false};  // leave without saving
  EXPECT_TRUE(FWindow->close());
  EXPECT_EQ(FPrompts.Texts("confirm"),
            (std::vector<QString>{U("Вы уверены что хотите выйти без сохранения конфигурации ?"),
                                  U("Сохранить конфигурацию ?")}));
  EXPECT_EQ(FPrompts.Boxes.at(0).Caption, U("Конфигурация не записана"));
  EXPECT_EQ(FWindow->LinkState(), lsDisconnected);
  EXPECT_FALSE(FWindow->IsSerialOpen());
}

TEST_F(WindowSimTest, ThePortMenuOffersNoneOneOrSeveralPorts) {
  Start();
  FPorts.clear();
  int demosStarted = 0;
  bool demoStarts = true;
  // Counts the call before returning the outcome, so a start that fails is counted as well.
  FWindow->SetDemoStarter([&] { return ++demosStarted, demoStarts; });
  FWindow->btnConnect->click();
  // The box as it always was, then the offer of a demonstration ("Нет").
  ASSERT_EQ(FPrompts.Boxes.size(), 2u);
  EXPECT_EQ(FPrompts.Boxes[0].Kind, "error");
  EXPECT_EQ(FPrompts.Boxes[0].Caption, "Error");
  EXPECT_EQ(FPrompts.Boxes[0].Text, U("Кабель не подключен!"));
  EXPECT_EQ(FPrompts.Boxes[1].Kind, "confirm");
  EXPECT_TRUE(FPrompts.Boxes[1].Text.contains(U("демонстрацию без прибора")));
  EXPECT_EQ(demosStarted, 0);
  EXPECT_FALSE(FWindow->btnConnect->isChecked());
  EXPECT_EQ(FWindow->LinkState(), lsDisconnected);

  // "Да" starts it; one that cannot start is said.
  for (const bool starts : {true, false}) {
    FPrompts.Boxes.clear();
    FPrompts.Answers = {true};
    demoStarts = starts;
    FWindow->btnConnect->click();
    // Two boxes are the missing cable and the offer; a failed start adds the third, its error
    // message.
    EXPECT_EQ(FPrompts.Boxes.size(), starts ? 2u : 3u);
    EXPECT_EQ(FPrompts.Shown("error", U("Не удалось запустить демонстрацию.")), !starts);
  }
  EXPECT_EQ(demosStarted, 2);
  EXPECT_EQ(FWindow->LinkState(), lsDisconnected);

  FPrompts.Boxes.clear();
  // With two ports the click opens a menu and connects to nothing yet. The first entry cannot be
  // opened, the second is the simulator.
  FPorts = {"/dev/pts/no-such-port", FSim->Path()};
  FWindow->btnConnect->click();
  EXPECT_EQ(FWindow->LinkState(), lsDisconnected);
  ASSERT_TRUE(WaitUntil([&] { return FWindow->pmSerialPort->isVisible(); }));
  QList<QAction*> items = FWindow->pmSerialPort->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text().toStdString(), FPorts[0]);
  EXPECT_EQ(items[1]->text().toStdString(), FPorts[1]);

  items[0]->trigger();  // a port that cannot be opened
  ASSERT_EQ(FPrompts.Boxes.size(), 1u);
  EXPECT_EQ(FPrompts.Boxes[0].Caption, "Error");
  EXPECT_TRUE(FPrompts.Boxes[0].Text.startsWith(U("Ошиба открытия порта!")));
  EXPECT_FALSE(FWindow->btnConnect->isChecked());
  EXPECT_EQ(FWindow->LinkState(), lsDisconnected);

  // Triggering an action from code does not close the menu. Left open, it would satisfy the next
  // wait before the new click had any effect.
  FWindow->pmSerialPort->hide();
  FWindow->btnConnect->click();
  ASSERT_TRUE(WaitUntil([&] { return FWindow->pmSerialPort->isVisible(); }));
  // The actions are fetched again, and not taken from the list above, in case the menu was filled
  // anew for this click.
  FWindow->pmSerialPort->actions().at(1)->trigger();
  EXPECT_EQ(FWindow->LinkState(), lsConnecting);
  EXPECT_EQ(FWindow->PortName(), FSim->Path());
  EXPECT_TRUE(FWindow->btnConnect->isChecked());
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsLoggedIn; }));
}

// Plain messages pile up in FPrompts through this test: the read gives the first, the write the
// second and the refused write the third, which is why the waits count them.
TEST_F(WindowSimTest, ReadsAndWritesTheConfiguration) {
  Start();
  ConnectAndLogIn();
  IKXConfig* config = FWindow->Config();
  ASSERT_NE(config, nullptr);

  FWindow->btnConfigRead->click();
  ASSERT_TRUE(WaitUntil([&] { return !FPrompts.Texts("plain").empty(); }));
  EXPECT_EQ(FPrompts.Texts("plain"), std::vector<QString>{U("Конфигурация прочитана успешно!")});
  // A read makes the device's configuration the saved state, so the editor has nothing unsaved and
  // the tint goes.
  EXPECT_EQ(FWindow->SavedJson(), config->ToJson());
  EXPECT_TRUE(WaitUntil([&] { return !FWindow->IsSaveTinted(); }));

  // Taken before the click, as the exact bytes the device has to receive.
  const std::string image = config->ToDevice();
  FWindow->btnConfigSave->click();
  ASSERT_TRUE(WaitUntil([&] { return FPrompts.Texts("plain").size() == 2; }));
  EXPECT_EQ(FPrompts.Texts("plain")[1], U("Конфигурация записана успешно!"));
  EXPECT_EQ(FSim->LastWrittenImage(), image);
  EXPECT_EQ(Count(FSim->Requests(), ConfigWriteRequest(image)), 1);

  // Makes the device answer the next write with error 7. The code must appear in the message, and
  // the failure must not cost the login.
  FSim->SetWriteError("7");
  FWindow->btnConfigSave->click();
  ASSERT_TRUE(WaitUntil([&] { return FPrompts.Texts("plain").size() == 3; }));
  EXPECT_EQ(FPrompts.Texts("plain")[2], U("Ошибка записи конфигурации 7 !"));
  EXPECT_EQ(FWindow->LinkState(), lsLoggedIn);
}

// Reads a whole fixture as raw bytes; binary mode keeps line-end bytes as they are. A file that
// cannot be opened gives an empty string, which the callers catch by asserting the size.
std::string ReadFixture(const char* name) {
  std::ifstream in(std::string(TW_FIXTURES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A technician's whole round: read a KX-41, change a phone and the PIN, write
// it back, save it, change something else and open the file again.
TEST_F(WindowSimTest, Kx41EndToEnd) {
  const std::string original = ReadFixture("kx41_full.bin");
  ASSERT_EQ(original.size(), 194u);
  TSimOptions options;
  options.Image = original;
  Start(options);
  ConnectAndLogIn();
  QWidget* frame = FWindow->Editor();
  ASSERT_NE(frame, nullptr);
  auto* phone1 = frame->findChild<QLineEdit*>("edtPhone1");
  auto* phone2 = frame->findChild<QLineEdit*>("edtPhone2");
  ASSERT_TRUE(phone1 != nullptr && phone2 != nullptr);

  FWindow->btnConfigRead->click();
  ASSERT_TRUE(
      WaitUntil([&] { return FPrompts.Shown("plain", U("Конфигурация прочитана успешно!")); }));
  EXPECT_EQ(phone1->text(), "+375291234567");
  EXPECT_TRUE(WaitUntil([&] { return !FWindow->IsSaveTinted(); }));

  // Typed keys replace the selected text. They go through the field as a user's would and emit
  // textEdited, which setText() does not.
  phone1->selectAll();
  QTest::keyClicks(phone1, "9031234567");
  EXPECT_EQ(phone1->text(), "9031234567");
  EXPECT_TRUE(WaitUntil([&] { return FWindow->IsSaveTinted(); }));

  // Stands in for the user at the modal dialog: it fills the fields by object name and accepts. It
  // has to be set before the click that opens the dialog.
  FPrompts.OnExec = [](QDialog& dialog) {
    dialog.findChild<QLineEdit*>("edtCurrPass")->setText("1234");
    dialog.findChild<QLineEdit*>("edtNewPass")->setText("4321");
    dialog.findChild<QLineEdit*>("edtNewPassCheck")->setText("4321");
    return int(QDialog::Accepted);
  };
  frame->findChild<QPushButton*>("btnChangePin")->click();

  // What the device must receive: the read image with the new PIN at 0 and the
  // new phone at 7, the rest of both fields cleared.
  std::string expected = original;
  // The length is given because the literal holds zero bytes and would otherwise end at the first.
  // The PIN field is bytes 0 to 5; byte 6 stays as read.
  expected.replace(0, 6, std::string("4321\0\0", 6));
  // Ten digits and six zeros fill the 16-byte field, bytes 7 to 22. The old number has 13
  // characters, so without clearing, its last three would remain behind the new one.
  expected.replace(7, 16, std::string("9031234567") + std::string(6, '\0'));
  std::string frameBytes = "<config<#";
  // The length goes low seven bits first, with the high bit set when another byte follows: 195 is
  // 1 * 128 + 67, and 67 with the high bit is C3, followed by 01.
  frameBytes += "\xC3\x01";  // 195 bytes: the image and its checksum
  frameBytes += expected;
  // The checksum covers the image alone, not the length or the frame around it.
  frameBytes += static_cast<char>(Crc8(expected));
  frameBytes += ">>";

  FWindow->btnConfigSave->click();
  ASSERT_TRUE(
      WaitUntil([&] { return FPrompts.Shown("plain", U("Конфигурация записана успешно!")); }));
  EXPECT_EQ(FSim->LastWrittenImage(), expected);
  EXPECT_EQ(Count(FSim->Requests(), frameBytes), 1);
  EXPECT_TRUE(WaitUntil([&] { return !FWindow->IsSaveTinted(); }));

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The name chosen ends in .txt, but the file is looked for as office.cfg: the export puts its
  // own extension in place of the one given.
  FPrompts.Files.push_back(dir.filePath("office.txt"));
  FWindow->btnExport->click();
  const std::string saved = dir.filePath("office.cfg").toStdString();
  std::string text, error;
  ASSERT_TRUE(ReadWholeFile(saved, text, error)) << error;
  // The file carries the versions of the device it was made for, here hardware 9.3 and firmware
  // 2.5.
  EXPECT_EQ(ReadFileVersions(text).Hw, "9.3");
  EXPECT_EQ(ReadFileVersions(text).Sw, "2.5");
  EXPECT_NE(text.find("\"9031234567\""), std::string::npos);

  // An edit made after the export, so that opening the file has something to undo. It also makes
  // the configuration unsaved, hence the question at the import.
  phone2->selectAll();
  QTest::keyClicks(phone2, "1111111111");
  EXPECT_TRUE(WaitUntil([&] { return FWindow->IsSaveTinted(); }));

  FPrompts.Answers.push_back(false);  // "Сохранить конфигурацию ?" - No
  FPrompts.Files.push_back(QString::fromStdString(saved));
  FWindow->btnImport->click();
  EXPECT_EQ(phone2->text(), "9161234567");
  EXPECT_EQ(phone1->text(), "9031234567");
  // The same bytes that were written to the device come back out of the file, so the export and
  // import lose nothing, the new PIN included.
  EXPECT_EQ(FWindow->Config()->ToDevice(), expected);
  EXPECT_TRUE(WaitUntil([&] { return !FWindow->IsSaveTinted(); }));
  EXPECT_TRUE(FPrompts.Texts("error").empty());
}

// A KX-21 round through the window: its frame comes from the version report,
// reads the device's image, and a zone type and an event code chosen in it
// reach the device.
TEST_F(WindowSimTest, Kx21EndToEnd) {
  const std::string original = ReadFixture("kx21_full.bin");
  ASSERT_EQ(original.size(), 186u);
  TSimOptions options;
  // The reported hardware version decides which frame is built: 5.2 gives TfrmKX21.
  options.HwMajor = 5;
  options.HwMinor = 2;
  options.SwMajor = 1;
  options.SwMinor = 3;
  options.Image = original;
  Start(options);
  ConnectAndLogIn();
  QWidget* frame = FWindow->Editor();
  ASSERT_NE(frame, nullptr);
  EXPECT_STREQ(frame->metaObject()->className(), "TfrmKX21");
  EXPECT_EQ(FWindow->lblVersion->text(), U("KX-21 v 5.2    FirmWare v 1.3"));

  FWindow->btnConfigRead->click();
  ASSERT_TRUE(
      WaitUntil([&] { return FPrompts.Shown("plain", U("Конфигурация прочитана успешно!")); }));
  EXPECT_EQ(frame->findChild<QLineEdit*>("edtPhone1")->text(), "+375291234567");
  // The largest 16-bit value, which a signed reading would show as -1.
  EXPECT_EQ(frame->findChild<QLineEdit*>("edtPort2")->text(), "65535");
  auto* zoneType1 = frame->findChild<QComboBox*>("cbxZoneType1");
  ASSERT_NE(zoneType1, nullptr);
  EXPECT_EQ(zoneType1->currentText(), U("Постановочная импульс"));
  auto* codes = frame->findChild<TEventCodeList*>("vtr1");
  ASSERT_NE(codes, nullptr);
  EXPECT_EQ(codes->Codes()->index(19, 1).data().toString(), "FF");

  zoneType1->setCurrentIndex(0);  // "Круглосуточная"
  frame->show();
  codes->EditCode(0);  // "Включение питания", byte 96
  QComboBox* list = codes->Editor()->Combo();
  ASSERT_NE(list, nullptr);
  list->setCurrentIndex(list->findText("3E"));
  // Return confirms the choice in the inline editor; the byte at 96 below shows that it was taken
  // over.
  QTest::keyClick(list, Qt::Key_Return);

  std::string expected = original;
  // The entry at index 0 of the list is stored as 1, so the list index is not the device's value.
  // The other bytes must stay as they were read.
  expected[20] = 1;     // zone 1 type "Круглосуточная"
  expected[96] = 0x3E;  // the chosen code
  FWindow->btnConfigSave->click();
  ASSERT_TRUE(
      WaitUntil([&] { return FPrompts.Shown("plain", U("Конфигурация записана успешно!")); }));
  EXPECT_EQ(FSim->LastWrittenImage(), expected);
  EXPECT_TRUE(FPrompts.Texts("error").empty());
}

// A KX-22 key presented at the device's reader after the login: the window
// hands the notification to the frame, the technician stores it in the line
// offered first, and the image written back carries it in that slot.
TEST_F(WindowSimTest, Kx22KeyEndToEnd) {
  TSimOptions options;
  options.HwMajor = 6;
  options.HwMinor = 1;
  options.SwMajor = 2;
  options.SwMinor = 2;  // variant 0: 300 bytes
  // The simulator presents this key by itself once the login is done, so the dialog handler is set
  // before Start().
  options.KeysAfterLogin = {std::string("\x11\x22\x33\x44\x55\x66", 6)};
  QString asked;
  FPrompts.OnExec = [&](QDialog& dialog) {
    auto* select = dynamic_cast<TfrmSelect*>(&dialog);
    // A dialog of another kind is rejected, which leaves "asked" empty and makes the wait below
    // fail.
    if (select == nullptr) return int(QDialog::Rejected);
    asked = select->lblSelect->text();
    EXPECT_EQ(select->cbxSelect->currentText(), "1");
    return int(QDialog::Accepted);
  };
  Start(options);
  ConnectAndLogIn();
  QWidget* frame = FWindow->Editor();
  ASSERT_NE(frame, nullptr);
  EXPECT_STREQ(frame->metaObject()->className(), "TfrmKX22");
  // The handler fills "asked", so a text here means that the key came through the window and the
  // frame put its question.
  ASSERT_TRUE(WaitUntil([&] { return !asked.isEmpty(); }));
  EXPECT_EQ(asked, U("Сохранить ключ 112233445566 ?"));
  auto* keys = frame->findChild<QTableWidget*>("lstKeys");
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->item(0, 0)->text(), "112233445566");

  FWindow->btnConfigSave->click();
  ASSERT_TRUE(
      WaitUntil([&] { return FPrompts.Shown("plain", U("Конфигурация записана успешно!")); }));
  const std::string written = FSim->LastWrittenImage();
  ASSERT_EQ(written.size(), 300u);
  // The first key slot is bytes 216 to 221. The next begins at 216 + 6 = 222 and must still be
  // empty, so the key was stored once.
  EXPECT_EQ(written.substr(216, 6), "\x11\x22\x33\x44\x55\x66");
  EXPECT_EQ(written.substr(222, 6), std::string(6, '\0'));
}

TEST_F(WindowSimTest, AnOverlongFieldIsReportedAndNothingIsSent) {
  TFakeFactory factory;
  Start({}, factory.Factory());
  ConnectAndLogIn();
  // Makes the fake editor report a field that does not fit. The error box is expected as soon as
  // the click returns, before any exchange.
  Fake(*FWindow)->TooLong = true;
  FWindow->btnConfigSave->click();
  ASSERT_EQ(FPrompts.Texts("error").size(), 1u);
  EXPECT_TRUE(FPrompts.Texts("error")[0].contains(U("Телефон 1")));
  const std::size_t before = FSim->Requests().size();
  // A write queued by mistake would go out among these requests, so the log is searched after
  // them. With position 0, rfind() can match at the start alone, which makes it a prefix test.
  ASSERT_TRUE(WaitUntil([&] { return FSim->Requests().size() >= before + 3; }));
  for (const std::string& request : FSim->Requests())
    EXPECT_NE(request.rfind("<config<#", 0), 0u) << "a write was sent";
}

TEST_F(WindowSimTest, ThePasswordChangeSendsTheNewPassword) {
  Start();
  ConnectAndLogIn();
  FPrompts.OnExec = [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), U("Новый пароль доступа"));
    dialog.findChild<QLineEdit*>("edtCurrPass")->setText("9072");
    dialog.findChild<QLineEdit*>("edtNewPass")->setText("4321");
    dialog.findChild<QLineEdit*>("edtNewPassCheck")->setText("4321");
    auto* ok = dialog.findChild<QPushButton*>("btnOk");
    // The button is enabled when the current password is right and both new entries agree, so the
    // dialog itself has accepted the input.
    EXPECT_TRUE(ok != nullptr && ok->isEnabled());
    return int(QDialog::Accepted);
  };
  FWindow->btnChangePass->click();
  // The window takes the new password over at once; the device has it after the request has gone
  // through, hence the wait.
  EXPECT_EQ(FWindow->Password(), "4321");
  ASSERT_TRUE(WaitUntil([&] { return FSim->Password() == "4321"; }));
  EXPECT_EQ(Count(FSim->Requests(), "<password<4321>>"), 1);
}

// "<" or ">" would end the frame early and set another password than the one
// typed, and a leading "#" makes the device read a binary frame: the change is
// refused and the device keeps its password.
TEST_F(WindowSimTest, APasswordThatCannotBeSentAsTypedIsRefused) {
  Start();
  ConnectAndLogIn();
  struct {
    const char* Typed;
    // Typing ">" has to bring up the text that names "<", as one message covers both brackets.
    const char* Said;  // a part of the error box's text
  } const cases[] = {{"12>4", "\"<\""}, {"#123", "#"}};
  for (const auto& c : cases) {
    // Emptied for each case, so that exactly one error box belongs to it.
    FPrompts.Boxes.clear();
    FPrompts.OnExec = [&c](QDialog& dialog) {
      dialog.findChild<QLineEdit*>("edtCurrPass")->setText("9072");
      dialog.findChild<QLineEdit*>("edtNewPass")->setText(c.Typed);
      dialog.findChild<QLineEdit*>("edtNewPassCheck")->setText(c.Typed);
      return int(QDialog::Accepted);
    };
    FWindow->btnChangePass->click();
    ASSERT_EQ(FPrompts.Texts("error").size(), 1u) << c.Typed;
    EXPECT_TRUE(FPrompts.Texts("error")[0].contains(c.Said)) << c.Typed;
    EXPECT_EQ(FWindow->Password(), "9072");
  }
  const std::size_t before = FSim->Requests().size();
  // Two further requests leave time for a change sent by mistake to reach the log.
  ASSERT_TRUE(WaitUntil([&] { return FSim->Requests().size() >= before + 2; }));
  for (const std::string& request : FSim->Requests())
    EXPECT_NE(request.rfind("<password<", 0), 0u) << "a password change was sent";
  EXPECT_EQ(FSim->Password(), "9072");
}

// The login dialog refuses what it cannot send as typed and stays open for
// another try.
TEST_F(WindowSimTest, ALoginPasswordThatCannotBeSentAsTypedIsRefused) {
  TSimOptions options;
  options.Password = "1234";
  Start(options);
  FWindow->btnConnect->click();
  ASSERT_TRUE(WaitUntil(
      [&] { return FWindow->LoginDialog() != nullptr && FWindow->LoginDialog()->isVisible(); }));
  TfrmLogin* dialog = FWindow->LoginDialog();
  // The last holds a character the device's code page lacks.
  for (const char* typed : {"#1234", "12<4", "1\xE4\xB8\xAD"}) {
    FPrompts.Boxes.clear();
    dialog->edtPass->setText(QString::fromUtf8(typed));
    dialog->btnOK->click();
    EXPECT_EQ(FPrompts.Texts("error").size(), 1u) << typed;
    EXPECT_EQ(FWindow->LoginDialog(), dialog) << typed;
  }
  RunFor(500);
  // The one login allowed in the log is the automatic try with the default password, made before
  // the dialog appeared.
  for (const std::string& request : FSim->Requests())
    EXPECT_TRUE(request.rfind("<login<", 0) != 0 || request == "<login<9072>>")
        << "sent: " << request;
  EXPECT_EQ(FWindow->LinkState(), lsAwaitingLogin);
  dialog->edtPass->setText("1234");
  dialog->btnOK->click();
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsLoggedIn; }));
}

TEST_F(WindowSimTest, ADeviceWithoutGidGetsTheProposedOne) {
  TSimOptions options;
  // The minor version is a number of its own: 9.10 comes after 9.3 and is not 9.1. This hardware
  // is asked for its GID, which the simulator does not have yet.
  options.HwMinor = 10;  // 9.10
  Start(options);
  QString proposed;
  FPrompts.OnExec = [&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), U("Введите GID"));
    proposed = dialog.findChild<QLineEdit*>("edtGID")->text();
    return int(QDialog::Accepted);
  };
  ConnectAndLogIn();
  ASSERT_TRUE(WaitUntil([&] { return !FPrompts.Texts("plain").empty(); }));
  EXPECT_EQ(proposed, "030B00000001");
  EXPECT_EQ(FPrompts.Texts("plain"), std::vector<QString>{U("GID записан успешно!")});
  EXPECT_EQ(FSim->Gid(), std::string("\x03\x0B\x00\x00\x00\x01", 6));
  // The count 7 covers the six GID bytes and the one byte after them. The payload holds zeros and
  // a 3C, which is "<" itself, so the string needs its explicit length of 21.
  EXPECT_EQ(
      Count(FSim->Requests(), std::string("<producer<#\x07\x03\x0B\x00\x00\x00\x01\x3C>>", 21)), 1);
  // The label gains the GID in a later step than the message, so it is waited for.
  ASSERT_TRUE(WaitUntil([&] { return FWindow->lblVersion->text().contains("GID"); }));
  EXPECT_EQ(FWindow->lblVersion->text(), U("KX-41 v 9.10    FirmWare v 2.5 GID 030B00000001"));
}

TEST_F(WindowSimTest, OtherHardwareIsNeverAskedForItsGid) {
  Start();  // 9.3
  ConnectAndLogIn();
  RunFor(500);
  // The prefix matches a request for the GID as well as one that writes it.
  for (const std::string& request : FSim->Requests())
    EXPECT_NE(request.rfind("<producer<", 0), 0u) << "asked for the GID";
}

}  // namespace

namespace {

// The window's exchange log holds the polls, the login with its password
// hidden, and the link events.
TEST(WindowLog, TheExchangeLogHidesThePassword) {
  QTemporaryDir dir;
  const std::string path = QDir(dir.path()).filePath("exchange.log").toStdString();
  TSimDevice device;
  TRecordingPrompts prompts;
  {
    // The block ends the window and then the log, in reverse order of declaration. The window
    // holds a pointer to the log, so the log must outlive it, and the log must be gone before its
    // file is read below.
    TExchangeLog log(path);
    ASSERT_TRUE(log.IsOpen());
    // Built without the fixture: the function passed in is the port list, here the simulator's
    // path alone, so the click connects without a menu.
    TfrmMain window(&prompts, [&] { return std::vector<std::string>{device.Path()}; });
    window.SetExchangeLog(&log);
    window.btnConnect->click();
    ASSERT_TRUE(WaitUntil([&] { return window.LinkState() == lsLoggedIn; }));
    window.btnConnect->click();  // disconnect
  }
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The mark before each entry tells its kind: "#" is a link event, ">" was sent to the device and
  // "<" came from it.
  EXPECT_NE(text.find(" # port opened " + device.Path()), std::string::npos) << text;
  EXPECT_NE(text.find(" > <version<?>>"), std::string::npos);
  EXPECT_NE(text.find(" < <version<"), std::string::npos);
  EXPECT_NE(text.find(" > <login<****>>"), std::string::npos);
  EXPECT_NE(text.find(" # closed"), std::string::npos);
  // The whole log is searched, so the password must not show up in any other line either.
  EXPECT_EQ(text.find("9072"), std::string::npos);
}

}  // namespace
