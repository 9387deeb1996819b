// The dialogue's grammar and its matching of answers to the steps asked.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "link/codec.h"
#include "link/ring.h"
#include "link/thread_com.h"
#include "session/device_link.h"
#include "session/dialogue.h"
#include "session/firmware_update.h"
#include "session/outcome.h"
#include "session/protocol.h"

using namespace std::string_literals;

namespace {

// Each step succeeds only on its own "ok" or data frame; everything else is a
// refusal that keeps what the device said, or silence, or a broken frame.
TEST(Outcome, EachStepSucceedsOnlyOnItsOwnAnswer) {
  struct TRow {
    TStep Step;
    std::string Entry;
    TOutcomeKind Kind;
    std::string Value;
  };
  const TRow rows[] = {
      {TStep::Login, "<login><ok>", TOutcomeKind::Ok, ""},
      {TStep::Login, "<login><error>", TOutcomeKind::Refused, ""},
      {TStep::ConfigWrite, "<config><error>7", TOutcomeKind::Refused, "7"},
      {TStep::ConfigWrite, "<config><busy>", TOutcomeKind::Refused, "<busy>"},
      // An image is no acknowledgement of a write, nor "ok" an image.
      {TStep::ConfigWrite, "<config><config>ab", TOutcomeKind::Refused, "<config>ab"},
      {TStep::ConfigRead, "<config><ok>", TOutcomeKind::Refused, "<ok>"},
      {TStep::ConfigRead, "<config><config>\0\x01"s, TOutcomeKind::Data, "\0\x01"s},
      {TStep::Version, "<version><version>\x05\x02\x03\x09", TOutcomeKind::Data,
       "\x05\x02\x03\x09"},
      {TStep::Version, "<version><version>\x05\x02", TOutcomeKind::Malformed, "\x05\x02"},
      {TStep::GidRead, "<producer><producer>123456", TOutcomeKind::Data, "123456"},
      {TStep::FirmwareBlock, "<fw><ok>", TOutcomeKind::Ok, ""},
      // "ok" must be the answer, not somewhere in it.
      {TStep::FirmwareBlock, "<fw><error><ok>", TOutcomeKind::Refused, "<ok>"},
      {TStep::FirmwareInit, "<init>timeout", TOutcomeKind::NoAnswer, ""},
      {TStep::FirmwareBlock, "<fw>malformed", TOutcomeKind::Malformed, ""},
      {TStep::ConfigRead, "timeout", TOutcomeKind::NoAnswer, ""},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Entry);
    const TOutcome outcome = OutcomeOf(row.Step, row.Entry);
    EXPECT_EQ(outcome.Kind, row.Kind);
    EXPECT_EQ(outcome.Value, row.Value);
  }
}

TEST(Outcome, RequestsAndEntriesNameTheirSteps) {
  EXPECT_EQ(StepOfRequest(ConfigReadRequest()), TStep::ConfigRead);
  EXPECT_EQ(StepOfRequest(ConfigWriteRequest("abc")), TStep::ConfigWrite);
  EXPECT_EQ(StepOfRequest(GidReadRequest()), TStep::GidRead);
  EXPECT_EQ(StepOfRequest(GidWriteRequest("123456")), TStep::GidWrite);
  EXPECT_EQ(StepOfRequest(LoginRequest("9072")), TStep::Login);
  EXPECT_EQ(StepOfRequest(FirmwareInitRequest()), TStep::FirmwareInit);
  EXPECT_EQ(StepOfEntry("<config><error>7"), TStep::ConfigWrite);
  EXPECT_EQ(StepOfEntry("<producer><producer>x"), TStep::GidRead);
  EXPECT_EQ(StepOfEntry("<busy><ok>"), TStep::None);
}

TEST(Outcome, DeviceTextsAreShownSafely) {
  TOutcome refused = OutcomeOf(TStep::ConfigWrite, "<config><error>\xce\xf8\x1b[2J");
  EXPECT_EQ(FailureText(refused), "Ошибка записи конфигурации Ош\\x1B[2J !");
}

