// What every frame promises alike, over every card: the registry makes a
// frame for each card, and in every variant any card hands out each editable
// control is in the frame's binding table and each entry moves values both
// ways.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "binding_check.h"
#include "editors/captions.h"
#include "editors/config_report.h"
#include "editors/editor_select.h"
#include "editors/model_cards.h"
#include "registry/frame_registry.h"
#include "scripted_prompts.h"
#include "ui/editor_frame.h"
#include "ui/event_code_list.h"

namespace {

// Every variant that some card hands out: a frame copes with whichever Init
// gives it, its own or a twin's.
std::vector<int> AllVariants() {
  std::vector<int> variants;
  for (const TEditorVariant& v : EditorVariants())
    if (std::find(variants.begin(), variants.end(), v.Choice.Variant) == variants.end())
      variants.push_back(v.Choice.Variant);
  std::sort(variants.begin(), variants.end());
  return variants;
}

// Each card's frame in each variant, made and initialised, handed to `check`.
template <class TCheck>
void ForEveryFrame(TCheck check) {
  TScriptedPrompts prompts;
  for (const TCardLine& line : ModelCards()) {
    for (const int variant : AllVariants()) {
      SCOPED_TRACE(std::string(line.Card->Name) + " variant " + std::to_string(variant));
      QWidget owner;
      auto* frame = qobject_cast<TModelFrame*>(CreateEditorFrame(line.Kind, &owner, prompts));
      ASSERT_NE(frame, nullptr) << "no frame for the card";
      EXPECT_EQ(frame->parent(), &owner);
      frame->Init(variant);
      check(line, *frame);
    }
  }
}

TEST(CardFrames, BindingTableOfEveryFrameInEveryVariant) {
  ForEveryFrame([](const TCardLine&, TModelFrame& frame) {
    binding_check::ExpectEveryEditableControlBound(frame, frame.Binding());
    binding_check::ExpectEntriesRoundTrip(frame.Binding());
  });
}

// Every control the table binds is a field some file row names, that field
// has a row in its model's catalogue with a caption and a help, and the
// technician reads that help over the control and the label naming it. A
// frame that binds a member no row describes fails here.
TEST(CardFrames, EveryBoundControlHasItsRowAndHelp) {
  ForEveryFrame([](const TCardLine&, TModelFrame& frame) {
    for (const TBindEntry& e : frame.Binding().Entries()) {
      const std::string name = e.Control->objectName().toStdString();
      ASSERT_FALSE(e.Key.empty()) << name << " binds a member no file row names";
      ASSERT_NE(e.Row, nullptr) << name << " (" << e.Key << ") has no row";
      EXPECT_STRNE(e.Row->Text, "") << e.Key;
      ASSERT_STRNE(e.Row->Help, "") << e.Key;
      const QString help = QString::fromUtf8(e.Row->Help);
      EXPECT_TRUE(e.Control->toolTip().startsWith(help))
          << name << ": " << e.Control->toolTip().toStdString();
      for (const QLabel* label : frame.findChildren<QLabel*>()) {
        if (label->buddy() == e.Control) {
          EXPECT_EQ(label->toolTip(), e.Control->toolTip()) << name;
        }
      }
    }
  });
}

// A field's key is written in its catalogue row and its file layout row and
// nowhere else: a frame binds members and takes keys from the layout, so no
// frame source spells a key of any model.
TEST(CardFrames, NoFrameSpellsAFileKey) {
  std::set<std::string> keys;
  for (const TCardLine& line : ModelCards()) {
    for (const TCaption& c : line.Card->Captions().Fields) {
      const std::string key = c.Key;
      keys.insert(key.substr(0, key.find_first_of("[.")));
    }
    const std::unique_ptr<IKXConfig> model = line.Card->Create();
    model->Init(0);
    for (const TFieldFacts& f : model->Fields())
      keys.insert(f.Key.substr(0, f.Key.find_first_of("[.")));
  }
  ASSERT_GT(keys.size(), 50u);
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TW_FRAMES_SOURCE_DIR)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream in(entry.path());
    const std::string source((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    for (const std::string& key : keys)
      EXPECT_EQ(source.find('"' + key + '"'), std::string::npos)
          << entry.path() << " spells the key \"" << key << '"';
  }
  EXPECT_GT(files, 0);
}

// Resting the mouse on a field shows its help, its bounds and the value of a
// new configuration, the words the catalogue and the layout give it.
TEST(CardFrames, RestingOnAFieldShowsItsHelp) {
  TScriptedPrompts prompts;
  QWidget owner;
  auto* frame = qobject_cast<TModelFrame*>(CreateEditorFrame(TEditorKind::KX41, &owner, prompts));
  ASSERT_NE(frame, nullptr);
  frame->Init(0);
  owner.resize(700, 560);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  const TBindEntry* period = nullptr;
  for (const TBindEntry& e : frame->Binding().Entries())
    if (e.Key == "period") period = &e;
  ASSERT_NE(period, nullptr);
  QWidget* spin = period->Control;
  const QPoint at = spin->rect().center();
  QHelpEvent hover(QEvent::ToolTip, at, spin->mapToGlobal(at));
  QApplication::sendEvent(spin, &hover);
  ASSERT_TRUE(QToolTip::isVisible());
  const QString tip = QToolTip::text();
  EXPECT_TRUE(tip.startsWith(QString::fromUtf8(period->Row->Help))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QString::fromUtf8("Допустимо: от 1 до 24 час"))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QString::fromUtf8("По умолчанию: 4 час"))) << tip.toStdString();
  // What the technician sees, when pictures are asked for (TW_HELP_PICTURES=DIR).
  const QString pictures = qEnvironmentVariable("TW_HELP_PICTURES");
  if (!pictures.isEmpty()) {
    QTest::qWait(300);
    QPixmap shot = owner.grab();
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible() || top == &owner || !top->inherits("QTipLabel")) continue;
      QPainter painter(&shot);
      painter.drawPixmap(owner.mapFromGlobal(top->pos()), top->grab());
    }
    QDir().mkpath(pictures);
    shot.save(pictures + "/tooltip_kx41_period.png");
  }
  QToolTip::hideText();
}

