/*
 * Builds the GID entry dialog and holds the rule for an acceptable GID. Each change of the text
 * runs the rule again and switches OK on or off, so the rule lives in one function that needs no
 * dialog.
 */
#include "ui/set_gid_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialog_parts.h"

bool GidOkEnabled(const QString& text) {
  if (text.size() != 12) return false;
  // Digits only: Qt's number reading would also take a sign or a "0x" prefix.
  bool nonZero = false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    if (!hex) return false;
    // Twelve zeros pass the digit check but never set the flag, so they are refused at the end.
    if (u != '0') nonZero = true;
  }
  return nonZero;
}

TfrmSetGID::TfrmSetGID(QWidget* owner) : QDialog(owner) {
  setObjectName("frmSetGID");
  setWindowTitle(QString::fromUtf8("Введите GID"));
  SetDialogFont(*this);

  lblCurrPass = new QLabel(QString::fromUtf8("Новый GID"), this);
  lblCurrPass->setObjectName("lblCurrPass");
  edtGID = new QLineEdit(this);
  edtGID->setObjectName("edtGID");
  const TOkCancel okCancel = AddOkCancel(*this);
  btnOk = okCancel.Ok;
  btnOk->setEnabled(false);
  btnOk->setAutoDefault(false);
  btnCancel = okCancel.Cancel;
  // Enter in the text field presses the default button, so it cancels; OK has to be chosen on
  // purpose.
  btnCancel->setDefault(true);
  // textChanged also fires for setText, so text set by code is checked like typed text.
  connect(edtGID, &QLineEdit::textChanged, this, &TfrmSetGID::edtGIDChange);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblCurrPass);
  layout->addWidget(edtGID);
  layout->addLayout(okCancel.Row);
  resize(260, 110);
}

void TfrmSetGID::edtGIDChange() {
  btnOk->setEnabled(GidOkEnabled(edtGID->text()));
}
