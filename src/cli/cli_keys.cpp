/*
 * Turns one model card into a listing of configuration keys, as tab-separated lines or a JSON
 * array. The model name picks the card and the versions pick a variant; a configuration created
 * for that variant supplies the fields, while the help built from the same card and variant
 * supplies captions, ranges and defaults. Fields are filtered against the configuration's own JSON
 * before either form is written.
 */
#include "cli/cli_keys.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "cli/cli_failure.h"
#include "editors/field_help.h"
#include "editors/model_cards.h"
#include "session/exit_codes.h"

namespace {

constexpr const char* kSeparator = " › ";

// The lambda takes unsigned char because toupper is undefined for negative values, which the bytes
// of UTF-8 text can have as plain char.
std::string Upper(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Matches the name regardless of letter case and passes over cards with no captions. The names
// gathered on the way are complete by the time the throw needs them.
const TModelCard& CardNamed(const std::string& name) {
  std::string known;
  for (const TCardLine& line : ModelCards()) {
    if (Upper(line.Card->Name) == Upper(name) && line.Card->Captions != nullptr) return *line.Card;
    known += (known.empty() ? "" : ", ") + std::string(line.Card->Name);
  }
  throw TCliFailure(kExitUsage, "Неизвестная модель: " + name + " (" + known +
                                    ")\nПодробнее: tunewell-cli keys --help");
}

const char* KindName(TFieldKind kind) {
  switch (kind) {
    case TFieldKind::Flag:
      return "flag";
    case TFieldKind::Number:
      return "number";
    case TFieldKind::Choice:
      return "choice";
    case TFieldKind::Codes:
      return "codes";
    case TFieldKind::Text:
      break;
  }
  return "text";
}

// The help as one line: a script reads a key a line.
std::string OneLine(std::string text) {
  std::ranges::replace(text, '\n', ' ');
  return text;
}

}  // namespace

std::string KeysCommandOutput(const TCliOptions& options) {
  const TModelCard& card = CardNamed(options.Args[0]);
  // Each version falls back on its own, so --hw alone is paired with the card's typical software
  // version.
  const std::string hw = options.Hw.value_or(std::string(card.TypicalHw));
  const std::string sw = options.Sw.value_or(std::string(card.TypicalSw));
  const TServe serve = card.Serves(hw, sw);
  if (serve.Answer != TServe::Served)
    throw TCliFailure(kExitUsage, std::string("Редактор ") + card.Name +
                                      " не служит прибору с версиями " + hw + " / " + sw +
                                      "\nПодробнее: tunewell-cli keys --help");
  const std::unique_ptr<IKXConfig> model = card.Create();
  model->Init(serve.Variant);
  const TFieldHelp help(card, serve.Variant);

  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  std::string text;
  std::set<std::string> done;
  // A switch the file keeps only implied has a key of its own on the sheet,
  // but none a file or --set knows.
  const nlohmann::json file = nlohmann::json::parse(model->ToJson());
  for (const TFieldFacts& field : model->Fields()) {
    // Only the part before the first [ or . is looked up: a[0].b tests for a, and a key with
    // neither is tested whole.
    if (!file.contains(field.Key.substr(0, field.Key.find_first_of("[.")))) continue;
    if (!done.insert(field.Key).second) continue;  // a server's address and port
    const TCaption* row = help.RowOf(field.Key);
    std::span<const char* const> items = model->ItemsOf(field.Key);
    // The model's own items win; the caption row's serve only when the model gives none.
    if (items.empty() && row != nullptr) items = row->Items;
    std::string range = help.RangeOf(field);
    // A range of 0..9 with items A and B becomes 0..9 | A | B; with no range it is A | B.
    for (const char* item : items) range += (range.empty() ? "" : " | ") + std::string(item);
    const std::string caption = row ? FullCaption(help.Table(), *row) : std::string();
    const std::string fresh = help.FreshValue(field.Key);
    const std::string about = row ? row->Help : "";
    if (options.Json) {
      nlohmann::ordered_json j{{"key", field.Key},
                               {"page", row ? TrimmedTitle(row->Page) : ""},
                               {"group", row ? TrimmedTitle(row->Group) : ""},
                               {"caption", caption},
                               {"kind", KindName(field.Kind)}};
      if (field.Kind == TFieldKind::Number || field.Kind == TFieldKind::Choice) {
        j["min"] = field.Range.Min;
        j["max"] = field.Range.Max;
      }
      j["unit"] = row ? row->Unit : "";
      j["items"] = std::vector<std::string>(items.begin(), items.end());
      j["secret"] = row != nullptr && row->Secret;
      j["default"] = fresh;
      j["help"] = about;
      array.push_back(std::move(j));
      continue;
    }
    std::string where;
    if (row != nullptr)
      for (const char* part : {row->Page, row->Group})
        if (*part != '\0') where += TrimmedTitle(part) + kSeparator;
    // Five columns: key, place, range, default, help. An empty page or group is left out of the
    // place together with its separator.
    text += field.Key + '\t' + where + caption + '\t' + range + '\t' + fresh + '\t' +
            OneLine(about) + '\n';
  }
  return options.Json ? array.dump(2) + '\n' : text;
}
