// Which KX-4x editor a firmware major picks on hardware 9.x: the KX-44 takes
// hardware 9.10 wherever neither the KX-41 nor the KX-42 does.
#pragma once

#include <string_view>

#include "editors/model_card.h"

// Firmware 1.x, 2.x and 0.x (but "0.0", which is no firmware).
constexpr bool Kx41Firmware(std::string_view sw) {
  return StartsWith(sw, '1') || StartsWith(sw, '2') || (StartsWith(sw, '0') && !NoFirmware(sw));
}
// Firmware 3.x and 4.x.
constexpr bool Kx42Firmware(std::string_view sw) {
  return StartsWith(sw, '3') || StartsWith(sw, '4');
}
