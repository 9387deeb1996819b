#include "ui/event_code_list.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

const char* const kNameHeader = "Название";
const char* const kCodeHeader = "Код";
constexpr int kNameColumn = 0;
constexpr int kCodeColumn = 1;
// The least contrast a selected row's text keeps against its highlight (the
// usual floor for ordinary text).
constexpr double kMinContrast = 4.5;

double Luminance(const QColor& c) {
  const auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The first of the palette's text colours that reads on `background`, else
// black or white, whichever reads better.
QColor ReadableOn(const QColor& background, std::initializer_list<QColor> preferred) {
  for (const QColor& c : preferred)
    if (Contrast(c, background) >= kMinContrast) return c;
  const QColor black(Qt::black), white(Qt::white);
  return Contrast(black, background) >= Contrast(white, background) ? black : white;
}

}  // namespace

// --- TEventCodeModel

void TEventCodeModel::SetRows(TEventCodes* rows) {
  beginResetModel();
  FRows = rows;
  FShownRows = rows == nullptr ? 0 : static_cast<int>(rows->size());
  endResetModel();
}

void TEventCodeModel::Reload() {
  const int count = FRows == nullptr ? 0 : static_cast<int>(FRows->size());
  if (count != FShownRows) {
    beginResetModel();
    FShownRows = count;
    endResetModel();
    return;
  }
  if (count > 0) emit dataChanged(index(0, 0), index(count - 1, kCodeColumn));
}

int TEventCodeModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FShownRows;
}

int TEventCodeModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant TEventCodeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || FRows == nullptr || index.row() >= FShownRows) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  const TEventCodeRow& row = (*FRows)[static_cast<std::size_t>(index.row())];
  return QString::fromStdString(index.column() == kNameColumn ? row.Name : row.Code);
}

QVariant TEventCodeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return QString::fromUtf8(section == kNameColumn ? kNameHeader : kCodeHeader);
}

Qt::ItemFlags TEventCodeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == kCodeColumn) f |= Qt::ItemIsEditable;
  return f;
}

bool TEventCodeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != kCodeColumn ||
      FRows == nullptr || index.row() >= FShownRows)
    return false;
  QString text = value.toString();
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  const std::string code = text.toStdString();
  if (!IsCodeText(code)) return false;
  (*FRows)[static_cast<std::size_t>(index.row())].Code = code;
  emit dataChanged(index, index);
  emit CodeEdited(index.row());
  return true;
}

// --- TCodeCellDelegate

void TCodeCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  QPalette& palette = option->palette;
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::HighlightedText,
                     ReadableOn(palette.color(group, QPalette::Highlight),
                                {palette.color(group, QPalette::HighlightedText),
                                 palette.color(group, QPalette::Text)}));
}

// --- TComboEditor

QWidget* TComboEditor::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex&) const {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QStringLiteral("FCombo"));
  combo->setEditable(false);  // a choice from the list, no free text
  for (unsigned code = 0; code < kOfferedCodeCount; ++code)
    combo->addItem(QString::fromStdString(CodeText(code)));
  combo->setCurrentIndex(-1);
  FCombo = combo;
  return combo;
}

void TComboEditor::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = static_cast<QComboBox*>(editor);
  const QString code = index.data(Qt::EditRole).toString();
  int at = combo->findText(code);
  if (at < 0 && !code.isEmpty()) {
    // A code the list does not offer (7F from a device) is offered as well,
    // so taking the list keeps it.
    combo->addItem(code);
    at = combo->count() - 1;
  }
  combo->setCurrentIndex(at);
}

void TComboEditor::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
  const QString text = static_cast<QComboBox*>(editor)->currentText();
  if (!text.isEmpty()) model->setData(index, text, Qt::EditRole);
}

