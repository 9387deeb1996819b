/*
 * Builds the help text of a configuration field. The constructor initialises a new model for the
 * variant and keeps its report values by key; Of then joins the caption's help, the range and that
 * value. The caption table is held by pointer, so it must outlive this object.
 */
#include "editors/field_help.h"

#include <memory>

#include "editors/config_report.h"

namespace {

constexpr const char* kRangeWord = "Допустимо: ";
constexpr const char* kFreshWord = "По умолчанию: ";

}  // namespace

TFieldHelp::TFieldHelp(const TModelCard& card, int variant) : FTable(&card.Captions()) {
  const std::unique_ptr<IKXConfig> fresh = card.Create();
  // Init must come before ReportRows, so that the values are those of this variant. The model
  // itself is dropped when the constructor ends.
  fresh->Init(variant);
  for (TReportRow& row : ReportRows(*FTable, *fresh, false))
    FFresh.emplace(std::move(row.Key), std::move(row.Value));
}

const TCaption* TFieldHelp::RowOf(std::string_view key) const {
  return FindCaption(*FTable, key);
}

std::string TFieldHelp::RangeOf(const TFieldFacts& field) const {
  if (field.Kind != TFieldKind::Number) return {};
  std::string text =
      "от " + std::to_string(field.Range.Min) + " до " + std::to_string(field.Range.Max);
  const TCaption* row = RowOf(field.Key);
  if (row != nullptr && *row->Unit != '\0') text += std::string(" ") + row->Unit;
  return text;
}

std::string TFieldHelp::FreshValue(std::string_view key) const {
  const TCaption* row = RowOf(key);
  // A secret's default is held back here, so it cannot reach the text Of builds.
  if (row == nullptr || row->Secret) return {};
  const auto it = FFresh.find(key);
  return it == FFresh.end() ? std::string{} : it->second;
}

std::string TFieldHelp::Of(const TFieldFacts& field) const {
  const TCaption* row = RowOf(field.Key);
  // Without help the result is empty even when a range or a default is known.
  if (row == nullptr || *row->Help == '\0') return {};
  std::string text = row->Help;
  if (const std::string range = RangeOf(field); !range.empty())
    text += std::string("\n") + kRangeWord + range;
  // A list of codes has a value of many lines; its rows say their own.
  if (field.Kind != TFieldKind::Codes) {
    if (const std::string fresh = FreshValue(field.Key); !fresh.empty())
      text += std::string("\n") + kFreshWord + fresh;
  }
  return text;
}
