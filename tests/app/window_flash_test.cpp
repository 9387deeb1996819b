// The firmware dialog against a simulated device: the version question, the
// refusals that send nothing, the gauge and the two end messages, a refused
// block, the configuration after the firmware, and the HEX converter.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "editors/config_file.h"
#include "editors/kx_config.h"
#include "firmware_chain_cases.h"
#include "link/codec.h"
#include "recording_prompts.h"
#include "session/protocol.h"
#include "sim/sim_device.h"
#include "ui/flash_dialog.h"
#include "window_helpers.h"

namespace {

QString U(const char* text) {
  return QString::fromUtf8(text);
}

std::string Block(std::size_t size, char seed) {
  std::string block(size, '\0');
  for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<char>(seed + i * 7);
  return block;
}

std::string FwLine(const std::string& block) {
  return "<fw<" + HexEncode(block) + ">>\r\n";
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

class WindowFlashTest : public ::testing::Test {
 protected:
  void Start(std::uint8_t hwMinor, int errorAt = 0) {
    TSimOptions options;
    options.HwMinor = hwMinor;
    options.Gid = std::string("\x00\x00\x00\x00\x00\x07", 6);  // no GID question on 9.10
    options.NewSwMajor = 2;
    options.NewSwMinor = 6;
    options.FirmwareErrorAt = errorAt;
    FSim = std::make_unique<TSimDevice>(options);
    FPorts = {FSim->Path()};
    FWindow = std::make_unique<TfrmMain>(&FPrompts, [this] { return FPorts; });
    FWindow->SetConverterDir(FDir.path());
    FWindow->btnConnect->click();
    ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsLoggedIn; }));
  }
  QString Write(const QString& name, const std::string& text) {
    const QString path = FDir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    return path;
  }
  // Presses "Загрузить" with `file` chosen and runs until the dialog ends (or
  // a moment passes when it is not expected to).
  void Flash(const QString& file, bool withConfig = false) {
    FPrompts.Files.push_back(file);
    FPrompts.OnExec = [&, withConfig](QDialog& dialog) {
      auto& flash = dynamic_cast<TfrmFlash&>(dialog);
      FMaximum = -1;
      flash.chbSaveConfig->setChecked(withConfig);
      flash.btnFlashClick();
      FSending = flash.Sending();
      if (FSending) {
        FMaximum = flash.sgFlashProgress1->maximum();
        EXPECT_FALSE(flash.btnCancel->isEnabled());
        EXPECT_FALSE(flash.btnFlash->isEnabled());
        EXPECT_TRUE(WaitUntil([&] { return flash.Ended(); }));
      }
      return flash.result();
    };
    FWindow->btnFlash->click();
  }
  std::vector<std::string> SentAfterLogin() const {
    std::vector<std::string> sent;
    bool loggedIn = false;
    for (const std::string& request : FSim->Requests()) {
      if (loggedIn && request != "<version<?>>" && request != "<producer<?>>")
        sent.push_back(request);
      if (request == "<login<9072>>") loggedIn = true;
    }
    return sent;
  }

  QTemporaryDir FDir;
  std::unique_ptr<TSimDevice> FSim;
  std::vector<std::string> FPorts;
  TRecordingPrompts FPrompts;
  std::unique_ptr<TfrmMain> FWindow;
  int FMaximum = -1;
  bool FSending = false;
};

