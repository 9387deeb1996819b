#include "link/thread_com.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/codec.h"
#include "pty.h"

using namespace std::string_literals;
using namespace std::chrono_literals;

namespace {

const std::string kVersionFrame = "<version<#\x04\x05\x02\x0A\x09>>"s;
const std::string kVersionReply = "<version><version>\x05\x02\x0A\x09"s;

// The test plays the device on the master side of a pseudo-terminal and the
// window on the queues; the thread runs on the slave side.
class ThreadComOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    ASSERT_TRUE(OpenSerialPort(FPty.SlavePath(), FPort, 38400, &reason)) << reason;
  }
  void TearDown() override {
    FThread.reset();  // stops before the device and the port go
    FDevice.reset();
    CloseSerialPort(FPort);
  }

  void Start(TFakeDevice::TAnswer answer) {
    FDevice = std::make_unique<TFakeDevice>(FPty, std::move(answer));
    FThread = std::make_unique<TThreadCom>(FPort, FTx, FRx, FKey);
  }

  std::size_t Polls() const {
    std::size_t polls = 0;
    for (const auto& c : FDevice->Commands()) polls += c == TThreadCom::kIdleCommand;
    return polls;
  }
  // Waits for `count` more idle polls to reach the device.
  bool WaitForPolls(std::size_t count) {
    const std::size_t target = Polls() + count;
    return WaitUntil([&] { return Polls() >= target; }, 20s);
  }

  std::vector<std::string> Drain(TRing& ring) {
    std::vector<std::string> items;
    while (!ring.IsEmpty()) items.push_back(ring.Pop());
    return items;
  }
  // The next entry of FRx other than "timeout", or "" when none comes.
  std::string NextReply() {
    std::string reply;
    WaitUntil([&] {
      while (!FRx.IsEmpty()) {
        reply = FRx.Pop();
        if (reply != "timeout") return true;
      }
      return false;
    });
    return reply == "timeout" ? "" : reply;
  }

  TPty FPty;
  TPortHandle FPort = kInvalidPortHandle;
  TRing FTx{10000};
  TRing FRx{10000};
  TRing FKey{10000};
  std::unique_ptr<TFakeDevice> FDevice;
  std::unique_ptr<TThreadCom> FThread;
};

TEST_F(ThreadComOnPty, IdlePollsAreReportedOncePerAppearanceOfTheDevice) {
  std::atomic<bool> answering{true};
  Start([&](const std::string&) { return answering ? kVersionFrame : ""s; });

  ASSERT_TRUE(WaitForPolls(4));
  EXPECT_EQ(Drain(FRx), std::vector<std::string>{kVersionReply});

  answering = false;
  ASSERT_TRUE(WaitUntil([&] { return !FRx.IsEmpty(); }));
  EXPECT_EQ(FRx.Pop(), "timeout");
  ASSERT_TRUE(WaitUntil([&] { return !FRx.IsEmpty(); }));
  EXPECT_EQ(FRx.Pop(), "timeout");  // every failed poll is reported

  answering = true;
  EXPECT_EQ(NextReply(), kVersionReply);
  ASSERT_TRUE(WaitForPolls(3));
  for (const auto& item : Drain(FRx)) EXPECT_EQ(item, "timeout");
  EXPECT_TRUE(FKey.IsEmpty());
}

TEST_F(ThreadComOnPty, QueuedCommandsAreAlwaysAnswered) {
  const std::string image = "\x01<>\x00#\xFF"s;
  const std::string key = "\x00\x00\x12\x34\x56\x78"s;
  // Queued before the thread starts, so that it is the first exchange.
  FTx.Push("<config<?>>");
  Start([&](const std::string& command) {
    if (command == "<config<?>>") {
      // The image, then a key pressed meanwhile, in two bursts.
      std::string answer = "<config<#\x06"s + image + ">>";
      FPty.Write(answer.substr(0, 7));
      std::this_thread::sleep_for(20ms);
      return answer.substr(7) + "<key<#\x06"s + key + ">>";
    }
    return kVersionFrame;
  });
  EXPECT_EQ(NextReply(), "<config><config>"s + image);
  ASSERT_TRUE(WaitUntil([&] { return !FKey.IsEmpty(); }));
  EXPECT_EQ(FKey.Pop(), "<key>"s + key);

  // The answered command counts as the device's appearance: polls stay quiet...
  ASSERT_TRUE(WaitForPolls(3));
  EXPECT_EQ(Drain(FRx), std::vector<std::string>{});
  // ...but a queued version request is the window's own and is answered.
  FTx.Push(TThreadCom::kIdleCommand);
  EXPECT_EQ(NextReply(), kVersionReply);
}

