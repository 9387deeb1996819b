/*
 * Turns the firmware minor of a version text into a hardware 9.10 variant, or into Unreadable when
 * no number can be read.
 */
#include "editors/model_card.h"

#include <charconv>

std::optional<int> FirmwareMinor(std::string_view sw) {
  if (sw.size() < 3) return std::nullopt;
  const char* first = sw.data() + 2;
  const char* last = sw.data() + sw.size();
  int value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  // from_chars accepts a leading minus, so "5.-1" needs its own test; "5.2b" fails because end
  // stops short of last.
  if (ec != std::errc{} || end != last || *first == '-') return std::nullopt;
  return value;
}

TServe NineTenVariant(std::string_view sw) {
  const std::optional<int> minor = FirmwareMinor(sw);
  if (!minor) return {TServe::Unreadable};
  return TServe::In(*minor < 9 ? 2 : 3);
}
