#include "session/dialogue.h"

#include <algorithm>

#include "link/codec.h"
#include "link/thread_com.h"

bool TDialogue::Ask(TStep step, const std::string& frame) {
  // A full queue would drop the command without a word.
  if (FreeSlots() == 0) return false;
  FTxQueue.Push(frame);
  FPending.push_back({step, CommandName(frame), 0});
  return true;
}

bool TDialogue::AskChain(const std::vector<TAsk>& steps) {
  std::vector<std::string> frames;
  frames.reserve(steps.size());
  for (const TAsk& ask : steps) frames.push_back(ask.Frame);
  if (!FTxQueue.PushAll(TThreadCom::ChainCommands(frames))) return false;
  ++FLastChain;
  for (const TAsk& ask : steps) FPending.push_back({ask.Step, CommandName(ask.Frame), FLastChain});
  return true;
}

std::size_t TDialogue::FreeSlots() const {
  return static_cast<std::size_t>(FTxQueue.Capacity() - FTxQueue.Size());
}

bool TDialogue::IsPending(TStep step) const {
  return std::any_of(FPending.begin(), FPending.end(),
                     [step](const TPending& p) { return p.Step == step; });
}

TEvent TDialogue::Unasked(const std::string& entry) {
  TEvent event;
  if (entry == TThreadCom::kTimeoutMarker)
    event.IdleTimeout = true;
  else
    event.Outcome = OutcomeOf(StepOfEntry(entry), entry);
  return event;
}

TEvent TDialogue::Take(const std::string& entry) {
  const std::string command = EntryCommand(entry);
  // The link answers in the order of asking, so an entry can only be the
  // oldest step's; one of another name is a poll's version report (the poll
  // that was under way when the step was asked) or nobody's. A bare malformed
  // marker carries no name: it can only be the oldest step's.
  if (entry == TThreadCom::kTimeoutMarker || FPending.empty() ||
      !(command.empty() || FPending.front().Command == command))
    return Unasked(entry);
  TEvent event;
  const TPending step = FPending.front();
  FPending.pop_front();
  event.Asked = true;
  event.Outcome = OutcomeOf(step.Step, entry);
  // The link goes on with a chain only after its "ok".
  if (step.Chain != 0 && !IsOkEntry(entry)) {
    while (!FPending.empty() && FPending.front().Chain == step.Chain) {
      TOutcome dropped;
      dropped.Step = FPending.front().Step;
      dropped.Kind = TOutcomeKind::NotSent;
      event.Dropped.push_back(std::move(dropped));
      FPending.pop_front();
    }
  }
  return event;
}
