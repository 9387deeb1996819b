// Identification, configuration replies and the file flows of the window,
// driven through its dispatcher without a device.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>

#include "editors/config_file.h"
#include "editors/kx4x/kx41_config.h"
#include "link/codec.h"
#include "recording_prompts.h"
#include "window_helpers.h"

namespace {

// Exercises the main window by handing device replies straight to its dispatcher and pressing its
// import, export and report buttons, then checks the label, the editor frame, the message boxes
// and the files written. A test first builds the window with Make, then usually sends a version
// report, because that is what puts an editor in place for the later steps. File names and answers
// are queued in FPrompts before a press, and the boxes shown are read back from it afterwards.
// SavedJson, the configuration last taken as saved, is compared with the editor's JSON to tell
// whether a read, save or load counted.
QString U(const char* text) {
  return QString::fromUtf8(text);
}

// Returns an empty string when the file cannot be opened, so a missing file and an empty one look
// the same to the caller. Tests that care check existence first or look for content.
std::string ReadText(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// Returns void because a gtest ASSERT needs a void function. A failed open leaves only this
// helper: the failure is recorded, but the calling test runs on.
void WriteText(const QString& path, const std::string& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.data(), qint64(text.size()));
}

// gtest builds a new fixture for each test, so folder, prompts and window are not shared between
// tests. FWindow stays null until Make is called.
class WindowFilesTest : public ::testing::Test {
 protected:
  // A window whose editors are fakes (`fake`) or the real frames.
  void Make(bool fake) {
    // The port list is empty, so no test here depends on a serial port. An empty TEditorFactory
    // leads the window to its real frames.
    FWindow = std::make_unique<TfrmMain>(
        &FPrompts, [] { return std::vector<std::string>{}; },
        fake ? FFactory.Factory() : TEditorFactory{});
  }
  QString Path(const char* name) const { return FDir.filePath(name); }
  // A configuration file for the given versions.
  QString FileFor(const char* name, const std::string& hw, const std::string& sw,
                  const std::string& json = "{\"phone\":\"55\"}") {
    // The versions go into the file beside the members of `json`. The path is returned so that a
    // call can stand directly in FPrompts.Files.
    WriteText(Path(name), RenderConfigFile(json, {hw, sw}));
    return Path(name);
  }

  QTemporaryDir FDir;
  TFakeFactory FFactory;
  TRecordingPrompts FPrompts;
  // Declared last so that it is destroyed first: the window holds a pointer to FPrompts, which
  // must outlive it.
  std::unique_ptr<TfrmMain> FWindow;
};

// One window receives a series of reports. The same versions keep the editor, other versions
// replace it, and versions nothing serves remove it.
TEST_F(WindowFilesTest, VersionReportsCreateKeepAndReplaceTheEditor) {
  Make(true);
  // The arguments run firmware minor, firmware major, hardware minor, hardware major: 05 02 03 09
  // is firmware 2.5 on hardware 9.3.
  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x03, 0x09));
  EXPECT_EQ(FWindow->lblVersion->text(), U("KX-41 v 9.3    FirmWare v 2.5"));
  EXPECT_EQ(FWindow->DeviceTitle(), U("KX-41 v 9.3    FirmWare v 2.5"));
  ASSERT_NE(Fake(*FWindow), nullptr);
  TEditorFrame* first = FWindow->Editor();
  EXPECT_EQ(Fake(*FWindow)->Variant, 0);
  EXPECT_EQ(first->parentWidget(), FWindow->pnlKX);
  EXPECT_TRUE(FWindow->btnExport->isEnabled());
  EXPECT_FALSE(FWindow->btnConfigRead->isEnabled());  // not logged in
  EXPECT_EQ(FWindow->LinkState(), lsDisconnected);

  // The edit marks this editor. A repeated report must neither build a new frame nor reset the old
  // one, or a technician's unsaved changes would be lost; the factory's count therefore stays at
  // one.
  Fake(*FWindow)->Json = "{\"phone\":\"edited\"}";
  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x03, 0x09));
  EXPECT_EQ(FWindow->Editor(), first);
  EXPECT_EQ(Fake(*FWindow)->Json, "{\"phone\":\"edited\"}");
  EXPECT_EQ(FFactory.Kinds.size(), 1u);

  // The minor byte 0x0A is shown in decimal, as 9.10. The kind is KX41 again but the variant goes
  // from 0 to 2, and that alone calls for a second frame from the factory.
  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x0A, 0x09));  // 9.10, firmware 2.5
  EXPECT_EQ(FWindow->lblVersion->text(), U("KX-41 v 9.10    FirmWare v 2.5"));
  ASSERT_NE(Fake(*FWindow), nullptr);
  EXPECT_EQ(Fake(*FWindow)->Variant, 2);
  EXPECT_EQ(FFactory.Kinds, (std::vector<TEditorKind>{TEditorKind::KX41, TEditorKind::KX41}));

  EXPECT_TRUE(FWindow->lblNoEditor->isHidden());
  // Firmware 2.1 on hardware 3.0 has no editor, so the title falls back to a general word for the
  // device and Editor and Config both become null.
  FWindow->DispatchReply(VersionReply(0x01, 0x02, 0x00, 0x03));
  EXPECT_EQ(FWindow->lblVersion->text(), U("Прибор v3.0    FirmWare v 2.1"));
  // Not a blank panel: what the device said, and that nothing serves it.
  EXPECT_FALSE(FWindow->lblNoEditor->isHidden());
  EXPECT_TRUE(FWindow->lblNoEditor->text().contains(U("аппаратную версию 3.0 и версию ПО 2.1")));
  EXPECT_TRUE(FWindow->lblNoEditor->text().contains(U("нет редактора")));
  EXPECT_EQ(FWindow->Editor(), nullptr);
  EXPECT_EQ(FWindow->Config(), nullptr);
  // The save button does not depend on an editor. Pressing it without one is answered with a
  // message, as WithoutAnEditorThereIsNothingToSave shows.
  EXPECT_TRUE(FWindow->btnExport->isEnabled());

  // A firmware major of two digits where a rule needs the minor: no editor, no stop.
  FWindow->DispatchReply(VersionReply(0x05, 0x0A, 0x0A, 0x09));
  EXPECT_EQ(FWindow->Editor(), nullptr);
  // The reported version is kept even though no editor was chosen: bytes 05 and 0A read as 10.5.
  EXPECT_EQ(FWindow->SwVersion(), "10.5");
}

