// A configuration sheet a person reads: every field the editor's pages show,
// page by page and group by group, captioned and valued as the pages show
// them, as one self-contained HTML document that prints on A4 as it is.
// The command line writes it; the window prints it to PDF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editors/captions.h"
#include "editors/kx_config.h"

struct TReportRow {
  std::string Key;  // the file's key: "phone[0]", "zone[2].typ", "kods[3]"
  std::string Page;
  std::string Group;    // empty on a page without groups
  std::string Column;   // a grid's column heading; empty outside grids
  std::string Caption;  // numbered where array members share one ("Порт 2")
  std::string Value;    // control characters already visible; a list one item a line
};

// The configuration `model` holds (SheetJson), in its catalogue's order: each field the
// model shows now (IKXConfig::Shows), once; event codes one row per event the
// list shows, under its name; the APN's three parts apart. Secrets read "••••"
// unless `showSecrets`. Texts from the file or the device go through
// VisibleText, so no control character reaches a page or a terminal.
std::vector<TReportRow> ReportRows(const TCaptionTable& captions, IKXConfig& model,
                                   bool showSecrets);

// What the sheet says about the device above the pages.
struct TReportHead {
  std::string Model;   // "KX-81"
  std::string Title;   // the device as the window's title names it
  std::string Hw;      // hardware version
  std::string Sw;      // firmware version
  std::string Gid;     // hexadecimal; empty when not known
  std::string Source;  // the file or the port it was read from
  std::string Date;    // when the sheet was made, as printed
};

// The sheet as HTML (UTF-8, no outside resources, print CSS for A4): the
// head, the pages with a rule under each heading, and a foot with lines for
// the installer to fill in by hand. Every text is escaped (HtmlEscaped); a
// value's lines stay lines.
std::string ReportHtml(const TReportHead& head, const std::vector<TReportRow>& rows);

// `text` made visible (VisibleText: controls and bytes that are no UTF-8 as
// "\x1B"), then &, <, > and " as HTML entities.
std::string HtmlEscaped(std::string_view text);
