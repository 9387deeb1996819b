#include "editors/event_codes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// What a defaults table writes for an event the device does not use.
constexpr const char* kUnusedCode = "-1";
// A hidden row's code until a code is read into it.
constexpr const char* kHiddenCode = "0";
// Eight hexadecimal digits fill the unsigned value the codes are kept in.
constexpr std::size_t kMaxCodeDigits = 8;

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

TEventCodes BuildEventCodes(std::span<const TEventCodeDefault> table) {
  TEventCodes rows;
  rows.reserve(table.size());
  for (const TEventCodeDefault& d : table) {
    const bool hidden = std::strcmp(d.Code, kUnusedCode) == 0;
    rows.push_back({d.Name, hidden ? kHiddenCode : d.Code, hidden});
  }
  return rows;
}

bool EventRowShown(const TEventCodes& rows, std::size_t row) {
  return row < rows.size() && !rows[row].Hidden;
}

std::string CodeText(unsigned value) {
  std::string text;
  do {
    text.insert(text.begin(), kHexDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (text.size() < 2) text.insert(text.begin(), '0');
  return text;
}

unsigned CodeValue(std::string_view code) {
  if (!IsCodeText(code))
    throw std::invalid_argument("not an event code: \"" + std::string(code) + "\"");
  // At most eight digits: the value always fits.
  unsigned value = 0;
  for (const char c : code) {
    const unsigned digit = c <= '9' ? unsigned(c - '0') : unsigned((c | 0x20) - 'a' + 10);
    value = value * 16 + digit;
  }
  return value;
}

bool IsCodeText(std::string_view code) {
  return !code.empty() && code.size() <= kMaxCodeDigits &&
         std::all_of(code.begin(), code.end(), IsHexDigit);
}
