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
#include "editors/editor_select.h"
#include "editors/field_helpers.h"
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

// The editor a configuration file's versions choose.
TEditorKind KindOf(const std::string& json) {
  const TVersions versions = ReadFileVersions(json);
  return ChooseEditor(versions.Hw, versions.Sw).Kind;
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
// a field it hides is not, and no two rows of a group read alike.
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
    std::map<std::string, int> seen, captions;
    for (const TReportRow& row : rows) {
      ++seen[row.Key];
      EXPECT_EQ(++captions[row.Page + "/" + row.Group + "/" + row.Column + "/" + row.Caption], 1)
          << row.Key << " reads like another row: " << row.Caption;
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
          ASSERT_EQ(seen[row], model->Shows(row) ? 1 : 0) << row;
        }
        continue;
      }
      if (!model->Shows(key)) {
        EXPECT_EQ(seen.count(key), 0u) << key << " is hidden but on the sheet";
        continue;
      }
      ASSERT_EQ(seen[key], 1) << key;
      const auto row =
          std::find_if(rows.begin(), rows.end(), [&](const TReportRow& r) { return r.Key == key; });
      EXPECT_EQ(row->Caption.rfind(*c.Member != '\0' ? c.Member : c.Text, 0), 0u) << key;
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
  std::string lines;  // the text since the last tag other than a line break
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator();
       ++it) {
    const std::string raw = html.substr(at, std::size_t(it->position()) - at);
    if (raw.find_first_of("<>") != std::string::npos) parsed.Balanced = false;
    lines += Unescaped(raw);
    at = std::size_t(it->position() + it->length());
    const bool closing = (*it)[1] == "/";
    const std::string name = (*it)[2];
    if (name == "br") {
      lines += '\n';
      continue;
    }
    text = std::move(lines);
    lines.clear();
    if (name == "!DOCTYPE" || name == "meta" || name == "hr") continue;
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
      const std::string caption = gridColumns.size() > cell ? gridColumns[cell] + " " + th : th;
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
    TReportHead head{"KX-21",         "KX-21 (ПО 2.6)",  "3.1", "2.6", "",
                     "kx21_full.cfg", "2026-12-13 09:00"};
    const std::string html = ReportHtml(head, rows);
    const TParsed parsed = Parse(html);
    ASSERT_TRUE(parsed.Balanced);
    EXPECT_NE(html.find("@page { size: A4"), std::string::npos);
    EXPECT_EQ(parsed.Pages,
              (std::vector<std::string>{"Параметры", "Коды", "Сведения об установке"}));
    for (const TReportRow& row : rows) {
      const std::string caption = row.Column.empty() ? row.Caption : row.Column + " " + row.Caption;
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
    // The foot: lines to fill in by hand.
    for (const char* line : {"Монтажник", "Адрес объекта", "Подпись"})
      EXPECT_EQ(value(std::string("Сведения об установке//") + line), "&nbsp;") << line;
  }
}

// Texts from a file or a device, and the head's, reach the sheet with their
// control characters and stray bytes as visible escapes; a list keeps one
// item a line, and a break inside an item is no line of its own.
TEST(Report, ControlCharactersAreShownNotPassedOn) {
  nlohmann::ordered_json json = nlohmann::ordered_json::parse(Fixture("kx22_full.cfg"));
  const struct {
    std::string Key;
    std::size_t Index;
    std::string Value, Shown;
  } cases[] = {
      {"phone", 0, "+7\x1b[2J\x1b]0;t\x07!", R"(+7\x1B[2J\x1B]0;t\x07!)"},
      {"phone", 1,
       "1\x01"
       "2\x7f"
       "3",
       R"(1\x012\x7F3)"},
      {"phone", 3, "<b>\r\n1", R"(&lt;b&gt;\x0D\x0A1)"},
      {"objectid", 0, "Об\nъект", R"(Об\x0Aъект)"},
  };
  for (const auto& c : cases) (c.Key == "phone" ? json[c.Key][c.Index] : json[c.Key]) = c.Value;
  json["keys"][1] = "FFFFFFFFFFFF";
  const auto model = LoadedFile(json.dump());
  // A NUL, which no file's text may hold, still comes in a name.
  const TReportHead head{
      "KX-22",     "KX-22\x1b[31m", "6.1\x01", "2.1\x7f", "0A", std::string("a\xff\0.cfg", 7),
      "2026-12-13"};
  const std::string html =
      ReportHtml(head, ReportRows(CaptionsOf(TEditorKind::KX22), *model, false));
  for (const char c : html)
    ASSERT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f)
        << "raw byte " << int(c);
  for (const auto& c : cases)
    EXPECT_NE(html.find("<td>" + c.Shown + "</td>"), std::string::npos) << c.Shown;
  for (const char* shown :
       {R"(<td>KX-22\x1B[31m</td>)", R"(<td>6.1\x01</td>)", R"(<td>2.1\x7F</td>)",
        R"(<td>a\xFF\x00.cfg</td>)",
        "<td>0123456789AB<br>FFFFFFFFFFFF<br>00000000001A<br>A1B2C3D4E5F6</td>"})
    EXPECT_NE(html.find(shown), std::string::npos) << shown;
  EXPECT_TRUE(Parse(html).Balanced);
}

