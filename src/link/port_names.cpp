// Port names shared by every platform: their order and the Windows choice of
// virtual COM ports; see serial_port.h.
#include <algorithm>
#include <string_view>

#include "link/serial_port.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// Compares runs of digits by value and everything else byte by byte.
bool PortNameLess(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t ie = i;
      std::size_t je = j;
      while (ie < a.size() && IsDigit(a[ie])) ++ie;
      while (je < b.size() && IsDigit(b[je])) ++je;
      std::string_view da = a.substr(i, ie - i);
      std::string_view db = b.substr(j, je - j);
      da.remove_prefix(std::min(da.find_first_not_of('0'), da.size()));
      db.remove_prefix(std::min(db.find_first_not_of('0'), db.size()));
      if (da.size() != db.size()) return da.size() < db.size();
      if (da != db) return da < db;
      i = ie;
      j = je;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;  // equal by value ("ttyACM01" and "ttyACM1"): any fixed order
}

std::vector<std::string> SelectVirtualComPorts(const std::vector<TDosDevice>& devices) {
  std::vector<std::string> ports;
  for (const TDosDevice& d : devices) {
    // Both tests are case-sensitive on purpose: the devices' driver names its
    // ports exactly so, and other serial drivers (the board's "\Device\Serial0",
    // USB modems) must not be offered.
    if (!d.Name.starts_with("COM") || d.Target.find("\\VCP") == std::string::npos) continue;
    if (std::find(ports.begin(), ports.end(), d.Name) == ports.end()) ports.push_back(d.Name);
  }
  std::sort(ports.begin(), ports.end(),
            [](const std::string& a, const std::string& b) { return PortNameLess(a, b); });
  return ports;
}
