// The JSON text of configuration files, parsed the one way every reader
// (versions, the layouts, the file renderer) takes it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

using TFileJson = nlohmann::ordered_json;

// Real configuration files nest two levels. Anything far deeper is hostile:
// copying, destroying or dumping such a value recurses once per level and runs
// off the stack, so it is refused before a value is built.
constexpr int kMaxJsonNesting = 64;

// Parses `text` into `value`. False, with a Russian `problem` (when given),
// for text that is not JSON, nests deeper than kMaxJsonNesting or gives a key
// twice in one object («Ключ «pin» повторяется в файле»). Never throws.
bool ParseFileJson(std::string_view text, TFileJson& value, std::string* problem = nullptr);

// The members that hold the object number, looked for in this order in the
// configuration as its editor writes it.
inline constexpr const char* kObjectKeys[] = {"objectid", "id"};

// The object number of a configuration text (the first of kObjectKeys it has:
// a text as it is, a number in decimal); empty when it has none.
std::string ObjectNumber(const std::string& json);
