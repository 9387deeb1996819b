#include "frames/kx4x/kx41_frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/fields.h"

namespace {

// The frame's own texts.
const char* const kPageParams = "Параметры";
const char* const kGrpCommon = "Общие";
const char* const kGrpControl = "Контроль ";  // the trailing blank is the caption's own
const char* const kGrpVoice = "Голосовой канал";
const char* const kGrpPhones = "Телефоны ПЦН";
const char* const kGrpGprs = "GPRS";
const char* const kGrpIp = "IP";
const char* const kChangePin = "Сменить PIN";
const char* const kRemote = "Удаленное конфигурирование";
const char* const kGprs = "GPRS";
const char* const kShleif1 = "Шлейф 1";
const char* const kShleif2 = "Шлейф 2";
const char* const kPower = "Питание";
const char* const kPeriod = "Период";
const char* const kHours = "час";
const char* const kMinutes = "мин";
const char* const kTry = "Попыток";
const char* const kVUser = "Передача номера пользователя";
const char* const kE000 = "Неподдерживаемые события как E000";
const char* const kApn = "APN";
const char* const kApnUser = "Пользователь";
const char* const kApnPass = "Пароль";

}  // namespace

TfrmKX41::TfrmKX41(QWidget* owner, IPrompts& prompts) : TModelFrame(owner, prompts) {
  setObjectName(QStringLiteral("frmKX41"));
  BuildControls();
  BindControls();
  ShowModel();
  // At creation the GPRS period and attempts are open while the access texts
  // and addresses are not; the GPRS rule takes over from the first load.
  for (QLineEdit* edit : {edtAPN, edtAPNUser, edtAPNPass, edtIP1, edtIP2, edtIP3})
    edit->setEnabled(false);
}

