// What the technician is told about a field beside its caption: the help of
// its row, then the bounds of a count and the value a new configuration
// gives it, as the pages show them. The window's tool tips and the command
// line's list of keys read the same text.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "editors/captions.h"
#include "editors/kx_config.h"
#include "editors/model_card.h"

class TFieldHelp {
 public:
  // `card`'s editor in `variant`; a new model of it gives the values.
  TFieldHelp(const TModelCard& card, int variant);

  // The row of `key`, or nullptr.
  const TCaption* RowOf(std::string_view key) const;
  // The whole text for a value: empty when its row has no help. The help,
  // then "Допустимо: от 1 до 24 ч" for a count and "По умолчанию: 4 ч",
  // a line each.
  std::string Of(const TFieldFacts& field) const;
  // "от 1 до 24 ч" for a count; empty for anything else.
  std::string RangeOf(const TFieldFacts& field) const;
  // The value a new configuration gives `key`, as the pages show it; empty
  // for a secret, an empty text and a field the variant does not show.
  std::string FreshValue(std::string_view key) const;
  const TCaptionTable& Table() const { return *FTable; }

 private:
  const TCaptionTable* FTable;
  std::map<std::string, std::string, std::less<>> FFresh;
};
