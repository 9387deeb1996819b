// The line a simulated device answers on: a pseudo-terminal that any program
// opens by its path (not on Windows), or an in-process loopback line that
// this program opens by its name. The device thread alone receives, writes
// and closes; Wake() may come from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class TSimTransport {
 public:
  using TClock = std::chrono::steady_clock;

  virtual ~TSimTransport() = default;

  // What the program opens: "/dev/pts/7", "loop:1".
  virtual const std::string& Path() const = 0;
  // Waits until the client has sent something, Wake() is called or `until`
  // passes; appends what came to `into`. True when anything came.
  virtual bool Receive(std::string& into, TClock::time_point until) = 0;
  // Hands `n` bytes to the client; false when `interrupted` turned true
  // first, the line is gone, or nobody has taken bytes for too long.
  virtual bool Write(const char* data, std::size_t n, const std::function<bool()>& interrupted) = 0;
  // Ends a Receive or a Write waiting on the device thread.
  virtual void Wake() = 0;
  // The cable is pulled, for good.
  virtual void Close() = 0;
};

std::unique_ptr<TSimTransport> OpenLoopbackTransport();
#ifndef _WIN32
// Throws std::system_error when the system gives no pseudo-terminal.
std::unique_ptr<TSimTransport> OpenPtyTransport();
#endif