TEST_F(WindowFilesTest, AVersionReportWhileLoggedInEnablesTheTransferButtons) {
  Make(true);
  // The state is set by hand, with no login exchanged. In the previous test the same kind of
  // report left the read button disabled, because the window was disconnected.
  FWindow->SetLinkState(lsLoggedIn);
  FWindow->DispatchReply(VersionReply(0x04, 0x01, 0x05, 0x07));  // KX-82
  EXPECT_EQ(FWindow->LinkState(), lsLoggedIn);
  EXPECT_EQ(FFactory.Kinds, std::vector<TEditorKind>{TEditorKind::KX82});
  EXPECT_TRUE(FWindow->btnConfigRead->isEnabled());
  EXPECT_TRUE(FWindow->btnConfigSave->isEnabled());
}

// Every device the version table names gets its own frame from the registry,
// initialised with its variant.
TEST_F(WindowFilesTest, EachDeviceGetsItsFrame) {
  // The fields stand in the argument order of VersionReply. Hardware alone does not decide the
  // frame: 9.3 gives TfrmKX41 with firmware 2.5, TfrmKX42 with 3.1 or 4.1, and TfrmKX43 with 5.12.
  struct {
    std::uint8_t SwMinor, SwMajor, HwMinor, HwMajor;
    const char* Frame;
  } const cases[] = {
      {2, 5, 2, 5, "TfrmKX21"},  {1, 2, 1, 6, "TfrmKX22"},  {5, 2, 3, 9, "TfrmKX41"},
      {1, 4, 3, 9, "TfrmKX42"},  {1, 3, 3, 9, "TfrmKX42"},  {12, 5, 3, 9, "TfrmKX43"},
      {9, 5, 10, 9, "TfrmKX44"}, {5, 5, 10, 9, "TfrmKX44"}, {5, 1, 5, 7, "TfrmKX81"},
      {4, 1, 5, 7, "TfrmKX82"},
  };
  // A single window serves all rows, so each report after the first meets the frame left by the
  // row before.
  Make(false);
  for (const auto& c : cases) {
    FWindow->DispatchReply(VersionReply(c.SwMinor, c.SwMajor, c.HwMinor, c.HwMajor));
    ASSERT_NE(FWindow->Editor(), nullptr) << c.Frame;
    // Editor() returns the base type; the meta-object gives the class name of the real frame
    // behind it.
    EXPECT_STREQ(FWindow->Editor()->metaObject()->className(), c.Frame);
    EXPECT_EQ(FWindow->Editor()->parentWidget(), FWindow->pnlKX) << c.Frame;
    // Initialised: its configuration renders, and a file of it loads back.
    const std::string json = FWindow->Config()->ToJson();
    EXPECT_TRUE(FWindow->Config()->FromJson(json)) << c.Frame;
    // Its pages fit the panel's width (they only ever scroll vertically).
    FWindow->show();
    for (auto* scroll : FWindow->Editor()->findChildren<QScrollArea*>())
      EXPECT_LE(scroll->widget()->minimumSizeHint().width(), FWindow->pnlKX->width())
          << c.Frame << " " << scroll->objectName().toStdString();
  }
}

