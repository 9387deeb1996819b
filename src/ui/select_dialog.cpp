/*
 * Builds a small fixed-size dialog that puts a question above a drop-down list and an OK/Cancel
 * row. The constructor makes and lays out the widgets; the question and the entries come from the
 * caller through the public pointers.
 */
#include "ui/select_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialog_parts.h"

TfrmSelect::TfrmSelect(QWidget* owner) : QDialog(owner) {
  setObjectName("frmSelect");
  setWindowTitle(QString::fromUtf8("Новый ключ"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  SetDialogFont(*this);

  lblSelect = new QLabel(QString::fromUtf8("Выбор"), this);
  lblSelect->setObjectName("lblSelect");
  lblSelect->setWordWrap(true);
  cbxSelect = new QComboBox(this);
  cbxSelect->setObjectName("cbxSelect");
  cbxSelect->setEditable(false);
  cbxSelect->setCurrentIndex(-1);
  cbxSelect->setMinimumWidth(220);
  // The helper returns its button row unplaced, so it has to be added to the layout below.
  const TOkCancel okCancel = AddOkCancel(*this);
  btnOk = okCancel.Ok;
  btnCancel = okCancel.Cancel;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblSelect);
  layout->addWidget(cbxSelect);
  layout->addLayout(okCancel.Row);
  // The dialog follows its size hint, so it grows with a long wrapped question and cannot be
  // resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