// The frames take every caption, group title and page name from their
// model's catalogue: a label written into a frame instead would read here as
// a text the catalogue lacks, and the report would not know it.
TEST(CardFrames, EveryLabelComesFromTheCatalogue) {
  TScriptedPrompts prompts;
  for (const TCardLine& line : ModelCards()) {
    ASSERT_NE(line.Card->Captions, nullptr) << line.Card->Name;
    const TCaptionTable& table = line.Card->Captions();
    const std::vector<std::string> known = CaptionTexts(table);
    const std::set<std::string> words(known.begin(), known.end());
    std::set<std::string> keys;
    for (const TCaption& c : table.Fields)
      EXPECT_TRUE(keys.insert(c.Key).second) << line.Card->Name << ": " << c.Key << " twice";
    for (const int variant : AllVariants()) {
      SCOPED_TRACE(std::string(line.Card->Name) + " variant " + std::to_string(variant));
      QWidget owner;
      auto* frame = qobject_cast<TModelFrame*>(CreateEditorFrame(line.Kind, &owner, prompts));
      ASSERT_NE(frame, nullptr);
      frame->Init(variant);
      std::vector<std::string> shown;
      for (const QLabel* l : frame->findChildren<QLabel*>())
        if (!l->text().isEmpty()) shown.push_back(l->text().toStdString());
      for (const QCheckBox* b : frame->findChildren<QCheckBox*>())
        shown.push_back(b->text().toStdString());
      for (const QGroupBox* g : frame->findChildren<QGroupBox*>())
        if (!g->title().isEmpty()) shown.push_back(g->title().toStdString());
      for (const QTabWidget* t : frame->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i) shown.push_back(t->tabText(i).toStdString());
      EXPECT_FALSE(shown.empty());
      for (const std::string& text : shown) EXPECT_TRUE(words.contains(text)) << '"' << text << '"';
      // Every check box the binding table ties is a field's own caption.
      for (const TBindEntry& e : frame->Binding().Entries()) {
        const auto* box = qobject_cast<const QCheckBox*>(e.Control);
        if (box == nullptr) continue;
        const std::string text = box->text().toStdString();
        EXPECT_TRUE(
            std::ranges::any_of(table.Fields, [&](const TCaption& c) { return text == c.Text; }))
            << '"' << text << '"';
      }
    }
  }
}

// Whether the technician can reach `w` on the frame: nothing above it
// hidden, and its page's tab offered.
bool Reachable(const QWidget* w, const QWidget* frame) {
  for (; w != nullptr && w != frame; w = w->parentWidget()) {
    const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget());
    const auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs != nullptr) {
      if (!tabs->isTabVisible(tabs->indexOf(const_cast<QWidget*>(w)))) return false;
    } else if (w->isHidden()) {
      return false;
    }
  }
  return true;
}

// The sheet leaves out exactly what the frame hides: each bound control the
// technician can reach has its caption on the sheet, and a caption no
// reachable control shows is not there.
TEST(CardFrames, TheSheetShowsWhatTheFrameShows) {
  ForEveryFrame([](const TCardLine& line, TModelFrame& f) {
    TModelFrame* frame = &f;
    std::set<std::string> onSheet;
    // By the catalogue's caption: the sheet numbers members that share one.
    for (const TReportRow& row : ReportRows(line.Card->Captions(), *frame, false)) {
      const TCaption* c = FindCaption(line.Card->Captions(), row.Key);
      onSheet.insert(c != nullptr ? c->Text : row.Caption);
    }
    std::set<std::string> reachable, hidden;
    for (const TBindEntry& e : frame->Binding().Entries()) {
      const auto* box = qobject_cast<const QCheckBox*>(e.Control);
      const std::string caption = box ? box->text().remove('&').toStdString()
                                      : frame->FieldCaption(*e.Control).toStdString();
      if (caption.empty() || caption == e.Control->objectName().toStdString()) continue;
      (Reachable(e.Control, frame) ? reachable : hidden).insert(caption);
    }
    EXPECT_FALSE(reachable.empty());
    for (const std::string& caption : reachable)
      EXPECT_TRUE(onSheet.contains(caption))
          << '"' << caption << "\" is shown but not on the sheet";
    for (const std::string& caption : hidden) {
      if (reachable.contains(caption)) continue;
      EXPECT_FALSE(onSheet.contains(caption)) << '"' << caption << "\" is hidden but on the sheet";
    }
  });
}

// The sheet's event-code rows are the rows the frame's list shows, in order.
TEST(CardFrames, TheSheetsEventCodesAreTheListsRows) {
  ForEveryFrame([](const TCardLine& line, TModelFrame& frame) {
    const auto* list = frame.findChild<TEventCodeList*>();
    if (list == nullptr) return;
    std::vector<std::string> shown, onSheet;
    for (int r = 0; r < list->Codes()->rowCount(); ++r)
      if (!list->isRowHidden(r, {}))
        shown.push_back(list->Codes()->index(r, 0).data().toString().toStdString());
    for (const TReportRow& row : ReportRows(line.Card->Captions(), frame, false))
      if (EventRowOf(row.Key)) onSheet.push_back(row.Caption);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(onSheet, shown);
  });
}

}  // namespace
