#include "ui/report_pdf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <algorithm>

#include "editors/config_report.h"
#include "editors/model_card.h"
#include "editors/model_cards.h"

namespace {

constexpr char kPageOf[] = "Лист %1 из %2";

// Qt's rich text has no "page-break-inside: avoid": a group (its headings and
// rules, and the tables under them up to the next heading) that would run
// over the end of a page but fits on one starts the next page instead. The
// layout is looked at again after each move, since everything after it moves.
void KeepGroupsWhole(QTextDocument& document) {
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  const qreal page = document.pageSize().height();
  const auto pageOf = [page](qreal y) { return static_cast<int>(y / page); };
  QTextBlock first;  // the first heading of the group looked at
  qreal top = 0, bottom = 0;
  // Moves the group looked at to the next page when that keeps it whole.
  const auto keep = [&] {
    if (!first.isValid() || pageOf(top) == pageOf(bottom - 1) || bottom - top > page) return false;
    QTextBlockFormat format = first.blockFormat();
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) return false;
    format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    QTextCursor(first).setBlockFormat(format);
    return true;
  };
  for (bool moved = true; moved;) {
    moved = false;
    first = QTextBlock();
    bool tables = false;  // the group looked at has its tables: a heading starts the next
    for (auto it = document.rootFrame()->begin(); !it.atEnd() && !moved; ++it) {
      const QTextBlock block = it.currentBlock();
      const bool heading = block.isValid() && block.blockFormat().headingLevel() > 0;
      const QRectF rect = it.currentFrame() != nullptr
                              ? layout->frameBoundingRect(it.currentFrame())
                              : layout->blockBoundingRect(block);
      if (heading && (tables || !first.isValid())) {
        moved = keep();
        first = block;
        top = rect.top();
        bottom = rect.bottom();
        tables = false;
      }
      tables = tables || it.currentFrame() != nullptr;
      bottom = std::max(bottom, rect.bottom());
    }
    if (!moved) moved = keep();
  }
}

}  // namespace

// A document laid out on A4 pages by Qt's own PDF writer, in the writer's
// own units: the pages measured above are the pages printed, each with its
// number in a band at its foot.
std::string SheetHtml(IKXConfig& model, const TVersions& versions, const std::string& gid,
                      const std::string& source) {
  const TModelCard* card = CardOf(ChooseEditor(versions.Hw, versions.Sw).Kind);
  if (card == nullptr || card->Captions == nullptr) return {};
  TReportHead head;
  head.Model = card->Name;
  head.Title =
      QString::fromStdString(DeviceTitle(versions.Hw, versions.Sw)).simplified().toStdString();
  head.Hw = versions.Hw;
  head.Sw = versions.Sw;
  head.Gid = gid;
  head.Source = source;
  head.Date = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm").toStdString();
  return ReportHtml(head, ReportRows(card->Captions(), model, false));
}

std::string PdfOfSheets(const std::vector<std::string>& sheets) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(14, 14, 14, 16), QPageLayout::Millimeter);
  writer.setResolution(300);
  writer.setTitle(QStringLiteral("Tunewell"));
  writer.setCreator(QStringLiteral("Tunewell"));
  const qreal band = writer.resolution() * 6 / 25.4;  // 6 mm for the page's number
  const QSizeF page(writer.width(), writer.height() - band);
  QPainter painter(&writer);
  const QFont small("DejaVu Sans", 7);
  bool first = true;
  for (const std::string& html : sheets) {
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&writer);
    document.setDefaultFont(QFont("DejaVu Sans", 9));
    document.setHtml(QString::fromStdString(html));
    QTextFrameFormat root = document.rootFrame()->frameFormat();
    root.setMargin(0);
    document.rootFrame()->setFrameFormat(root);
    document.setPageSize(page);
    KeepGroupsWhole(document);
    // Each sheet starts on a page of its own and counts its own pages.
    const int pages = document.pageCount();
    for (int i = 0; i < pages; ++i) {
      if (!first) writer.newPage();
      first = false;
      painter.save();
      painter.translate(0, -i * page.height());
      document.drawContents(&painter, QRectF(QPointF(0, i * page.height()), page));
      painter.restore();
      painter.setFont(small);
      painter.drawText(QRectF(0, page.height(), page.width(), band),
                       Qt::AlignRight | Qt::AlignBottom,
                       QString::fromUtf8(kPageOf).arg(i + 1).arg(pages));
    }
  }
  painter.end();
  buffer.close();
  return pdf.toStdString();
}

std::string PdfOfHtml(const std::string& html) {
  return PdfOfSheets({html});
}