TEST_F(WindowFlashTest, AskedVersionChangeWritesEveryBlockAndLogsInAgain) {
  Start(10);  // hardware 9.10, firmware 2.5
  const std::vector<std::string> blocks = {Block(200, 1), Block(16, 2), Block(3, 3)};
  const QString file =
      Write("fw.dmp", "; build 118\r\n<version<9.10.2.6>>\r\n" + FwLine(blocks[0]) +
                          FwLine(blocks[1]) + FwLine(blocks[2]));
  FPrompts.Answers = {true};
  Flash(file);

  ASSERT_TRUE(FSending);
  EXPECT_EQ(FMaximum, 2);
  ASSERT_EQ(FPrompts.Texts("confirm"),
            std::vector<QString>{U("Смена прошивки с версии 2.5 на 2.6")});
  for (const TBox& box : FPrompts.Boxes)
    if (box.Kind == "confirm") {
      EXPECT_EQ(box.Caption, U("Подтверждение смены прошивки"));
    }
  EXPECT_EQ(FPrompts.Texts("information"), std::vector<QString>{U("Прошивка записана успешно!")});
  EXPECT_TRUE(FPrompts.Texts("error").empty());
  EXPECT_EQ(FSim->Firmware(), blocks[0] + blocks[1] + blocks[2]);

  const std::vector<std::string> sent = SentAfterLogin();
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(sent[0], "<init<>>");
  // 200 bytes and their checksum: 201 = 0xC9 0x01 in the seven-bit form.
  EXPECT_TRUE(StartsWith(sent[1], std::string("<fw<#\xC9\x01", 7)));
  EXPECT_EQ(sent[1], BinaryFrame("fw", blocks[0]));
  // The device restarted in its new firmware: logged in again, new versions read.
  ASSERT_TRUE(WaitUntil(
      [&] { return FWindow->LinkState() == lsLoggedIn && FWindow->SwVersion() == "2.6"; }));
  EXPECT_EQ(FWindow->FlashDialog(), nullptr);
}

// Whatever stands against the file, nothing reaches the device after the login.
TEST_F(WindowFlashTest, RefusedFilesSendNothing) {
  const std::string good = FwLine(Block(8, 1)) + FwLine(Block(8, 2));
  const struct {
    const char* Name;
    std::string Text;
    bool Answer;
    const char* Shown;  // start of the error box; empty: none
  } cases[] = {
      {"other hardware", "<version<9.10.2.6>>\r\n" + good, true,
       "Прошивка не соотвествует устройству!"},
      {"declined", "<version<9.3.2.6>>\r\n" + good, false, ""},
      {"not hexadecimal", "<version<9.3.2.6>>\r\n" + good + "<fw<0A0BZZ>>\r\n", true,
       "Строка 4 файла прошивки"},
      {"empty", "", true, "В файле прошивки нет ни одной строки"},
      {"cut short", good + "<fw<0A0B", true, "Строка 3 файла прошивки"},
      {"a 1 MB line", good + "<fw<" + std::string(1 << 20, 'A') + ">>\r\n", true,
       "Строка 3 файла прошивки: блок длиннее"},
      {"binary",
       std::string("\x7F"
                   "ELF\x02\x01\x00<fw\x00\xFF\xFE",
                   13),
       true, "В файле прошивки нет ни одной строки"},
      {"50 MB", good + std::string(50u << 20, '\n'), true, "Файл «"},
  };
  Start(3);  // hardware 9.3
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FPrompts.Boxes.clear();
    FPrompts.Answers = {c.Answer};
    Flash(Write(QString("%1.dmp").arg(c.Name), c.Text));
    EXPECT_FALSE(FSending);
    const std::vector<QString> errors = FPrompts.Texts("error");
    if (*c.Shown) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_TRUE(errors[0].startsWith(U(c.Shown))) << errors[0].toStdString();
    } else {
      EXPECT_TRUE(errors.empty());
    }
    EXPECT_TRUE(FPrompts.Texts("information").empty());
  }
  // Without the converter only ".dmp" files are offered.
  EXPECT_EQ(FPrompts.Texts("open"), std::vector<QString>{U("Файл с прошивкой (*.dmp)")});
  for (const TBox& box : FPrompts.Boxes)
    if (box.Kind == "open") {
      EXPECT_EQ(box.Caption, U("Выберить файл с прошивкой"));
    }
  RunFor(300);
  EXPECT_TRUE(SentAfterLogin().empty());
  EXPECT_EQ(FWindow->LinkState(), lsLoggedIn);
}

