// The list of USB virtual COM ports on Windows, from the DOS device table;
// see serial_port.h.
#include <windows.h>

#include <string>
#include <vector>

#include "link/serial_port.h"
#include "link/win_text.h"

namespace {

// The table of all DOS device names grows with every drive and port; the
// buffer grows until it fits, up to a size no real table reaches.
constexpr DWORD kFirstBufferChars = 1 << 16;
constexpr DWORD kMaxBufferChars = 1 << 24;

// QueryDosDeviceW for `name` (nullptr: every name) as a list of strings; empty
// when the call fails.
std::vector<std::wstring> QueryDosDevices(const wchar_t* name) {
  std::vector<std::wstring> items;
  for (DWORD size = kFirstBufferChars; size <= kMaxBufferChars; size *= 2) {
    std::wstring buffer(size, L'\0');
    const DWORD n = QueryDosDeviceW(name, buffer.data(), size);
    if (n == 0) {
      if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) continue;
      return items;
    }
    // NUL-separated strings, the last one followed by a second NUL.
    for (std::size_t i = 0; i < n && buffer[i] != L'\0';) {
      const std::size_t end = buffer.find(L'\0', i);
      items.push_back(buffer.substr(i, end - i));
      i = end + 1;
    }
    return items;
  }
  return items;
}

}  // namespace

std::vector<std::string> EnumVirtualComPorts(const std::string& /*sysClassTty*/) {
  std::vector<TDosDevice> devices;
  for (const std::wstring& name : QueryDosDevices(nullptr)) {
    // Only COM names are worth a second call; the rule itself is applied by
    // SelectVirtualComPorts.
    if (name.rfind(L"COM", 0) != 0) continue;
    const std::vector<std::wstring> targets = QueryDosDevices(name.c_str());
    // The first target is the current one; the rest are older mappings.
    if (!targets.empty()) devices.push_back({Narrow(name), Narrow(targets.front())});
  }
  return SelectVirtualComPorts(devices);
}
