// The ways a firmware update can fail at one step, played by the simulated
// device: one table for the window's and the command line's tests, so both
// front ends are held to the same rule. After the failed step nothing of the
// update goes to the device: no further block, and not the configuration
// queued behind the blocks.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "sim/sim_device.h"

struct TChainCase {
  const char* Name;
  int FailingBlock;    // 0: "<init<>>"; N: block N, counted from 1
  std::string Answer;  // the device's answer to that step; empty: none at all
  // The step ended in silence rather than an answer.
  bool Silent() const { return Answer.empty(); }
};

// Cases are named by their names in test lists.
inline void PrintTo(const TChainCase& c, std::ostream* out) {
  *out << c.Name;
}

inline const std::vector<TChainCase>& ChainCases() {
  static const std::vector<TChainCase> cases = {
      {"InitRefused", 0, "<error<>>"},   {"InitUnanswered", 0, ""},
      {"InitGarbled", 0, "<ok<"},        {"Block2Refused", 2, "<error<>>"},
      {"Block2Unanswered", 2, ""},       {"Block2Garbled", 2, "<ok<"},
      {"LastBlockRefused", 3, "<error<7>>"},
  };
  return cases;
}

// Makes `sim` answer the failing step of `c` so; `frames` are the update's
// block frames.
inline void FailStep(TSimDevice& sim, const TChainCase& c, const std::vector<std::string>& frames) {
  sim.SetRawAnswer(c.FailingBlock == 0 ? std::string("<init<") : frames[c.FailingBlock - 1],
                   c.Answer);
}

// What the device may have been sent of the update: "<init<>>" and the
// blocks up to the failing one, and nothing after it.
inline std::vector<std::string> SentUpToFailure(const TChainCase& c,
                                                const std::vector<std::string>& frames) {
  std::vector<std::string> sent{"<init<>>"};
  for (int b = 0; b < c.FailingBlock; ++b) sent.push_back(frames[b]);
  return sent;
}
