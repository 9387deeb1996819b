// The exchange thread: owns all traffic on an open port.
//
// It sends queued commands one at a time, polls the device with "<version<?>>"
// whenever nothing is queued, collects each answer with timed reads, and hands
// normalised replies, markers and key notifications to the window through the
// queues.
//
// Every queued command ends in exactly one entry of the reply queue: its
// normalised reply, kTimeoutMarker when no answer came (or one that does not
// start a frame), or kMalformedMarker when the answer started a frame ("<")
// but held no complete one (cut short, or a length prefix outside the
// format). Idle polls report a timeout the same way, but a malformed answer
// to a poll is dropped: the device is there, and the next poll asks again.
//
// Firmware blocks ("<fw<#...") are a chain: a device that misses one of them
// must not be sent the ones after it. When a block is answered without
// "<ok>" (an error, no answer, a malformed answer), the blocks queued right
// behind it are taken off the queue unsent and without entries of their own;
// the first command that is not a block ends the chain.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "link/ring.h"
#include "link/serial_port.h"

class TExchangeLog;

class TThreadCom {
 public:
  static constexpr std::size_t kBufferSize = 30000;
  static constexpr const char* kIdleCommand = "<version<?>>";
  static constexpr int kIdlePauseMs = 100;
  static constexpr std::size_t kFirstRead = 300;
  static constexpr std::size_t kFirstReadConfigWrite = 1200;
  static constexpr std::size_t kFollowUpRead = 150;
  static constexpr const char* kTimeoutMarker = "timeout";
  static constexpr const char* kMalformedMarker = "malformed";
  static constexpr const char* kFirmwarePrefix = "<fw<#";

  // Starts running at once on `port`; the queues (and `log`, when given)
  // must outlive the thread. Every exchange is written to `log`.
  TThreadCom(TPortHandle port, TRing& txQueue, TRing& rxQueue, TRing& keyQueue,
             TExchangeLog* log = nullptr);
  ~TThreadCom();  // Terminate() and WaitFor()

  TThreadCom(const TThreadCom&) = delete;
  TThreadCom& operator=(const TThreadCom&) = delete;

  // Asks the thread to stop; it finishes the exchange in progress, but neither
  // the pause after an idle poll nor the collection of a long answer waits
  // for its end.
  void Terminate();
  // Waits until the thread has ended.
  void WaitFor();

 private:
  void Execute();
  // One command out, one answer in. `queued` tells a command taken from
  // FTxQueue from the idle poll, whose text may be the same.
  // Returns the entry it handed on (empty when none).
  std::string Exchange(const std::string& command, bool queued);
  // Takes the firmware blocks at the head of FTxQueue off it unsent.
  void DropQueuedBlocks();
  // Collects the answer into FBuffer; returns its length, 0 for none. Stops
  // early when termination is asked for.
  std::size_t ReceiveAnswer(std::size_t firstRead);

  TPortHandle FPort;
  TRing& FTxQueue;
  TRing& FRxQueue;
  TRing& FKeyQueue;
  TExchangeLog* FLog;
  bool FWriteFailed = false;  // the last write failed (logged once)
  bool FForwardIdle = true;
  std::unique_ptr<char[]> FBuffer;
  std::atomic<bool> FTerminated{false};
  std::mutex FPauseMutex;
  std::condition_variable FPauseWake;
  std::thread FThread;
};
