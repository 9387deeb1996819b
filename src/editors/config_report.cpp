#include "editors/config_report.h"

#include <algorithm>
#include <optional>

#include "editors/apn.h"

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

// The event codes, one row per event under its name.
void CodeRows(const TCaptionTable& captions, const TCaption& c, const TJson* codes,
              std::vector<TReportRow>& rows) {
  const auto events =
      captions.Events != nullptr ? captions.Events() : std::span<const TEventCodeDefault>();
  const std::size_t count = codes != nullptr && codes->is_array() ? codes->size() : 0;
  for (std::size_t i = 0; i < std::max(count, events.size()); ++i) {
    const TJson* code = i < count ? &(*codes)[i] : nullptr;
    const std::string name = i < events.size() ? events[i].Name : "Код " + std::to_string(i + 1);
    rows.push_back({std::string(c.Key) + "[" + std::to_string(i) + "]", TrimmedTitle(c.Page),
                    TrimmedTitle(c.Group), "", name, ShownCode(code)});
  }
}

// A list of texts (the KX-22's keys): the filled ones, one per line.
std::string Lines(const TJson& list) {
  std::string text;
  for (const TJson& item : list) {
    const std::string line = PlainValue(&item);
    if (line.empty()) continue;
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text.empty() ? "—" : text;
}

}  // namespace

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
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
    if (std::string_view(c.Key) == "kods") {
      CodeRows(captions, c, v, rows);
      continue;
    }
    std::string shown;
    if (v != nullptr && v->is_array())
      shown = c.Secret && !showSecrets ? kSecretShown : Lines(*v);
    else
      shown = ShownValue(c, v, showSecrets, model.ItemsOf(c.Key));
    rows.push_back(
        {c.Key, TrimmedTitle(c.Page), TrimmedTitle(c.Group), c.Column, c.Text, std::move(shown)});
  }
  return rows;
}

namespace {

constexpr std::string_view kStyle = R"(
@page { size: A4; margin: 14mm 14mm 16mm 14mm; }
body { font-family: "DejaVu Sans", "Segoe UI", Arial, sans-serif; font-size: 10pt;
       color: #000; background: #fff; margin: 0 auto; max-width: 182mm; }
h1 { font-size: 15pt; margin: 0 0 2mm 0; }
h2 { font-size: 12pt; margin: 6mm 0 1.5mm 0; border-bottom: 0.4mm solid #000;
     break-after: avoid; page-break-after: avoid; }
h3 { font-size: 10.5pt; margin: 3mm 0 1mm 0; break-after: avoid; page-break-after: avoid; }
table { border-collapse: collapse; width: 100%; margin-bottom: 1mm; }
th, td { border: 0.2mm solid #888; padding: 0.8mm 2mm; text-align: left;
         vertical-align: top; }
th { font-weight: normal; width: 55%; background: #f2f2f2; }
table.grid th { width: auto; }
table.grid thead th { font-weight: bold; }
td { white-space: pre-wrap; overflow-wrap: anywhere; }
tr { break-inside: avoid; page-break-inside: avoid; }
table.head { margin-bottom: 2mm; }
table.head th { background: none; border: none; padding-left: 0; }
table.head td { border: none; font-weight: bold; }
.group { break-inside: avoid; page-break-inside: avoid; }
@media print { body { max-width: none; } }
)";

// Qt's own layout (the window's PDF) reads table attributes, not the
// style sheet's widths and borders; browsers take both.
constexpr std::string_view kTable =
    "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";
constexpr std::string_view kGridTable =
    "<table class=\"grid\" width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";

// One group's rows: caption → value, and a grid (columns side by side) for
// rows that carry a column heading.
void GroupHtml(std::string& html, const std::vector<const TReportRow*>& rows) {
  std::size_t i = 0;
  while (i < rows.size()) {
    if (rows[i]->Column.empty()) {
      html += kTable;
      for (; i < rows.size() && rows[i]->Column.empty(); ++i)
        html += "<tr><th width=\"55%\">" + HtmlEscaped(rows[i]->Caption) + "</th><td>" +
                HtmlEscaped(rows[i]->Value) + "</td></tr>\n";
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
        html += "<td>" + HtmlEscaped(cell) + "</td>";
      }
      html += "</tr>\n";
    }
    html += "</table>\n";
    i = end;
  }
}

}  // namespace

std::string ReportHtml(const TReportHead& head, const std::vector<TReportRow>& rows) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      HtmlEscaped("Конфигурация " + head.Model) + "</title>\n<style>" + std::string(kStyle) +
      "</style>\n</head>\n<body>\n";
  html += "<h1>" + HtmlEscaped("Конфигурация " + head.Model) +
          "</h1>\n<table class=\"head\" width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">\n";
  const std::pair<const char*, const std::string*> facts[] = {
      {"Прибор", &head.Title}, {"Аппаратная версия", &head.Hw}, {"Версия ПО", &head.Sw},
      {"GID", &head.Gid},      {"Источник", &head.Source},      {"Дата", &head.Date},
  };
  for (const auto& [name, value] : facts)
    if (!value->empty())
      html += std::string("<tr><th width=\"28%\">") + name + "</th><td>" + HtmlEscaped(*value) +
              "</td></tr>\n";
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
      return row.Page != page || row.Key.rfind("kods[", 0) == 0;
    });
    html += codes && page != pages.front() ? "<section>\n<h2 style=\"page-break-before: always\">"
                                           : "<section>\n<h2>";
    html += HtmlEscaped(page) + "</h2>\n";
    std::vector<std::string> groups;
    for (const TReportRow& row : rows)
      if (row.Page == page && std::find(groups.begin(), groups.end(), row.Group) == groups.end())
        groups.push_back(row.Group);
    for (const std::string& group : groups) {
      std::vector<const TReportRow*> members;
      for (const TReportRow& row : rows)
        if (row.Page == page && row.Group == group) members.push_back(&row);
      html += "<div class=\"group\">\n";
      if (!group.empty()) html += "<h3>" + HtmlEscaped(group) + "</h3>\n";
      GroupHtml(html, members);
      html += "</div>\n";
    }
    html += "</section>\n";
  }
  html += "</body>\n</html>\n";
  return html;
}