TEST_F(WindowFilesTest, TheRealKx41FrameIsPlacedBelowTheTitleStrip) {
  Make(false);
  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x03, 0x09));
  ASSERT_NE(FWindow->Editor(), nullptr);
  EXPECT_STREQ(FWindow->Editor()->metaObject()->className(), "TfrmKX41");
  // The frame starts at y = 41 and is 41 shorter than the panel, so its lower edge still meets the
  // panel's. A panel 500 high would leave it 459.
  EXPECT_EQ(FWindow->Editor()->geometry(),
            QRect(0, 41, FWindow->pnlKX->width(), FWindow->pnlKX->height() - 41));
  // The page fits the panel's width (it only ever scrolls vertically).
  auto* scroll = FWindow->Editor()->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  FWindow->show();
  // Measured against the viewport, which is what remains of the scroll area once its border and
  // any visible vertical bar are taken off.
  EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
}

TEST_F(WindowFilesTest, ConfigurationRepliesReachOnlyAnEditor) {
  Make(true);
  FWindow->DispatchReply("<config><ok>");  // no editor: dropped
  FWindow->DispatchReply("<config><error>7");
  EXPECT_TRUE(FPrompts.Boxes.empty());

  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x03, 0x09));
  // The fake now refuses the image with the text "bad image", which must turn up as the second
  // line of the box. A refused read must not count as saved either.
  Fake(*FWindow)->RefuseImage = true;
  FWindow->DispatchReply("<config><config>abc");
  ASSERT_EQ(FPrompts.Boxes.size(), 1u);
  EXPECT_EQ(FPrompts.Boxes[0].Kind, "error");
  EXPECT_EQ(FPrompts.Boxes[0].Caption, U("Ошибка"));
  EXPECT_EQ(FPrompts.Boxes[0].Text, U("Ошибка чтения конфигурации !\nbad image"));
  EXPECT_EQ(FWindow->SavedJson(), "");

  Fake(*FWindow)->RefuseImage = false;
  // The zero byte is added as a character because a literal would end at it. The payload is the
  // three bytes 00 78 FF, which must reach the editor unchanged, zero and high byte included.
  FWindow->DispatchReply(std::string("<config><config>") + '\0' + "x\xff");
  EXPECT_EQ(Fake(*FWindow)->Image, std::string("\0x\xff", 3));
  // After a successful read the editor's configuration counts as saved.
  EXPECT_EQ(FWindow->SavedJson(), Fake(*FWindow)->Json);

  // The detail comes from the device in Windows-1251.
  FWindow->DispatchReply("<config><error>\xce\xf8\xe8\xe1\xea\xe0");
  // The decoded detail stands between the fixed words and the exclamation mark. The last box is
  // taken because the successful read may have left one before it.
  EXPECT_EQ(FPrompts.Texts("plain").back(), U("Ошибка записи конфигурации Ошибка !"));
}

// What the device sent is checked before the editor takes it: a short image
// or a checksum that does not match fails the read with its reason, and the
// editor and the saved state stay as they were.
TEST_F(WindowFilesTest, AReadImageIsCheckedBeforeTheEditorTakesIt) {
  Make(false);
  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x03, 0x09));
  ASSERT_NE(FWindow->Config(), nullptr);
  // A separate configuration object plays the device. Its phone number differs from what the
  // window's editor holds, so a read that was taken can be told from one that was refused.
  TKX41Config device;
  device.Init(0);
  device.Data().Channels.Phone[0] = "+791612345678";
  const std::string image = device.ToDevice();
  // The checksum is computed over the unaltered image. The rows below can then damage either the
  // image or this byte while the other stays right.
  const char crc = static_cast<char>(Crc8(image));
  const std::string before = FWindow->Config()->ToJson();

  // The row that succeeds must stay last. It changes both the editor and SavedJson, while the
  // failing rows expect the editor as it was at the start and SavedJson still empty.
  struct {
    const char* Name;
    std::string Payload;
    const char* Reason;  // a part of the second line; nullptr: the read succeeds
  } const cases[] = {
      {"short", image.substr(0, 10), "10"},
      {"empty", "", "194"},
      {"flipped checksum", image + static_cast<char>(crc ^ 0x01), "0x"},
      {"flipped bit",
       image.substr(0, 30) + static_cast<char>(image[30] ^ 0x04) + image.substr(31) + crc, "0x"},
      {"with checksum", image + crc, nullptr},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so that the count of one below covers this read alone.
    FPrompts.Boxes.clear();
    FWindow->DispatchReply("<config><config>" + c.Payload);
    ASSERT_EQ(FPrompts.Boxes.size(), 1u) << c.Name;
    const TBox& box = FPrompts.Boxes[0];
    if (c.Reason == nullptr) {
      EXPECT_EQ(box.Text, U("Конфигурация прочитана успешно!")) << c.Name;
      EXPECT_EQ(FWindow->Config()->ToJson(), device.ToJson()) << c.Name;
      continue;
    }
    EXPECT_EQ(box.Kind, "error") << c.Name;
    // The box has exactly two lines: the fixed heading, then the reason, in which the row's part
    // is looked for.
    const QStringList lines = box.Text.split('\n');
    ASSERT_EQ(lines.size(), 2) << c.Name;
    EXPECT_EQ(lines[0], U("Ошибка чтения конфигурации !")) << c.Name;
    EXPECT_TRUE(lines[1].contains(U(c.Reason))) << c.Name << ": " << lines[1].toStdString();
    EXPECT_EQ(FWindow->Config()->ToJson(), before) << c.Name;
    EXPECT_EQ(FWindow->SavedJson(), "") << c.Name;
  }
}

