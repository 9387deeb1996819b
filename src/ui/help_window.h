// The user guide in a window: the Markdown pages of guide/ shown by Qt's own
// Markdown reader, and F1 in any window of the program opening the page about
// what that window shows.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QTextBrowser;

// Where the guide is looked for, in order: beside the program (the Windows
// installer and the zip put it there), the installed share folder on Linux,
// then the source tree the program was built from.
QStringList GuideFolders();
// The first of GuideFolders that holds the guide's index; empty when none does.
QString GuideFolder();

// The anchor a guide page gives the section about an editor page: its title
// in lower case with "-" for blanks, as the pages' own headings are linked.
QString GuideAnchor(const QString& pageTitle);

class TfrmHelp : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmHelp(QWidget* owner);

  // `page` is a guide file with an optional anchor: "kx4x.md#параметры".
  // Without the guide, the window says where it was looked for.
  void ShowPage(const QString& page);
  // The page shown, as ShowPage names it ("kx4x.md#параметры"); empty
  // when the guide was not found.
  QString Page() const;

  QTextBrowser* txtGuide;
};

// F1 in `window` (and in its child widgets) shows the guide's page that
// `page` names at that moment, in the window's own help window.
void AddHelpKey(QWidget& window, std::function<QString()> page);