TEST_F(WindowFlashTest, ARefusedBlockStopsTheUpdateAndLogsInAgain) {
  Start(3, 2);
  FPrompts.Answers = {true};
  Flash(Write("fw.dmp", "<version<9.3.2.6>>\n" + FwLine(Block(8, 1)) + FwLine(Block(8, 2)) +
                            FwLine(Block(8, 3)) + FwLine(Block(8, 4))));
  ASSERT_TRUE(FSending);
  const std::vector<QString> errors = FPrompts.Texts("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], U("Ошибка записи ПО!\nБлок 2 из 4 не принят прибором."));
  EXPECT_EQ(FPrompts.Boxes.back().Caption, U("Ошибка"));
  EXPECT_TRUE(FPrompts.Texts("information").empty());
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsLoggedIn; }));
  RunFor(300);
  // Blocks 3 and 4 never went: the device is not fed a firmware with a hole.
  long blocks = 0;
  for (const std::string& request : SentAfterLogin()) blocks += StartsWith(request, "<fw<");
  EXPECT_EQ(blocks, 2);
  EXPECT_EQ(FSim->FirmwareUpdates(), 0u);
}

TEST_F(WindowFlashTest, TheConfigurationFollowsTheFirmwareWhenChosen) {
  Start(3);
  const std::string expected = ConfigWriteRequest(FWindow->Config()->ToDevice());
  Flash(Write("plain.dmp", FwLine(Block(8, 1)) + FwLine(Block(8, 2))), true);
  ASSERT_TRUE(FSending);
  EXPECT_TRUE(FPrompts.Texts("confirm").empty());  // no version line, no question
  EXPECT_EQ(FPrompts.Texts("information"), std::vector<QString>{U("Прошивка записана успешно!")});
  ASSERT_TRUE(WaitUntil([&] { return !FSim->LastWrittenImage().empty(); }));
  const std::vector<std::string> sent = SentAfterLogin();
  ASSERT_GE(sent.size(), 4u);
  EXPECT_TRUE(StartsWith(sent[2], "<fw<"));
  EXPECT_EQ(sent[3], expected);
}

// The converter gets the ".hex" path and the ".dmp" path as two arguments,
// blanks and all; a converter that fails sends nothing, even when an old
// ".dmp" lies beside the ".hex".
// Closing the window while blocks are on their way asks first, naming the
// risk; only a yes lets the window go.
TEST_F(WindowFlashTest, ClosingDuringAnUpdateAsksFirst) {
  Start(3);
  FSim->SetAnswerDelay(40);  // time to try closing while the blocks go
  std::string file = "<version<9.3.2.6>>\n";
  for (char seed = 1; seed <= 30; ++seed) file += FwLine(Block(8, seed));
  FPrompts.Answers = {true, false};  // the version change yes, the first close no
  bool keptOpen = false;
  FPrompts.OnExec = [&](QDialog& dialog) {
    auto& flash = dynamic_cast<TfrmFlash&>(dialog);
    FPrompts.Files.push_back(Write("fw.dmp", file));
    flash.btnFlashClick();
    EXPECT_TRUE(flash.Sending());
    keptOpen = !FWindow->close();
    EXPECT_TRUE(flash.Sending());
    EXPECT_TRUE(WaitUntil([&] { return flash.Ended(); }));
    return flash.result();
  };
  FWindow->btnFlash->click();
  EXPECT_TRUE(keptOpen);
  const std::vector<QString> asked = FPrompts.Texts("confirm");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[1].contains(U("недописанной прошивкой"))) << asked[1].toStdString();
  EXPECT_EQ(FPrompts.Texts("information"), std::vector<QString>{U("Прошивка записана успешно!")});
}

// Firmware that needs another editor (KX-41 2.5 to 4.1, a KX-42) reads
// another image: the update goes, the configuration built for 2.5 does not,
// and the technician is told why before anything is sent.
TEST_F(WindowFlashTest, NoConfigurationAcrossAFirmwareThatChangesTheEditor) {
  Start(3);
  FWindow->btnConfigRead->click();
  ASSERT_TRUE(WaitUntil([&] { return !FPrompts.Texts("plain").empty(); }));
  FPrompts.Answers = {true};
  Flash(Write("fw.dmp", "<version<9.3.4.1>>\n" + FwLine(Block(8, 1)) + FwLine(Block(8, 2))), true);

  ASSERT_TRUE(FSending);
  const std::vector<QString> told = FPrompts.Texts("information");
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[0].contains(U("KX-42 вместо KX-41"))) << told[0].toStdString();
  EXPECT_TRUE(told[0].contains(U("без конфигурации"))) << told[0].toStdString();
  EXPECT_EQ(told[1], U("Прошивка записана успешно!"));
  RunFor(300);
  for (const std::string& request : SentAfterLogin()) EXPECT_FALSE(StartsWith(request, "<config<#"));
  EXPECT_EQ(FPrompts.Texts("plain"), std::vector<QString>{U("Конфигурация прочитана успешно!")});
}

