#include "editors/config_report.h"

#include <algorithm>
#include <optional>

#include "editors/apn.h"
#include "editors/cp1251.h"

namespace {

using TJson = TFileJson;

// The value a catalogue key names in the editor's JSON: "phone[1]",
// "zone[2].typ", and the APN's parts "apn.user" inside its one stored text.
std::optional<TJson> ValueAt(const TJson& root, std::string_view key) {
  const TJson* at = &root;
  while (!key.empty()) {
    if (key.front() == '[') {
      const auto close = key.find(']');
      if (close == std::string_view::npos || !at->is_array()) return std::nullopt;
      std::size_t index = 0;
      for (const char c : key.substr(1, close - 1)) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + std::size_t(c - '0');
      }
      if (index >= at->size()) return std::nullopt;
      at = &(*at)[index];
      key.remove_prefix(close + 1);
      continue;
    }
    if (key.front() == '.') key.remove_prefix(1);
    const auto end = key.find_first_of(".[");
    const std::string name(key.substr(0, end));
    key = end == std::string_view::npos ? std::string_view() : key.substr(end);
    if (at->is_string() && key.empty()) {
      // The APN travels as one text of three parts.
      const TApnTriple apn = ApnFromText(at->get<std::string>());
      if (name == "apn") return apn.Apn;
      if (name == "user") return apn.User;
      if (name == "pass") return apn.Pass;
      return std::nullopt;
    }
    if (!at->is_object()) return std::nullopt;
    const auto member = at->find(name);
    if (member == at->end()) return std::nullopt;
    at = &*member;
  }
  return *at;
}

// The event codes, one row per event under its name: the rows the list
// shows, as it shows them.
void CodeRows(const TCaptionTable& captions, const TCaption& c, const TJson* codes,
              const IKXConfig& model, std::vector<TReportRow>& rows) {
  const auto events =
      captions.Events != nullptr ? captions.Events() : std::span<const TEventCodeDefault>();
  const std::size_t count = codes != nullptr && codes->is_array() ? codes->size() : 0;
  for (std::size_t i = 0; i < std::max(count, events.size()); ++i) {
    std::string key = std::string(c.Key) + "[" + std::to_string(i) + "]";
    if (!model.Shows(key)) continue;
    const TJson* code = i < count ? &(*codes)[i] : nullptr;
    const std::string name = i < events.size() ? events[i].Name : "Код " + std::to_string(i + 1);
    rows.push_back({std::move(key), TrimmedTitle(c.Page), TrimmedTitle(c.Group), "", name,
                    VisibleText(ShownCode(code))});
  }
}

// A list of texts (the KX-22's keys): the filled ones, one per line, each
// line made visible on its own so that only these breaks remain.
std::string Lines(const TJson& list) {
  std::string text;
  for (const TJson& item : list) {
    const std::string line = PlainValue(&item);
    if (line.empty()) continue;
    if (!text.empty()) text += '\n';
    text += VisibleText(line);
  }
  return text.empty() ? "—" : text;
}

}  // namespace

