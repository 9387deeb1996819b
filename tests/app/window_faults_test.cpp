// Pulled cables and broken answers in the middle of every exchange the window
// starts. Whatever happens, the window ends in a clear state (disconnected,
// or logged in again), shows no success message, and keeps the editor's
// content when nothing valid arrived.
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>

#include "editors/kx_config.h"
#include "link/codec.h"
#include "recording_prompts.h"
#include "sim/sim_device.h"
#include "ui/flash_dialog.h"
#include "ui/login_dialog.h"
#include "window_helpers.h"

namespace {

QString U(const char* text) {
  return QString::fromUtf8(text);
}

enum class TOp { Login, Read, Write, Flash };

// The request each exchange starts with.
std::string RequestOf(TOp op) {
  switch (op) {
    case TOp::Login:
      return "<login<";
    case TOp::Read:
      return "<config<?";
    case TOp::Write:
      return "<config<#";
    case TOp::Flash:
      return "<fw<";
  }
  return {};
}

const std::string kPulled;  // no answer: the port disappears instead
const std::string kGarbage = "\x01\x02 no frame at all \xFF";
const std::string kHalfFrame = std::string("<config<#\x90\x01", 11) + "only a few bytes";
const std::string kHugeFrame = "<config<" + std::string(30010, 'A') + ">>";
const std::string kFiveBytePrefix = std::string("<config<#\x81\x80\x80\x80\x00", 14) + "AB>>";

const char* const kMalformed = "Ответ прибора искажён";
const char* const kFirmwareError = "Ошибка записи ПО!";

struct TFault {
  const char* Name;
  TOp Op;
  std::string Answer;
  const char* Error;  // start of an error box that must be shown; empty: none needed
  TLinkState End;     // where the window must end
};

// A case is named by its name in test lists, never by its bytes.
void PrintTo(const TFault& fault, std::ostream* out) {
  *out << fault.Name;
}

class WindowFaultsTest : public ::testing::TestWithParam<TFault> {
 protected:
  void SetUp() override {
    // A full image, far from the editor's defaults: a read that got through
    // would show in the editor.
    TSimOptions options;
    std::ifstream in(std::string(TW_FIXTURES_DIR) + "/kx41_full.bin", std::ios::binary);
    options.Image.assign(std::istreambuf_iterator<char>(in), {});
    FSim = std::make_unique<TSimDevice>(options);
    FPorts = {FSim->Path()};
    FWindow = std::make_unique<TfrmMain>(&FPrompts, [this] { return FPorts; });
  }
  void RunFirmwareUpdate() {
    const QString path = FDir.filePath("fw.dmp");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<fw<0102030405>>\r\n<fw<0607>>\r\n<fw<08>>\r\n");
    file.close();
    FPrompts.Files.push_back(path);
    FPrompts.OnExec = [](QDialog& dialog) {
      auto& flash = dynamic_cast<TfrmFlash&>(dialog);
      flash.btnFlashClick();
      EXPECT_TRUE(flash.Sending());
      EXPECT_TRUE(WaitUntil([&] { return flash.Ended(); }));
      return flash.result();
    };
    FWindow->btnFlash->click();
  }
  // Where the first request of `op` is among the device's requests.
  std::size_t FaultRequestIndex(TOp op) const {
    const std::vector<std::string> requests = FSim->Requests();
    for (std::size_t i = 0; i < requests.size(); ++i)
      if (requests[i].starts_with(RequestOf(op))) return i;
    return requests.size();
  }

