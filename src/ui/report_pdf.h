// The configuration sheet as PDF pages: Qt's own PDF writer, A4, each page
// numbered at its foot, a group of the sheet kept on one page where it fits.
#pragma once

#include <string>
#include <vector>

#include "editors/editor_select.h"
#include "editors/kx_config.h"

// The sheet of the configuration in `model` (made for `versions`) as HTML,
// its secrets masked (the sheet goes to people who need no PIN), dated now;
// `gid` and `source` say which device it is and where the configuration
// came from. Empty when the model's card has no captions to print with.
// Throws (std::exception) for a configuration the sheet cannot be made of.
std::string SheetHtml(IKXConfig& model, const TVersions& versions, const std::string& gid,
                      const std::string& source);

// The HTML sheet (ReportHtml) laid out on A4 pages, as PDF bytes.
std::string PdfOfHtml(const std::string& html);
// Several sheets in one document, each starting on a page of its own.
std::string PdfOfSheets(const std::vector<std::string>& sheets);