bool TComboEditor::eventFilter(QObject* watched, QEvent* event) {
  auto* combo = qobject_cast<QComboBox*>(watched);
  if (combo == nullptr || event->type() != QEvent::KeyPress)
    return QStyledItemDelegate::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (combo->view()->isVisible()) break;  // the open list takes its own Enter
      emit commitData(combo);
      emit closeEditor(combo, QAbstractItemDelegate::NoHint);
      return true;
    case Qt::Key_Escape:
      if (combo->view()->isVisible()) break;
      emit closeEditor(combo, QAbstractItemDelegate::RevertModelCache);
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if ((key->modifiers() & Qt::ShiftModifier) || combo->view()->isVisible()) break;
      // The tree moves to the neighbouring row, which ends this edit and
      // takes its code, as leaving the cell does.
      if (QWidget* tree = combo->parentWidget() ? combo->parentWidget()->parentWidget() : nullptr)
        QCoreApplication::postEvent(tree,
                                    new QKeyEvent(QEvent::KeyPress, key->key(), Qt::NoModifier));
      return true;
    default:
      break;
  }
  return QStyledItemDelegate::eventFilter(watched, event);
}

// --- TEventCodeList

TEventCodeList::TEventCodeList(QWidget* parent)
    : QTreeView(parent), FModel(new TEventCodeModel(this)), FEditor(new TComboEditor(this)) {
  setModel(FModel);
  setItemDelegate(new TCodeCellDelegate(this));
  setItemDelegateForColumn(kCodeColumn, FEditor);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Editing starts from the keys, the double click and the delayed click
  // handled below, always in the code column.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(QHeaderView::Interactive);
  header()->setSectionsMovable(false);

  FEditDelay.setSingleShot(true);
  FEditDelay.setInterval(kEditDelayMs);
  connect(&FEditDelay, &QTimer::timeout, this, [this] {
    if (currentIndex().isValid()) EditCode(currentIndex().row());
  });
  // Hidden rows keep their place; only the view leaves them out.
  auto hide = [this] {
    const TEventCodes* rows = FModel->Rows();
    for (int r = 0; r < FModel->rowCount(); ++r)
      setRowHidden(r, QModelIndex(), rows != nullptr && !EventRowShown(*rows, std::size_t(r)));
  };
  connect(FModel, &QAbstractItemModel::modelReset, this, hide);
  connect(FModel, &QAbstractItemModel::dataChanged, this, hide);
}

void TEventCodeList::SetColumnWidths(int name, int code) {
  setColumnWidth(kNameColumn, name);
  setColumnWidth(kCodeColumn, code);
}

void TEventCodeList::EditCode(int row) {
  if (row < 0 || row >= FModel->rowCount() || isRowHidden(row, QModelIndex())) return;
  const QModelIndex code = FModel->index(row, kCodeColumn);
  setCurrentIndex(code);
  edit(code);
}

void TEventCodeList::TakePendingEdit() {
  if (IsEditing() && FEditor->Combo() != nullptr) commitData(FEditor->Combo());
}

void TEventCodeList::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!IsEditing() && currentIndex().isValid()) EditCode(currentIndex().row());
      event->accept();
      return;
    case Qt::Key_Escape:
      // Nothing to cancel here (an open list takes its own Escape); the key
      // goes no further either way.
      event->accept();
      return;
    default:
      QTreeView::keyPressEvent(event);
  }
}

void TEventCodeList::mousePressEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  FPressOnCurrentCode = event->button() == Qt::LeftButton && at.isValid() &&
                        at.column() == kCodeColumn && at == currentIndex();
  QTreeView::mousePressEvent(event);
}

void TEventCodeList::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  // A second click on the focused code edits it after the delay, unless a
  // double click comes first.
  if (FPressOnCurrentCode && indexAt(event->position().toPoint()) == currentIndex())
    FEditDelay.start();
  FPressOnCurrentCode = false;
}

void TEventCodeList::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QTreeView::drawRow(painter, option, index);
  // Horizontal grid lines, drawn here rather than by a style sheet: a sheet
  // that styles the items takes over how a selected row is drawn and leaves
  // its text unreadable.
  painter->save();
  painter->setPen(palette().color(QPalette::Midlight));
  painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  painter->restore();
}

void TEventCodeList::mouseDoubleClickEvent(QMouseEvent* event) {
  FEditDelay.stop();
  const QModelIndex at = indexAt(event->position().toPoint());
  // On either column: the double click acts as Enter.
  if (at.isValid()) EditCode(at.row());
  event->accept();
}
