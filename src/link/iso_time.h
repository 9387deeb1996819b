// Times as records write them: ISO 8601 in UTC, to the second.
#pragma once

#include <chrono>
#include <string>

// `time` as "2026-12-13T04:31:07Z"; text order is time order.
std::string IsoTime(std::chrono::system_clock::time_point time);
