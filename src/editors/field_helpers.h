// Reading and writing fields of configuration images and files; the same
// rules for every device editor.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The text of an image field: its bytes up to the first NUL, or the whole
// field when it holds none. Never reads past the field.
std::string BufToStr(std::string_view field);

// Writes `text` and one NUL at the start of `field`. A text that leaves no room
// for the NUL throws TFieldTooLong(name, field width - 1) and writes nothing.
void StrToBuf(std::span<char> field, std::string_view text, std::string_view name);

// The n-th field (from 1; n of 1 or less gives the first) of `text` divided at
// `delimiter`; empty when the text has fewer than n fields.
std::string GetDelimitedField(std::string_view text, int n, char delimiter);

// Exactly four parts divided at "." (blanks and control characters around a
// part are skipped and also end it), each a signed decimal integer below 256.
bool IsValidIPv4(std::string_view text);

// Writes the first four parts of a dotted address, each read as a decimal
// integer (0 when it is not one) and stored as its low 8 bits. Bytes without a
// part in the text are left as they are.
void IPv4ToBytes(std::span<char, 4> bytes, std::string_view text);

// The number a port text stands for: decimal digits only (no sign, no blanks),
// at most 2147483647, the largest value the device tools ever read a port
// text into. Anything else is no number; an image then gets the editor's
// default port, and the edit shows red. A number above 65535 is a number:
// the image keeps its low 16 bits.
std::optional<std::uint32_t> PortValue(std::string_view text);

// The largest port the two bytes of an image hold.
inline constexpr std::uint32_t kMaxPort = 65535;

// A port text that is a whole number (decimal digits after an optional sign,
// blanks around them allowed) outside 0 to kMaxPort, however long. Such a
// number names no port: a file that gives one is refused rather than having
// its low 16 bits written. A text that is no number at all is not out of
// range (the editor's default port stands for it).
bool PortOutOfRange(std::string_view text);

// Blanks and control characters removed from both ends.
std::string TrimText(std::string_view text);

// A new SIM PIN as the PIN dialog takes it: exactly kPinDigits digits 0-9.
inline constexpr std::size_t kPinDigits = 4;
// Why `pin` is no PIN the dialog would take (Russian); empty when it is one.
std::string PinProblem(std::string_view pin);

// The SIM PIN as configuration files hold it: HexEncode(XorScramble(pin)).
std::string PinToFile(std::string_view pin);
// The inverse; throws THexError (what() is Russian) when the text is not pairs
// of hexadecimal digits or is longer than any PinToFile gives.
std::string PinFromFile(std::string_view text);

// The PIN a file's text stands for, as UTF-8 (false for a text that is none),
// and the file's text for a PIN given as UTF-8 digits (false, with PinProblem,
// for one the PIN dialog would not take).
bool PinShown(const std::string& file, std::string& shown);
bool PinFileForm(const std::string& shown, std::string& file, std::string& problem);

// Exactly `digits` hexadecimal digits, either case.
bool IsHexText(std::string_view text, std::size_t digits);
