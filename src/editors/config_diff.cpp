#include "editors/config_diff.h"

#include <algorithm>

#include "editors/file_json.h"

namespace {

using TJson = TFileJson;

constexpr const char* kMissing = "(нет)";

std::string Compact(const TJson& value) {
  return value.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

void Line(std::vector<std::string>& lines, const std::string& path, const std::string& a,
          const std::string& b) {
  lines.push_back(path + ": " + a + " -> " + b);
}

std::string Member(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

void Compare(const std::string& path, const TJson& a, const TJson& b,
             std::vector<std::string>& lines) {
  if (a == b) return;
  if (a.is_object() && b.is_object()) {
    for (const auto& [key, value] : a.items()) {
      const auto other = b.find(key);
      if (other == b.end())
        Line(lines, Member(path, key), Compact(value), kMissing);
      else
        Compare(Member(path, key), value, *other, lines);
    }
    for (const auto& [key, value] : b.items())
      if (!a.contains(key)) Line(lines, Member(path, key), kMissing, Compact(value));
    return;
  }
  if (a.is_array() && b.is_array()) {
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      const std::string item = path + "[" + std::to_string(i) + "]";
      if (i >= b.size())
        Line(lines, item, Compact(a[i]), kMissing);
      else if (i >= a.size())
        Line(lines, item, kMissing, Compact(b[i]));
      else
        Compare(item, a[i], b[i], lines);
    }
    return;
  }
  Line(lines, path.empty() ? "(конфигурация)" : path, Compact(a), Compact(b));
}

}  // namespace

std::vector<std::string> ConfigDifferences(const std::string& jsonA, const TVersions& a,
                                           const std::string& jsonB, const TVersions& b) {
  std::vector<std::string> lines;
  if (a.Sw != b.Sw) Line(lines, "versionsw", Compact(a.Sw), Compact(b.Sw));
  if (a.Hw != b.Hw) Line(lines, "versionhw", Compact(a.Hw), Compact(b.Hw));
  TJson left, right;
  if (!ParseFileJson(jsonA, left) || !ParseFileJson(jsonB, right)) {
    if (jsonA != jsonB) Line(lines, "(конфигурация)", Compact(jsonA), Compact(jsonB));
    return lines;
  }
  Compare("", left, right, lines);
  return lines;
}