// A refusal names what the device said, and says so when it said nothing more.
TEST(Outcome, RefusalsNeverEndOnAnEmptyAnswer) {
  const struct {
    TStep Step;
    std::string Entry;
    std::string Text;
  } rows[] = {
      {TStep::ConfigRead, "<config><error>", "\nПрибор не сообщил подробностей."},
      {TStep::ConfigRead, "<config><error>7", "\nОтвет прибора: 7"},
      {TStep::Password, "<password><busy>", "Ответ прибора: <busy>"},
      {TStep::Version, "<version><busy>", "Ответ прибора: <busy>"},
  };
  for (const auto& row : rows) {
    const std::string text = FailureText(OutcomeOf(row.Step, row.Entry));
    EXPECT_TRUE(text.ends_with(row.Text)) << text;
    EXPECT_FALSE(text.ends_with(":") || text.ends_with(": ")) << text;
  }
}

class DialogueTest : public ::testing::Test {
 protected:
  TRing FTx{100};
  TDialogue FDialogue{FTx};
};

// The poll under way when a step is asked may report first: its version
// report and its timeout are nobody's answer, and the step's own entry, even
// a timeout of its own, is its outcome.
TEST_F(DialogueTest, APollUnderWayIsNotTakenForTheAnswer) {
  ASSERT_TRUE(FDialogue.Ask(TStep::FirmwareInit, FirmwareInitRequest()));
  EXPECT_TRUE(FDialogue.Take("timeout").IdleTimeout);
  EXPECT_FALSE(FDialogue.Take("<version><version>\x05\x02\x03\x09").Asked);
  const TEvent event = FDialogue.Take("<init>timeout");
  ASSERT_TRUE(event.Asked);
  EXPECT_EQ(event.Outcome->Step, TStep::FirmwareInit);
  EXPECT_EQ(event.Outcome->Kind, TOutcomeKind::NoAnswer);
  EXPECT_EQ(FDialogue.Pending(), 0u);
}

// A failed step of a chain ends it: the rest is reported as never sent, and
// the queue holds it marked so that the link drops it.
TEST_F(DialogueTest, AFailedChainStepReportsTheRestUnsent) {
  TFirmwareUpdate update({BinaryFrame("fw", "A"), BinaryFrame("fw", "B")}, ConfigWriteRequest("C"));
  ASSERT_TRUE(FDialogue.AskChain(update.Chain()));
  ASSERT_EQ(FTx.Size(), 4);
  EXPECT_EQ(FTx.Pop(), FirmwareInitRequest());
  EXPECT_EQ(FTx.Pop().front(), TThreadCom::kChainMark);

  EXPECT_EQ(update.Take(*FDialogue.Take("<init><ok>").Outcome), TFirmwareUpdate::TState::Running);
  const TEvent event = FDialogue.Take("<fw><error>");
  EXPECT_EQ(update.Take(*event.Outcome), TFirmwareUpdate::TState::Failed);
  ASSERT_EQ(event.Dropped.size(), 2u);
  EXPECT_EQ(event.Dropped[1].Step, TStep::ConfigWrite);
  EXPECT_EQ(event.Dropped[1].Kind, TOutcomeKind::NotSent);
  EXPECT_TRUE(update.ConfigDropped());
  EXPECT_EQ(update.FailureDetail(true), "Блок 1 из 2 не принят прибором: <error>");
  EXPECT_EQ(FDialogue.Pending(), 0u);
}

