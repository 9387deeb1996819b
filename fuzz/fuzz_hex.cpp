// Hexadecimal text: any bytes either decode or are refused with THexError,
// and what decodes encodes back to the digits it came from.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_fail.h"
#include "link/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Any bytes survive the way through text.
  const std::string encoded = HexEncode(text);
  if (encoded.size() != 2 * size || HexDecode(encoded) != text) FuzzFail("bytes lost through hex");

  std::string decoded;
  try {
    decoded = HexDecode(text);
  } catch (const THexError& e) {
    if (std::string_view(e.what()).empty()) FuzzFail("a refusal without a message");
    return 0;
  }
  // An unpaired last digit is ignored; the pairs come back upper-case.
  std::string pairs(text.substr(0, size - size % 2));
  for (char& c : pairs) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (decoded.size() != size / 2 || HexEncode(decoded) != pairs)
    FuzzFail("hex does not round trip");
  return 0;
}