// Files no configuration tool wrote (nested without end, or huge) are
// refused like any bad file, and the editor keeps what it holds.
TEST_F(WindowFilesTest, DeepOrHugeFilesAreRefusedWithoutHarm) {
  Make(false);
  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x03, 0x09));
  ASSERT_NE(FWindow->Config(), nullptr);
  const std::string before = FWindow->Config()->ToJson();
  const std::size_t depth = 50000;
  // The brackets are balanced and the versions match the device, so the 50000 levels of nesting
  // are the only ground left for refusing this file.
  WriteText(Path("deep.cfg"), "{\"versionhw\":\"9.3\",\"versionsw\":\"2.5\",\"a\":" +
                                  std::string(depth, '[') + std::string(depth, ']') + ",\"b\":0}");
  // Valid JSON padded far beyond any configuration.
  WriteText(Path("huge.cfg"),
            RenderConfigFile(before, {"9.3", "2.5"}) + std::string(8u << 20, ' '));

  // The length is given because zero bytes would end the text early. The literal is split after 7F
  // because the E of ELF is a hexadecimal digit and would be read as part of the escape.
  WriteText(Path("binary.cfg"), std::string("\x7F"
                                            "ELF\x02\x01\x01\x00{\"\xFF\xFE\x00",
                                            14));

  // One name is meant for each of the three presses, in this order. The first two are refused with
  // plain boxes that give the reason, the huge one with an error box, so the two kinds are checked
  // apart.
  FPrompts.Files = {Path("deep.cfg"), Path("binary.cfg"), Path("huge.cfg")};
  FWindow->btnImportClick();
  FWindow->btnImportClick();
  // The box, then why: the technician can tell a broken file from a hostile one.
  EXPECT_EQ(FPrompts.Texts("plain"),
            (std::vector<QString>{
                U("Формат файла конфигурации неверный!\nВложенность данных в файле больше 64 "
                  "уровней"),
                U("Формат файла конфигурации неверный!\nТекст файла не является JSON (ошибка "
                  "около байта 1)")}));
  FWindow->btnImportClick();
  ASSERT_EQ(FPrompts.Texts("error").size(), 1u);
  // After three refusals the editor still renders the same JSON as before the first.
  EXPECT_EQ(FWindow->Config()->ToJson(), before);
}

TEST_F(WindowFilesTest, SavingFixesTheExtensionAndAddsTheVersions) {
  Make(false);
  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x03, 0x09));
  // All three names must end as conf.cfg: a foreign extension is replaced, an upper-case one put
  // in lower case, and a missing one added.
  for (const char* chosen : {"conf.txt", "conf.CFG", "conf"}) {
    SCOPED_TRACE(chosen);
    // Removed before each round, so the file found afterwards was written by this press and no
    // question about overwriting arises.
    QFile::remove(Path("conf.cfg"));
    FPrompts.Files = {Path(chosen)};
    FWindow->btnExport->click();
    ASSERT_TRUE(QFileInfo::exists(Path("conf.cfg")));
    EXPECT_FALSE(QFileInfo::exists(Path("conf.txt")));
    const auto file = nlohmann::ordered_json::parse(ReadText(Path("conf.cfg")));
    EXPECT_EQ(file.at("versionhw"), "9.3");
    EXPECT_EQ(file.at("versionsw"), "2.5");
    const auto editor = nlohmann::ordered_json::parse(FWindow->Config()->ToJson());
    // Each member the editor renders must be in the file with the same value; at() throws if one
    // is missing, which also fails the test.
    for (const auto& member : editor.items()) EXPECT_EQ(file.at(member.key()), member.value());
    EXPECT_EQ(FWindow->SavedJson(), FWindow->Config()->ToJson());
  }
  EXPECT_TRUE(FPrompts.Texts("confirm").empty());
}

