// Every page of every editor variant as the window shows it: in its editor
// panel, with the window's own font at the size the platform gives it. Pages
// only ever scroll vertically, so a page wider than the panel loses its right
// side; a drop-down, label or check box narrower than its text shows it cut.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "editors/editor_select.h"
#include "recording_prompts.h"
#include "window_helpers.h"

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

// "9.10" -> 9, 10.
std::pair<std::uint8_t, std::uint8_t> Split(const std::string& version) {
  const std::size_t dot = version.find('.');
  return {std::uint8_t(std::stoi(version.substr(0, dot))),
          std::uint8_t(std::stoi(version.substr(dot + 1)))};
}

// The window's version reply for `v`.
std::string ReplyFor(const TVersions& v) {
  const auto [hwMajor, hwMinor] = Split(v.Hw);
  const auto [swMajor, swMinor] = Split(v.Sw);
  return VersionReply(swMinor, swMajor, hwMinor, hwMajor);
}

// How a control is named in a message: its name, else its text.
std::string NameOf(const QWidget* w) {
  if (!w->objectName().isEmpty()) return S(w->objectName());
  if (auto* label = qobject_cast<const QLabel*>(w)) return "«" + S(label->text()) + "»";
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return "«" + S(button->text()) + "»";
  return w->metaObject()->className();
}

bool IsControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QAbstractItemView*>(w);
}

// The width the closed list draws its text in (the style draws it one pixel
// in from either side of the edit field).
int TextRoom(const QComboBox* box) {
  QStyleOptionComboBox option;
  option.initFrom(box);
  option.editable = box->isEditable();
  option.frame = box->hasFrame();
  option.currentText = box->currentText();
  return box->style()
             ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
             .width() -
         2;
}

int LongestEntry(const QComboBox* box) {
  int longest = 0;
  for (int i = 0; i < box->count(); ++i)
    longest = std::max(longest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
  return longest;
}

// Each problem once, with the first state it was seen in.
class TProblems {
 public:
  void Add(const std::string& where, const std::string& what, const std::string& state) {
    FFirstSeen.emplace(where + ": " + what, state);
  }
  void Report() const {
    for (const auto& [problem, state] : FFirstSeen) ADD_FAILURE() << problem << state;
  }

 private:
  std::map<std::string, std::string> FFirstSeen;
};

void CheckPage(QWidget* page, int room, const std::string& where, const std::string& state,
               TProblems& problems) {
  const int wide = std::max(page->width(), page->minimumSizeHint().width());
  if (wide > room)
    problems.Add(
        where,
        "the page needs " + std::to_string(wide) + " px, the panel has " + std::to_string(room),
        state);
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(page)) continue;
    const std::string what = where + ", " + NameOf(w);
    if (auto* box = qobject_cast<QComboBox*>(w)) {
      if (TextRoom(box) < LongestEntry(box))
        problems.Add(what,
                     "the list shows " + std::to_string(TextRoom(box)) +
                         " px of its longest entry's " + std::to_string(LongestEntry(box)),
                     state);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->text().isEmpty()) continue;
      const bool cut = label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                                         : label->width() < label->sizeHint().width();
      if (cut) problems.Add(what, "the label is cut", state);
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QPushButton*>(w)) {
      if (w->width() < w->sizeHint().width()) problems.Add(what, "the caption is cut", state);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      const auto inside = group->findChildren<QWidget*>();
      if (std::none_of(inside.begin(), inside.end(),
                       [group](const QWidget* c) { return IsControl(c) && c->isVisibleTo(group); }))
        problems.Add(what, "the group shows no control", state);
      if (group->width() < group->minimumSizeHint().width())
        problems.Add(what, "the group's title is cut", state);
    }
  }
}

// Lets the layouts follow what changed (tab switched, rows shown, lists filled).
void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Looks at one page: the page, the room the panel gives it, where and in
// which state it is.
using TPageCheck = std::function<void(QWidget* page, int room, const std::string& where,
                                      const std::string& state, TProblems& problems)>;

// Every shown page of the editor in its present state.
void CheckPages(QTabWidget* tabs, const std::string& label, const std::string& state,
                TProblems& problems, const TPageCheck& check) {
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabVisible(i)) continue;
    tabs->setCurrentIndex(i);
    Settle();
    QWidget* page = tabs->widget(i);
    int room = page->width();
    if (auto* scroll = qobject_cast<QScrollArea*>(page)) {
      page = scroll->widget();
      room = scroll->viewport()->width();
    }
    check(page, room, label + ", page «" + S(tabs->tabText(i)) + "»", state, problems);
  }
}

