#include "frames/kx4x/kx4x_frame.h"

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
#include <string>

#include "editors/kx4x/kx4x_captions.h"
#include "ui/fields.h"

namespace {

using namespace kx4x_text;

// The frame's own texts.

// "Общие" fills its columns top to bottom, two a column: in one row the
// button and the generations' switches are wider than the editor panel.
constexpr int kCommonRows = 2;
constexpr int kUnitGap = 8;

}  // namespace

TfrmKX4x::TfrmKX4x(QWidget* owner, IPrompts& prompts) : TModelFrame(owner, prompts) {}

void TfrmKX4x::BuildParams(int servers, bool ports) {
  pgcMain = MakePageControl(this);
  FPage = MakePage(tabParams, "tabParams");

  // "Общие"
  grpCommon = MakeGroup(tabParams, "grpCommon", kGrpCommon);
  btnChangePin = Named(new QPushButton(Tr(kChangePin), grpCommon), "btnChangePin");
  chbRemote = MakeCheck(grpCommon, "chbRemote", kRemote);
  chbGPRS = MakeCheck(grpCommon, "chbGPRS", kGprs);
  new QGridLayout(grpCommon);
  AddToCommon({btnChangePin, chbRemote, chbGPRS});
  FPage->addWidget(grpCommon);

  // "Контроль ": each generation has its own boxes
  grpControl = MakeGroup(tabParams, "grpControl", kGrpControl);
  new QHBoxLayout(grpControl);
  FPage->addWidget(grpControl);

  // "Голосовой канал" with the station phones inside
  grpVoice = MakeGroup(tabParams, "grpVoice", kGrpVoice);
  spnPeriod = MakeSpin(grpVoice, "spnPeriod");
  lblPeriod = MakeLabel(grpVoice, "lblPeriod", kPeriod, spnPeriod);
  lblPeriodUnit = MakeLabel(grpVoice, "lblPeriodUnit", kHours);
  spnTry = MakeSpin(grpVoice, "spnTry");
  lblTry = MakeLabel(grpVoice, "lblTry", kTry, spnTry);
  chbVUser = MakeCheck(grpVoice, "chbVUser", kVUser);
  chbE000 = MakeCheck(grpVoice, "chbE000", kE000);
  grpPhones = MakeGroup(grpVoice, "grpPhones", kGrpPhones);
  edtPhone1 = MakeEdit(grpPhones, "edtPhone1");
  edtPhone2 = MakeEdit(grpPhones, "edtPhone2");
  edtPhone3 = MakeEdit(grpPhones, "edtPhone3");
  edtPhone4 = MakeEdit(grpPhones, "edtPhone4");
  lblPhone1 = MakeLabel(grpPhones, "lblPhone1", kNumbers[0], edtPhone1);
  lblPhone2 = MakeLabel(grpPhones, "lblPhone2", kNumbers[1], edtPhone2);
  lblPhone3 = MakeLabel(grpPhones, "lblPhone3", kNumbers[2], edtPhone3);
  lblPhone4 = MakeLabel(grpPhones, "lblPhone4", kNumbers[3], edtPhone4);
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
  FPage->addWidget(grpVoice);

  // "GPRS" with the server addresses inside
  grpGPRS = MakeGroup(tabParams, "grpGPRS", kGrpGprs);
  spnGprsPeriod = MakeSpin(grpGPRS, "spnGprsPeriod");
  lblGprsPeriod = MakeLabel(grpGPRS, "lblGprsPeriod", kPeriod, spnGprsPeriod);
  lblGprsPeriodUnit = MakeLabel(grpGPRS, "lblGprsPeriodUnit", kMinutes);
  // Room after the unit, so that it does not read as part of "APN" beside it.
  lblGprsPeriodUnit->setContentsMargins(0, 0, kUnitGap, 0);
  spnGprsTry = MakeSpin(grpGPRS, "spnGprsTry");
  lblGprsTry = MakeLabel(grpGPRS, "lblGprsTry", kTry, spnGprsTry);
  edtAPN = MakeEdit(grpGPRS, "edtAPN");
  edtAPNUser = MakeEdit(grpGPRS, "edtAPNUser");
  edtAPNPass = MakeEdit(grpGPRS, "edtAPNPass");
  lblAPN = MakeLabel(grpGPRS, "lblAPN", kApn, edtAPN);
  lblAPNUser = MakeLabel(grpGPRS, "lblAPNUser", kApnUser, edtAPNUser);
  lblAPNPass = MakeLabel(grpGPRS, "lblAPNPass", kApnPass, edtAPNPass);
  grpIP = MakeGroup(grpGPRS, "grpIP", kGrpIp);
  {
    // One row a server: "1" address [":" port].
    auto* ips = new QGridLayout(grpIP);
    QLineEdit** const addrSlots[] = {&edtIP1, &edtIP2, &edtIP3};
    QLineEdit** const portSlots[] = {&edtPort1, &edtPort2, &edtPort3};
    QLabel** const labelSlots[] = {&lblIP1, &lblIP2, &lblIP3};
    for (int i = 0; i < servers; ++i) {
      const std::string n = std::to_string(i + 1);
      QLineEdit* addr = MakeEdit(grpIP, ("edtIP" + n).c_str());
      *addrSlots[i] = addr;
      *labelSlots[i] = MakeLabel(grpIP, ("lblIP" + n).c_str(), kNumbers[i], addr);
      ips->addWidget(*labelSlots[i], i, 0);
      ips->addWidget(addr, i, 1);
      SetupAddressEdit(addr);
      if (!ports) continue;
      QLineEdit* port = MakeEdit(grpIP, ("edtPort" + n).c_str());
      *portSlots[i] = port;
      ips->addWidget(MakeLabel(grpIP, ("lblPort" + n).c_str(), kPortSeparator, port), i, 2);
      ips->addWidget(port, i, 3);
      ips->setColumnStretch(1, 3);
      ips->setColumnStretch(3, 1);
    }
  }
  {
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
  FPage->addWidget(grpGPRS);
  FPage->addStretch();
  AddScrollPage(pgcMain, tabParams, Tr(kPageParams));
  for (QLayout* layout : {grpCommon->layout(), grpControl->layout(), grpVoice->layout(),
                          grpPhones->layout(), grpGPRS->layout(), grpIP->layout()})
    Compact(layout);

  for (QLineEdit* edit : {edtPhone1, edtPhone2, edtPhone3, edtPhone4}) SetupPhoneEdit(edit);
  for (QLineEdit* edit : {edtAPN, edtAPNUser, edtAPNPass}) SetupApnEdit(edit);
  connect(btnChangePin, &QPushButton::clicked, this, &TfrmKX4x::btnChangePinClick);
}

namespace {

// Widgets go in before the row's closing stretch.
void AddToRow(QGroupBox* group, std::initializer_list<QWidget*> widgets) {
  auto* row = static_cast<QHBoxLayout*>(group->layout());
  if (row->count() > 0) delete row->takeAt(row->count() - 1);
  for (QWidget* w : widgets) row->addWidget(w);
  row->addStretch();
}

}  // namespace

void TfrmKX4x::AddToCommon(std::initializer_list<QWidget*> widgets) {
  AddDown(static_cast<QGridLayout*>(grpCommon->layout()), widgets, kCommonRows);
}

void TfrmKX4x::AddToControl(std::initializer_list<QWidget*> widgets) {
  AddToRow(grpControl, widgets);
}

QGridLayout* TfrmKX4x::GprsGrid() const {
  return static_cast<QGridLayout*>(grpGPRS->layout());
}

void TfrmKX4x::btnChangePinClick() {
  ChangePin(this, Prompts(), *FPin);
}