TEST_F(WindowFilesTest, AnExistingFileIsReplacedOnlyAfterYes) {
  Make(true);
  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x03, 0x09));
  WriteText(Path("old.cfg"), "old");

  FPrompts.Files = {Path("old.cfg")};
  // The technician answers No: the old content stays, and the configuration does not count as
  // saved.
  FPrompts.Answers = {false};
  FWindow->btnExportClick();
  ASSERT_EQ(FPrompts.Texts("confirm"), std::vector<QString>{U("Файл уже существует, переписать?")});
  EXPECT_EQ(FPrompts.Boxes.back().Caption, U("Подтверждение"));
  EXPECT_EQ(ReadText(Path("old.cfg")), "old");
  EXPECT_EQ(FWindow->SavedJson(), "");

  FPrompts.Files = {Path("old.cfg")};
  FPrompts.Answers = {true};
  FWindow->btnExportClick();
  // The old content was just "old", so finding a "phone" member proves that the file was
  // rewritten.
  EXPECT_NE(ReadText(Path("old.cfg")).find("\"phone\""), std::string::npos);
  EXPECT_EQ(FWindow->SavedJson(), Fake(*FWindow)->Json);
}

TEST_F(WindowFilesTest, AFailedSaveIsReportedAndNotTakenAsSaved) {
  Make(true);
  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x03, 0x09));
  // A folder cannot be opened for writing as a file. The Yes queued below answers a question about
  // overwriting, so it is the write itself that has to fail.
  ASSERT_TRUE(QDir(FDir.path()).mkdir("taken.cfg"));  // a folder where the file should go
  FPrompts.Files = {Path("taken.cfg")};
  FPrompts.Answers = {true};
  FWindow->btnExportClick();
  ASSERT_EQ(FPrompts.Texts("error").size(), 1u);
  EXPECT_FALSE(FPrompts.Texts("error")[0].isEmpty());
  EXPECT_TRUE(QFileInfo(Path("taken.cfg")).isDir());
  EXPECT_EQ(FWindow->SavedJson(), "");

  FPrompts.Boxes.clear();
  // A second way to fail: the parent folder does not exist. Again an error box appears and nothing
  // counts as saved.
  FPrompts.Files = {FDir.filePath("no-such-folder/conf.cfg")};
  FWindow->btnExportClick();
  EXPECT_EQ(FPrompts.Texts("error").size(), 1u);
  EXPECT_EQ(FWindow->SavedJson(), "");
}

// Make alone gives no editor; that takes a version report or an opened file. The answer is an
// information box, not an error.
TEST_F(WindowFilesTest, WithoutAnEditorThereIsNothingToSave) {
  Make(true);
  FWindow->btnExportClick();
  ASSERT_EQ(FPrompts.Boxes.size(), 1u);
  EXPECT_EQ(FPrompts.Boxes[0].Kind, "information");
  EXPECT_EQ(FPrompts.Boxes[0].Text, U("Нет конфигурации для сохранения."));
}

TEST_F(WindowFilesTest, AFileOpenedWhileDisconnectedChoosesTheEditor) {
  Make(false);
  // A second window, without prompts, is used only to render what a 9.3 / 2.5 editor starts with.
  // It is gone when the lambda returns, and just the string is kept.
  const std::string json = [] {
    TfrmMain source(nullptr, [] { return std::vector<std::string>{}; });
    source.SelectDeviceEditor("9.3", "2.5");
    return source.Config()->ToJson();
  }();
  // No version report was sent, so the versions in the file are what the window has to choose an
  // editor by.
  FPrompts.Files = {FileFor("kx41.cfg", "9.3", "2.5", json)};
  FWindow->btnImport->click();
  ASSERT_NE(FWindow->Editor(), nullptr);
  EXPECT_STREQ(FWindow->Editor()->metaObject()->className(), "TfrmKX41");
  EXPECT_EQ(FWindow->lblVersion->text(), U("KX-41 v 9.3    FirmWare v 2.5"));
  EXPECT_EQ(FWindow->Config()->ToJson(), json);
  EXPECT_EQ(FWindow->SavedJson(), json);
  EXPECT_TRUE(FPrompts.Texts("plain").empty());
}

