/*
 * Runs what the editor frames share: it passes configuration calls to the frame's model, shows the
 * model through the binding table, makes bound controls from catalogue rows, and sets the Tab
 * order from where controls lie on a page. Init and the loads change the model first, then prepare
 * and show the controls, then call the frame's hook. The Field builders find a member by its
 * address and bind the control at once, so they belong before Init, which shows and describes the
 * bound entries.
 */
#include "ui/editor_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "editors/model_card.h"
#include "ui/fields.h"
#include "ui/help_window.h"

namespace {

// A control the Tab key stops at on its own: not a part of another control
// (a spin box's edit, a table's cell editor) and not in a window of its own
// (a list's popup).
bool IsTabStop(const QWidget* w, const QWidget* page) {
  if (w->isWindow() || (w->focusPolicy() & Qt::TabFocus) == 0) return false;
  // The edit inside a spin box has a parent that takes Tab itself, so the edit is left out and the
  // spin box stands for both.
  for (const QWidget* up = w->parentWidget(); up != nullptr && up != page; up = up->parentWidget())
    if (up->isWindow() || (up->focusPolicy() & Qt::TabFocus) != 0 || up->focusProxy() != nullptr)
      return false;
  return true;
}

// Two controls read as one row when the middle of either lies within the
// other's height: a check box beside a taller list, buttons beside a table.
bool SameRow(const QRect& a, const QRect& b) {
  const auto within = [](int y, const QRect& r) { return r.top() <= y && y <= r.bottom(); };
  // A button at 10..29 beside a table at 0..199 matches, as its middle, 19, lies in the table.
  // Controls at 0..19 and 15..34 do not: their middles, 9 and 24, both miss.
  return within(b.center().y(), a) || within(a.center().y(), b);
}

// The tab stops of `page` as they are read.
std::vector<QWidget*> ReadingOrder(QWidget& page) {
  struct TPlace {
    QWidget* Control;
    QRect Rect;
  };
  std::vector<TPlace> left;
  for (QWidget* w : page.findChildren<QWidget*>())
    if (IsTabStop(w, &page)) left.push_back({w, QRect(w->mapTo(&page, QPoint(0, 0)), w->size())});
  const auto byTop = [](const TPlace& a, const TPlace& b) {
    return a.Rect.top() != b.Rect.top() ? a.Rect.top() < b.Rect.top()
                                        : a.Rect.left() < b.Rect.left();
  };
  std::stable_sort(left.begin(), left.end(), byTop);
  std::vector<QWidget*> order;
  while (!left.empty()) {
    // The highest control left leads a row; the row is read left to right.
    const QRect lead = left.front().Rect;
    // The stable partition leaves the rest sorted by top, so the next front is again the highest.
    // Only the lead is compared: a control that overlaps another in the row but not the lead waits
    // for a later row.
    const auto rest = std::stable_partition(left.begin(), left.end(),
                                            [&](const TPlace& p) { return SameRow(lead, p.Rect); });
    std::stable_sort(left.begin(), rest, [](const TPlace& a, const TPlace& b) {
      return a.Rect.left() != b.Rect.left() ? a.Rect.left() < b.Rect.left()
                                            : a.Rect.top() < b.Rect.top();
    });
    for (auto p = left.begin(); p != rest; ++p) order.push_back(p->Control);
    left.erase(left.begin(), rest);
  }
  return order;
}

// Watches one page and puts its tab stops in reading order once the events
// of a change (shown, laid out anew, resized) are through.
class TReadingOrder : public QObject {
 public:
  // The page is the parent and deletes the watcher, so FPage stays valid for as long as it is
  // used. Groups added after this constructor are not watched.
  explicit TReadingOrder(QWidget& page) : QObject(&page), FPage(page) {
    page.installEventFilter(this);
    // A row shown or hidden inside a group lays out the group first.
    for (QWidget* w : page.findChildren<QWidget*>())
      if (w->layout() != nullptr && !w->isWindow()) w->installEventFilter(this);
    Apply();
  }

  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::LayoutRequest || type == QEvent::Resize) Schedule();
    return false;
  }

 private:
  // One pass serves a burst of events: the first queues it, and the others find FPending set.
  void Schedule() {
    if (FPending) return;
    FPending = true;
    // The filter sees an event before its widget does, so positions may still be old; the queued
    // call runs later from the event loop, and is dropped if this object dies first.
    QMetaObject::invokeMethod(
        this,
        [this] {
          FPending = false;
          Apply();
        },
        Qt::QueuedConnection);
  }
  void Apply() {
    const std::vector<QWidget*> order = ReadingOrder(FPage);
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  }

  QWidget& FPage;
  bool FPending = false;
};

}  // namespace

