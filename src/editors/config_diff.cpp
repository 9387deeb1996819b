#include "editors/config_diff.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

#include "editors/apn.h"
#include "editors/cp1251.h"
#include "editors/file_json.h"

namespace {

using TJson = TFileJson;

constexpr const char* kMissing = kMissingShown;

std::string Compact(const TJson& value) {
  return value.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

// One difference: a member's path and its two sides (nullptr: lacking).
using TVisit = std::function<void(const std::string& path, const TJson* a, const TJson* b)>;

std::string Member(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

void Compare(const std::string& path, const TJson& a, const TJson& b, const TVisit& visit) {
  if (a == b) return;
  if (a.is_object() && b.is_object()) {
    for (const auto& [key, value] : a.items()) {
      const auto other = b.find(key);
      if (other == b.end())
        visit(Member(path, key), &value, nullptr);
      else
        Compare(Member(path, key), value, *other, visit);
    }
    for (const auto& [key, value] : b.items())
      if (!a.contains(key)) visit(Member(path, key), nullptr, &value);
    return;
  }
  if (a.is_array() && b.is_array()) {
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      const std::string item = path + "[" + std::to_string(i) + "]";
      if (i >= b.size())
        visit(item, &a[i], nullptr);
      else if (i >= a.size())
        visit(item, nullptr, &b[i]);
      else
        Compare(item, a[i], b[i], visit);
    }
    return;
  }
  visit(path.empty() ? "(конфигурация)" : path, &a, &b);
}

// Walks both sides: versions first, then the members (or the whole texts
// when either is no JSON).
void Walk(const std::string& jsonA, const TVersions& a, const std::string& jsonB,
          const TVersions& b, const TVisit& visit) {
  const TJson swA = a.Sw, swB = b.Sw, hwA = a.Hw, hwB = b.Hw;
  if (a.Sw != b.Sw) visit("versionsw", &swA, &swB);
  if (a.Hw != b.Hw) visit("versionhw", &hwA, &hwB);
  TJson left, right;
  if (!ParseFileJson(jsonA, left) || !ParseFileJson(jsonB, right)) {
    const TJson textA = jsonA, textB = jsonB;
    if (jsonA != jsonB) visit("(конфигурация)", &textA, &textB);
    return;
  }
  Compare("", left, right, visit);
}

// --- In the editor's words.

constexpr const char* kArrow = " → ";
constexpr const char* kSep = " › ";

std::string Where(const TCaptionTable& captions, const TCaption& c) {
  std::string where = TrimmedTitle(c.Page);
  if (!TrimmedTitle(c.Group).empty()) where += kSep + TrimmedTitle(c.Group);
  return where + kSep + FullCaption(captions, c);
}

// What the two sides' editors show: a field either shows.
struct TShown {
  const IKXConfig& A;
  const IKXConfig& B;
  bool operator()(std::string_view key) const { return A.Shows(key) || B.Shows(key); }
};

constexpr const char* kEmptyShown = "(пусто)";
constexpr const char* kSecretChanged = "изменён";

// A side of a difference: an empty text would leave nothing before the arrow.
std::string Side(std::string text) {
  return text.empty() ? kEmptyShown : text;
}

// "Where: A → B"; a secret both sides hold is only said to have changed, since
// its masks would look the same.
std::string Line(const std::string& where, const TCaption& c, const TJson* a, const TJson* b) {
  if (c.Secret && a != nullptr && b != nullptr) return where + ": " + kSecretChanged;
  return where + ": " + Side(ShownValue(c, a)) + kArrow + Side(ShownValue(c, b));
}

// The lines of one difference; none for a field neither side's editor shows.
void Labelled(const TCaptionTable& captions, const TShown& shown, const std::string& path,
              const TJson* a, const TJson* b, std::vector<std::string>& lines) {
  if (!shown(path)) return;
  if (const TCaption* c = FindCaption(captions, path)) {
    lines.push_back(Line(Where(captions, *c), *c, a, b));
    return;
  }
  if (const auto row = EventRowOf(path); row && captions.Events != nullptr) {
    const auto events = captions.Events();
    if (const TCaption* c = FindCaption(captions, kEventCodesKey); c && *row < events.size()) {
      lines.push_back(std::string(c->Page) + kSep + events[*row].Name + ": " + Side(ShownCode(a)) +
                      kArrow + Side(ShownCode(b)));
      return;
    }
  }
  // The APN travels as one text of three parts; each part is a field of its own.
  const TCaption* parts[] = {FindCaption(captions, path + ".apn"),
                             FindCaption(captions, path + ".user"),
                             FindCaption(captions, path + ".pass")};
  if (parts[0] && parts[1] && parts[2] && (!a || a->is_string()) && (!b || b->is_string())) {
    const TApnTriple left = a ? ApnFromText(a->get<std::string>()) : TApnTriple{};
    const TApnTriple right = b ? ApnFromText(b->get<std::string>()) : TApnTriple{};
    const std::string TApnTriple::*members[] = {&TApnTriple::Apn, &TApnTriple::User,
                                                &TApnTriple::Pass};
    for (std::size_t i = 0; i < 3; ++i) {
      if ((a && b && left.*members[i] == right.*members[i]) || !shown(parts[i]->Key)) continue;
      const TJson l = left.*members[i], r = right.*members[i];
      lines.push_back(
          Line(Where(captions, *parts[i]), *parts[i], a ? &l : nullptr, b ? &r : nullptr));
    }
    return;
  }
  lines.push_back(path + ": " + Side(PlainValue(a)) + kArrow + Side(PlainValue(b)));
}

}  // namespace

std::vector<std::string> ConfigDifferences(const std::string& jsonA, const TVersions& a,
                                           const std::string& jsonB, const TVersions& b) {
  std::vector<std::string> lines;
  Walk(jsonA, a, jsonB, b, [&](const std::string& path, const TJson* l, const TJson* r) {
    lines.push_back(path + ": " + (l ? Compact(*l) : kMissing) + " -> " +
                    (r ? Compact(*r) : kMissing));
  });
  return lines;
}

std::vector<std::string> LabelledDifferences(const TCaptionTable& captions,
                                             const std::string& jsonA, const TVersions& a,
                                             const IKXConfig& editorA, const std::string& jsonB,
                                             const TVersions& b, const IKXConfig& editorB) {
  std::vector<std::string> lines;
  const TShown shown{editorA, editorB};
  Walk(jsonA, a, jsonB, b, [&](const std::string& path, const TJson* l, const TJson* r) {
    Labelled(captions, shown, path, l, r, lines);
  });
  // Values come from files and devices; a terminal must not take them as commands.
  for (std::string& line : lines) line = VisibleText(line);
  return lines;
}