TEST(FirmwareUpdate, TheLastBlocksOkCompletesIt) {
  TFirmwareUpdate update({BinaryFrame("fw", "A")});
  TOutcome ok;
  ok.Kind = TOutcomeKind::Ok;
  ok.Step = TStep::FirmwareInit;
  EXPECT_EQ(update.Take(ok), TFirmwareUpdate::TState::Running);
  ok.Step = TStep::FirmwareBlock;
  EXPECT_EQ(update.Take(ok), TFirmwareUpdate::TState::Written);
  EXPECT_FALSE(update.ConfigDropped());
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TW_FIXTURES_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A configuration is written after new firmware only when that firmware's
// editor builds the same image from it.
TEST(FirmwareUpdate, ConfigurationAcrossAFirmwareChange) {
  const std::string kx41 = Fixture("kx41_full.cfg");
  EXPECT_EQ(ConfigAcrossFirmwareRefusal("9.3", "2.5", "2.6", kx41), "");
  EXPECT_EQ(ConfigAcrossFirmwareRefusal("9.3", "2.5", "", kx41), "");  // no version named
  const std::string refusal = ConfigAcrossFirmwareRefusal("9.3", "2.5", "4.1", kx41);
  EXPECT_NE(refusal.find("KX-42 вместо KX-41"), std::string::npos) << refusal;
}

}  // namespace

TEST(Protocol, ConfigWriteRequestFramesTheImage) {
  EXPECT_EQ(ConfigWriteRequest("\x01\x02\x03"s), "<config<#\x04\x01\x02\x03\x3F>>"s);
  const std::string frame = ConfigWriteRequest(std::string(127, '\x00'));
  EXPECT_EQ(frame.substr(0, 11), "<config<#\x80\x01"s);
  EXPECT_EQ(frame.size(), 9 + 2 + 128 + 2);
  EXPECT_EQ(frame.substr(frame.size() - 2), ">>");
}

// The link's decoding: a key frame to its digits, a GID answer to its
// hexadecimal (a cut one refused with the count), and whether a file fits.
TEST(DeviceLink, KeysGidsAndFilesAreReadOnce) {
  EXPECT_EQ(KeyOfFrame("<key>\x12\x34\x56\x78\x9A\xBC"s), "123456789ABC");
  EXPECT_EQ(KeyOfFrame("<key>\x12\x34\x56\x78\x9A\xBC\xFF>>"s), "123456789ABC");
  EXPECT_EQ(KeyOfFrame("<key>\x12\x34\x56\x78\x9A"s), std::nullopt);
  EXPECT_EQ(KeyOfFrame("<ok>\x12\x34\x56\x78\x9A\xBC"s), std::nullopt);
  EXPECT_EQ(KeyOfFrame(""), std::nullopt);

  std::string problem;
  EXPECT_EQ(GidOfReply("\x03\x0B\x00\x00\x00\x01"s, &problem), "030B00000001");
  EXPECT_EQ(GidOfReply("\x03\x0B\x00\x00\x00\x01\x77"s), "030B00000001");
  EXPECT_EQ(GidOfReply("\x03\x0B\x00"s, &problem), std::nullopt);
  EXPECT_EQ(problem, "Прибор сообщил GID не полностью: 3 байта из 6.");
  EXPECT_TRUE(IsBlankGid("000000000000"));
  EXPECT_FALSE(IsBlankGid("000000000001"));

  const struct {
    TVersions File, Device;
    TFileFit Fit;
  } cases[] = {
      {{"9.3", "2.5"}, {"9.3", "2.5"}, TFileFit::Fits},
      {{"9.3", "2.5"}, {"9.3", "0.0"}, TFileFit::Fits},  // a device without firmware takes any
      {{"9.3", "2.5"}, {"9.3", "2.6"}, TFileFit::OtherFirmware},
      {{"9.3", "2.5"}, {"9.10", "2.5"}, TFileFit::OtherDevice},
      {{"9.3", "0.0"}, {"7.5", "0.0"}, TFileFit::OtherDevice},
      {{"", "2.5"}, {"9.3", "2.5"}, TFileFit::BadFile},
      {{"9.3", ""}, {"9.3", "2.5"}, TFileFit::BadFile},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileFit(c.File, c.Device), c.Fit)
        << c.File.Hw << "/" << c.File.Sw << " on " << c.Device.Hw << "/" << c.Device.Sw;
}