TEST_F(WindowFlashTest, AHexFileGoesThroughTheConverter) {
  Start(3);
  ASSERT_TRUE(QDir(FDir.path()).mkdir("my firmware"));
  const std::string dmp = FwLine(Block(8, 5)) + FwLine(Block(8, 6));
  Write("my firmware/converted", dmp);
  const QString hex = Write("my firmware/fw.hex", ":00000001FF\r\n");
  const QString converter = FDir.filePath(TfrmFlash::ConverterName());
  auto install = [&](const std::string& script) {
    Write(TfrmFlash::ConverterName(), script);
    QFile::setPermissions(converter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  };

  install("#!/bin/sh\nexit 3\n");
  Write("my firmware/fw.dmp", dmp);  // left from an earlier run
  Flash(hex);
  EXPECT_FALSE(FSending);
  ASSERT_EQ(FPrompts.Texts("error").size(), 1u);
  EXPECT_TRUE(FPrompts.Texts("error")[0].contains("код 3"));

  install("#!/bin/sh\n[ \"$#\" = 2 ] || exit 9\ncp \"$(dirname \"$1\")/converted\" \"$2\"\n");
  QFile::remove(FDir.filePath("my firmware/fw.dmp"));
  FPrompts.Boxes.clear();
  Flash(hex);
  ASSERT_TRUE(FSending) << (FPrompts.Boxes.empty() ? "" : FPrompts.Boxes.back().Text.toStdString());
  EXPECT_EQ(FPrompts.Texts("information"), std::vector<QString>{U("Прошивка записана успешно!")});
  EXPECT_EQ(FSim->Firmware(), Block(8, 5) + Block(8, 6));
  EXPECT_EQ(FPrompts.Texts("open"),
            std::vector<QString>{U("Файл с прошивкой HEX (*.hex);;Файл с прошивкой (*.dmp)")});
}

// The same rule as on the command line, from the same table: after a failed
// step nothing of the update is sent, the configuration queued behind the
// blocks neither, the technician is told, and no success is claimed.
class WindowFlashChainTest : public WindowFlashTest,
                             public ::testing::WithParamInterface<TChainCase> {};

TEST_P(WindowFlashChainTest, NothingOfTheUpdateFollowsAFailedStep) {
  const TChainCase& c = GetParam();
  Start(3);
  FWindow->btnConfigRead->click();
  ASSERT_TRUE(WaitUntil([&] { return !FPrompts.Texts("plain").empty(); }));
  std::vector<std::string> frames;
  std::string text = "<version<9.3.2.6>>\n";
  for (char seed = 1; seed <= 3; ++seed) {
    frames.push_back(BinaryFrame("fw", Block(8, seed)));
    text += FwLine(Block(8, seed));
  }
  FailStep(*FSim, c, frames);
  FPrompts.Answers = {true};
  Flash(Write("fw.dmp", text), true);

  ASSERT_TRUE(FSending);
  const std::vector<QString> errors = FPrompts.Texts("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].startsWith(U("Ошибка записи ПО!\n"))) << errors[0].toStdString();
  EXPECT_TRUE(errors[0].contains(U("Конфигурация не записана."))) << errors[0].toStdString();
  EXPECT_TRUE(FPrompts.Texts("information").empty());
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsLoggedIn; }));
  RunFor(300);
  std::vector<std::string> sent;
  for (const std::string& request : SentAfterLogin())
    if (!StartsWith(request, "<login<") && request != "<config<?>>") sent.push_back(request);
  EXPECT_EQ(sent, SentUpToFailure(c, frames));
  EXPECT_EQ(FPrompts.Texts("plain"), std::vector<QString>{U("Конфигурация прочитана успешно!")});
}

INSTANTIATE_TEST_SUITE_P(Steps, WindowFlashChainTest, ::testing::ValuesIn(ChainCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