  QTemporaryDir FDir;
  std::unique_ptr<TSimDevice> FSim;
  std::vector<std::string> FPorts;
  TRecordingPrompts FPrompts;
  std::unique_ptr<TfrmMain> FWindow;
};

TEST_P(WindowFaultsTest, EndsInAClearStateWithoutFalseSuccess) {
  const TFault& fault = GetParam();
  std::string before;
  if (fault.Op != TOp::Login) {
    FWindow->btnConnect->click();
    ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsLoggedIn; }));
    ASSERT_NE(FWindow->Config(), nullptr);
    before = FWindow->Config()->ToJson();
  }
  if (fault.Answer.empty())
    FSim->DisappearOn(RequestOf(fault.Op));
  else
    FSim->SetRawAnswer(RequestOf(fault.Op), fault.Answer);

  switch (fault.Op) {
    case TOp::Login:
      FWindow->btnConnect->click();
      break;
    case TOp::Read:
      FWindow->btnConfigRead->click();
      break;
    case TOp::Write:
      FWindow->btnConfigSave->click();
      break;
    case TOp::Flash:
      RunFirmwareUpdate();
      break;
  }
  // The exchange under test has begun.
  ASSERT_TRUE(WaitUntil([&] {
    for (const std::string& r : FSim->Requests())
      if (r.starts_with(RequestOf(fault.Op))) return true;
    return false;
  }));
  // The cable is out: the port leaves the system's list as well.
  if (fault.Answer.empty()) FPorts.clear();
  if (*fault.Error) {
    // A deadline, not a measure: the 30 kB answer alone took over 20 s under
    // wine on a busy machine.
    ASSERT_TRUE(WaitUntil(
        [&] {
          for (const QString& text : FPrompts.Texts("error"))
            if (text.startsWith(U(fault.Error))) return true;
          return false;
        },
        60000))
        << "no error box";
  }
  // A device that answered with noise is found again and logged in anew.
  if (fault.Answer == kGarbage) {
    ASSERT_TRUE(WaitUntil([&] { return Count(FSim->Requests(), "<login<9072>>") == 2; }));
  }
  // A device that answered at all is polled twice more before the end is
  // judged: the rest of an over-long answer may still spoil the first poll
  // after it, and the window may pass through finding the device again.
  // A failed update ends with the device logged in anew: the polls are
  // counted from that login, which a loaded machine may send late.
  if (!fault.Answer.empty()) {
    std::size_t from = FaultRequestIndex(fault.Op);
    if (fault.Op == TOp::Flash) {
      ASSERT_TRUE(WaitUntil([&] { return Count(FSim->Requests(), "<login<9072>>") == 2; }));
      const std::vector<std::string> requests = FSim->Requests();
      from = requests.size();
      while (from > 0 && requests[from - 1] != "<login<9072>>") --from;
    }
    const std::size_t after = from + 3;
    ASSERT_TRUE(WaitUntil([&] { return FSim->Requests().size() >= after; }));
  }
  ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == fault.End; }))
      << "state " << int(FWindow->LinkState());
  RunFor(300);
  EXPECT_EQ(FWindow->LinkState(), fault.End);

  for (const char* success : {"Конфигурация прочитана успешно!", "Конфигурация записана успешно!",
                              "Прошивка записана успешно!"}) {
    EXPECT_FALSE(FPrompts.Shown("plain", U(success))) << success;
    EXPECT_FALSE(FPrompts.Shown("information", U(success))) << success;
  }
  if (fault.Op != TOp::Login) {
    ASSERT_NE(FWindow->Config(), nullptr);
    EXPECT_EQ(FWindow->Config()->ToJson(), before);
  }
  EXPECT_EQ(FWindow->FlashDialog(), nullptr);
  // The technician can go on: connect again, or log in through the dialog.
  if (fault.End == lsDisconnected) {
    EXPECT_TRUE(FWindow->btnConnect->isEnabled());
  }
  if (fault.End == lsAwaitingLogin) {
    ASSERT_NE(FWindow->LoginDialog(), nullptr);
    EXPECT_TRUE(FWindow->LoginDialog()->isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WindowFaultsTest,
    ::testing::Values(
        TFault{"PulledDuringLogin", TOp::Login, kPulled, "", lsDisconnected},
        TFault{"PulledDuringRead", TOp::Read, kPulled, "", lsDisconnected},
        TFault{"PulledDuringWrite", TOp::Write, kPulled, "", lsDisconnected},
        TFault{"PulledDuringFirmware", TOp::Flash, kPulled, kFirmwareError, lsDisconnected},
        TFault{"GarbageForRead", TOp::Read, kGarbage, "", lsLoggedIn},
        TFault{"HalfFrameForLogin", TOp::Login, kHalfFrame, kMalformed, lsAwaitingLogin},
        TFault{"HalfFrameForRead", TOp::Read, kHalfFrame, kMalformed, lsLoggedIn},
        TFault{"HalfFrameForWrite", TOp::Write, kHalfFrame, kMalformed, lsLoggedIn},
        TFault{"HalfFrameForFirmware", TOp::Flash, kHalfFrame, kFirmwareError, lsLoggedIn},
        TFault{"HugeFrameForRead", TOp::Read, kHugeFrame, kMalformed, lsLoggedIn},
        TFault{"FiveBytePrefixForRead", TOp::Read, kFiveBytePrefix, kMalformed, lsLoggedIn},
        TFault{"FiveBytePrefixForFirmware", TOp::Flash, kFiveBytePrefix, kFirmwareError,
               lsLoggedIn}),
    [](const ::testing::TestParamInfo<TFault>& info) { return std::string(info.param.Name); });

}  // namespace
