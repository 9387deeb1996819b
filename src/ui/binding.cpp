/*
 * Moves values between Qt controls and the model fields tied to them, by way of one table of
 * entries. A binding call appends an entry and, for controls that can be edited, connects the
 * change signal to ReadEntry. An edit travels from the signal to ReadEntry, into the field, and
 * then to the entry's rule; ShowEntry goes the other way with change signals held back, so no rule
 * runs. Describe visits the entries bound so far, so it comes after binding.
 */
#include "ui/binding.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVariant>
#include <algorithm>
#include <stdexcept>

#include "editors/cp1251.h"
#include "editors/field_help.h"
#include "ui/event_code_list.h"
#include "ui/fields.h"

namespace {

// The help a control has from its row, for its tool tip.
constexpr const char* kHelpProperty = "twHelp";

// Why `offending` (UTF-8) cannot be written into a device's text.
QString UnwritableCharText(const std::string& offending) {
  // A NUL would show as nothing between the quotes, so it has a sentence of its own.
  if (offending == std::string(1, '\0')) return Tr("Нулевой символ нельзя записать в прибор.");
  return Tr("Символ «") + QString::fromStdString(offending) +
         Tr("» нельзя записать в прибор: в его кодировке такого символа нет.");
}

// An edit whose text the device cannot take as it stands keeps its text (the
// technician sees what was typed), is drawn red with the reason at the field,
// and leaves the model alone; writing refuses while it stays so.
void MarkUnwritable(QLineEdit* edit, const QString& reason) {
  // This property, not the colour, is the mark that ClearUnwritable, FirstUnwritable and Describe
  // test.
  edit->setProperty(kUnwritableProperty, reason);
  edit->setToolTip(reason);
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Active, QPalette::Text, kInvalidTextColour);
  palette.setColor(QPalette::Inactive, QPalette::Text, kInvalidTextColour);
  edit->setPalette(palette);
}

void ClearUnwritable(QLineEdit* edit) {
  if (!edit->property(kUnwritableProperty).isValid()) return;
  edit->setProperty(kUnwritableProperty, QVariant());
  edit->setToolTip(TBinder::HelpOf(edit));
  edit->setPalette(QPalette());
  RecolourEdit(edit);
}

// Refused text leaves `field` as it was. Accepted text is converted, then read back from the
// field, so that the edit ends up showing what was stored.
void ReadText(QLineEdit* edit, std::string& field) {
  std::string offending;
  if (!CanStoreAsDeviceText(edit->text().toStdString(), &offending)) {
    MarkUnwritable(edit, UnwritableCharText(offending));
    return;
  }
  ClearUnwritable(edit);
  field = ToCp1251(edit->text());
  const QString stored = FromCp1251(field);
  if (stored == edit->text()) return;
  // setText moves the caret to the end, so its place is kept, cut to the new length: caret 7 in a
  // text stored as 5 characters becomes 5.
  const int caret = std::min<int>(edit->cursorPosition(), stored.size());
  {
    // Without the block, setText would send textChanged, and ReadEntry would run again inside this
    // call, rule included.
    const QSignalBlocker block(edit);
    edit->setText(stored);
  }
  edit->setCursorPosition(caret);
  RecolourEdit(edit);
}

}  // namespace

const QLineEdit* TBinder::FirstUnwritable() const {
  for (const TBindEntry& e : FEntries)
    if (e.Kind == TBindKind::Text && e.Control->property(kUnwritableProperty).isValid())
      return static_cast<const QLineEdit*>(e.Control);
  return nullptr;
}

// The reference points into a vector, so it holds only until the next Add, which may move the
// entries. The check comes before the append, so a throw leaves the table unchanged.
TBindEntry& TBinder::Add(QWidget* control, TBindKind kind, TRule rule) {
  // A control bound twice would be shown from one field and read into two.
  if (control == nullptr || Find(control) != nullptr)
    throw std::logic_error("binding table: control missing or bound twice");
  TBindEntry& e = FEntries.emplace_back();
  e.Control = control;
  e.Kind = kind;
  e.Rule = std::move(rule);
  return e;
}

