// The configuration sheet: every field each editor variant shows, once,
// under its caption, valued as the pages show it; the HTML read back.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "editors/config_file.h"
#include "editors/config_report.h"
#include "editors/field_helpers.h"
#include "editors/editor_select.h"
#include "editors/model_cards.h"
#include "model_test_support.h"

namespace {

const TCaptionTable& CaptionsOf(TEditorKind kind) {
  return CardOf(kind)->Captions();
}

std::unique_ptr<IKXConfig> Loaded(TEditorKind kind, int variant, const std::string& json) {
  std::unique_ptr<IKXConfig> model = CreateConfigModel(kind);
  model->Init(variant);
  if (!json.empty()) {
    EXPECT_TRUE(model->FromJson(json)) << model->JsonError();
  }
  return model;
}

// A configuration file's text in the editor and variant its versions choose.
std::unique_ptr<IKXConfig> LoadedFile(const std::string& json) {
  const TVersions versions = ReadFileVersions(json);
  const TEditorChoice choice = ChooseEditor(versions.Hw, versions.Sw);
  return Loaded(choice.Kind, choice.Variant, json);
}

// Every variant of every editor, with its defaults: each field the model
// shows is on the sheet exactly once, under its caption, with a value found
// in the configuration (a catalogue key the file lacks would read "(нет)");
// a field it hides is not.
TEST(Report, EveryShownFieldOnceUnderItsCaption) {
  for (const TEditorVariant& v : EditorVariants()) {
    const TCardLine* line = nullptr;
    for (const TCardLine& l : ModelCards())
      if (l.Kind == v.Choice.Kind) line = &l;
    if (line == nullptr) continue;
    SCOPED_TRACE(std::string(line->Card->Name) + " variant " + std::to_string(v.Choice.Variant));
    const TCaptionTable& table = line->Card->Captions();
    const auto model = Loaded(v.Choice.Kind, v.Choice.Variant, "");
    const std::vector<TReportRow> rows = ReportRows(table, *model, false);
    std::map<std::string, int> seen;
    for (const TReportRow& row : rows) {
      ++seen[row.Key];
      EXPECT_NE(row.Value, kMissingShown) << row.Key;
      EXPECT_FALSE(row.Page.empty()) << row.Key;
    }
    for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << key;
    for (const TCaption& c : table.Fields) {
      const std::string key = c.Key;
      if (key == "kods") {
        const auto events = table.Events();
        for (std::size_t i = 0; i < events.size(); ++i) {
          const std::string row = "kods[" + std::to_string(i) + "]";
          ASSERT_EQ(seen[row], 1) << row;
        }
        continue;
      }
      if (!model->Shows(key)) {
        EXPECT_EQ(seen.count(key), 0u) << key << " is hidden but on the sheet";
        continue;
      }
      ASSERT_EQ(seen[key], 1) << key;
      const auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const TReportRow& r) { return r.Key == key; });
      EXPECT_EQ(row->Caption, c.Text);
      EXPECT_EQ(row->Column, c.Column);
      EXPECT_EQ(row->Page, TrimmedTitle(c.Page));
    }
  }
}

// The sheet's HTML, read back: its tags balance, and every row is found
// under its page and group with its caption and value.
struct TParsed {
  std::vector<std::string> Pages;
  std::map<std::string, std::vector<std::string>> Values;  // "Page/Group/Caption" → values
  bool Balanced = true;
};

std::string Unescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
      text.replace(at, std::string_view(from).size(), to);
  return text;
}

TParsed Parse(const std::string& html) {
  TParsed parsed;
  std::vector<std::string> open;
  std::string page, group, th, text;
  std::vector<std::string> gridColumns;
  bool inHead = false;
  std::size_t cell = 0;
  const std::regex tag(R"(<(/?)([a-zA-Z0-9!]+)[^>]*>)");
  std::size_t at = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag);
       it != std::sregex_iterator(); ++it) {
    const std::string raw = html.substr(at, std::size_t(it->position()) - at);
    if (raw.find_first_of("<>") != std::string::npos) parsed.Balanced = false;
    text = Unescaped(raw);
    at = std::size_t(it->position() + it->length());
    const bool closing = (*it)[1] == "/";
    const std::string name = (*it)[2];
    if (name == "!DOCTYPE" || name == "meta") continue;
    if (!closing) {
      open.push_back(name);
      if (name == "tr") cell = 0;
      if (name == "thead") inHead = true, gridColumns.clear();
      if (name == "table") gridColumns.clear();
      continue;
    }
    if (open.empty() || open.back() != name) {
      parsed.Balanced = false;
      return parsed;
    }
    open.pop_back();
    if (name == "h2") parsed.Pages.push_back(page = text), group.clear();
    if (name == "h3") group = text;
    if (name == "thead") inHead = false;
    if (name == "th") {
      if (inHead) {
        gridColumns.push_back(text);
      } else {
        th = text;
      }
      ++cell;
    }
    if (name == "td") {
      // A grid cell is named by its column heading, then its row's caption.
      const std::string caption =
          gridColumns.size() > cell ? gridColumns[cell] + " " + th : th;
      parsed.Values[page + "/" + group + "/" + caption].push_back(text);
      ++cell;
    }
  }
  if (!open.empty()) parsed.Balanced = false;
  return parsed;
}

