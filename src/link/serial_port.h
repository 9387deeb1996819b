// The serial port of a KX device: a USB virtual COM port driven through termios
// (serial_port.cpp) or, on Windows, the Win32 communications API
// (serial_port_win.cpp). The same functions serve the in-process line of a
// simulated device (loopback_port.h), by its name "loop:N" and its handles.
//
// Reads are timed the way the device protocol expects: a read of n bytes
// returns as soon as n bytes have arrived, at the first 1 ms of silence after
// data, or after n + 1 ms when nothing arrives at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
// A Win32 HANDLE kept as an integer, so that users of this header need no
// <windows.h>; -1 is INVALID_HANDLE_VALUE.
using TPortHandle = std::intptr_t;
#else
using TPortHandle = int;
#endif
constexpr TPortHandle kInvalidPortHandle = -1;

// Opens `path` for reading and writing, exclusively, in raw mode at `baud`
// (the program always passes 38400), 8 data bits, no parity, one stop bit,
// and discards anything pending in either direction. On failure `handle` is
// kInvalidPortHandle, the result false and `reason` (when given) tells why in
// Russian, for example that the user lacks permission for the device.
bool OpenSerialPort(const std::string& path, TPortHandle& handle, int baud,
                    std::string* reason = nullptr);

// The Russian text OpenSerialPort gives as `reason` when opening `path` failed
// with the system error `error` (an errno value; on Windows a GetLastError()
// value): missing device, port busy, no permission, not a serial port, or the
// system's own description. Windows refuses a port another program holds as
// "access denied", so there that code means busy.
std::string SerialOpenErrorText(const std::string& path, int error);

void CloseSerialPort(TPortHandle handle);

// Discards received bytes not yet read.
void PurgeInput(TPortHandle handle);

// Writes all of `bytes`; false when the port refused them (for example, gone).
// `gone`, when given, is set to whether the port itself failed (the device
// removed) rather than being too slow to take the bytes.
bool WriteAll(TPortHandle handle, std::string_view bytes, bool* gone = nullptr);

// Reads up to `n` bytes into `buffer` with the timing described above.
// Returns the count read; 0 when nothing arrived or the port is gone.
// `gone`, when given, says whether the port failed (the device was pulled
// out: the line reads as closed) rather than stayed quiet.
std::size_t ReadTimed(TPortHandle handle, char* buffer, std::size_t n, bool* gone = nullptr);

// Names of the ports a device can be on now ("ttyACM0", "/dev/pts/7"): the
// windows' way of looking (EnumVirtualComPorts unless a test lists its own).
using TPortLister = std::function<std::vector<std::string>()>;

// The virtual COM ports of USB serial devices (CDC-ACM and USB-serial
// adapters), as the kernel names them ("ttyACM0", "ttyUSB1"): the entries of
// `sysClassTty` named ttyACM* or ttyUSB* that have a `device` link. Ordinary
// serial ports (ttyS*) and consoles are not offered. The names come in natural
// order (ttyACM2 before ttyACM10), since the directory order means nothing to
// a user. `sysClassTty` is the sysfs folder to look in (tests point it at a
// fixture tree); an unreadable folder gives an empty list.
//
// On Windows the equivalent list is made with QueryDosDevice (and
// `sysClassTty` is not used): the device names beginning with "COM" (exact
// case) whose target contains "\VCP" (exact case), which is how the devices'
// USB driver marks its virtual ports; see SelectVirtualComPorts.
std::vector<std::string> EnumVirtualComPorts(const std::string& sysClassTty = "/sys/class/tty");

// Natural order of port names: runs of digits compare by value, so that
// ttyACM2 comes before ttyACM10 and COM3 before COM12.
bool PortNameLess(std::string_view a, std::string_view b);

// One entry of the Windows DOS device table: a name ("COM3") and the device
// it currently stands for ("\Device\VCP0").
struct TDosDevice {
  std::string Name;
  std::string Target;
};

// The virtual COM ports among `devices`, by the Windows rule above, in
// natural order. Kept apart from QueryDosDevice so that it is the same code
// everywhere.
std::vector<std::string> SelectVirtualComPorts(const std::vector<TDosDevice>& devices);

// Device path of a port name: "/dev/" + name, or the name itself when it
// already is a path ("/dev/pts/7"). On Windows "\\.\" + name ("COM12" gives
// "\\.\COM12", which COM ports above COM9 need), or the name itself when it
// holds a backslash or a slash. An in-process line's name ("loop:1") is its
// own path everywhere.
std::string PortDevicePath(const std::string& name);
