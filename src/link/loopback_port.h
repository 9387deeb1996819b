// An in-process serial line, for a simulated device that lives inside the
// program (the demonstration mode, tests) on any system, pseudo-terminals or
// not.
//
// The device's end is a TLoopbackLine. The program's end is opened by the
// line's name ("loop:1", "loop:2"...) through serial_port.h exactly as a real
// port is, and read, written, purged and closed there: OpenSerialPort,
// ReadTimed, WriteAll, PurgeInput and CloseSerialPort see a loopback name or
// handle and come here. No real port can be mistaken for one: a port name
// never holds a colon on Linux (PortDevicePath makes "/dev/loop:1" of a bare
// one anyway, and passes these through) nor on Windows, where a colon is no
// part of a device or file name; and the handles are negative below -1,
// which neither a descriptor nor a Win32 handle (INVALID_HANDLE_VALUE is -1)
// ever is.
//
// The line behaves as the port of a USB device does: reads are timed as
// serial_port.h says, one program holds the port at a time (a second open is
// refused as busy), what the device sends while nobody holds the port is lost,
// opening it drops whatever was pending, and once the device's end is gone
// (Unplug) the name no longer opens, reads give nothing and writes fail: a
// pulled cable. Both ends may be used from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "link/serial_port.h"

inline constexpr std::string_view kLoopbackPrefix = "loop:";

struct TLoopbackState;  // one line, shared by its two ends

// A name the loopback answers for (open succeeds only for a line still there).
bool IsLoopbackName(std::string_view name);
// A handle OpenLoopback could have given.
bool IsLoopbackHandle(TPortHandle handle);

// The program's end, for serial_port.h's functions.
enum class TLoopbackOpen { Opened, NotFound, Busy };
TLoopbackOpen OpenLoopback(std::string_view name, TPortHandle& handle);
void CloseLoopback(TPortHandle handle);
void PurgeLoopbackInput(TPortHandle handle);
bool WriteLoopback(TPortHandle handle, std::string_view bytes);
std::size_t ReadLoopback(TPortHandle handle, char* buffer, std::size_t n);

// The device's end of one line; the line exists (and its name opens) from
// construction until Unplug or destruction.
class TLoopbackLine {
 public:
  using TClock = std::chrono::steady_clock;

  TLoopbackLine();
  ~TLoopbackLine();  // Unplug()
  TLoopbackLine(const TLoopbackLine&) = delete;
  TLoopbackLine& operator=(const TLoopbackLine&) = delete;

  // The name the program opens: "loop:" and a number no other line of this
  // process has had.
  const std::string& Name() const;

  // Hands `bytes` to the program's end at once. Dropped while no program
  // holds the port, and after Unplug.
  void Send(std::string_view bytes);
  // Waits until the program has written something, Wake() is called or
  // `until` passes; appends what the program wrote to `into`. True when
  // anything came.
  bool Receive(std::string& into, TClock::time_point until);
  // Ends a Receive waiting on another thread (or the next one, if none waits).
  void Wake();
  // The cable is pulled, for good.
  void Unplug();
  // A program holds the port.
  bool IsOpen() const;

 private:
  std::shared_ptr<TLoopbackState> FState;
  std::string FName;
};
