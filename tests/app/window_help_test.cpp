// F1 opens the user guide's page about what is on screen, and the guide's
// pages hold together: every link and picture leads to a file, every anchor
// to a section.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <map>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/series_window.h"
#include "editors/editor_select.h"
#include "recording_prompts.h"
#include "ui/help_window.h"
#include "window_helpers.h"

namespace {

QString U(const std::string& text) {
  return QString::fromStdString(text);
}

// "9.10" -> 9, 10.
std::pair<std::uint8_t, std::uint8_t> Split(const std::string& version) {
  const std::size_t dot = version.find('.');
  return {std::uint8_t(std::stoi(version.substr(0, dot))),
          std::uint8_t(std::stoi(version.substr(dot + 1)))};
}

// F1 in `window`, which is brought to the front first (a shortcut goes to
// the active window only); the help window it opened, hidden again.
TfrmHelp* PressF1(QWidget& window) {
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) return nullptr;
  QTest::keyClick(&window, Qt::Key_F1);
  auto* help = window.findChild<TfrmHelp*>(QString(), Qt::FindDirectChildrenOnly);
  // What the technician sees, when pictures are asked for (TW_HELP_PICTURES=DIR).
  const QString pictures = qEnvironmentVariable("TW_HELP_PICTURES");
  if (help != nullptr && !pictures.isEmpty()) {
    QDir().mkpath(pictures);
    const QString name = help->Page().replace('/', '_').replace('#', '_');
    help->grab().save(pictures + "/" + name + ".png");
  }
  if (help != nullptr) help->hide();
  return help;
}

// The text of the section the help window shows: the block whose anchor is
// the page's fragment; empty when the page has no such anchor.
QString SectionShown(const TfrmHelp& help) {
  const QString anchor = help.txtGuide->source().fragment();
  for (QTextBlock b = help.txtGuide->document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().anchorNames().contains(anchor)) return b.text();
  return {};
}

TEST(WindowHelp, F1OpensTheGuidePageOfWhatIsOnScreen) {
  const std::map<std::string, QString> family = {
      {"KX-21", "kx2x.md"}, {"KX-22", "kx2x.md"}, {"KX-41", "kx4x.md"}, {"KX-42", "kx4x.md"},
      {"KX-43", "kx4x.md"}, {"KX-44", "kx4x.md"}, {"KX-81", "kx8x.md"}, {"KX-82", "kx8x.md"}};
  QTemporaryDir dir;
  TRecordingPrompts prompts;
  TfrmMain window(&prompts, [] { return std::vector<std::string>{}; });
  window.UseRegisterSettings(dir.filePath("settings.ini"));
  window.show();

  TfrmHelp* help = PressF1(window);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->Page(), "connecting.md");
  EXPECT_FALSE(help->txtGuide->toPlainText().isEmpty());

  for (const TEditorVariant& v : EditorVariants()) {
    const std::string model = EditorName(v.Choice.Kind);
    const auto [hwMajor, hwMinor] = Split(v.Versions.Hw);
    const auto [swMajor, swMinor] = Split(v.Versions.Sw);
    window.DispatchReply(VersionReply(swMinor, swMajor, hwMinor, hwMajor));
    ASSERT_NE(window.Editor(), nullptr) << model;
    auto* tabs = window.Editor()->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr) << model;
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      const QString where =
          U(model + " " + v.Versions.Hw + "/" + v.Versions.Sw + ", ") + tabs->tabText(i);
      ASSERT_EQ(PressF1(window), help) << where.toStdString();
      EXPECT_TRUE(help->Page().startsWith(family.at(model) + "#"))
          << where.toStdString() << ": " << help->Page().toStdString();
      // The section shown is the one about this page, under the page's own title.
      EXPECT_EQ(SectionShown(*help), tabs->tabText(i)) << where.toStdString();
    }
  }
}

TEST(WindowHelp, F1InTheSeriesWindowOpensTheSeriesPage) {
  TRecordingPrompts prompts;
  TfrmSeries series(
      prompts, nullptr, [] { return std::vector<std::string>{}; }, nullptr);
  series.show();
  TfrmHelp* help = PressF1(series);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->Page(), "series.md");
  EXPECT_TRUE(help->txtGuide->toPlainText().startsWith(QString::fromUtf8("Серия приборов")));
}

// Every link and picture of every guide page leads to a file of the guide,
// and a link's anchor to a section that page names.
TEST(Guide, LinksAndPicturesLeadToWhatExists) {
  const QDir guide(QStringLiteral(TW_GUIDE_DIR));
  const QStringList pages = guide.entryList({"*.md"}, QDir::Files);
  ASSERT_TRUE(pages.contains("index.md"));
  const QRegularExpression link(R"(\]\(([^)\s]+)\))");
  for (const QString& page : pages) {
    QFile file(guide.filePath(page));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    for (const QRegularExpressionMatch& m : link.globalMatch(text)) {
      const QString target = m.captured(1);
      if (target.contains("://")) continue;
      const QString where = page + ": " + target;
      const QString name = target.section('#', 0, 0);
      const QString anchor = target.section('#', 1);
      const QString path = guide.filePath(name.isEmpty() ? page : name);
      ASSERT_TRUE(QFile::exists(path)) << where.toStdString();
      if (anchor.isEmpty()) continue;
      QFile linked(path);
      ASSERT_TRUE(linked.open(QIODevice::ReadOnly)) << where.toStdString();
      EXPECT_TRUE(QString::fromUtf8(linked.readAll()).contains("<a name=\"" + anchor + "\">"))
          << where.toStdString();
    }
  }
}

}  // namespace
