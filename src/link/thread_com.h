// The exchange thread: owns all traffic on an open port.
//
// It sends queued commands one at a time, polls the device with "<version<?>>"
// whenever nothing is queued, collects each answer with timed reads, and hands
// normalised replies, markers and key notifications to the window through the
// queues.
//
// Every queued command ends in exactly one entry of the reply queue, labelled
// with its command name: its normalised reply ("<config><ok>"), or the name
// followed by kTimeoutMarker when no answer came (or one that does not start
// a frame), or by kMalformedMarker when the answer started a frame ("<") but
// held no complete one (cut short, or a length prefix outside the format).
// A parse result always begins with "<", so "<config>timeout" is never a
// reply. Idle polls report an unanswered poll as the bare kTimeoutMarker; a
// malformed answer to a poll is dropped: the device is there, and the next
// poll asks again.
//
// A chain (ChainCommands) is a run of commands that must not go on once one
// of them fails, such as a firmware update: "<init<>>", the blocks, then the
// configuration. When a command is answered with anything but "ok" (an error,
// no answer, a malformed answer), the chain's commands queued right behind it
// are taken off the queue unsent and without entries of their own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/ring.h"
#include "link/serial_port.h"

class TExchangeLog;

class TThreadCom {
 public:
  static constexpr std::size_t kBufferSize = 30000;
  static constexpr const char* kIdleCommand = "<version<?>>";
  static constexpr int kIdlePauseMs = 100;
  // How often a thread with idle polling off looks for a queued command.
  static constexpr int kQuietLookMs = 5;
  static constexpr std::size_t kFirstRead = 300;
  static constexpr std::size_t kFirstReadConfigWrite = 1200;
  static constexpr std::size_t kFollowUpRead = 150;
  static constexpr const char* kTimeoutMarker = "timeout";
  static constexpr const char* kMalformedMarker = "malformed";
  // Marks a queued command as the continuation of the chain before it; the
  // thread strips it before sending. No request frame starts with it.
  static constexpr char kChainMark = '\x01';

  // The commands as one chain, ready for TRing::PushAll: every command after
  // the first carries kChainMark.
  static std::vector<std::string> ChainCommands(const std::vector<std::string>& frames);

  // Called on the exchange thread after it has put an entry on the reply or
  // the key queue, so that a reader can sleep until there is something to
  // read instead of looking at the queues on a timer.
  using TOnEntry = std::function<void()>;

  // Starts running at once on `port`; the queues (and `log`, when given)
  // must outlive the thread. Every exchange is written to `log`.
  TThreadCom(TPortHandle port, TRing& txQueue, TRing& rxQueue, TRing& keyQueue,
             TExchangeLog* log = nullptr, TOnEntry onEntry = {});
  ~TThreadCom();  // Terminate() and WaitFor()

  TThreadCom(const TThreadCom&) = delete;
  TThreadCom& operator=(const TThreadCom&) = delete;

  // Asks the thread to stop; it finishes the exchange in progress, but neither
  // the pause after an idle poll nor the collection of a long answer waits
  // for its end.
  void Terminate();
  // Waits until the thread has ended.
  void WaitFor();
  // With idle polling off the thread sends only what is queued: a command
  // line that has found its device sends nothing it was not asked to. On
  // at start.
  void SetIdlePolling(bool on);
  // A write failed on the port itself: the device behind this handle is gone
  // (a pulled cable), and stays gone even when a port of the same name comes
  // back, which is another device node.
  bool PortLost() const { return FPortLost.load(); }

 private:
  void Execute();
  // One command out, one answer in. `queued` tells a command taken from
  // FTxQueue from the idle poll, whose text may be the same.
  // Returns the entry it handed on (empty when none).
  std::string Exchange(const std::string& command, bool queued);
  // Takes the chain's commands at the head of FTxQueue off it unsent.
  void DropChainRest();
  // Tells the reader that an entry is waiting.
  void Notify();
  // Collects the answer into FBuffer; returns its length, 0 for none. Stops
  // early when termination is asked for.
  std::size_t ReceiveAnswer(std::size_t firstRead);

  TPortHandle FPort;
  TRing& FTxQueue;
  TRing& FRxQueue;
  TRing& FKeyQueue;
  TExchangeLog* FLog;
  TOnEntry FOnEntry;
  bool FWriteFailed = false;  // the last write failed (logged once)
  bool FForwardIdle = true;
  std::unique_ptr<char[]> FBuffer;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FPortLost{false};
  std::atomic<bool> FIdlePolling{true};
  std::mutex FPauseMutex;
  std::condition_variable FPauseWake;
  std::thread FThread;
};