TEST(Report, SheetOfAFixtureReadsBack) {
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(Fixture("kx21_full.cfg"));
  // A text with the characters HTML gives a meaning to.
  json["apn"] = R"("a<b>&c","user","secret")";
  const auto model = LoadedFile(json.dump());
  for (const bool secrets : {false, true}) {
    SCOPED_TRACE(secrets ? "secrets shown" : "secrets masked");
    const std::vector<TReportRow> rows = ReportRows(CaptionsOf(TEditorKind::KX21), *model, secrets);
    TReportHead head{"KX-21", "KX-21 (ПО 2.6)", "3.1", "2.6", "", "kx21_full.cfg",
                     "2026-12-13 09:00"};
    const std::string html = ReportHtml(head, rows);
    const TParsed parsed = Parse(html);
    ASSERT_TRUE(parsed.Balanced);
    EXPECT_NE(html.find("@page { size: A4"), std::string::npos);
    EXPECT_EQ(parsed.Pages, (std::vector<std::string>{"Параметры", "Коды"}));
    for (const TReportRow& row : rows) {
      const std::string caption =
          row.Column.empty() ? row.Caption : row.Column + " " + row.Caption;
      const auto found = parsed.Values.find(row.Page + "/" + row.Group + "/" + caption);
      ASSERT_NE(found, parsed.Values.end()) << row.Key << " " << caption;
      EXPECT_NE(std::find(found->second.begin(), found->second.end(), row.Value),
                found->second.end())
          << row.Key;
    }
    const auto value = [&](const std::string& where) {
      const auto found = parsed.Values.find(where);
      return found == parsed.Values.end() ? std::string("?") : found->second.front();
    };
    EXPECT_EQ(value("Параметры/GPRS/APN"), "a<b>&c");
    EXPECT_EQ(value("Параметры/GPRS/Пользователь"), "user");
    EXPECT_EQ(value("Параметры/GPRS/Пароль"), secrets ? "secret" : "••••");
    // The PIN as its digits, as the window shows it, not the file's form.
    EXPECT_EQ(value("Параметры/Общие/PIN"),
              secrets ? PinFromFile(json["pin"].get<std::string>()) : "••••");
    EXPECT_EQ(value("Параметры/Общие/GPRS"), "да");
    EXPECT_EQ(value("Параметры/Голосовой канал/Период теста"), "12 час.");
    EXPECT_EQ(value("Параметры/Шлейф/Тип зоны 2"), "Проходная");
    EXPECT_EQ(value("Коды//Постановка в охрану"), "21");
    EXPECT_EQ(value("Параметры/Телефоны ПЦН/1"), json["phone"][0].get<std::string>());
    EXPECT_EQ(html.find("secret") != std::string::npos, secrets);
  }
}

// Rows a variant or the data hides stay off the sheet: the KX-81's GPRS page
// with GPRS off, the KX-22's object number on the short image.
TEST(Report, HiddenPagesAndRowsStayOff) {
  nlohmann::ordered_json kx81 = nlohmann::ordered_json::parse(Fixture("kx81_full.cfg"));
  const auto keys = [](const std::vector<TReportRow>& rows) {
    std::vector<std::string> k;
    for (const TReportRow& r : rows) k.push_back(r.Key);
    return k;
  };
  const auto has = [](const std::vector<std::string>& k, const char* key) {
    return std::find(k.begin(), k.end(), key) != k.end();
  };
  kx81["isGprsUse"] = true;
  auto on = keys(ReportRows(CaptionsOf(TEditorKind::KX81),
                            *LoadedFile(kx81.dump()), false));
  kx81["isGprsUse"] = false;
  auto off = keys(ReportRows(CaptionsOf(TEditorKind::KX81),
                             *LoadedFile(kx81.dump()), false));
  EXPECT_TRUE(has(on, "apn.apn") && has(on, "ipserver[1]"));
  EXPECT_FALSE(has(off, "apn.apn") || has(off, "ipserver[1]") || has(off, "minGprsPeriod"));
  EXPECT_TRUE(has(off, "isGprsUse"));
  const auto shortImage = keys(ReportRows(CaptionsOf(TEditorKind::KX22),
                                          *Loaded(TEditorKind::KX22, 0, ""), false));
  const auto longImage = keys(ReportRows(CaptionsOf(TEditorKind::KX22),
                                         *Loaded(TEditorKind::KX22, 1, ""), false));
  EXPECT_FALSE(has(shortImage, "objectid"));
  EXPECT_TRUE(has(longImage, "objectid") && has(longImage, "publictcp"));
}

}  // namespace