QString TEditorFrame::GuideSection() const {
  const auto* tabs = findChild<QTabWidget*>();
  return tabs != nullptr ? GuideAnchor(tabs->tabText(tabs->currentIndex())) : QString();
}

void KeepReadingOrder(QWidget& frame) {
  for (QTabWidget* tabs : frame.findChildren<QTabWidget*>()) {
    for (int i = 0; i < tabs->count(); ++i) {
      QWidget* page = tabs->widget(i);
      // A long page scrolls: its controls are in the scrolled widget.
      if (auto* scroll = qobject_cast<QScrollArea*>(page); scroll != nullptr && scroll->widget())
        page = scroll->widget();
      new TReadingOrder(*page);
    }
  }
}

// FBinder is both a member and a child of the frame. Members are destroyed before the QObject base
// deletes its children, and the binder leaves that list as it goes, so it is deleted once.
TModelFrame::TModelFrame(QWidget* owner, IPrompts& prompts)
    : TEditorFrame(owner), FPrompts(prompts), FBinder(this) {}

// The derived frame, with its Config(), is already gone when this runs, but the child controls
// still exist, so the lists can be told to drop their rows.
TModelFrame::~TModelFrame() {
  FBinder.DetachLists();
}

void TModelFrame::Init(int variant) {
  Config().Init(variant);
  ShowModel();
  InitControls(variant);
  FBinder.Describe(Config(), variant);
}

void TModelFrame::FromDevice(const std::string& image) {
  Config().FromDevice(image);
  ShowModel();
  ModelLoaded();
}

// Lists are prepared first, because ShowEntry compares the index with the item count: with 2
// items, an index of 3 shows no selection.
void TModelFrame::ShowModel() {
  PrepareControls();
  FBinder.Show();
}

std::string TModelFrame::ToDevice() {
  TakePendingEdit();
  // A text the model did not take would be written as it was before: the
  // write is refused, naming the field.
  if (const QLineEdit* edit = FBinder.FirstUnwritable())
    throw std::runtime_error("Поле «" + FieldCaption(*edit).toStdString() +
                             "»: " + edit->toolTip().toStdString() + " Конфигурация не записана.");
  return Config().ToDevice();
}

// Works on a copy of the label's text: "&Period: " becomes "Period", without the shortcut mark,
// the colon and the spaces after it.
QString TModelFrame::FieldCaption(const QWidget& control) const {
  for (const QLabel* label : findChildren<QLabel*>())
    if (label->buddy() == &control)
      return label->text().remove('&').remove(QRegularExpression(":\\s*$"));
  if (!control.accessibleName().isEmpty()) return control.accessibleName();
  return control.objectName();
}

bool TModelFrame::FromJson(const std::string& text) {
  const bool ok = Config().FromJson(text);
  // Emptied on success, so that JsonError does not repeat an earlier failure.
  FJsonError = ok ? std::string() : Config().JsonError();
  ShowModel();
  ModelLoaded();
  return ok;
}

std::string TModelFrame::ToJson() {
  TakePendingEdit();
  return Config().ToJson();
}

std::string TModelFrame::SheetJson() {
  TakePendingEdit();
  return Config().SheetJson();
}

// The model answers; Config() is not const only because loading goes
// through it.
bool TModelFrame::Shows(std::string_view key) const {
  return const_cast<TModelFrame*>(this)->Config().Shows(key);
}

std::span<const char* const> TModelFrame::ItemsOf(std::string_view key) const {
  return const_cast<TModelFrame*>(this)->Config().ItemsOf(key);
}

const TShownForm* TModelFrame::FormOf(std::string_view key) const {
  return const_cast<TModelFrame*>(this)->Config().FormOf(key);
}

std::vector<TFieldFacts> TModelFrame::Fields() const {
  return const_cast<TModelFrame*>(this)->Config().Fields();
}

std::optional<TFieldFacts> TModelFrame::FieldOf(const void* member) const {
  return const_cast<TModelFrame*>(this)->Config().FieldOf(member);
}

const TModelCard* TModelFrame::ModelCard() const {
  return const_cast<TModelFrame*>(this)->Config().ModelCard();
}

