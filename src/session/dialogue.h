// The dialogue with one device: what has been asked, and what each entry of
// the reply queue answers.
//
// The exchange thread answers every queued command with exactly one entry,
// labelled with its command's name, in the order the commands were queued;
// commands of a chain behind a failed one are dropped unsent, without
// entries. Idle polls add entries of their own: a version report when the
// device (re)appears, a bare "timeout" when it does not answer. TDialogue
// keeps the asked steps in that order and turns each entry into one outcome
// of the step it answers, and the dropped steps of a failed chain into
// outcomes of their own ("not sent"), so nothing waits for an answer that
// cannot come.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "link/ring.h"
#include "session/outcome.h"

// One step to ask: what it is and its request frame.
struct TAsk {
  TStep Step;
  std::string Frame;
};

// What one entry of the reply queue meant.
struct TEvent {
  // An idle poll went unanswered: the device has gone quiet.
  bool IdleTimeout = false;
  // The step the entry ends; none for an idle timeout.
  std::optional<TOutcome> Outcome;
  // The outcome belongs to a step asked through this dialogue (not a poll's
  // report, nor an answer nobody here asked for).
  bool Asked = false;
  // Steps of the same chain behind a failed one, which the link dropped.
  std::vector<TOutcome> Dropped;
};

class TDialogue {
 public:
  explicit TDialogue(TRing& txQueue) : FTxQueue(txQueue) {}

  // Queues one step; false (nothing queued) when the queue is full.
  bool Ask(TStep step, const std::string& frame);
  // Queues the steps in one go as a chain: sent back to back, and the first
  // that fails ends it (the rest is never sent). All or none: false when the
  // queue lacks room for all of them.
  bool AskChain(const std::vector<TAsk>& steps);
  // Places left in the command queue.
  std::size_t FreeSlots() const;

  // One entry of the reply queue.
  TEvent Take(const std::string& entry);
  // What an entry means when no step was asked: by its own name.
  static TEvent Unasked(const std::string& entry);

  // Steps asked and not yet answered.
  std::size_t Pending() const { return FPending.size(); }
  // Whether a step of this kind is still waiting for its answer.
  bool IsPending(TStep step) const;

 private:
  struct TPending {
    TStep Step;
    std::string Command;
    std::size_t Chain;  // 0: not in a chain
  };

  TRing& FTxQueue;
  std::deque<TPending> FPending;
  std::size_t FLastChain = 0;
};
