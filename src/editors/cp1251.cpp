/*
 * Converts text between UTF-8 and the devices' one-byte code page, and decides which texts can be
 * stored, sent or shown. Whatever reads UTF-8 here steps through NextCodePoint, which moves the
 * index forward by at least one byte, so the loops end on malformed input too. The table kHigh
 * serves both directions: Cp1251ToUtf8 indexes it by byte and ToCp1251 searches it. DevicePassword
 * runs both converters and compares the result with the input. Nothing is kept between calls.
 */
#include "editors/cp1251.h"

#include <array>
#include <cstdint>

namespace {

// Unicode code points of the bytes 0x80 to 0xFF. 0x98 has no character in the
// code page; Windows passes it through as U+0098, and so do we, so that a
// device text survives a trip through a configuration file unchanged.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// Three bytes are enough for what Cp1251ToUtf8 passes in: the largest value in kHigh is 0x2122.
// For example 0x0416 takes the middle branch and gives D0 96.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The position in kHigh plus 0x80 is the byte: U+0416 stands at index 0x46 and gives C6. The '?'
// for a missing character is also the code of a real "?", so a caller that must tell them apart
// has to test c < 0x80 itself.
char ToCp1251(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Decodes one UTF-8 sequence at `i`; returns U+FFFD (and advances by one byte)
// for a malformed, overlong or surrogate sequence.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  std::size_t len = 0;
  char32_t c = 0;
  // The smallest code point that needs a sequence of this length. It catches overlong forms: C0 80
  // decodes to 0, which is below 0x80.
  char32_t min = 0;
  if (b0 < 0x80) {
    ++i;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  // This test must come before the loop, which reads up to s[i + len - 1].
  if (i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<std::uint8_t>(s[i + k]);
    // Only the lead byte is skipped, so the bytes after it are decoded again on their own: E2 41
    // 42 gives U+FFFD, then "A" and "B".
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // These can be judged only on the finished value: F4 90 80 80 has a valid shape but gives
  // 0x110000, past the end of Unicode.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return c;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char ch : text) {
    // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass for
    // ASCII or index outside kHigh.
    const auto b = static_cast<std::uint8_t>(ch);
    AppendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{kHigh[b - 0x80]});
  }
  return out;
}

std::string Utf8ToCp1251(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The loop header has no increment because NextCodePoint moves i. A malformed sequence can give
  // several '?', one for each byte skipped.
  for (std::size_t i = 0; i < text.size();) out.push_back(ToCp1251(NextCodePoint(text, i)));
  return out;
}

bool CanStoreAsDeviceText(std::string_view utf8, std::string* offending) {
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    // The c < 0x80 test below lets a real "?" through, since ToCp1251 returns the same '?' for it
    // as for a character it lacks.
    const char32_t c = NextCodePoint(utf8, i);
    // U+FFFD is in no code page, and a malformed sequence decodes to it.
    if (c != 0 && (c < 0x80 || ToCp1251(c) != '?')) continue;
    // The raw bytes of a malformed sequence are not handed out; the caller gets U+FFFD, so
    // `offending` is valid UTF-8 in either case.
    if (offending != nullptr)
      *offending = c == 0xFFFD ? "\xEF\xBF\xBD" : std::string(utf8.substr(start, i - start));
    return false;
  }
  return true;
}

bool DevicePassword(std::string_view typed, std::string& bytes, std::string& problem) {
  bytes = Utf8ToCp1251(typed);
  // A character that became '?' comes back as "?" and no longer equals what was typed. `bytes` is
  // already filled at this point, so it means something only when the result is true.
  if (Cp1251ToUtf8(bytes) != typed) {
    problem = "Пароль содержит символы, которых нет в кодировке прибора (Windows-1251).";
    return false;
  }
  if (bytes.find_first_of("<>") != std::string::npos) {
    problem = "Пароль не может содержать символы \"<\" и \">\".";
    return false;
  }
  if (bytes.starts_with('#')) {
    problem = "Пароль не может начинаться с символа \"#\".";
    return false;
  }
  return true;
}

std::string VisibleText(std::string_view utf8) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  auto escape = [&](std::string& out, unsigned value) {
    out += {'\\', 'x', kDigits[(value >> 4) & 15], kDigits[value & 15]};
  };
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const char32_t c = NextCodePoint(utf8, i);
    // A U+FFFD that really stands in the text takes three bytes (EF BF BD) and is kept; an advance
    // of one byte is what marks a bad one.
    if (c == 0xFFFD && i - start == 1 && static_cast<std::uint8_t>(utf8[start]) >= 0x80) {
      escape(out, static_cast<std::uint8_t>(utf8[start]));  // a byte that is no UTF-8
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      // The escape shows the code point, not its bytes: U+009B is C2 9B in UTF-8 and comes out as
      // one "\x9B".
      escape(out, static_cast<unsigned>(c));
    } else {
      out.append(utf8.substr(start, i - start));
    }
  }
  return out;
}