// The checks differ in weight: other hardware or a bad format refuses the file outright, while
// other firmware only leads to a question.
TEST_F(WindowFilesTest, OpeningChecksTheVersionsAgainstTheDevice) {
  Make(true);
  FWindow->SetLinkState(lsLoggedIn);
  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x03, 0x09));  // 9.3, 2.5
  FWindow->DispatchReply("<config><config>x");                   // saved: no question first
  // Kept to show that refused files leave this very frame in place; the pointer is valid only as
  // long as the window does not replace the editor.
  TFakeEditor* editor = Fake(*FWindow);

  // The file is for 9.10 and the device is 9.3. The refusal comes before the editor is handed
  // anything, so JsonLoads stays empty.
  FPrompts.Files = {FileFor("other-hw.cfg", "9.10", "2.5")};
  FWindow->btnImportClick();
  EXPECT_EQ(FPrompts.Texts("plain").back(),
            U("Конфигурация предназначена для другого устройства!"));
  EXPECT_TRUE(editor->JsonLoads.empty());
  EXPECT_EQ(FWindow->Editor(), editor);

  // Empty versions make the format wrong, and this box has no second line with a reason, unlike
  // the two cases that follow.
  FPrompts.Files = {FileFor("bad.cfg", "", "")};
  FWindow->btnImportClick();
  EXPECT_EQ(FPrompts.Texts("plain").back(), U("Формат файла конфигурации неверный!"));
  WriteText(Path("text.cfg"), "not json");
  FPrompts.Files = {Path("text.cfg")};
  FWindow->btnImportClick();
  EXPECT_TRUE(FPrompts.Texts("plain").back().startsWith(U("Формат файла конфигурации неверный!")));
  // A key given twice: which of the two would count is nobody's guess.
  WriteText(Path("twice.cfg"), R"({"versionhw":"9.3","versionsw":"2.5","pin":"1","pin":"2"})");
  FPrompts.Files = {Path("twice.cfg")};
  FWindow->btnImportClick();
  EXPECT_EQ(FPrompts.Texts("plain").back(),
            U("Формат файла конфигурации неверный!\nКлюч «pin» повторяется в файле"));
  EXPECT_TRUE(editor->JsonLoads.empty());

  FPrompts.Boxes.clear();
  // Changing the fake's JSON makes it differ from SavedJson, and that difference is what raises
  // the save question.
  editor->Json = "{\"phone\":\"edited\"}";  // unsaved, but the save question is answered No
  FPrompts.Files = {FileFor("other-sw.cfg", "9.3", "2.3")};
  // The answers go in the order of the questions: No to saving, then No to loading a 2.3 file on
  // firmware 2.5.
  FPrompts.Answers = {false, false};
  FWindow->btnImportClick();
  EXPECT_EQ(
      FPrompts.Texts("confirm"),
      (std::vector<QString>{U("Сохранить конфигурацию ?"),
                            U("Версия ПО не соотвествует версии конфигурации, Все равно загрузить "
                              "конфигурационный файл ?")}));
  EXPECT_TRUE(editor->JsonLoads.empty());
  EXPECT_EQ(FWindow->SavedJson(), "{\"phone\":\"edited\"}");  // the indication is cleared

  // One answer is enough this time. Declining to save made the edited state count as saved, so
  // only the firmware question is left.
  FPrompts.Files = {Path("other-sw.cfg")};
  FPrompts.Answers = {true};
  FWindow->btnImportClick();
  ASSERT_EQ(editor->JsonLoads.size(), 1u);
  // The editor is given the whole text of the file, version members included.
  EXPECT_EQ(editor->JsonLoads[0], ReadText(Path("other-sw.cfg")));
  EXPECT_EQ(FWindow->SavedJson(), editor->Json);
}

TEST_F(WindowFilesTest, ADeviceWithoutFirmwareVersionLoadsWithoutAsking) {
  Make(true);
  FWindow->SetLinkState(lsLoggedIn);
  // Firmware 0.0 stands for no version: the title leaves it out, and a file for 3.1 loads without
  // the mismatch question. The hardware, 9.10, still matches the file and still selects an editor.
  FWindow->DispatchReply(VersionReply(0x00, 0x00, 0x0A, 0x09));  // 9.10, "0.0"
  EXPECT_EQ(FWindow->lblVersion->text(), U("KX-41 v 9.10"));
  ASSERT_NE(Fake(*FWindow), nullptr);
  FWindow->DispatchReply("<config><config>x");
  FPrompts.Files = {FileFor("any-sw.cfg", "9.10", "3.1")};
  FWindow->btnImportClick();
  EXPECT_TRUE(FPrompts.Texts("confirm").empty());
  EXPECT_EQ(Fake(*FWindow)->JsonLoads.size(), 1u);
}