void TfrmKX41::BuildControls() {
  pgcMain = MakePageControl(this);
  QVBoxLayout* page = MakePage(tabParams, "tabParams");

  // "Общие"
  grpCommon = MakeGroup(tabParams, "grpCommon", kGrpCommon);
  btnChangePin = Named(new QPushButton(Tr(kChangePin), grpCommon), "btnChangePin");
  chbRemote = MakeCheck(grpCommon, "chbRemote", kRemote);
  chbGPRS = MakeCheck(grpCommon, "chbGPRS", kGprs);
  {
    auto* row = new QHBoxLayout(grpCommon);
    row->addWidget(btnChangePin);
    row->addWidget(chbRemote);
    row->addWidget(chbGPRS);
    row->addStretch();
  }
  page->addWidget(grpCommon);

  // "Контроль "
  grpControl = MakeGroup(tabParams, "grpControl", kGrpControl);
  chbShleif1 = MakeCheck(grpControl, "chbShleif1", kShleif1);
  chbShleif2 = MakeCheck(grpControl, "chbShleif2", kShleif2);
  chbPower = MakeCheck(grpControl, "chbPower", kPower);
  {
    auto* row = new QHBoxLayout(grpControl);
    row->addWidget(chbShleif1);
    row->addWidget(chbShleif2);
    row->addWidget(chbPower);
    row->addStretch();
  }
  page->addWidget(grpControl);

  // "Голосовой канал" with the station phones inside
  grpVoice = MakeGroup(tabParams, "grpVoice", kGrpVoice);
  spnPeriod = Named(new QSpinBox(grpVoice), "spnPeriod");
  lblPeriod = MakeLabel(grpVoice, "lblPeriod", kPeriod, spnPeriod);
  lblPeriodUnit = MakeLabel(grpVoice, "lblPeriodUnit", kHours);
  spnTry = Named(new QSpinBox(grpVoice), "spnTry");
  lblTry = MakeLabel(grpVoice, "lblTry", kTry, spnTry);
  chbVUser = MakeCheck(grpVoice, "chbVUser", kVUser);
  chbE000 = MakeCheck(grpVoice, "chbE000", kE000);
  grpPhones = MakeGroup(grpVoice, "grpPhones", kGrpPhones);
  edtPhone1 = Named(new QLineEdit(grpPhones), "edtPhone1");
  edtPhone2 = Named(new QLineEdit(grpPhones), "edtPhone2");
  edtPhone3 = Named(new QLineEdit(grpPhones), "edtPhone3");
  edtPhone4 = Named(new QLineEdit(grpPhones), "edtPhone4");
  lblPhone1 = MakeLabel(grpPhones, "lblPhone1", "1", edtPhone1);
  lblPhone2 = MakeLabel(grpPhones, "lblPhone2", "2", edtPhone2);
  lblPhone3 = MakeLabel(grpPhones, "lblPhone3", "3", edtPhone3);
  lblPhone4 = MakeLabel(grpPhones, "lblPhone4", "4", edtPhone4);
  {
    auto* phones = new QGridLayout(grpPhones);
    phones->addWidget(lblPhone1, 0, 0);
    phones->addWidget(edtPhone1, 0, 1);
    phones->addWidget(lblPhone3, 0, 2);
    phones->addWidget(edtPhone3, 0, 3);
    phones->addWidget(lblPhone2, 1, 0);
    phones->addWidget(edtPhone2, 1, 1);
    phones->addWidget(lblPhone4, 1, 2);
    phones->addWidget(edtPhone4, 1, 3);

    auto* voice = new QGridLayout(grpVoice);
    voice->addWidget(lblPeriod, 0, 0);
    voice->addWidget(spnPeriod, 0, 1);
    voice->addWidget(lblPeriodUnit, 0, 2);
    voice->addWidget(lblTry, 1, 0);
    voice->addWidget(spnTry, 1, 1);
    voice->addWidget(chbVUser, 0, 3);
    voice->addWidget(chbE000, 1, 3);
    voice->addWidget(grpPhones, 2, 0, 1, 5);
    voice->setColumnStretch(4, 1);
  }
  page->addWidget(grpVoice);

  // "GPRS" with the server addresses inside
  grpGPRS = MakeGroup(tabParams, "grpGPRS", kGrpGprs);
  spnGprsPeriod = Named(new QSpinBox(grpGPRS), "spnGprsPeriod");
  lblGprsPeriod = MakeLabel(grpGPRS, "lblGprsPeriod", kPeriod, spnGprsPeriod);
  lblGprsPeriodUnit = MakeLabel(grpGPRS, "lblGprsPeriodUnit", kMinutes);
  spnGprsTry = Named(new QSpinBox(grpGPRS), "spnGprsTry");
  lblGprsTry = MakeLabel(grpGPRS, "lblGprsTry", kTry, spnGprsTry);
  edtAPN = Named(new QLineEdit(grpGPRS), "edtAPN");
  edtAPNUser = Named(new QLineEdit(grpGPRS), "edtAPNUser");
  edtAPNPass = Named(new QLineEdit(grpGPRS), "edtAPNPass");
  lblAPN = MakeLabel(grpGPRS, "lblAPN", kApn, edtAPN);
  lblAPNUser = MakeLabel(grpGPRS, "lblAPNUser", kApnUser, edtAPNUser);
  lblAPNPass = MakeLabel(grpGPRS, "lblAPNPass", kApnPass, edtAPNPass);
  grpIP = MakeGroup(grpGPRS, "grpIP", kGrpIp);
  edtIP1 = Named(new QLineEdit(grpIP), "edtIP1");
  edtIP2 = Named(new QLineEdit(grpIP), "edtIP2");
  edtIP3 = Named(new QLineEdit(grpIP), "edtIP3");
  lblIP1 = MakeLabel(grpIP, "lblIP1", "1", edtIP1);
  lblIP2 = MakeLabel(grpIP, "lblIP2", "2", edtIP2);
  lblIP3 = MakeLabel(grpIP, "lblIP3", "3", edtIP3);
  {
    auto* ips = new QHBoxLayout(grpIP);
    ips->addWidget(lblIP1);
    ips->addWidget(edtIP1);
    ips->addWidget(lblIP2);
    ips->addWidget(edtIP2);
    ips->addWidget(lblIP3);
    ips->addWidget(edtIP3);

    auto* gprs = new QGridLayout(grpGPRS);
    gprs->addWidget(lblGprsPeriod, 0, 0);
    gprs->addWidget(spnGprsPeriod, 0, 1);
    gprs->addWidget(lblGprsPeriodUnit, 0, 2);
    gprs->addWidget(lblGprsTry, 1, 0);
    gprs->addWidget(spnGprsTry, 1, 1);
    gprs->addWidget(lblAPN, 0, 3);
    gprs->addWidget(edtAPN, 0, 4);
    gprs->addWidget(lblAPNUser, 1, 3);
    gprs->addWidget(edtAPNUser, 1, 4);
    gprs->addWidget(lblAPNPass, 2, 3);
    gprs->addWidget(edtAPNPass, 2, 4);
    gprs->addWidget(grpIP, 3, 0, 1, 5);
    gprs->setColumnStretch(4, 1);
  }
  page->addWidget(grpGPRS);
  page->addStretch();
  AddScrollPage(pgcMain, tabParams, Tr(kPageParams));
  for (QLayout* layout : {grpCommon->layout(), grpControl->layout(), grpVoice->layout(),
                          grpPhones->layout(), grpGPRS->layout(), grpIP->layout()})
    Compact(layout);

  for (QLineEdit* edit : {edtPhone1, edtPhone2, edtPhone3, edtPhone4}) SetupPhoneEdit(edit);
  for (QLineEdit* edit : {edtIP1, edtIP2, edtIP3}) SetupAddressEdit(edit);
  for (QLineEdit* edit : {edtAPN, edtAPNUser, edtAPNPass}) SetupApnEdit(edit);
}

