// The event-code list of the editors that have one (page "Коды"): a flat
// two-column tree, "Название" and "Код", whose codes are changed in place with
// a drop-down list of the codes "00" to "3E" (TComboEditor).
#pragma once

#include <QAbstractTableModel>
#include <QComboBox>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

#include "editors/event_codes.h"

// The rows of a configuration model seen as an item model. It holds no copy:
// it reads and writes the model's rows, so an edit reaches the configuration
// at once.
class TEventCodeModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void SetRows(TEventCodes* rows);
  TEventCodes* Rows() const { return FRows; }
  // Tells the views that the rows' contents changed (rows loaded from an
  // image or a file). An open in-place list stays open unless the number of
  // rows changed.
  void Reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Column 1 only. Each CR LF pair becomes a blank; a text that is not a code
  // is refused, so an empty code never reaches the writers.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 signals:
  void CodeEdited(int row);

 private:
  TEventCodes* FRows = nullptr;
  int FShownRows = 0;
};

// How every cell of the list is drawn: a selected row's text in a colour that
// reads against the highlight. A palette's own pair can fall short (white on a
// mid-blue highlight, or a highlight as pale as its highlighted text); then
// the row's text takes the ordinary text colour, or black or white, whichever
// reads first.
class TCodeCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The in-place code editor: creates the drop-down list (FCombo) over the
// cell. The list offers "00" to "3E", and a row's own code when it is none of
// them (7F from a device), so taking the list keeps it. Enter takes the code,
// Escape drops it; Up and Down move to the neighbouring row unless a shift key
// is held or the list is dropped down.
class TComboEditor : public TCodeCellDelegate {
  Q_OBJECT
 public:
  using TCodeCellDelegate::TCodeCellDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

  // The list now open, or nullptr.
  QComboBox* Combo() const { return FCombo; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  mutable QPointer<QComboBox> FCombo;
};

// vtr1: the tree of the page "Коды".
class TEventCodeList : public QTreeView {
  Q_OBJECT
 public:
  // The delay before a click on the focused code starts editing it.
  static constexpr int kEditDelayMs = 100;

  explicit TEventCodeList(QWidget* parent);

  TEventCodeModel* Codes() const { return FModel; }
  TComboEditor* Editor() const { return FEditor; }
  void SetColumnWidths(int name, int code);

  // An in-place list is open.
  bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
  // Starts editing the code of `row`.
  void EditCode(int row);
  // Puts the code shown in an open in-place list into its row without
  // closing the list (for the editors whose writers take a pending edit).
  void TakePendingEdit();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // The row, then its grid line.
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

 private:
  TEventCodeModel* FModel;
  TComboEditor* FEditor;
  QTimer FEditDelay;
  bool FPressOnCurrentCode = false;
};