TEST_F(WindowFilesTest, ARefusedFileRestoresTheEditor) {
  Make(true);
  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x03, 0x09));
  TFakeEditor* editor = Fake(*FWindow);
  editor->Json = "{\"phone\":\"before\"}";
  // The fake records each load even while refusing it, so the list shows both the attempt and the
  // restoring that follows.
  editor->RefuseJson = true;
  FPrompts.Files = {FileFor("refused.cfg", "9.3", "2.5")};
  FWindow->btnImportClick();
  EXPECT_EQ(FPrompts.Texts("confirm"), std::vector<QString>{U("Сохранить конфигурацию ?")});
  EXPECT_EQ(FPrompts.Texts("plain"), std::vector<QString>{U("Ошибка загрузки конфигурации!")});
  // Entry 0 is the refused file, entry 1 the configuration held before, put back by a second load.
  ASSERT_EQ(editor->JsonLoads.size(), 2u);
  EXPECT_EQ(editor->JsonLoads[1], "{\"phone\":\"before\"}");
  EXPECT_EQ(FWindow->SavedJson(), "{\"phone\":\"before\"}");
}

// A file the real editor refuses says why, naming the member to mend.
TEST_F(WindowFilesTest, ARefusedFileSaysWhichMemberIsWrong) {
  Make(false);
  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x03, 0x09));
  ASSERT_NE(FWindow->Config(), nullptr);
  const std::string before = FWindow->Config()->ToJson();
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(before);
  // The rest is the editor's own rendering, so this one member, with a comma inside its second
  // quoted part, is all that can cause the refusal.
  j["apn"] = "\"internet\",\"mts,2024\",\"\"";
  FPrompts.Files = {FileFor("comma.cfg", "9.3", "2.5", j.dump())};
  FWindow->btnImportClick();
  ASSERT_EQ(FPrompts.Texts("plain").size(), 1u);
  const QStringList lines = FPrompts.Texts("plain")[0].split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], U("Ошибка загрузки конфигурации!"));
  EXPECT_TRUE(lines[1].contains(U("«apn»"))) << lines[1].toStdString();
  EXPECT_EQ(FWindow->Config()->ToJson(), before);
}

// A command answered with a damaged frame is reported; the link stays.
TEST_F(WindowFilesTest, AMalformedAnswerIsReported) {
  Make(true);
  FWindow->SetLinkState(lsLoggedIn);
  // The dispatcher receives this word in place of a proper reply and must answer with an error box
  // without dropping the login.
  FWindow->DispatchReply("malformed");
  EXPECT_EQ(FPrompts.Texts("error"),
            std::vector<QString>{U("Ответ прибора искажён: кадр неполный или неверный.")});
  EXPECT_EQ(FWindow->LinkState(), lsLoggedIn);
}

TEST_F(WindowFilesTest, GidReportsReplaceTheShownGidAndProposalsFollowTheLastOne) {
  Make(true);
  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x0A, 0x09));  // 9.10
  // Six zero bytes, built by count because a literal would end at the first one. A GID of zeros is
  // what makes the window open the dialog.
  const std::string zero(6, '\0');
  std::vector<QString> proposals;
  // One entry for each dialog expected: the first is accepted with this GID, the empty one stands
  // for Cancel. A third dialog would make at() throw.
  std::vector<QString> answers = {"000000000FFF", ""};
  FPrompts.OnExec = [&](QDialog& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>("edtGID");
    proposals.push_back(edit->text());
    const QString answer = answers.at(proposals.size() - 1);
    if (answer.isEmpty()) return int(QDialog::Rejected);
    edit->setText(answer);
    return int(QDialog::Accepted);
  };
  FWindow->DispatchReply("<producer><producer>" + zero);
  FWindow->DispatchReply("<producer><producer>" + zero);  // cancelled: nothing changes
  // The second proposal is the accepted GID plus one, counted in hexadecimal: 000000000FFF + 1 =
  // 000000001000.
  EXPECT_EQ(proposals, (std::vector<QString>{"030B00000001", "000000001000"}));

  // A GID that is not zero is shown without a dialog. The second report must replace the first in
  // the title, not be added after it.
  FWindow->DispatchReply(std::string("<producer><producer>") + "\x01\x02\x03\x04\x05\x06");
  FWindow->DispatchReply(std::string("<producer><producer>") + "\x0A\x0B\x0C\x0D\x0E\x0F");
  EXPECT_EQ(FWindow->lblVersion->text(), U("KX-41 v 9.10    FirmWare v 2.5 GID 0A0B0C0D0E0F"));

  FWindow->DispatchReply("<producer><error>");
  EXPECT_EQ(FPrompts.Texts("plain"), std::vector<QString>{U("Ошибка записи GID!")});

  // A cut answer is no GID: said, the shown one goes, and nothing is proposed over it.
  FWindow->DispatchReply(std::string("<producer><producer>") + "\x01\x02");
  EXPECT_EQ(FPrompts.Texts("error"),
            std::vector<QString>{U("Прибор сообщил GID не полностью: 2 байта из 6.")});
  EXPECT_EQ(FWindow->lblVersion->text(), U("KX-41 v 9.10    FirmWare v 2.5"));
  // Still two: neither the complete GIDs nor the cut one opened the dialog again.
  EXPECT_EQ(proposals.size(), 2u);
}