// The event-code rows are those the window's list shows: the KX-81's and
// KX-82's unused rows (zones 5 to 8 in the middle of the table, the partial
// arming) stay off, so zones 5 and 6 come once and zone 7 never.
TEST(Report, EventCodeRowsFollowTheList) {
  const struct {
    const char* Fixture;
    std::size_t Rows;
    std::ptrdiff_t Zone5;  // rows named "Тревога Зоны №5"
  } cases[] = {
      {"kx81_full.cfg", 62, 1},
      {"kx82_full.cfg", 62, 1},
      {"kx21_full.cfg", 20, 0},
      {"kx22_full.cfg", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fixture);
    const std::string text = Fixture(c.Fixture);
    std::vector<std::string> names;
    for (const TReportRow& row : ReportRows(CaptionsOf(KindOf(text)), *LoadedFile(text), false))
      if (row.Key.rfind("kods[", 0) == 0) names.push_back(row.Caption);
    if (c.Rows != 0) {
      EXPECT_EQ(names.size(), c.Rows);
    }
    for (const char* name :
         {"Тревога Зоны №7", "Восстановление Зоны № 8", "Частичная постановка в охрану"})
      EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << name;
    EXPECT_EQ(std::count(names.begin(), names.end(), "Тревога Зоны №5"), c.Zone5);
  }
}

// Array members that share their group's caption read with their numbers;
// those with a caption each read it, in the file's order (the access codes
// keep "Постановка в охрану" before "Восстановление", unlike the page).
TEST(Report, SharedCaptionsAreNumbered) {
  for (const char* fixture : {"kx81_full.cfg", "kx82_full.cfg"}) {
    SCOPED_TRACE(fixture);
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(Fixture(fixture));
    json["isGprsUse"] = true;
    std::map<std::string, std::string> captions;
    for (const TReportRow& row :
         ReportRows(CaptionsOf(KindOf(json.dump())), *LoadedFile(json.dump()), false))
      captions[row.Key] = row.Caption;
    EXPECT_EQ(captions["phoneAdmin[0]"], "Телефон 1");
    EXPECT_EQ(captions["phoneAdmin[1]"], "Телефон 2");
    EXPECT_EQ(captions["portServer[0]"], "Порт 1");
    EXPECT_EQ(captions["portServer[1]"], "Порт 2");
    EXPECT_EQ(captions["phoneCall[0]"], "1");
    EXPECT_EQ(captions["ipserver[1]"], "Резервный");
    EXPECT_EQ(captions["passAdmin[3]"], "Постановка в охрану");
    EXPECT_EQ(captions["passAdmin[4]"], "Восстановление");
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
  auto on = keys(ReportRows(CaptionsOf(TEditorKind::KX81), *LoadedFile(kx81.dump()), false));
  kx81["isGprsUse"] = false;
  auto off = keys(ReportRows(CaptionsOf(TEditorKind::KX81), *LoadedFile(kx81.dump()), false));
  EXPECT_TRUE(has(on, "apn.apn") && has(on, "ipserver[1]"));
  EXPECT_FALSE(has(off, "apn.apn") || has(off, "ipserver[1]") || has(off, "minGprsPeriod"));
  EXPECT_TRUE(has(off, "isGprsUse"));
  const auto shortImage =
      keys(ReportRows(CaptionsOf(TEditorKind::KX22), *Loaded(TEditorKind::KX22, 0, ""), false));
  const auto longImage =
      keys(ReportRows(CaptionsOf(TEditorKind::KX22), *Loaded(TEditorKind::KX22, 1, ""), false));
  EXPECT_FALSE(has(shortImage, "objectid"));
  EXPECT_TRUE(has(longImage, "objectid") && has(longImage, "publictcp"));
}

}  // namespace
