/*
 * Reads and writes the text fields, addresses, ports and PINs of images and files. IsValidIPv4 and
 * IPv4ToBytes share SplitDotted and ParseInt, so an address is checked and written by the same
 * division. A PIN goes to a file through PinFileForm, which checks it before scrambling, and comes
 * back through PinShown. StrToBuf and PinFromFile throw on input they cannot take; PinShown turns
 * THexError into false.
 */
#include "editors/field_helpers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

#include "editors/cp1251.h"
#include "editors/kx_config.h"
#include "link/codec.h"

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and count as blanks,
// so TrimText would cut Cyrillic letters.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// Divides a dotted address the way the device tools always have: blanks end a
// part, "a..b" has an empty part between the dots, a trailing "." adds an
// empty last part. A NUL ends the text.
std::vector<std::string_view> SplitDotted(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::vector<std::string_view> parts;
  std::size_t p = 0;
  auto skipBlanks = [&] {
    while (p < text.size() && IsBlank(text[p])) ++p;
  };
  skipBlanks();
  while (p < text.size()) {
    // Parts are views into the caller's text and are valid only as long as it is.
    const std::size_t start = p;
    while (p < text.size() && !IsBlank(text[p]) && text[p] != '.') ++p;
    parts.push_back(text.substr(start, p - start));
    skipBlanks();
    // The dot is optional here because a blank has already ended the part: "1 2.3.4" gives four
    // parts.
    if (p < text.size() && text[p] == '.') {
      // The loop stops at the end of the text, so the empty part after a final dot has to be added
      // now: "1.2.3." gives four parts, the last one empty.
      if (p + 1 == text.size()) parts.push_back({});
      ++p;
      skipBlanks();
    }
  }
  return parts;
}

// A signed decimal integer filling the whole part, or nothing.
bool ParseInt(std::string_view part, long long& value) {
  std::string_view digits = part;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // std::from_chars accepts a leading "-" but not a "+". The digits were checked first, so "+-5"
  // has already been refused.
  if (part.front() == '+') part.remove_prefix(1);
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // A number too large for long long sets ec and is refused like any other text that is no number.
  return ec == std::errc{} && end == part.data() + part.size();
}

}  // namespace

std::string BufToStr(std::string_view field) {
  return std::string(field.substr(0, field.find('\0')));
}

void StrToBuf(std::span<char> field, std::string_view text, std::string_view name) {
  // The empty field must be tested first: its size is unsigned, and 0 - 1 would wrap to a huge
  // width. A field of 8 bytes takes at most 7 characters.
  if (field.empty() || text.size() > field.size() - 1) {
    throw TFieldTooLong(std::string(name), field.empty() ? 0 : field.size() - 1);
  }
  std::copy(text.begin(), text.end(), field.begin());
  field[text.size()] = '\0';
}

std::string GetDelimitedField(std::string_view text, int n, char delimiter) {
  std::size_t start = 0;
  // Each pass steps over one delimiter. For "a,b,c" and n = 2, one pass sets start to 2, the next
  // delimiter is at 3, and the result is "b".
  for (int i = 1; i < n; ++i) {
    const std::size_t d = text.find(delimiter, start);
    if (d == std::string_view::npos) return {};
    start = d + 1;
  }
  const std::size_t end = text.find(delimiter, start);
  return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

bool IsValidIPv4(std::string_view text) {
  const auto parts = SplitDotted(text);
  if (parts.size() != 4) return false;
  return std::all_of(parts.begin(), parts.end(), [](std::string_view part) {
    long long v = 0;
    return ParseInt(part, v) && v < 256;
  });
}

void IPv4ToBytes(std::span<char, 4> bytes, std::string_view text) {
  const auto parts = SplitDotted(text);
  for (std::size_t i = 0; i < parts.size() && i < bytes.size(); ++i) {
    long long v = 0;
    if (!ParseInt(parts[i], v)) v = 0;
    // 300 is stored as 44 and -1 as 255.
    bytes[i] = static_cast<char>(static_cast<std::uint64_t>(v) & 0xFF);
  }
}

std::optional<std::uint32_t> PortValue(std::string_view text) {
  constexpr std::uint32_t kLargest = 2147483647;
  // Ten characters are as many as kLargest has, and any ten digits fit the 64-bit sum below, so it
  // cannot overflow. The limit counts leading zeros too: eleven characters are refused even when
  // they stand for 80.
  if (text.empty() || text.size() > 10 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
  if (value > kLargest) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

bool PortOutOfRange(std::string_view text) {
  const std::string trimmed = TrimText(text);
  std::string_view digits = trimmed;
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  // Leading zeros go before the digits are counted, so "000080" is port 80 and not a six-digit
  // number.
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return false;  // 0, whatever its sign
  digits.remove_prefix(first);
  // Zero has already returned, so a minus sign means a number below 0, and more than five digits
  // means one above 65535. What is left is at most 99999 and fits the 32-bit sum.
  if (negative || digits.size() > 5) return true;
  std::uint32_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::uint32_t>(c - '0');
  return value > kMaxPort;
}

std::string TrimText(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

std::string PinProblem(std::string_view pin) {
  // An empty text passes this test as well; the length check below is what refuses it.
  const bool digits = pin.find_first_not_of("0123456789") == std::string_view::npos;
  if (pin.size() == kPinDigits && digits) return {};
  return "PIN - это " + std::to_string(kPinDigits) + " цифры от 0 до 9";
}

std::string PinToFile(std::string_view pin) {
  return HexEncode(XorScramble(pin));
}

std::string PinFromFile(std::string_view text) {
  // HexDecode skips an unpaired last digit and the scrambler cuts what its key
  // does not cover: either would load a PIN other than the one saved.
  if (text.size() % 2 != 0)
    throw THexError("Нечётное число шестнадцатеричных цифр: " + std::to_string(text.size()));
  if (text.size() > 2 * kScrambleKeyLength)
    throw THexError("PIN длиннее " + std::to_string(kScrambleKeyLength) + " символов");
  // The steps of PinToFile in reverse, with the same XorScramble call used in both directions.
  return XorScramble(HexDecode(text));
}

bool PinShown(const std::string& file, std::string& shown) {
  try {
    // When PinFromFile throws, `shown` keeps its old value. PinProblem is not asked here, so a
    // saved PIN that is not four digits is still shown.
    shown = Cp1251ToUtf8(PinFromFile(file));
    return true;
  } catch (const THexError&) {
    return false;
  }
}

bool PinFileForm(const std::string& shown, std::string& file, std::string& problem) {
  // This also clears an old message when the PIN is good. `file` is written only then.
  problem = PinProblem(shown);
  if (!problem.empty()) return false;
  file = PinToFile(shown);
  return true;
}

bool IsHexText(std::string_view text, std::size_t digits) {
  return text.size() == digits && text.find_first_not_of("0123456789ABCDEFabcdef") == text.npos;
}