// The states one change apart from the editor's defaults, one after the other:
// each check box turned over, then each list set to each of its entries
// (a list a rule closes still shows what a file or the device put there).
// Between them they reach every row a variant's rules show and every list's
// longest contents.
void WalkStates(QWidget* frame, const std::string& label, TProblems& problems,
                const TPageCheck& check) {
  auto* tabs = frame->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr) << label;
  CheckPages(tabs, label, "", problems, check);
  for (QCheckBox* box : frame->findChildren<QCheckBox*>()) {
    box->setChecked(!box->isChecked());
    CheckPages(tabs, label, " (with " + NameOf(box) + (box->isChecked() ? " ticked)" : " cleared)"),
               problems, check);
  }
  for (QComboBox* box : frame->findChildren<QComboBox*>()) {
    for (int i = 0; i < box->count(); ++i) {
      box->setCurrentIndex(i);
      CheckPages(tabs, label, " (with " + NameOf(box) + " at «" + S(box->itemText(i)) + "»)",
                 problems, check);
    }
  }
}

// Every editor variant in the window, each walked through its states.
void WalkEveryVariant(const TPageCheck& check) {
  TRecordingPrompts prompts;
  TfrmMain window(&prompts, [] { return std::vector<std::string>{}; });
  window.show();
  TProblems problems;
  for (const TEditorVariant& v : EditorVariants()) {
    const std::string label = std::string(EditorName(v.Choice.Kind)) + " " + v.Versions.Hw + "/" +
                              v.Versions.Sw + " (variant " + std::to_string(v.Choice.Variant) + ")";
    window.DispatchReply(ReplyFor(v.Versions));
    ASSERT_NE(window.Editor(), nullptr) << label;
    WalkStates(window.Editor(), label, problems, check);
  }
  problems.Report();
}

TEST(WindowPages, EveryPageOfEveryVariantFitsThePanelAndShowsItsTextsWhole) {
  WalkEveryVariant(CheckPage);
}

// Where `w` is on `page`.
QRect PlaceOn(const QWidget* w, const QWidget* page) {
  return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
}

// The controls Tab stops at on `page`: visible, open and taking focus, not
// parts of other controls (a spin box's edit).
std::vector<QWidget*> TabStops(QWidget* page) {
  std::vector<QWidget*> stops;
  for (QWidget* w : page->findChildren<QWidget*>()) {
    if (!IsControl(w) || !w->isVisibleTo(page) || !w->isEnabled() ||
        (w->focusPolicy() & Qt::TabFocus) == 0)
      continue;
    bool part = false;
    for (QWidget* up = w->parentWidget(); up != page; up = up->parentWidget())
      part |= IsControl(up);
    if (!part) stops.push_back(w);
  }
  return stops;
}

// Tab goes from `a` back against reading order to `b`: up to a row above, or
// left within a row (a row is where the two overlap by half the lower one).
std::string Backwards(const QRect& a, const QRect& b) {
  const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
  const bool sameRow = overlap * 2 >= std::min(a.height(), b.height());
  if (!sameRow && b.top() < a.top()) return "up";
  if (sameRow && b.left() < a.left()) return "left";
  return {};
}

// Tab, from the window on, meets every stop of the page once, in reading order.
void CheckTabOrder(QWidget* page, int /*room*/, const std::string& where, const std::string& state,
                   TProblems& problems) {
  const std::vector<QWidget*> stops = TabStops(page);
  std::vector<QWidget*> met;
  QWidget* window = page->window();
  for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
    if (std::find(stops.begin(), stops.end(), w) != stops.end() &&
        std::find(met.begin(), met.end(), w) == met.end())
      met.push_back(w);
  if (met.size() != stops.size())
    problems.Add(where,
                 "Tab meets " + std::to_string(met.size()) + " of its " +
                     std::to_string(stops.size()) + " controls",
                 state);
  for (std::size_t i = 1; i < met.size(); ++i) {
    const std::string way = Backwards(PlaceOn(met[i - 1], page), PlaceOn(met[i], page));
    if (!way.empty())
      problems.Add(where,
                   "Tab goes " + way + " from " + NameOf(met[i - 1]) + " to " + NameOf(met[i]),
                   state);
  }
}

TEST(WindowPages, TabFollowsTheReadingOrderOfEveryPageOfEveryVariant) {
  WalkEveryVariant(CheckTabOrder);
}

}  // namespace