std::string HtmlEscaped(std::string_view text) {
  const std::string visible = VisibleText(text);
  std::string out;
  out.reserve(visible.size());
  for (const char c : visible) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::vector<TReportRow> ReportRows(const TCaptionTable& captions, IKXConfig& model,
                                   bool showSecrets) {
  TJson json;
  if (!ParseFileJson(model.SheetJson(), json)) json = TJson::object();
  std::vector<TReportRow> rows;
  for (const TCaption& c : captions.Fields) {
    if (!model.Shows(c.Key)) continue;
    std::optional<TJson> value = ValueAt(json, c.Key);
    // A value the file keeps in another form reads as the pages show it.
    if (const TShownForm* form = model.FormOf(c.Key); form && value && value->is_string()) {
      std::string shown;
      if (form->Shown(value->get<std::string>(), shown)) value = shown;
    }
    const TJson* v = value ? &*value : nullptr;
    if (std::string_view(c.Key) == kEventCodesKey) {
      CodeRows(captions, c, v, model, rows);
      continue;
    }
    std::string shown;
    if (v != nullptr && v->is_array())
      shown = c.Secret && !showSecrets ? kSecretShown : Lines(*v);
    else
      shown = VisibleText(ShownValue(c, v, showSecrets, model.ItemsOf(c.Key)));
    rows.push_back({c.Key, TrimmedTitle(c.Page), TrimmedTitle(c.Group), c.Column,
                    MemberCaption(captions, c), std::move(shown)});
  }
  return rows;
}

namespace {

// Browsers and Qt's rich text (the window's PDF) read the same style sheet,
// but Qt only part of it and only in pixels (a "pt" padding reads as none),
// so lengths are pixels and the tables carry the attributes Qt takes widths,
// spacing and single borders from. A group is kept whole on its page by
// "break-inside" in a browser and by the window's own pagination in Qt,
// which has no such property.
constexpr std::string_view kStyle = R"(
@page { size: A4; margin: 14mm 14mm 16mm 14mm; }
body { font-family: "DejaVu Sans", "Segoe UI", Arial, sans-serif; font-size: 10pt;
       color: #000; background: #fff; margin: 0; max-width: 182mm; }
h1 { font-size: 15pt; margin: 0 0 8px 0; }
h2 { font-size: 12pt; margin: 18px 0 0 0; break-after: avoid; page-break-after: avoid; }
h3 { font-size: 10.5pt; margin: 12px 0 0 0; break-after: avoid; page-break-after: avoid; }
hr { border: none; border-top: 1px solid #000; margin: 2px 0 6px 0; }
hr.group { border-top-color: #888; margin: 2px 0 4px 0; }
table { border-collapse: collapse; width: 100%; margin: 0 0 4px 0; }
table.fields th, table.fields td { border: 1px solid #777777; padding: 4px 8px;
       text-align: left; vertical-align: top; }
table.fields th { font-weight: normal; background: #f2f2f2; }
table.grid thead th { font-weight: bold; }
td { overflow-wrap: anywhere; }
tr { break-inside: avoid; page-break-inside: avoid; }
table.head th, table.foot th { font-weight: normal; text-align: left; white-space: nowrap;
       padding: 2px 12px 2px 0; vertical-align: bottom; }
table.head td { font-weight: bold; padding: 2px 0; }
table.foot th { padding: 14px 12px 2px 0; }
table.foot td { border-bottom: 1px solid #000000; padding: 14px 0 2px 0; }
.group, .foot { break-inside: avoid; page-break-inside: avoid; }
@media print { body { max-width: none; } }
)";

// The tables' attributes for Qt (see above).
constexpr std::string_view kFieldsTable =
    "<table class=\"fields\" width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
    "style=\"border-collapse: collapse; border-style: solid; border-color: #777777\">\n";
constexpr std::string_view kGridTable =
    "<table class=\"fields grid\" width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
    "style=\"border-collapse: collapse; border-style: solid; border-color: #777777\">\n";
// The caption column of a plain group and of the head: wide enough for the
// longest caption on one line.
constexpr std::string_view kCaptionWidth = "50%";
constexpr std::string_view kHeadWidth = "30%";

// The words around the pages.
constexpr const char* kTitle = "Конфигурация ";
constexpr const char* kFootTitle = "Сведения об установке";
// The foot's lines, filled in by hand; an empty name continues the line above.
constexpr const char* kFootLines[] = {"Монтажник", "Адрес объекта", "", "Дата установки",
                                      "Подпись"};

// A cell's text: each line escaped, the lines kept apart.
std::string HtmlLines(std::string_view text) {
  std::string html;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find('\n', at);
    html += HtmlEscaped(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return html;
    html += "<br>";
    at = end + 1;
  }
}

// One group's rows: caption → value, and a grid (columns side by side) for
// rows that carry a column heading.
void GroupHtml(std::string& html, const std::vector<const TReportRow*>& rows) {
  std::size_t i = 0;
  while (i < rows.size()) {
    if (rows[i]->Column.empty()) {
      html += kFieldsTable;
      for (; i < rows.size() && rows[i]->Column.empty(); ++i)
        html += "<tr><th width=\"" + std::string(kCaptionWidth) + "\">" +
                HtmlEscaped(rows[i]->Caption) + "</th><td>" + HtmlLines(rows[i]->Value) +
                "</td></tr>\n";
      html += "</table>\n";
      continue;
    }
    // The grid: its columns in the order they first come, a line per caption.
    std::vector<std::string> columns, lines;
    std::size_t end = i;
    for (; end < rows.size() && !rows[end]->Column.empty(); ++end) {
      if (std::find(columns.begin(), columns.end(), rows[end]->Column) == columns.end())
        columns.push_back(rows[end]->Column);
      if (std::find(lines.begin(), lines.end(), rows[end]->Caption) == lines.end())
        lines.push_back(rows[end]->Caption);
    }
    html += kGridTable;
    html += "<thead><tr><th></th>";
    for (const std::string& column : columns) html += "<th>" + HtmlEscaped(column) + "</th>";
    html += "</tr></thead>\n";
    for (const std::string& line : lines) {
      html += "<tr><th>" + HtmlEscaped(line) + "</th>";
      for (const std::string& column : columns) {
        std::string cell;
        for (std::size_t r = i; r < end; ++r)
          if (rows[r]->Caption == line && rows[r]->Column == column) cell = rows[r]->Value;
        html += "<td>" + HtmlLines(cell) + "</td>";
      }
      html += "</tr>\n";
    }
    html += "</table>\n";
    i = end;
  }
}

}  // namespace

std::string ReportHtml(const TReportHead& head, const std::vector<TReportRow>& rows) {
  const std::string title = HtmlEscaped(kTitle + head.Model);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
      "</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>" + title +
      "</h1>\n<table class=\"head\" width=\"100%\" cellspacing=\"0\" "
      "cellpadding=\"2\">\n";
  const std::pair<const char*, const std::string*> facts[] = {
      {"Прибор", &head.Title}, {"Аппаратная версия", &head.Hw}, {"Версия ПО", &head.Sw},
      {"GID", &head.Gid},      {"Источник", &head.Source},      {"Дата", &head.Date},
  };
  for (const auto& [name, value] : facts)
    if (!value->empty())
      html += "<tr><th width=\"" + std::string(kHeadWidth) + "\">" + name + "</th><td>" +
              HtmlEscaped(*value) + "</td></tr>\n";
  html += "</table>\n";

  // Pages and groups in the order they first come; a page's rows keep their
  // order within each group.
  std::vector<std::string> pages;
  for (const TReportRow& row : rows)
    if (std::find(pages.begin(), pages.end(), row.Page) == pages.end()) pages.push_back(row.Page);
  for (const std::string& page : pages) {
    // The event codes, a long list of their own, start a new sheet rather
    // than leave their heading alone at the foot of the one before.
    const bool codes = std::all_of(rows.begin(), rows.end(), [&](const TReportRow& row) {
      return row.Page != page || EventRowOf(row.Key).has_value();
    });
    html += codes && page != pages.front() ? "<section>\n<h2 style=\"page-break-before: always\">"
                                           : "<section>\n<h2>";
    html += HtmlEscaped(page) + "</h2>\n<hr>\n";
    std::vector<std::string> groups;
    for (const TReportRow& row : rows)
      if (row.Page == page && std::find(groups.begin(), groups.end(), row.Group) == groups.end())
        groups.push_back(row.Group);
    for (const std::string& group : groups) {
      std::vector<const TReportRow*> members;
      for (const TReportRow& row : rows)
        if (row.Page == page && row.Group == group) members.push_back(&row);
      html += "<div class=\"group\">\n";
      if (!group.empty()) html += "<h3>" + HtmlEscaped(group) + "</h3>\n<hr class=\"group\">\n";
      GroupHtml(html, members);
      html += "</div>\n";
    }
    html += "</section>\n";
  }

  // Room for what the installer writes by hand.
  html += "<div class=\"foot\">\n<h2>" + std::string(kFootTitle) +
          "</h2>\n<hr>\n<table class=\"foot\" width=\"100%\" cellspacing=\"0\" "
          "cellpadding=\"6\">\n";
  for (const char* line : kFootLines)
    html +=
        "<tr><th width=\"" + std::string(kHeadWidth) + "\">" + line + "</th><td>&nbsp;</td></tr>\n";
  html += "</table>\n</div>\n</body>\n</html>\n";
  return html;
}
