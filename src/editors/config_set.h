// Values put into a configuration file's text before the editor loads it
// (the command line's write --set KEY=VALUE, the window's series numbers), so
// that the file goes through every check it would go through as it was saved.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "editors/kx_config.h"

// A setting the file cannot take: its text ("KEY=VALUE") and why (Russian).
class TSettingError : public std::runtime_error {
 public:
  TSettingError(const std::string& setting, const std::string& why)
      : std::runtime_error(setting + ": " + why), FSetting(setting), FWhy(why) {}
  const std::string& Setting() const { return FSetting; }
  const std::string& Why() const { return FWhy; }

 private:
  std::string FSetting;
  std::string FWhy;
};

// The file's text with each "KEY=VALUE" of `settings` applied in order.
// KEY names a member as the file has it: "period", "phone[1]" (an array's
// element, from 0), "zone[2].typ" (a member of an object in an array), as
// diff names them. VALUE takes the JSON type of the value it replaces: a
// number, a text (taken as it is), or true / false. A member the file does not
// have, an element past an array's end, a value of another type or a KEY that
// names an array, object or null rather than a value throws TSettingError
// naming the KEY. A text that is not a JSON object comes back as it is, for
// the file's own check to refuse.
//
// A member the file keeps in another form than the window shows (the SIM
// PIN, scrambled) takes VALUE as the window shows it, checked as the window
// checks it, when `editor` (the file's editor) is given.
std::string ApplySettings(const std::string& text, const std::vector<std::string>& settings,
                          const IKXConfig* editor = nullptr);
