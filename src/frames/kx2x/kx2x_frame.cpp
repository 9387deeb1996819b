#include "frames/kx2x/kx2x_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <string>

#include "editors/kx2x/kx2x_captions.h"
#include "ui/event_code_list.h"
#include "ui/fields.h"

namespace {

using namespace kx2x_text;

// The frame's own texts.
constexpr int kNameColumnWidth = 320;
constexpr int kUnitGap = 8;
constexpr int kCodeColumnWidth = 55;

// The group "Общие" fills its columns top to bottom, this many a column, so
// that it fits the editor panel's width.
constexpr int kCommonRows = 5;

}  // namespace

TfrmKX2x::TfrmKX2x(QWidget* owner, IPrompts& prompts) : TModelFrame(owner, prompts) {}

void TfrmKX2x::BuildParams(int zones) {
  pgcMain = MakePageControl(this);
  QVBoxLayout* page = MakePage(tabParams, "tabParams");

  // "Общие"
  grpCommon = MakeGroup(tabParams, "grpCommon", kGrpCommon);
  btnChangePin = Named(new QPushButton(Tr(kChangePin), grpCommon), "btnChangePin");
  chbGPRS = MakeCheck(grpCommon, "chbGPRS", kGprs);
  chbBat = MakeCheck(grpCommon, "chbBat", kBat);
  chbPower = MakeCheck(grpCommon, "chbPower", kPower);
  chbSMSAdmin = MakeCheck(grpCommon, "chbSMSAdmin", kSmsAdmin);
  chbBeep = MakeCheck(grpCommon, "chbBeep", kBeep);
  new QGridLayout(grpCommon);
  AddToCommon({btnChangePin, chbGPRS, chbBat, chbPower, chbSMSAdmin, chbBeep});
  page->addWidget(grpCommon);

  // "Шлейф": delays and memory, then one row per zone
  grpZones = MakeGroup(tabParams, "grpZones", kGrpZones);
  spnDelayIn = MakeSpin(grpZones, "spnDElayIn");
  spnDelayOut = MakeSpin(grpZones, "spnDelayOut");
  spnMemory = MakeSpin(grpZones, "spnMemory");
  QComboBox** const typeSlots[] = {&cbxZoneType1, &cbxZoneType2, &cbxZoneType3, &cbxZoneType4};
  QComboBox** const useSlots[] = {&cbxZoneUse1, &cbxZoneUse2, &cbxZoneUse3, &cbxZoneUse4};
  for (int z = 0; z < zones; ++z) {
    *typeSlots[z] = MakeList(grpZones, ("cbxZoneType" + std::to_string(z + 1)).c_str());
    *useSlots[z] = MakeList(grpZones, ("cbxZoneUse" + std::to_string(z + 1)).c_str());
  }
  {
    // The delays above, the zone rows below in a grid of their own: under the
    // delays' labels the zones' lists were pushed past the panel's edge.
    auto* delays = new QGridLayout;
    delays->addWidget(MakeLabel(grpZones, "lblDelayIn", kDelayIn, spnDelayIn), 0, 0);
    delays->addWidget(spnDelayIn, 0, 1);
    delays->addWidget(MakeLabel(grpZones, "lblDelayInUnit", kSeconds), 0, 2);
    delays->addWidget(MakeLabel(grpZones, "lblDelayOut", kDelayOut, spnDelayOut), 1, 0);
    delays->addWidget(spnDelayOut, 1, 1);
    delays->addWidget(MakeLabel(grpZones, "lblDelayOutUnit", kSeconds), 1, 2);
    delays->addWidget(MakeLabel(grpZones, "lblMemory", kMemory, spnMemory), 2, 0);
    delays->addWidget(spnMemory, 2, 1);
    delays->addWidget(MakeLabel(grpZones, "lblMemoryUnit", kMinutes), 2, 2);
    delays->setColumnStretch(3, 1);
    auto* grid = new QGridLayout;
    grid->addWidget(MakeLabel(grpZones, "lblZoneType", kZoneType), 0, 1);
    grid->addWidget(MakeLabel(grpZones, "lblZoneUse", kZoneUse), 0, 2);
    const auto types = ZoneTypes();
    const auto uses = ZoneUses();
    for (int z = 0; z < zones; ++z) {
      const std::string name = "lblZone" + std::to_string(z + 1);
      grid->addWidget(MakeLabel(grpZones, name.c_str(), kNumbers[z], types[std::size_t(z)]), 1 + z,
                      0);
      grid->addWidget(types[std::size_t(z)], 1 + z, 1);
      grid->addWidget(uses[std::size_t(z)], 1 + z, 2);
    }
    grid->setColumnStretch(3, 1);
    auto* column = new QVBoxLayout(grpZones);
    column->addLayout(delays);
    column->addLayout(grid);
    for (QLayout* layout : std::initializer_list<QLayout*>{delays, grid}) {
      layout->setContentsMargins(0, 0, 0, 0);
      layout->setSpacing(4);
    }
  }
  page->addWidget(grpZones);

  // "Голосовой канал" with the station phones
  grpVoice = MakeGroup(tabParams, "grpVoice", kGrpVoice);
  spnTry = MakeSpin(grpVoice, "spnTry");
  spnPeriod = MakeSpin(grpVoice, "spnPeriod");
  grpPhones = MakeGroup(grpVoice, "grpPhones", kGrpPhones);
  edtPhone1 = MakeEdit(grpPhones, "edtPhone1");
  edtPhone2 = MakeEdit(grpPhones, "edtPhone2");
  edtPhone3 = MakeEdit(grpPhones, "edtPhone3");
  edtPhone4 = MakeEdit(grpPhones, "edtPhone4");
  {
    auto* phones = new QGridLayout(grpPhones);
    QLineEdit* const edits[] = {edtPhone1, edtPhone2, edtPhone3, edtPhone4};
    for (int i = 0; i < 4; ++i) {
      QLineEdit* edit = edits[i];
      const std::string name = "lblPhone" + std::to_string(i + 1);
      phones->addWidget(MakeLabel(grpPhones, name.c_str(), kNumbers[i], edit), i / 2, (i % 2) * 2);
      phones->addWidget(edit, i / 2, (i % 2) * 2 + 1);
    }
    auto* voice = new QGridLayout(grpVoice);
    voice->addWidget(MakeLabel(grpVoice, "lblTry", kTry, spnTry), 0, 0);
    voice->addWidget(spnTry, 0, 1);
    voice->addWidget(MakeLabel(grpVoice, "lblPeriod", kTestPeriod, spnPeriod), 0, 2);
    voice->addWidget(spnPeriod, 0, 3);
    voice->addWidget(MakeLabel(grpVoice, "lblPeriodUnit", kHours), 0, 4);
    voice->addWidget(grpPhones, 1, 0, 1, 6);
    voice->setColumnStretch(5, 1);
  }
  page->addWidget(grpVoice);

  // "GPRS" with the servers
  grpGPRS = MakeGroup(tabParams, "grpGPRS", kGrpGprs);
  spnGprsTry = MakeSpin(grpGPRS, "spnGprsTry");
  spnGprsPeriod = MakeSpin(grpGPRS, "spnGprsPeriod");
  grpIP = MakeGroup(grpGPRS, "grpIP", kGrpIp);
  edtIP1 = MakeEdit(grpIP, "edtIP1");
  edtPort1 = MakeEdit(grpIP, "edtPort1");
  edtIP2 = MakeEdit(grpIP, "edtIP2");
  edtPort2 = MakeEdit(grpIP, "edtPort2");
  edtAPN = MakeEdit(grpGPRS, "edtAPN");
  edtAPNUser = MakeEdit(grpGPRS, "edtAPNUser");
  edtAPNPass = MakeEdit(grpGPRS, "edtAPNPass");
  {
    auto* ips = new QGridLayout(grpIP);
    ips->addWidget(MakeLabel(grpIP, "lblIP1", kNumbers[0], edtIP1), 0, 0);
    ips->addWidget(edtIP1, 0, 1);
    ips->addWidget(MakeLabel(grpIP, "lblPort1", kPortSeparator, edtPort1), 0, 2);
    ips->addWidget(edtPort1, 0, 3);
    ips->addWidget(MakeLabel(grpIP, "lblIP2", kNumbers[1], edtIP2), 1, 0);
    ips->addWidget(edtIP2, 1, 1);
    ips->addWidget(MakeLabel(grpIP, "lblPort2", kPortSeparator, edtPort2), 1, 2);
    ips->addWidget(edtPort2, 1, 3);
    ips->setColumnStretch(1, 3);
    ips->setColumnStretch(3, 1);

    auto* gprs = new QGridLayout(grpGPRS);
    gprs->addWidget(MakeLabel(grpGPRS, "lblGprsTry", kTry, spnGprsTry), 0, 0);
    gprs->addWidget(spnGprsTry, 0, 1);
    gprs->addWidget(MakeLabel(grpGPRS, "lblGprsPeriod", kTestPeriod, spnGprsPeriod), 1, 0);
    gprs->addWidget(spnGprsPeriod, 1, 1);
    auto* unit = MakeLabel(grpGPRS, "lblGprsPeriodUnit", kMinutes);
    // Room after the unit, so that it does not read as part of the label beside it.
    unit->setContentsMargins(0, 0, kUnitGap, 0);
    gprs->addWidget(unit, 1, 2);
    gprs->addWidget(MakeLabel(grpGPRS, "lblAPN", kApn, edtAPN), 0, 3);
    gprs->addWidget(edtAPN, 0, 4);
    gprs->addWidget(MakeLabel(grpGPRS, "lblAPNUser", kApnUser, edtAPNUser), 1, 3);
    gprs->addWidget(edtAPNUser, 1, 4);
    gprs->addWidget(MakeLabel(grpGPRS, "lblAPNPass", kApnPass, edtAPNPass), 2, 3);
    gprs->addWidget(edtAPNPass, 2, 4);
    gprs->addWidget(grpIP, 3, 0, 1, 5);
    gprs->setColumnStretch(4, 1);
  }
  page->addWidget(grpGPRS);

  page->addStretch();
  AddScrollPage(pgcMain, tabParams, Tr(kPageParams));

  for (QGroupBox* group : {grpZones, grpVoice, grpPhones, grpGPRS, grpIP}) Compact(group->layout());
  Compact(grpCommon->layout());
  for (QLineEdit* edit : {edtPhone1, edtPhone2, edtPhone3, edtPhone4}) SetupPhoneEdit(edit);
  for (QLineEdit* edit : {edtIP1, edtIP2}) SetupAddressEdit(edit);
  for (QLineEdit* edit : {edtPort1, edtPort2}) SetupPortEdit(edit);
  for (QLineEdit* edit : {edtAPN, edtAPNUser, edtAPNPass}) SetupApnEdit(edit);
  connect(btnChangePin, &QPushButton::clicked, this, &TfrmKX2x::btnChangePinClick);
}