TEST_F(ThreadComOnPty, ConfigurationWriteWaitsLongerForItsAnswer) {
  FTx.Push(BinaryFrame("config", std::string(200, '\x5A')));
  Start([&](const std::string& command) {
    if (command.starts_with("<config<#")) {
      std::this_thread::sleep_for(450ms);  // beyond the ordinary 301 ms wait
      return "<ok<>>"s;
    }
    return kVersionFrame;
  });
  EXPECT_EQ(NextReply(), "<config><ok>");
}

TEST_F(ThreadComOnPty, AnswerLongerThanTheBufferIsCutNotOverrun) {
  std::atomic<bool> flooded{false};
  FTx.Push("<config<?>>");
  Start([&](const std::string& command) {
    if (command == "<config<?>>") {
      flooded = true;
      // A well-formed frame whose end lies past the buffer.
      return "<config<" + std::string(TThreadCom::kBufferSize + 500, 'a') + ">>";
    }
    return kVersionFrame;
  });
  ASSERT_TRUE(WaitUntil([&] { return flooded.load(); }));
  // The cut answer holds no complete frame: the command ends as malformed, and
  // the device is then reported by the first clean poll.
  EXPECT_EQ(NextReply(), "<config>"s + TThreadCom::kMalformedMarker);
  EXPECT_EQ(NextReply(), kVersionReply);
}

// An answer that starts a frame but never completes one still ends its
// command, at once and as malformed; the link itself carries on.
TEST_F(ThreadComOnPty, AnswerStartingAFrameButHoldingNoneEndsAsMalformed) {
  const std::string answers[] = {
      "<config<#\x81\x81\x01"s + std::string(20, 'a') + ">>",  // prefix longer than the format
      "<config<#\x7F"s + "abc>>",                              // payload runs past the answer
      "<config<abc",                                           // cut short
      "<",
  };
  std::atomic<std::size_t> which{0};
  std::atomic<bool> garblePolls{false};
  Start([&](const std::string& command) {
    if (command == "<config<?>>") return answers[which];
    if (command == "<init<>>") return "<ok<>>"s;
    return garblePolls ? "<vers"s : kVersionFrame;
  });
  ASSERT_TRUE(WaitForPolls(2));
  Drain(FRx);
  for (std::size_t i = 0; i < std::size(answers); ++i) {
    SCOPED_TRACE(i);
    which = i;
    FTx.Push("<config<?>>");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(NextReply(), "<config>"s + TThreadCom::kMalformedMarker);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    FTx.Push("<init<>>");
    EXPECT_EQ(NextReply(), "<init><ok>");
  }
  // Idle polls answered so report nothing: the device is there, the next poll asks again.
  garblePolls = true;
  ASSERT_TRUE(WaitForPolls(3));
  EXPECT_EQ(Drain(FRx), std::vector<std::string>{});
}

