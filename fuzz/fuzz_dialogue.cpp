// The dialogue against whatever a device answers: connecting (a version
// request), a login, a configuration read and write, a new password, the
// GID read and written, and a firmware update with the configuration behind
// it, asked in an order the fuzzer picks, every answer taken from its bytes.
// The link is played as the exchange thread plays it: one entry per queued
// command (its normalised reply, or the command's label with "timeout" or
// "malformed"), the rest of a chain taken off the queue after an answer other
// than "ok", and idle polls' bare timeouts and version reports in between.
//
// Invariants: a step succeeds only when its answer was its own "ok" or data
// frame; nothing of the update goes out after its failed step; every asked
// step ends in exactly one outcome; an update counts as written only when
// init and every block were answered "ok".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_bytes.h"
#include "fuzz_fail.h"
#include "link/codec.h"
#include "link/ring.h"
#include "link/thread_com.h"
#include "session/dialogue.h"
#include "session/firmware_update.h"
#include "session/outcome.h"
#include "session/protocol.h"

namespace {

// What the device answers to one command, chosen by the fuzzer.
std::string Answer(TBytes& in, const std::string& command) {
  switch (in.Byte() % 6) {
    case 0:
      return {};  // silence
    case 1:
    case 2:
      return "<ok<>>";
    case 3:
      return "<error<" + in.Take(in.Byte() % 8) + ">>";
    case 4:  // the data the command asks for
      return "<" + CommandName(command) + "<#" + EncodeLength7(in.Byte() % 12) + in.Take(12) + ">>";
    default:
      return in.Take(in.Byte() % 40);
  }
}

struct TSent {
  std::string Command;
  std::string Frame;  // the parse result of its answer; empty for none
  bool InChain;       // a step of the update
};

// The exchange thread's work on every queued command, with idle entries
// slipped in; what it sent, in order. `inChain` tells, by position in the
// queue, the update's commands.
std::vector<TSent> PlayLink(TBytes& in, TRing& tx, TRing& rx, const std::vector<bool>& inChain) {
  std::vector<TSent> sent;
  std::size_t queued = 0;
  while (!tx.IsEmpty()) {
    const bool chainStep = inChain[queued++];
    std::string command = tx.Pop();
    if (!command.empty() && command.front() == TThreadCom::kChainMark) command.erase(0, 1);
    if (in.Byte() % 5 == 0) rx.Push(TThreadCom::kTimeoutMarker);
    // A poll's report can only come before a command of another name: one
    // before a version request would be that request's answer.
    if (in.Byte() % 7 == 0 && CommandName(command) != kVersionCommand)
      rx.Push("<version><version>\x05\x02\x03\x09");
    const std::string answer = Answer(in, command);
    std::size_t position = 0;
    const std::string frame =
        answer.starts_with('<') ? ParseReplyFrame(answer, position, answer.size()) : std::string();
    std::string entry;
    if (!answer.starts_with('<'))
      entry = LabelledMarker(command, TThreadCom::kTimeoutMarker);
    else if (frame.empty())
      entry = LabelledMarker(command, TThreadCom::kMalformedMarker);
    else
      entry = NormaliseReply(command, frame);
    rx.Push(entry);
    sent.push_back({command, frame, chainStep});
    if (!IsOkEntry(entry)) {
      for (const std::string* next = tx.Front();
           next != nullptr && !next->empty() && next->front() == TThreadCom::kChainMark;
           next = tx.Front()) {
        tx.Pop();
        ++queued;
      }
    }
  }
  return sent;
}

// The grammar, said again: the answer a step succeeds on.
bool AnsweredAsAsked(TStep step, const TSent& sent) {
  switch (step) {
    case TStep::ConfigRead:
      return sent.Frame.starts_with("<config>");
    case TStep::GidRead:
      return sent.Frame.starts_with("<producer>");
    case TStep::Version:
      return sent.Frame.starts_with("<version>") && sent.Frame.size() >= 9 + 4;
    default:
      return sent.Frame.starts_with("<ok>");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TBytes in(data, size);
  TRing tx(100), rx(1000);
  TDialogue dialogue(tx);

  std::vector<std::string> blocks;
  const std::size_t count = 1 + in.Byte() % 5;
  for (std::size_t b = 0; b < count; ++b) blocks.push_back(BinaryFrame("fw", in.Take(3)));
  const bool withConfig = in.Byte() % 2 == 0;
  TFirmwareUpdate update(blocks, withConfig ? ConfigWriteRequest("cfg") : std::string());
  const std::vector<TAsk> chain = update.Chain();

  // Every single step the front ends ask, in the fuzzer's order, with the
  // update at a place of its choosing.
  std::vector<TAsk> singles{{TStep::Version, VersionRequest()},
                            {TStep::Login, LoginRequest(kDefaultPassword)},
                            {TStep::ConfigRead, ConfigReadRequest()},
                            {TStep::ConfigWrite, ConfigWriteRequest("new")},
                            {TStep::Password, PasswordRequest("1234")},
                            {TStep::GidRead, GidReadRequest()},
                            {TStep::GidWrite, GidWriteRequest(std::string(kGidBytes, '\x07'))}};
  for (std::size_t i = singles.size(); i > 1; --i)
    std::swap(singles[i - 1], singles[in.Byte() % i]);
  singles.resize(1 + in.Byte() % singles.size());
  const std::size_t chainAt = in.Byte() % (singles.size() + 1);

  std::vector<TStep> asked;
  std::vector<bool> inChain;
  for (std::size_t i = 0; i <= singles.size(); ++i) {
    if (i == chainAt) {
      if (!dialogue.AskChain(chain)) FuzzFail("chain not queued");
      for (const TAsk& step : chain) {
        asked.push_back(step.Step);
        inChain.push_back(true);
      }
    }
    if (i == singles.size()) break;
    if (!dialogue.Ask(singles[i].Step, singles[i].Frame)) FuzzFail("step not queued");
    asked.push_back(singles[i].Step);
    inChain.push_back(false);
  }

  const std::vector<TSent> sent = PlayLink(in, tx, rx, inChain);

  // Nothing of the update after its failed step; written only when init and
  // every block were answered "ok".
  bool chainFailed = false;
  std::size_t chainOks = 0;
  for (const TSent& step : sent) {
    if (!step.InChain) continue;
    if (chainFailed) FuzzFail("an update step sent after a failed one", step.Command);
    if (step.Frame.starts_with("<ok>"))
      ++chainOks;
    else
      chainFailed = true;
  }
  const bool allTaken = chainOks >= count + 1;

  // Every asked step ends once, in the order asked; a success only on its own answer.
  std::vector<TOutcome> outcomes;
  std::size_t answered = 0;
  while (!rx.IsEmpty()) {
    const TEvent event = dialogue.Take(rx.Pop());
    if (!event.Asked) {
      if (!event.Dropped.empty()) FuzzFail("steps dropped by an unasked entry");
      continue;
    }
    if (answered >= sent.size()) FuzzFail("more answers than commands sent");
    const TOutcome& outcome = *event.Outcome;
    if (outcome.Succeeded() && !AnsweredAsAsked(outcome.Step, sent[answered]))
      FuzzFail("a step succeeded on another answer", sent[answered].Frame);
    if (!outcome.Succeeded() && AnsweredAsAsked(outcome.Step, sent[answered]) &&
        outcome.Step != TStep::Version)
      FuzzFail("a step failed on its own answer", sent[answered].Frame);
    ++answered;
    outcomes.push_back(outcome);
    for (const TOutcome& dropped : event.Dropped) {
      if (dropped.Kind != TOutcomeKind::NotSent) FuzzFail("a dropped step not marked unsent");
      outcomes.push_back(dropped);
    }
  }
  if (answered != sent.size()) FuzzFail("a command without its answer");
  if (outcomes.size() != asked.size() || dialogue.Pending() != 0)
    FuzzFail("not every asked step ended exactly once");
  for (std::size_t i = 0; i < asked.size(); ++i)
    if (outcomes[i].Step != asked[i]) FuzzFail("an outcome for another step");

  for (const TOutcome& outcome : outcomes) update.Take(outcome);
  if ((update.State() == TFirmwareUpdate::TState::Written) != allTaken)
    FuzzFail("the update's end does not follow the blocks' answers");
  if (update.State() == TFirmwareUpdate::TState::Failed && update.FailureDetail(true).empty())
    FuzzFail("a failure without its detail");
  return 0;
}
