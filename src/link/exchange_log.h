// The exchange log: every frame sent to and received from the device, one
// line each, written and flushed at once so that it survives a crash.
//
//   12.345 > <config<?>>
//   12.601 < <config><ok<>>
//   13.002 # timeout
//
// Seconds since the port was opened (three decimals), ">" for sent, "<" for
// received, then the bytes: printable ASCII as it is, a backslash as "\\",
// every other byte as "\xHH". The password of "<login<...>>" and
// "<password<...>>" frames is written as "****". Link events are lines whose
// mark is "#". Idle polls answered the same way as the poll before them are
// not written one by one: the run is written as one line saying how many
// there were once it ends. The file is appended to.
//
// A line that cannot be written or flushed (a full disk, "/dev/full") marks
// the log as failed and the lines after it are dropped: nothing is thrown at
// the exchange thread, which goes on without its log, and the log's owner
// learns of it through Failed() and Error(), from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

class TExchangeLog {
 public:
  // Opens `path` for appending; check IsOpen(), and Error() for the reason.
  explicit TExchangeLog(const std::string& path);
  ~TExchangeLog();
  TExchangeLog(const TExchangeLog&) = delete;
  TExchangeLog& operator=(const TExchangeLog&) = delete;

  bool IsOpen() const { return FFile != nullptr; }
  // True once a line could not be written; it stays so.
  bool Failed() const { return FFailed; }
  // Why the file could not be opened or written (Russian); empty while neither.
  std::string Error() const;

  // Starts the clock: "# port opened PATH".
  void PortOpened(const std::string& path);
  // "# closed" (ends a run of polls first).
  void PortClosed();
  // One exchange of the exchange thread: the command sent and the bytes that
  // came back (empty when none came: "# timeout"). `idle` marks the thread's
  // own poll, whose repeats are folded.
  void Exchange(std::string_view sent, std::string_view received, bool idle);
  // The command could not be written: the port has gone.
  void PortLost();
  // Any other link event, written after "# ".
  void Event(std::string_view text);

  // A frame as the log shows it: escaped, passwords hidden.
  static std::string Shown(std::string_view frame);

 private:
  void Line(char mark, std::string_view text);
  void EndRun();
  std::string Stamp() const;

  mutable std::mutex FMutex;
  std::string FPath;
  std::FILE* FFile = nullptr;
  std::string FError;  // under FMutex once the log is shared
  std::atomic<bool> FFailed{false};
  std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
  // The last idle poll written in full and its answer, and how many
  // identical ones followed it unwritten.
  bool FHaveIdle = false;
  std::string FLastIdleSent;
  std::string FLastIdleReceived;
  long FRepeats = 0;
};
