// One timed read of up to `n` bytes from a port, as a string.
#pragma once

#include <string>

#include "link/serial_port.h"

inline std::string ReadString(TPortHandle port, std::size_t n) {
  std::string buffer(n, '\0');
  buffer.resize(ReadTimed(port, buffer.data(), n));
  return buffer;
}
