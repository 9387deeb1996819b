// A simulated device that reports these versions, for tests of every floor.
#pragma once

#include <cstdint>

#include "sim/sim_device.h"

inline TSimOptions SimVersions(std::uint8_t swMinor, std::uint8_t swMajor, std::uint8_t hwMinor,
                               std::uint8_t hwMajor) {
  TSimOptions o;
  o.SwMinor = swMinor;
  o.SwMajor = swMajor;
  o.HwMinor = hwMinor;
  o.HwMajor = hwMajor;
  return o;
}