// The configuration sheet: a PDF from Qt's writer read back with pdftotext,
// and the same sheet as HTML; the button takes a free place, Ctrl+P presses it.
TEST_F(WindowFilesTest, TheSheetIsSavedAsPdfOrHtml) {
  Make(false);
  // No editor exists yet, so the press must end in a message instead of an empty sheet.
  FPrompts.Files = {};
  FWindow->btnReportClick();
  EXPECT_EQ(FPrompts.Texts("information"), std::vector<QString>{U("Нет конфигурации для листа.")});
  FPrompts.Boxes.clear();

  FWindow->DispatchReply(VersionReply(0x05, 0x02, 0x03, 0x09));  // KX-41 9.3, 2.5
  const std::string fixture = ReadText(QString(TW_FIXTURES_DIR) + "/kx41_full.cfg");
  ASSERT_TRUE(FWindow->Config()->FromJson(fixture));
  EXPECT_TRUE(FWindow->btnReport->isEnabled());
  EXPECT_EQ(FWindow->btnReport->shortcut(), QKeySequence(QKeySequence::Print));
  // A picture of its own, not one of the file buttons'.
  const QImage sheet = FWindow->btnReport->icon().pixmap(32, 32).toImage();
  EXPECT_FALSE(sheet.isNull());
  for (const QPushButton* other : {FWindow->btnExport, FWindow->btnImport})
    EXPECT_NE(sheet, other->icon().pixmap(32, 32).toImage()) << other->objectName().toStdString();
  // The window has not been shown, so isVisible() would be false for all of them; isVisibleTo
  // tells which would appear along with it. Direct children share one coordinate system, which
  // makes their geometries comparable.
  for (const QWidget* other : FWindow->pnl1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (other != FWindow->btnReport && other->isVisibleTo(FWindow.get())) {
      EXPECT_FALSE(other->geometry().intersects(FWindow->btnReport->geometry()))
          << other->objectName().toStdString();
    }

  FPrompts.Boxes.clear();
  // The extension of the chosen name decides the format: .pdf here, .html further down.
  FPrompts.Files = {Path("sheet.pdf")};
  FWindow->btnReportClick();
  EXPECT_TRUE(FPrompts.Texts("error").empty());
  EXPECT_TRUE(FPrompts.Texts("information").empty());
  const std::string pdf = ReadText(Path("sheet.pdf"));
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
#ifndef _WIN32
  // Read back with poppler's pdftotext, a Linux tool.
  QProcess pdftotext;
  // "-layout" keeps the arrangement of the page, and the final "-" sends the text to standard
  // output, where the test reads it.
  pdftotext.start("pdftotext", {"-layout", Path("sheet.pdf"), "-"});
  // Fails both when the tool cannot be started and when it takes longer than 30 seconds.
  ASSERT_TRUE(pdftotext.waitForFinished(30000)) << "pdftotext (poppler-utils) did not run";
  const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
  // The row of dots is expected where the PIN would stand, and "Лист 1 из 2" shows that this
  // fixture fills two pages.
  for (const char* expected :
       {"Конфигурация KX-41", "Параметры", "Телефоны ПЦН", "+375291234567", "internet.beeline.ru",
        "Шлейф 2", "••••", "9.3", "2.5", "Монтажник", "Адрес объекта", "Подпись", "Лист 1 из 2"})
    EXPECT_TRUE(text.contains(U(expected))) << expected << "\n" << text.toStdString();
  EXPECT_FALSE(text.contains("655F0466")) << "the PIN is printed";
#endif

  FPrompts.Files = {Path("sheet.html")};
  FWindow->btnReportClick();
  const std::string html = ReadText(Path("sheet.html"));
  // Searching backwards from position 0 can match only at the very start, so the doctype must be
  // the first thing in the file.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
  // Ties the number to its place: the first phone stands in the cell beside the row heading 1.
  EXPECT_NE(html.find(">1</th><td>+375291234567</td>"), std::string::npos);
  // The PIN must be absent from the HTML source as well, where hidden text would still be
  // readable.
  EXPECT_EQ(html.find("655F0466"), std::string::npos);
}

}  // namespace
