#include "editors/captions.h"

#include <stdexcept>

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

std::string FullCaption(const TCaption& caption) {
  std::string text = caption.Column;
  if (!text.empty()) text += ' ';
  return text + caption.Text;
}

std::vector<std::string> CaptionTexts(const TCaptionTable& table) {
  std::vector<std::string> texts;
  for (const TCaption& c : table.Fields)
    for (const char* t : {c.Page, c.Group, c.Text, c.Column, c.Unit})
      if (*t != '\0') texts.emplace_back(t);
  for (const char* w : table.Words) texts.emplace_back(w);
  return texts;
}