void TfrmKX2x::AddToCommon(std::initializer_list<QWidget*> checks) {
  AddDown(static_cast<QGridLayout*>(grpCommon->layout()), checks, kCommonRows);
}

QGridLayout* TfrmKX2x::GprsGrid() const {
  return static_cast<QGridLayout*>(grpGPRS->layout());
}

void TfrmKX2x::BuildCodes() {
  // "Коды"
  QVBoxLayout* codes = MakePage(tabCodes, "tabCodes");
  vtr1 = Named(new TEventCodeList(tabCodes), "vtr1");
  vtr1->SetColumnWidths(kNameColumnWidth, kCodeColumnWidth);
  codes->addWidget(vtr1);
  pgcMain->addTab(tabCodes, Tr(kPageCodes));
}

void TfrmKX2x::BindShared(TKX2xData& d, TSpinRange delayIn) {
  FShared = &d;
  TBinder& b = Binder();
  using C = TKX2x;
  b.Check(chbGPRS, d.Gprs, [this] { chbGPRSClick(); });
  b.Check(chbBat, d.Bat);
  b.Check(chbPower, d.Power);
  b.Check(chbSMSAdmin, d.SmsAdmin);
  b.Check(chbBeep, d.Beep, [this] { chbGPRSClick(); });
  b.Spin(spnDelayIn, d.DelayIn, delayIn);
  b.Spin(spnDelayOut, d.DelayOut, C::kDelayOutRange);
  b.Spin(spnMemory, d.Memory, C::kMemoryRange);
  b.Spin(spnTry, d.Try, C::kTryRange);
  b.Spin(spnPeriod, d.Period, C::kPeriodRange);
  b.Text(edtPhone1, d.Phone[0]);
  b.Text(edtPhone2, d.Phone[1]);
  b.Text(edtPhone3, d.Phone[2]);
  b.Text(edtPhone4, d.Phone[3]);
  b.Spin(spnGprsTry, d.GprsTry, C::kGprsTryRange);
  b.Spin(spnGprsPeriod, d.GprsPeriod, C::kGprsPeriodRange);
  b.Text(edtIP1, d.Ip[0]);
  b.Text(edtPort1, d.Port[0]);
  b.Text(edtIP2, d.Ip[1]);
  b.Text(edtPort2, d.Port[1]);
  b.Text(edtAPN, d.Apn.Apn);
  b.Text(edtAPNUser, d.Apn.User);
  b.Text(edtAPNPass, d.Apn.Pass);
  b.Codes(vtr1, d.Codes);
  FGprsControls.insert(FGprsControls.end(), {spnGprsPeriod, spnGprsTry, edtAPN, edtAPNUser,
                                             edtAPNPass, edtIP1, edtIP2, edtPort1, edtPort2});
}

void TfrmKX2x::AddGprsControls(std::initializer_list<QWidget*> controls) {
  FGprsControls.insert(FGprsControls.end(), controls);
}

void TfrmKX2x::chbGPRSClick() {
  const bool on = GprsOn();
  for (QWidget* w : FGprsControls) w->setEnabled(on);
}

void TfrmKX2x::btnChangePinClick() {
  ChangePin(this, Prompts(), FShared->Pin);
}
