// A firmware update as one chain of steps: "<init<>>", every block of the
// file and, when asked for, the configuration write, queued in one go so that
// no idle poll falls between them (the device ends an update at the first
// version request after its blocks). The first step that fails ends the
// chain: nothing of the update is sent after it. Shared by the firmware
// dialog and the command line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "session/dialogue.h"

class TFirmwareUpdate {
 public:
  enum class TState { Running, Written, Failed };

  // `blocks`: the firmware file's frames, in order. `configFrame`: the
  // configuration write that follows the blocks, or empty.
  explicit TFirmwareUpdate(std::vector<std::string> blocks, std::string configFrame = {});

  // The steps to queue with TDialogue::AskChain.
  std::vector<TAsk> Chain() const;

  // One outcome of the dialogue (of this chain or not); returns the state
  // after it. Written comes with the last block's "ok".
  TState Take(const TOutcome& outcome);

  TState State() const { return FState; }
  std::size_t Blocks() const { return FBlocks.size(); }
  std::size_t Acknowledged() const { return FAcknowledged; }
  // The failure was the device's silence rather than an answer.
  bool FailedSilent() const {
    return FState == TState::Failed && FFailure.Kind == TOutcomeKind::NoAnswer;
  }
  // The configuration was to follow and was never sent: nothing of a chain
  // goes out after its failed step.
  bool ConfigDropped() const { return FState == TState::Failed && !FConfigFrame.empty(); }

  // What failed, for the technician: "Блок 2 из 4 не принят прибором" and
  // the device's answer after ": " when `withAnswer`, else a full stop;
  // "Блок 3 из 20: Устройство не отвечает."; "Прибор не начал обновление
  // прошивки: ...".
  std::string FailureDetail(bool withAnswer) const;
  // The detail, and on a line of its own that the configuration was not
  // written when it was to follow.
  std::string FailureText(bool withAnswer = false) const;

 private:
  std::vector<std::string> FBlocks;
  std::string FConfigFrame;
  TState FState = TState::Running;
  bool FInitDone = false;
  std::size_t FAcknowledged = 0;
  TOutcome FFailure;
};

// Why a configuration built for firmware `fromSw` must not be written to a
// device of hardware `hw` right after it has taken firmware `toSw`: the new
// firmware has another editor, or the same editor builds a different image
// from the same configuration (`json`, the editor's ToJson). Empty when the
// image stays the same, or when `toSw` is empty (a file that names no version).
std::string ConfigAcrossFirmwareRefusal(const std::string& hw, const std::string& fromSw,
                                        const std::string& toSw, const std::string& json);
