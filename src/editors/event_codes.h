// The event-code list the KX-21, KX-22 and KX-81 editors share: the code a
// device reports to the monitoring station for each event, one row per event
// in a fixed order.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One row of a model's defaults table: the event's name (UTF-8) and its
// default code as two upper-case hexadecimal digits, or "-1" for an event the
// device does not use (the row is hidden).
struct TEventCodeDefault {
  const char* Name;
  const char* Code;
};

struct TEventCodeRow {
  std::string Name;     // UTF-8, as the list shows it; never changes
  std::string Code;     // upper-case hexadecimal, normally two digits; never empty
  bool Hidden = false;  // kept in place: every read and write visits it
  bool operator==(const TEventCodeRow&) const = default;
};

using TEventCodes = std::vector<TEventCodeRow>;

// The rows of a defaults table, in its order; a "-1" row is hidden with code "0".
TEventCodes BuildEventCodes(std::span<const TEventCodeDefault> table);

// The configuration file's key of the list: one entry per row, in order.
inline constexpr const char* kEventCodesKey = "kods";

// Whether the list shows row `row` of `rows`: the list, the printed sheet and
// the labelled diff all leave out a hidden row and a row the list lacks.
bool EventRowShown(const TEventCodes& rows, std::size_t row);

// `value` as upper-case hexadecimal of at least two digits ("0A", "FF", "12C").
std::string CodeText(unsigned value);

// The number a code text stands for. Throws std::invalid_argument for a text
// that is empty or not hexadecimal (the list never holds one; a caller that
// takes a code from outside checks it with IsCodeText first).
unsigned CodeValue(std::string_view code);

// One to eight hexadecimal digits, either case.
bool IsCodeText(std::string_view code);

// The codes the in-place list offers: "00" to "3E".
inline constexpr unsigned kOfferedCodeCount = 0x3F;