void PlaceField(QGridLayout* grid, int row, int column, QWidget* label, QWidget* control,
                QWidget* unit) {
  // Asked once, before anything is added: the label makes the grid grow, and a second rowCount()
  // would put the control one row lower.
  if (row < 0) row = grid->rowCount();
  grid->addWidget(label, row, column);
  grid->addWidget(control, row, column + 1);
  if (unit != nullptr) grid->addWidget(unit, row, column + 2);
}

TFieldFacts TModelFrame::FactsOf(const void* member) {
  std::optional<TFieldFacts> field = Config().FieldOf(member);
  if (!field) throw std::logic_error("frame: a control for a member no file row names");
  return std::move(*field);
}

// Goes from address to key through FactsOf, then from key to row through FindCaption. A missing
// card, a card without captions and a key without a row end in the same exception.
const TCaption& TModelFrame::RowOf(const void* member) {
  const TModelCard* card = Config().ModelCard();
  const std::string key = FactsOf(member).Key;
  const TCaption* row = card && card->Captions ? FindCaption(card->Captions(), key) : nullptr;
  if (row == nullptr) throw std::logic_error("frame: no row for the field " + key);
  return *row;
}

namespace {

// "spnPeriod" gives "lblPeriod" and, with `suffix` "Unit", "lblPeriodUnit".
std::string LabelName(const char* name, const char* suffix = "") {
  const std::string control = name;
  return "lbl" + (control.size() > 3 ? control.substr(3) : control) + suffix;
}

// Reads the parent and object name from the control, so both must be set already. An empty unit
// text makes no label, and PlaceField then skips that column.
template <class W>
TFieldWidgets<W> Labelled(W* control, const TCaption& row) {
  QWidget* parent = control->parentWidget();
  const std::string name = control->objectName().toStdString();
  TFieldWidgets<W> field{MakeLabel(parent, LabelName(name.c_str()).c_str(), row.Text, control),
                         control, nullptr};
  if (*row.Unit != '\0')
    field.Unit = MakeLabel(parent, LabelName(name.c_str(), "Unit").c_str(), row.Unit);
  return field;
}

}  // namespace

QCheckBox* TModelFrame::FieldCheck(QWidget* parent, const char* name, bool& member,
                                   TBinder::TRule rule) {
  // The box carries the caption as its own text, so no label is made. RowOf runs before MakeCheck,
  // so a member without a row throws before a box exists.
  QCheckBox* box = MakeCheck(parent, name, RowOf(&member).Text);
  FBinder.Check(box, member, std::move(rule));
  return box;
}

QSpinBox* TModelFrame::FieldSpinBox(QWidget* parent, const char* name, int& member,
                                    TBinder::TRule rule) {
  const TFieldFacts facts = FactsOf(&member);
  QSpinBox* spin = MakeSpin(parent, name);
  FBinder.Spin(spin, member, facts.Range, std::move(rule));
  return spin;
}

TFieldWidgets<QSpinBox> TModelFrame::FieldSpin(QWidget* parent, const char* name, int& member,
                                               TBinder::TRule rule) {
  QSpinBox* spin = FieldSpinBox(parent, name, member, std::move(rule));
  return Labelled(spin, RowOf(&member));
}

TFieldWidgets<QLineEdit> TModelFrame::FieldEdit(QWidget* parent, const char* name,
                                                std::string& member, TBinder::TRule rule) {
  QLineEdit* edit = MakeEdit(parent, name);
  FBinder.Text(edit, member, std::move(rule));
  return Labelled(edit, RowOf(&member));
}

QComboBox* TModelFrame::FieldListBox(QWidget* parent, const char* name, int& member,
                                     TBinder::TRule rule) {
  const TCaption& row = RowOf(&member);
  std::span<const char* const> items = Config().ItemsOf(FactsOf(&member).Key);
  // Items the model gives win over the catalogue's. They are handed over before Index connects the
  // box, so filling it does not write to the member.
  QComboBox* box = MakeList(parent, name, items.empty() ? row.Items : items);
  FBinder.Index(box, member, std::move(rule));
  return box;
}

TFieldWidgets<QComboBox> TModelFrame::FieldList(QWidget* parent, const char* name, int& member,
                                                TBinder::TRule rule) {
  QComboBox* box = FieldListBox(parent, name, member, std::move(rule));
  return Labelled(box, RowOf(&member));
}
