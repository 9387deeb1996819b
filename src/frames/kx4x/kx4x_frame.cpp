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
#include <iterator>
#include <string>
#include <tuple>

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

void TfrmKX4x::BuildParams(const TSharedFields& f) {
  pgcMain = MakePageControl(this);
  FPage = MakePage(tabParams, "tabParams");

  // "Общие"
  grpCommon = MakeGroup(tabParams, "grpCommon", kGrpCommon);
  btnChangePin = Named(new QPushButton(Tr(kChangePin), grpCommon), "btnChangePin");
  chbRemote = FieldCheck(grpCommon, "chbRemote", f.Remote);
  chbGPRS = FieldCheck(grpCommon, "chbGPRS", f.Gprs, f.GprsRule);
  FPin = &f.Pin;
  new QGridLayout(grpCommon);
  AddToCommon({btnChangePin, chbRemote, chbGPRS});
  FPage->addWidget(grpCommon);

  // "Контроль ": each generation has its own boxes
  grpControl = MakeGroup(tabParams, "grpControl", kGrpControl);
  new QHBoxLayout(grpControl);
  FPage->addWidget(grpControl);

  // "Голосовой канал" with the station phones inside: period and attempts on
  // the left, the two switches beside them, the phones two a column below.
  grpVoice = MakeGroup(tabParams, "grpVoice", kGrpVoice);
  const auto period = FieldSpin(grpVoice, "spnPeriod", f.Period);
  const auto tries = FieldSpin(grpVoice, "spnTry", f.Try);
  std::tie(lblPeriod, spnPeriod, lblPeriodUnit) = std::tie(period.Label, period.Control, period.Unit);
  std::tie(lblTry, spnTry) = std::tie(tries.Label, tries.Control);
  chbVUser = FieldCheck(grpVoice, "chbVUser", f.VUser);
  chbE000 = FieldCheck(grpVoice, "chbE000", f.E000);
  grpPhones = MakeGroup(grpVoice, "grpPhones", kGrpPhones);
  {
    auto* phones = new QGridLayout(grpPhones);
    QLineEdit** const edits[] = {&edtPhone1, &edtPhone2, &edtPhone3, &edtPhone4};
    QLabel** const labels[] = {&lblPhone1, &lblPhone2, &lblPhone3, &lblPhone4};
    for (std::size_t i = 0; i < std::size(edits); ++i) {
      const auto phone = FieldEdit(grpPhones, ("edtPhone" + std::to_string(i + 1)).c_str(), f.Phone[i]);
      *edits[i] = phone.Control;
      *labels[i] = phone.Label;
      PlaceField(phones, int(i % 2), int(i / 2) * 2, phone);
      SetupPhoneEdit(phone.Control);
    }

    auto* voice = new QGridLayout(grpVoice);
    PlaceField(voice, 0, 0, period);
    PlaceField(voice, 1, 0, tries);
    voice->addWidget(chbVUser, 0, 3);
    voice->addWidget(chbE000, 1, 3);
    voice->addWidget(grpPhones, 2, 0, 1, 5);
    voice->setColumnStretch(4, 1);
  }
  FPage->addWidget(grpVoice);

  // "GPRS" with the server addresses inside: period and attempts on the
  // left, the access point's three texts beside them.
  grpGPRS = MakeGroup(tabParams, "grpGPRS", kGrpGprs);
  const auto gprsPeriod = FieldSpin(grpGPRS, "spnGprsPeriod", f.GprsPeriod);
  const auto gprsTries = FieldSpin(grpGPRS, "spnGprsTry", f.GprsTry);
  std::tie(lblGprsPeriod, spnGprsPeriod, lblGprsPeriodUnit) =
      std::tie(gprsPeriod.Label, gprsPeriod.Control, gprsPeriod.Unit);
  std::tie(lblGprsTry, spnGprsTry) = std::tie(gprsTries.Label, gprsTries.Control);
  // Room after the unit, so that it does not read as part of "APN" beside it.
  lblGprsPeriodUnit->setContentsMargins(0, 0, kUnitGap, 0);
  const auto apn = FieldEdit(grpGPRS, "edtAPN", f.Apn.Apn);
  const auto apnUser = FieldEdit(grpGPRS, "edtAPNUser", f.Apn.User);
  const auto apnPass = FieldEdit(grpGPRS, "edtAPNPass", f.Apn.Pass);
  std::tie(lblAPN, edtAPN, lblAPNUser, edtAPNUser, lblAPNPass, edtAPNPass) = std::tie(
      apn.Label, apn.Control, apnUser.Label, apnUser.Control, apnPass.Label, apnPass.Control);
  grpIP = MakeGroup(grpGPRS, "grpIP", kGrpIp);
  {
    // One row a server: "1" address [":" port].
    auto* ips = new QGridLayout(grpIP);
    QLineEdit** const addrSlots[] = {&edtIP1, &edtIP2, &edtIP3};
    QLineEdit** const portSlots[] = {&edtPort1, &edtPort2, &edtPort3};
    QLabel** const labelSlots[] = {&lblIP1, &lblIP2, &lblIP3};
    for (std::size_t i = 0; i < f.Ip.size() && i < std::size(addrSlots); ++i) {
      const std::string n = std::to_string(i + 1);
      const auto addr = FieldEdit(grpIP, ("edtIP" + n).c_str(), f.Ip[i]);
      *addrSlots[i] = addr.Control;
      *labelSlots[i] = addr.Label;
      PlaceField(ips, int(i), 0, addr);
      SetupAddressEdit(addr.Control);
      if (i >= f.Port.size()) continue;
      // The port goes with its address: one row, captioned by the separator.
      QLineEdit* port = MakeEdit(grpIP, ("edtPort" + n).c_str());
      Binder().Text(port, f.Port[i]);
      *portSlots[i] = port;
      ips->addWidget(MakeLabel(grpIP, ("lblPort" + n).c_str(), kPortSeparator, port), int(i), 2);
      ips->addWidget(port, int(i), 3);
      ips->setColumnStretch(1, 3);
      ips->setColumnStretch(3, 1);
    }
  }
  {
    auto* gprs = new QGridLayout(grpGPRS);
    PlaceField(gprs, 0, 0, gprsPeriod);
    PlaceField(gprs, 1, 0, gprsTries);
    PlaceField(gprs, 0, 3, apn);
    PlaceField(gprs, 1, 3, apnUser);
    PlaceField(gprs, 2, 3, apnPass);
    gprs->addWidget(grpIP, 3, 0, 1, 5);
    gprs->setColumnStretch(4, 1);
  }
  FPage->addWidget(grpGPRS);
  FPage->addStretch();
  AddScrollPage(pgcMain, tabParams, Tr(kPageParams));
  for (QLayout* layout : {grpCommon->layout(), grpControl->layout(), grpVoice->layout(),
                          grpPhones->layout(), grpGPRS->layout(), grpIP->layout()})
    Compact(layout);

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
