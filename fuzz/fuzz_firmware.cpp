// Firmware files as text: a file is either refused whole, with its reason,
// or gives frames the device can take, each one whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editors/firmware_file.h"
#include "fuzz_fail.h"
#include "link/codec.h"

namespace {

// One block frame: "<fw<#" + length + block + Crc8(block) + ">>", read back
// with the reply parser as the device's own framing would be.
void CheckFrame(const std::string& frame) {
  if (!frame.starts_with("<fw<#") || !frame.ends_with(">>"))
    FuzzFail("a block frame without its ends");
  std::size_t position = 0;
  const std::string parsed = ParseReplyFrame(frame, position, frame.size());
  if (parsed.empty() || position != frame.size())
    FuzzFail("a block frame that does not parse whole");
  const std::string_view payload = std::string_view(parsed).substr(4);  // after "<fw>"
  if (!parsed.starts_with("<fw>") || payload.size() < 2 || payload.size() > kMaxPayloadLength)
    FuzzFail("a block frame with a wrong payload");
  if (static_cast<std::uint8_t>(payload.back()) != Crc8(payload.substr(0, payload.size() - 1)))
    FuzzFail("a block frame with a wrong checksum");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TFirmwareFile file = ReadFirmwareFile(text);

  if (!file.Problem.empty()) {
    if (!file.Frames.empty()) FuzzFail("a refused file kept frames");
  } else {
    if (file.Frames.empty()) FuzzFail("a sound file without frames");
    for (const std::string& frame : file.Frames) CheckFrame(frame);
  }
  if (file.HasVersion != !file.Hw.empty() || file.HasVersion != !file.Sw.empty())
    FuzzFail("a version without both its parts");

  const std::string deviceHw = file.HasVersion ? file.Hw : "9.10";
  const std::size_t frames = file.Frames.size();
  // Room for every block and what goes with them; then one place short.
  const std::string roomy = FirmwareFileRefusal(file, deviceHw, frames + 2, 2);
  if (roomy != file.Problem) FuzzFail("a refusal other than the file's own problem");
  if (file.Problem.empty() && FirmwareFileRefusal(file, deviceHw, frames + 1, 2).empty())
    FuzzFail("more blocks than the queue holds were let through");
  if (file.HasVersion &&
      FirmwareFileRefusal(file, file.Hw + "1", frames + 2, 2) != std::string(kFirmwareOtherDevice))
    FuzzFail("a file for other hardware was not named so");
  return 0;
}
