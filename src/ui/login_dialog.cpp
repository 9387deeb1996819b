#include "ui/login_dialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPushButton>

#include "ui/dialog_parts.h"

TfrmLogin::TfrmLogin(QWidget* owner, std::function<void(const QString&)> sendLogin)
    : QDialog(owner), FSendLogin(std::move(sendLogin)) {
  setObjectName("frmLogin");
  setWindowTitle(QString::fromUtf8("Подтверждение прав доступа"));
  // A caption without buttons: the dialog goes only when the login is settled.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  SetDialogFont(*this);

  edtPass = new QLineEdit(this);
  edtPass->setObjectName("edtPass");
  edtPass->setEchoMode(QLineEdit::Password);
  btnOK = new QPushButton("OK", this);  // Latin letters
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::btnOKClick);

  // Shown only after the device refused the factory password: it says so,
  // and what is asked for.
  lblPass = new QLabel(QString::fromUtf8("Прибор не принял пароль по умолчанию.\n"
                                         "Введите пароль доступа к прибору (до 8 символов):"),
                       this);
  lblPass->setObjectName("lblPass");
  lblPass->setBuddy(edtPass);
  auto* row = new QHBoxLayout;
  row->addWidget(edtPass, 1);
  row->addWidget(btnOK);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblPass);
  layout->addLayout(row);
  resize(320, 90);
}

void TfrmLogin::btnOKClick() {
  if (FSendLogin) FSendLogin(edtPass->text());
}

void TfrmLogin::closeEvent(QCloseEvent* event) {
  event->ignore();
}