void TBinder::Text(QLineEdit* edit, std::string& field, TRule rule) {
  Add(edit, TBindKind::Text, std::move(rule)).Text = &field;
  // The slot keeps a position rather than an address: entries are only appended, so position 0
  // stays the first control however often the vector grows.
  const std::size_t at = FEntries.size() - 1;
  connect(edit, &QLineEdit::textChanged, this, [this, at] { ReadEntry(FEntries[at]); });
}

void TBinder::Check(QAbstractButton* box, bool& field, TRule rule) {
  Add(box, TBindKind::Check, std::move(rule)).Flag = &field;
  const std::size_t at = FEntries.size() - 1;
  connect(box, &QAbstractButton::toggled, this, [this, at] { ReadEntry(FEntries[at]); });
}

void TBinder::Spin(QSpinBox* spin, int& field, TSpinRange range, TRule rule) {
  TBindEntry& e = Add(spin, TBindKind::Spin, std::move(rule));
  e.Number = &field;
  e.Range = range;
  // The range is set before the text is connected, so a value it clamps is not read back into the
  // field.
  SetupSpin(spin, range);
  const std::size_t at = FEntries.size() - 1;
  ConnectSpinText(spin, this, [this, at] { ReadEntry(FEntries[at]); });
}

// Refilling or clearing the box with its signals on changes the index and so reaches the field: a
// cleared box that had a selection writes -1.
void TBinder::Index(QComboBox* box, int& field, TRule rule) {
  Add(box, TBindKind::Index, std::move(rule)).Number = &field;
  const std::size_t at = FEntries.size() - 1;
  connect(box, &QComboBox::currentIndexChanged, this, [this, at] { ReadEntry(FEntries[at]); });
}

void TBinder::Codes(TEventCodeList* list, TEventCodes& rows, TRule rule) {
  Add(list, TBindKind::Codes, std::move(rule)).Codes = &rows;
  // The list's model edits the rows in place, so `rows` must stay alive until DetachLists; the
  // signal below serves only to run the rule.
  list->Codes()->SetRows(&rows);
  const std::size_t at = FEntries.size() - 1;
  connect(list->Codes(), &TEventCodeModel::CodeEdited, this,
          [this, at] { ReadEntry(FEntries[at]); });
}

void TBinder::Lines(QTableWidget* table, std::span<std::string> lines) {
  Add(table, TBindKind::Lines, {}).Lines = lines;
  table->setColumnCount(1);
  table->setRowCount(static_cast<int>(lines.size()));
  for (int r = 0; r < table->rowCount(); ++r) {
    // ShowEntry fetches these items without a null test, so each row needs one. The table owns
    // them, and the flags leave out editing.
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    table->setItem(r, 0, item);
  }
}

void TBinder::ReadEntry(const TBindEntry& e) {
  switch (e.Kind) {
    case TBindKind::Text:
      ReadText(static_cast<QLineEdit*>(e.Control), *e.Text);
      break;
    case TBindKind::Check:
      *e.Flag = static_cast<QAbstractButton*>(e.Control)->isChecked();
      break;
    case TBindKind::Spin:
      *e.Number = SpinValue(static_cast<QSpinBox*>(e.Control), e.Range);
      break;
    case TBindKind::Index:
      *e.Number = static_cast<QComboBox*>(e.Control)->currentIndex();
      break;
    case TBindKind::Codes:
      break;  // the list's model wrote the row itself
    case TBindKind::Lines:
      break;  // shown only
  }
  // Last, so that the rule finds the new value in the field. An empty std::function would throw if
  // called.
  if (e.Rule) e.Rule();
}

