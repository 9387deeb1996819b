// Receive buffers as the exchange thread collects them: every frame in them,
// parsed one after the other, and the entry each would become.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_fail.h"
#include "link/codec.h"

namespace {

// Parses every frame in bytes[0, end) and checks what each parse promises.
void ParseAll(std::string_view bytes, std::size_t end, std::string_view request) {
  std::size_t position = 0;
  for (;;) {
    const std::size_t before = position;
    const std::string frame = ParseReplyFrame(bytes, position, end);
    if (frame.empty()) {
      // Only a frame spoiled right before its closing ">" is consumed without
      // a result; anything else leaves the position where it was.
      if (position != before && (position > end || bytes[position - 1] != '>'))
        FuzzFail("a failed parse moved the position");
      return;
    }
    if (position <= before || position > end) FuzzFail("position outside the parsed range");
    if (frame.front() != '<' || frame.find('>') == std::string::npos)
      FuzzFail("a frame without its name");
    if (bytes.substr(position - 2, 2) != ">>") FuzzFail("a frame that does not end in >>");
    // The same bytes parse the same way again.
    std::size_t again = before;
    if (ParseReplyFrame(bytes, again, end) != frame || again != position)
      FuzzFail("a second parse differs");
    const std::string entry = NormaliseReply(request, frame);
    if (!entry.starts_with("<" + CommandName(request) + ">") || !entry.ends_with(frame))
      FuzzFail("NormaliseReply lost a part");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The buffer's start doubles as the request it answers: any bytes will do.
  const std::string_view request = bytes.substr(0, size > 0 ? data[0] % 16 : 0);

  ParseAll(bytes, bytes.size(), request);
  // A buffer the thread has only partly filled, and an end past the buffer.
  if (size > 0) ParseAll(bytes, size - data[size - 1] % (size + 1), request);
  ParseAll(bytes, bytes.size() + 7, request);

  // Length prefixes: any bytes decode; every length the format carries
  // encodes and decodes to itself.
  for (std::size_t n = 0; n <= 4 && n <= size; ++n) DecodeLength7(bytes.substr(0, n));
  if (size >= 2) {
    const std::size_t length = (data[0] | data[1] << 8) & kMaxPayloadLength;
    const std::string prefix = EncodeLength7(length);
    if (prefix.size() > kMaxLengthPrefixBytes || DecodeLength7(prefix) != length)
      FuzzFail("a length does not survive its prefix");
  }
  return 0;
}
