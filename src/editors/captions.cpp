/*
 * Looks up a field's caption row by exact key and builds the words shown for it: its name, then
 * its value. Lookups return pointers into the caller's table, and MemberCaption and FullCaption
 * take the row together with that same table. Numbered captions and event rows both rest on
 * MemberIndex, which reads the index from the end of the key. The value functions take nullptr for
 * a missing member.
 */
#include "editors/captions.h"

#include <algorithm>
#include <stdexcept>

#include "editors/event_codes.h"

const TCaption* FindCaption(const TCaptionTable& table, std::string_view key) {
  for (const TCaption& c : table.Fields)
    if (key == c.Key) return &c;
  return nullptr;
}

const char* CaptionOf(const TCaptionTable& table, std::string_view key) {
  const TCaption* c = FindCaption(table, key);
  if (c == nullptr) throw std::logic_error("no caption for " + std::string(key));
  return c->Text;
}

std::string MemberCaption(const TCaptionTable& table, const TCaption& caption) {
  const auto index = MemberIndex(caption.Key);
  if (!index) return caption.Text;
  // `caption` must be the table's own row, not a copy: it is told apart by address, so a copy
  // would match its original and gain a number.
  const auto alike = [&](const TCaption& o) {
    return &o != &caption && std::string_view(o.Text) == caption.Text &&
           std::string_view(o.Page) == caption.Page && std::string_view(o.Group) == caption.Group &&
           std::string_view(o.Column) == caption.Column;
  };
  const bool named = *caption.Member != '\0';
  if (!named && std::none_of(table.Fields.begin(), table.Fields.end(), alike)) return caption.Text;
  return std::string(named ? caption.Member : caption.Text) + " " + std::to_string(*index + 1);
}

std::string FullCaption(const TCaptionTable& table, const TCaption& caption) {
  std::string text = caption.Column;
  if (!text.empty()) text += ' ';
  return text + MemberCaption(table, caption);
}

std::vector<std::string> CaptionTexts(const TCaptionTable& table) {
  std::vector<std::string> texts;
  // Repeated texts stay repeated; entry texts, member names and help are not collected.
  for (const TCaption& c : table.Fields)
    for (const char* t : {c.Page, c.Group, c.Text, c.Column, c.Unit})
      if (*t != '\0') texts.emplace_back(t);
  for (const char* w : table.Words) texts.emplace_back(w);
  return texts;
}

std::optional<std::size_t> MemberIndex(std::string_view key) {
  // An empty key stops at the npos test, before back() could read it. The size limits allow one to
  // six digits, so the index cannot overflow; "zone[2].type" fails because it does not end in ']'.
  const auto open = key.rfind('[');
  // At least one digit, and no more than any list of ours could need.
  if (open == std::string_view::npos || key.back() != ']' || key.size() < open + 3 ||
      key.size() > open + 8)
    return std::nullopt;
  std::size_t index = 0;
  for (const char c : key.substr(open + 1, key.size() - open - 2)) {
    if (c < '0' || c > '9') return std::nullopt;
    index = index * 10 + std::size_t(c - '0');
  }
  return index;
}

std::optional<std::size_t> EventRowOf(std::string_view key) {
  const std::string_view list = kEventCodesKey;
  // The length test comes first, so reading the character after the prefix stays in range.
  if (key.size() <= list.size() || key.substr(0, list.size()) != list || key[list.size()] != '[' ||
      key.find('[', list.size() + 1) != std::string_view::npos)
    return std::nullopt;
  return MemberIndex(key);
}

std::string PlainValue(const TFileJson* value) {
  if (value == nullptr) return kMissingShown;
  if (value->is_string()) return value->get<std::string>();
  return value->dump(-1, ' ', false, TFileJson::error_handler_t::replace);
}

std::string ShownValue(const TCaption& caption, const TFileJson* value, bool showSecret,
                       std::span<const char* const> items) {
  // Tested before the mask, so a missing secret reads as missing, while an empty one is still
  // masked.
  if (value == nullptr) return kMissingShown;
  if (caption.Secret && !showSecret) return kSecretShown;
  if (!caption.Items.empty()) items = caption.Items;
  // With two entries, true picks the second, and 2 or -1 gives the dash. Neither result takes the
  // unit.
  if (!items.empty() && (value->is_number_integer() || value->is_boolean())) {
    const auto i = value->is_boolean() ? (value->get<bool>() ? 1 : 0) : value->get<long long>();
    if (i >= 0 && i < static_cast<long long>(items.size())) return items[std::size_t(i)];
    return "—";
  }
  if (value->is_boolean()) return value->get<bool>() ? "да" : "нет";
  std::string text = PlainValue(value);
  if (*caption.Unit != '\0') text += std::string(" ") + caption.Unit;
  return text;
}

std::string ShownCode(const TFileJson* value) {
  if (value == nullptr) return kMissingShown;
  if (value->is_number_integer()) {
    const auto n = value->get<long long>();
    if (n >= 0) return CodeText(static_cast<unsigned>(n));
  }
  return PlainValue(value);
}

std::string TrimmedTitle(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // A non-blank exists here, so the last one is found too: " GPRS " has first 1 and last 4, giving
  // 4 characters.
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}
