#include "ui/help_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace {

namespace txt {
const char* const Caption = "Руководство Tunewell";
const char* const Missing =
    "Руководство пользователя не найдено. Программа искала его в папках:\n\n%1\n\n"
    "Установите программу заново или откройте руководство в исходных текстах (docs/guide).";
}  // namespace txt

QString U(const char* text) {
  return QString::fromUtf8(text);
}

constexpr char kIndex[] = "index.md";

}  // namespace

QStringList GuideFolders() {
  const QString bin = QCoreApplication::applicationDirPath();
  QStringList folders{bin + "/guide", QDir::cleanPath(bin + "/../share/tunewell/guide")};
#ifdef TW_GUIDE_SOURCE_DIR
  // A program run from its build folder reads the pages it was built with.
  folders << QString::fromUtf8(TW_GUIDE_SOURCE_DIR);
#endif
  return folders;
}

QString GuideFolder() {
  for (const QString& folder : GuideFolders())
    if (QFileInfo::exists(folder + "/" + kIndex)) return folder;
  return {};
}

QString GuideAnchor(const QString& pageTitle) {
  return pageTitle.trimmed().toLower().replace(' ', '-');
}

TfrmHelp::TfrmHelp(QWidget* owner) : QDialog(owner) {
  setObjectName("frmHelp");
  setWindowTitle(U(txt::Caption));
  // A window of its own beside the one it helps with, with the usual buttons.
  setWindowFlags(Qt::Window);
  txtGuide = new QTextBrowser(this);
  txtGuide->setObjectName("txtGuide");
  txtGuide->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(txtGuide);
  resize(820, 680);  // the guide's pictures (760 px wide) fit without scrolling
}

void TfrmHelp::ShowPage(const QString& page) {
  const QString folder = GuideFolder();
  if (folder.isEmpty()) {
    QStringList places;
    for (const QString& f : GuideFolders()) places << QDir::toNativeSeparators(f);
    txtGuide->setPlainText(U(txt::Missing).arg(places.join('\n')));
    return;
  }
  const qsizetype hash = page.indexOf('#');
  QUrl url = QUrl::fromLocalFile(folder + "/" + page.left(hash));
  if (hash >= 0) url.setFragment(page.mid(hash + 1));
  // A page the guide lacks falls back to its contents rather than to nothing.
  if (!QFileInfo::exists(url.toLocalFile())) url = QUrl::fromLocalFile(folder + "/" + kIndex);
  txtGuide->setSource(url, QTextDocument::MarkdownResource);
}

QString TfrmHelp::Page() const {
  const QUrl url = txtGuide->source();
  if (url.isEmpty()) return {};
  const QString file = QFileInfo(url.toLocalFile()).fileName();
  return url.hasFragment() ? file + "#" + url.fragment() : file;
}

void AddHelpKey(QWidget& window, std::function<QString()> page) {
  auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
  key->setContext(Qt::WindowShortcut);
  QObject::connect(key, &QShortcut::activated, &window, [&window, page = std::move(page)] {
    auto* help = window.findChild<TfrmHelp*>(QString(), Qt::FindDirectChildrenOnly);
    if (help == nullptr) help = new TfrmHelp(&window);
    help->ShowPage(page());
    help->show();
    help->raise();
    help->activateWindow();
  });
}
