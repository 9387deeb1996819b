// The list of USB virtual COM ports, from sysfs; see serial_port.h.
// (Windows: port_list_win.cpp.)
#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "link/serial_port.h"

namespace {

namespace fs = std::filesystem;

// CDC-ACM devices and USB-serial adapters; ttyS* are the board's own ports.
constexpr std::array<std::string_view, 2> kUsbPrefixes = {"ttyACM", "ttyUSB"};

bool HasUsbPrefix(std::string_view name) {
  return std::any_of(kUsbPrefixes.begin(), kUsbPrefixes.end(),
                     [&](std::string_view p) { return name.starts_with(p); });
}

}  // namespace

std::vector<std::string> EnumVirtualComPorts(const std::string& sysClassTty) {
  std::vector<std::string> ports;
  std::error_code ec;
  fs::directory_iterator it(sysClassTty, ec);
  if (ec) return ports;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (!HasUsbPrefix(name)) continue;
    // A tty without a device behind it (a leftover node) cannot be opened.
    std::error_code existsError;
    if (!fs::exists(it->path() / "device", existsError)) continue;
    ports.push_back(std::move(name));
  }
  std::sort(ports.begin(), ports.end(),
            [](const std::string& a, const std::string& b) { return PortNameLess(a, b); });
  return ports;
}