// A chain (a firmware update: "<init<>>", the blocks, the configuration) stops
// at its first step answered without "ok", whichever step that is: the rest of
// the chain goes unsent and without entries, while the commands queued after
// the chain are sent and answered as usual.
TEST_F(ThreadComOnPty, AFailedStepDropsTheRestOfItsChain) {
  const std::string init = "<init<>>", blockA = BinaryFrame("fw", "A"),
                    blockB = BinaryFrame("fw", "B"), config = BinaryFrame("config", "C"),
                    after = "<config<?>>";
  const std::vector<std::string> chain{init, blockA, blockB, config};
  struct TRow {
    const char* Name;
    std::string Failing;  // the step answered with Answer
    std::string Answer;
    std::string Entry;
  };
  const TRow rows[] = {
      {"init refused", init, "<error<>>", "<init><error>"},
      {"init unanswered", init, "", "<init>timeout"},
      {"init garbled", init, "<init<#\x7F"s + "abc>>", "<init>malformed"},
      {"block refused", blockB, "<error<>>", "<fw><error>"},
      {"block unanswered", blockB, "", "<fw>timeout"},
      {"block answered other than ok", blockB, "<busy<>>", "<fw><busy>"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    ASSERT_TRUE(FTx.PushAll(TThreadCom::ChainCommands(chain)));
    FTx.Push(after);
    Start([&](const std::string& command) {
      if (command == row.Failing) return row.Answer;
      if (command == TThreadCom::kIdleCommand) return kVersionFrame;
      if (command == after) return "<config<#\x02"s + "AB>>";
      return "<ok<>>"s;
    });
    std::vector<std::string> entries;
    ASSERT_TRUE(WaitUntil([&] {
      for (std::string& e : Drain(FRx))
        if (!e.starts_with("<version>")) entries.push_back(std::move(e));
      return !entries.empty() && entries.back().starts_with("<config><config>");
    }));
    std::vector<std::string> expected;
    std::vector<std::string> sent;
    for (const std::string& step : chain) {
      sent.push_back(step);
      expected.push_back(step == row.Failing ? row.Entry : NormaliseReply(step, "<ok>"));
      if (step == row.Failing) break;
    }
    expected.push_back("<config><config>AB");
    sent.push_back(after);
    EXPECT_EQ(entries, expected);
    std::vector<std::string> commands;
    for (const std::string& c : FDevice->Commands())
      if (c != TThreadCom::kIdleCommand) commands.push_back(c);
    EXPECT_EQ(commands, sent);
    FThread.reset();
    FDevice.reset();
  }
}

// With idle polling off the device hears nothing but what is queued.
TEST_F(ThreadComOnPty, WithIdlePollingOffOnlyQueuedCommandsAreSent) {
  Start([&](const std::string&) { return kVersionFrame; });
  ASSERT_TRUE(WaitForPolls(1));
  FThread->SetIdlePolling(false);
  std::this_thread::sleep_for(300ms);  // a poll under way ends
  const std::size_t before = FDevice->Commands().size();
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(FDevice->Commands().size(), before);
  FTx.Push("<config<?>>");
  ASSERT_TRUE(WaitUntil([&] { return FDevice->Commands().size() == before + 1; }));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(FDevice->Commands().size(), before + 1);
}

// A device that sends without pause would keep the answer collecting until
// the buffer is full (8 s at 38400 baud); a stop does not wait for that.
TEST_F(ThreadComOnPty, StopsPromptlyWhileTheDeviceChattersWithoutPause) {
  std::atomic<bool> chattering{true};
  std::thread chatter([&] {
    ::fcntl(FPty.Master(), F_SETFL, ::fcntl(FPty.Master(), F_GETFL) | O_NONBLOCK);
    const std::string burst(40, '<');  // about the pace of the line
    while (chattering) {
      [[maybe_unused]] const auto n = ::write(FPty.Master(), burst.data(), burst.size());
      std::this_thread::sleep_for(10ms);
    }
  });
  FThread = std::make_unique<TThreadCom>(FPort, FTx, FRx, FKey);
  std::this_thread::sleep_for(600ms);  // well into collecting one endless answer
  const auto start = std::chrono::steady_clock::now();
  FThread->Terminate();
  FThread->WaitFor();
  const auto took = std::chrono::steady_clock::now() - start;
  chattering = false;
  chatter.join();
  EXPECT_LT(took, 1500ms);
}

TEST_F(ThreadComOnPty, StopsPromptlyWhetherOrNotTheDeviceAnswers) {
  std::atomic<bool> answering{true};
  Start([&](const std::string&) { return answering ? kVersionFrame : ""s; });
  ASSERT_TRUE(WaitForPolls(2));
  auto start = std::chrono::steady_clock::now();
  FThread->Terminate();
  FThread->WaitFor();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

  answering = false;
  FThread = std::make_unique<TThreadCom>(FPort, FTx, FRx, FKey);
  ASSERT_TRUE(WaitForPolls(2));
  start = std::chrono::steady_clock::now();
  FThread.reset();  // the destructor stops it too
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