void TBinder::ShowEntry(const TBindEntry& e) {
  if (e.Kind == TBindKind::Text) {
    // What the model holds can always be written.
    ClearUnwritable(static_cast<QLineEdit*>(e.Control));
    SetEditText(static_cast<QLineEdit*>(e.Control), FromCp1251(*e.Text));
    return;
  }
  if (e.Kind == TBindKind::Lines) {
    auto* table = static_cast<QTableWidget*>(e.Control);
    for (std::size_t r = 0; r < e.Lines.size(); ++r)
      table->item(int(r), 0)->setText(FromCp1251(e.Lines[r]));
    return;
  }
  if (e.Kind == TBindKind::Codes) {
    // Views repaint; the model sends no edit signal.
    static_cast<TEventCodeList*>(e.Control)->Codes()->Reload();
    return;
  }
  const QSignalBlocker block(e.Control);
  // A spin box's own edit signals too (the binder follows its text).
  const QSignalBlocker blockEdit(e.Kind == TBindKind::Spin ? e.Control->findChild<QLineEdit*>()
                                                           : nullptr);
  switch (e.Kind) {
    case TBindKind::Check:
      static_cast<QAbstractButton*>(e.Control)->setChecked(*e.Flag);
      break;
    case TBindKind::Spin:
      // setValue clamps to the range: with 0 to 255, a field of 300 shows 255, and with signals
      // blocked the field keeps 300.
      static_cast<QSpinBox*>(e.Control)->setValue(*e.Number);
      break;
    case TBindKind::Index: {
      auto* box = static_cast<QComboBox*>(e.Control);
      // An index the list does not have shows as no selection.
      box->setCurrentIndex(*e.Number >= 0 && *e.Number < box->count() ? *e.Number : -1);
      break;
    }
    case TBindKind::Text:
    case TBindKind::Codes:
    case TBindKind::Lines:
      break;
  }
}

namespace {

// The member an entry binds: for a list of texts its first, which a file row
// names as the array's element 0.
const void* MemberOf(const TBindEntry& e) {
  if (e.Text != nullptr) return e.Text;
  if (e.Flag != nullptr) return e.Flag;
  if (e.Number != nullptr) return e.Number;
  if (e.Codes != nullptr) return e.Codes;
  return e.Lines.empty() ? nullptr : e.Lines.data();
}

}  // namespace

void TBinder::Describe(const IKXConfig& model, int variant) {
  const TModelCard* card = model.ModelCard();
  if (card == nullptr || card->Captions == nullptr) return;
  const TFieldHelp help(*card, variant);
  for (TBindEntry& e : FEntries) {
    std::optional<TFieldFacts> field = model.FieldOf(MemberOf(e));
    // A list is found by its first element: a key "Names[0]", 8 characters, is cut to 5, "Names".
    // A Text entry bound to an element keeps its index.
    if (field && e.Kind == TBindKind::Lines && field->Key.ends_with("[0]"))
      field->Key.resize(field->Key.size() - 3);  // the whole list
    e.Key = field ? field->Key : std::string();
    e.Row = field ? help.RowOf(e.Key) : nullptr;
    const QString tip = field ? QString::fromStdString(help.Of(*field)) : QString();
    // Kept apart from the tool tip, so that ClearUnwritable can bring the help back after a reason
    // was shown.
    e.Control->setProperty(kHelpProperty, tip);
    // The reason for a refused text stays, as ToDevice quotes it from the tool tip.
    if (!e.Control->property(kUnwritableProperty).isValid()) e.Control->setToolTip(tip);
    if (QWidget* parent = e.Control->parentWidget())
      for (QLabel* label : parent->findChildren<QLabel*>())
        if (label->buddy() == e.Control) label->setToolTip(tip);
  }
}

QString TBinder::HelpOf(const QWidget* control) {
  return control->property(kHelpProperty).toString();
}

void TBinder::DetachLists() {
  for (const TBindEntry& e : FEntries)
    if (e.Kind == TBindKind::Codes)
      static_cast<TEventCodeList*>(e.Control)->Codes()->SetRows(nullptr);
}

void TBinder::Show() const {
  for (const TBindEntry& e : FEntries) ShowEntry(e);
}

// The result points into the vector, so it is good only until another control is bound.
const TBindEntry* TBinder::Find(const QWidget* control) const {
  const auto it = std::find_if(FEntries.begin(), FEntries.end(),
                               [control](const TBindEntry& e) { return e.Control == control; });
  return it == FEntries.end() ? nullptr : &*it;
}

void TBinder::ShowControl(const QWidget* control) const {
  if (const TBindEntry* e = Find(control)) ShowEntry(*e);
}