void TfrmKX41::BindControls() {
  TKX41Data& d = FModel.Data();
  TBinder& b = Binder();
  using C = TKX41Config;

  b.Check(chbGPRS, d.Gprs, [this] { chbGPRSClick(); });
  b.Check(chbRemote, d.Remote);
  b.Check(chbShleif1, d.Shleif1);
  b.Check(chbShleif2, d.Shleif2);
  b.Check(chbPower, d.Power);
  b.Spin(spnPeriod, d.Period, C::kPeriodRange);
  b.Spin(spnTry, d.Try, C::kTryRange);
  b.Check(chbVUser, d.VUser);
  b.Check(chbE000, d.E000);
  b.Text(edtPhone1, d.Phone[0]);
  b.Text(edtPhone2, d.Phone[1]);
  b.Text(edtPhone3, d.Phone[2]);
  b.Text(edtPhone4, d.Phone[3]);
  b.Spin(spnGprsPeriod, d.GprsPeriod, C::kGprsPeriodRange);
  b.Spin(spnGprsTry, d.GprsTry, C::kGprsTryRange);
  b.Text(edtAPN, d.Apn.Apn);
  b.Text(edtAPNUser, d.Apn.User);
  b.Text(edtAPNPass, d.Apn.Pass);
  b.Text(edtIP1, d.Ip[0]);
  b.Text(edtIP2, d.Ip[1]);
  b.Text(edtIP3, d.Ip[2]);

  connect(btnChangePin, &QPushButton::clicked, this, &TfrmKX41::btnChangePinClick);
}

void TfrmKX41::chbGPRSClick() {
  const bool on = FModel.GprsControlsEnabled();
  for (QWidget* w : {static_cast<QWidget*>(spnGprsPeriod), static_cast<QWidget*>(spnGprsTry),
                     static_cast<QWidget*>(edtAPN), static_cast<QWidget*>(edtAPNUser),
                     static_cast<QWidget*>(edtAPNPass), static_cast<QWidget*>(edtIP1),
                     static_cast<QWidget*>(edtIP2)})
    w->setEnabled(on);
  // The third address travels through every conversion but is never typed.
  edtIP3->setEnabled(false);
}

void TfrmKX41::btnChangePinClick() {
  ChangePin(this, Prompts(), FModel.Data().Pin);
}
