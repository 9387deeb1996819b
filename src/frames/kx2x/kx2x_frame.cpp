/*
 * Builds the pages that both KX-2x frames show and binds their controls straight to the members of
 * the twin's model data. A twin's constructor drives the work: BuildParams goes first, since it
 * creates the page control and the groups that the other helpers extend, then the twin adds its
 * own controls and calls BuildCodes. The controls under the GPRS rule are gathered in one list,
 * which chbGPRSClick opens or closes by the answer of the twin's GprsOn.
 */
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

// Builds no controls here: during this constructor a virtual call would not reach the twin, so its
// zone rules would be missed and GprsOn has no body yet.
TfrmKX2x::TfrmKX2x(QWidget* owner, IPrompts& prompts) : TModelFrame(owner, prompts) {}

void TfrmKX2x::BuildParams(TKX2xData& d, std::span<int> zoneTypes, std::span<int> zoneLines) {
  // Kept for btnChangePinClick, which needs the PIN later; the data must therefore outlive the
  // frame's use of it and stay in place.
  FShared = &d;
  pgcMain = MakePageControl(this);
  QVBoxLayout* page = MakePage(tabParams, "tabParams");

  // "Общие"
  grpCommon = MakeGroup(tabParams, "grpCommon", kGrpCommon);
  btnChangePin = Named(new QPushButton(Tr(kChangePin), grpCommon), "btnChangePin");
  chbGPRS = FieldCheck(grpCommon, "chbGPRS", d.Gprs, [this] { chbGPRSClick(); });
  chbBat = FieldCheck(grpCommon, "chbBat", d.Bat);
  chbPower = FieldCheck(grpCommon, "chbPower", d.Power);
  chbSMSAdmin = FieldCheck(grpCommon, "chbSMSAdmin", d.SmsAdmin);
  // The beep box reruns the GPRS rule too, not just the GPRS box.
  chbBeep = FieldCheck(grpCommon, "chbBeep", d.Beep, [this] { chbGPRSClick(); });
  // The group takes this grid as its layout; AddToCommon fetches it from there, so it must exist
  // before the next call.
  new QGridLayout(grpCommon);
  AddToCommon({btnChangePin, chbGPRS, chbBat, chbPower, chbSMSAdmin, chbBeep});
  page->addWidget(grpCommon);

  // "Шлейф": delays and memory, then one row per zone in a grid of its own:
  // under the delays' labels the zones' lists were pushed past the panel's
  // edge.
  grpZones = MakeGroup(tabParams, "grpZones", kGrpZones);
  auto* delays = new QGridLayout;
  const TFieldWidgets<QSpinBox> delayIn = FieldSpin(grpZones, "spnDElayIn", d.DelayIn);
  // The spin box keeps the name files and scripts know it by ("DElay"); its
  // labels are spelt plainly.
  Named(delayIn.Label, "lblDelayIn");
  Named(delayIn.Unit, "lblDelayInUnit");
  spnDelayIn = PlaceField(delays, 0, 0, delayIn);
  spnDelayOut = PlaceField(delays, 1, 0, FieldSpin(grpZones, "spnDelayOut", d.DelayOut));
  spnMemory = PlaceField(delays, 2, 0, FieldSpin(grpZones, "spnMemory", d.Memory));
  delays->setColumnStretch(3, 1);
  // The zones' lists are captioned by their column's heading and the zone's number.
  auto* grid = new QGridLayout;
  grid->addWidget(MakeLabel(grpZones, "lblZoneType", kZoneType), 0, 1);
  grid->addWidget(MakeLabel(grpZones, "lblZoneUse", kZoneUse), 0, 2);
  // Addresses of the member pointers, so that the loop can fill them by zone index. There are four
  // slots, hence at most four zones; with three, the fourth pair stays nullptr.
  QComboBox** const typeSlots[] = {&cbxZoneType1, &cbxZoneType2, &cbxZoneType3, &cbxZoneType4};
  QComboBox** const useSlots[] = {&cbxZoneUse1, &cbxZoneUse2, &cbxZoneUse3, &cbxZoneUse4};
  // The count comes from zoneTypes alone, so zoneLines must be at least as long. Row 0 holds the
  // headings: zone index 0 goes to row 1 and is named with "1".
  for (std::size_t z = 0; z < zoneTypes.size(); ++z) {
    const std::string number = std::to_string(z + 1);
    const int row = 1 + int(z);
    // The twin's constructor is already running its body, so this virtual call reaches the twin's
    // own rule; an empty one means the list has none.
    QComboBox* type = *typeSlots[z] = FieldListBox(grpZones, ("cbxZoneType" + number).c_str(),
                                                   zoneTypes[z], ZoneTypeRule(int(z)));
    QComboBox* use = *useSlots[z] =
        FieldListBox(grpZones, ("cbxZoneUse" + number).c_str(), zoneLines[z], ZoneLineRule(int(z)));
    grid->addWidget(MakeLabel(grpZones, ("lblZone" + number).c_str(), kNumbers[z], type), row, 0);
    grid->addWidget(type, row, 1);
    grid->addWidget(use, row, 2);
  }
  grid->setColumnStretch(3, 1);
  auto* column = new QVBoxLayout(grpZones);
  column->addLayout(delays);
  column->addLayout(grid);
  for (QLayout* layout : std::initializer_list<QLayout*>{delays, grid}) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
  }
  page->addWidget(grpZones);

  // "Голосовой канал" with the station phones, two a row
  grpVoice = MakeGroup(tabParams, "grpVoice", kGrpVoice);
  auto* voice = new QGridLayout(grpVoice);
  spnTry = PlaceField(voice, 0, 0, FieldSpin(grpVoice, "spnTry", d.Try));
  spnPeriod = PlaceField(voice, 0, 2, FieldSpin(grpVoice, "spnPeriod", d.Period));
  grpPhones = MakeGroup(grpVoice, "grpPhones", kGrpPhones);
  auto* phones = new QGridLayout(grpPhones);
  edtPhone1 = PlaceField(phones, 0, 0, FieldEdit(grpPhones, "edtPhone1", d.Phone[0]));
  edtPhone2 = PlaceField(phones, 0, 2, FieldEdit(grpPhones, "edtPhone2", d.Phone[1]));
  edtPhone3 = PlaceField(phones, 1, 0, FieldEdit(grpPhones, "edtPhone3", d.Phone[2]));
  edtPhone4 = PlaceField(phones, 1, 2, FieldEdit(grpPhones, "edtPhone4", d.Phone[3]));
  // Spans columns 0 to 5 under the two spin boxes; column 5, the one that stretches, takes up the
  // spare width.
  voice->addWidget(grpPhones, 1, 0, 1, 6);
  voice->setColumnStretch(5, 1);
  page->addWidget(grpVoice);

  // "GPRS": tries and period, the APN beside them, the servers below
  grpGPRS = MakeGroup(tabParams, "grpGPRS", kGrpGprs);
  auto* gprs = new QGridLayout(grpGPRS);
  spnGprsTry = PlaceField(gprs, 0, 0, FieldSpin(grpGPRS, "spnGprsTry", d.GprsTry));
  const TFieldWidgets<QSpinBox> gprsPeriod = FieldSpin(grpGPRS, "spnGprsPeriod", d.GprsPeriod);
  // Room after the unit, so that it does not read as part of the label beside it.
  gprsPeriod.Unit->setContentsMargins(0, 0, kUnitGap, 0);
  spnGprsPeriod = PlaceField(gprs, 1, 0, gprsPeriod);
  edtAPN = PlaceField(gprs, 0, 3, FieldEdit(grpGPRS, "edtAPN", d.Apn.Apn));
  edtAPNUser = PlaceField(gprs, 1, 3, FieldEdit(grpGPRS, "edtAPNUser", d.Apn.User));
  edtAPNPass = PlaceField(gprs, 2, 3, FieldEdit(grpGPRS, "edtAPNPass", d.Apn.Pass));
  grpIP = MakeGroup(grpGPRS, "grpIP", kGrpIp);
  auto* ips = new QGridLayout(grpIP);
  // A port is captioned by the colon after its server's address.
  const auto port = [&](int row, const char* name, const char* label, std::string& member) {
    QLineEdit* edit = MakeEdit(grpIP, name);
    Binder().Text(edit, member);
    PlaceField(ips, row, 2, MakeLabel(grpIP, label, kPortSeparator, edit), edit, nullptr);
    return edit;
  };
  edtIP1 = PlaceField(ips, 0, 0, FieldEdit(grpIP, "edtIP1", d.Ip[0]));
  edtPort1 = port(0, "edtPort1", "lblPort1", d.Port[0]);
  edtIP2 = PlaceField(ips, 1, 0, FieldEdit(grpIP, "edtIP2", d.Ip[1]));
  edtPort2 = port(1, "edtPort2", "lblPort2", d.Port[1]);
  // Spare width is shared three to one between the address column and the port column.
  ips->setColumnStretch(1, 3);
  ips->setColumnStretch(3, 1);
  gprs->addWidget(grpIP, 3, 0, 1, 5);
  gprs->setColumnStretch(4, 1);
  page->addWidget(grpGPRS);
  // Controls missing from this list are untouched by the GPRS rule; a twin's own are appended
  // through AddGprsControls.
  FGprsControls.insert(FGprsControls.end(), {spnGprsPeriod, spnGprsTry, edtAPN, edtAPNUser,
                                             edtAPNPass, edtIP1, edtIP2, edtPort1, edtPort2});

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
  // The cast holds because BuildParams gave the group a QGridLayout. The six shared controls fill
  // the first column of five and begin the second; the KX-22's four more fill that one to its end,
  // while the KX-21's two bring it to three.
  AddDown(static_cast<QGridLayout*>(grpCommon->layout()), checks, kCommonRows);
}

QGridLayout* TfrmKX2x::GprsGrid() const {
  // Valid once BuildParams has made the group and its grid.
  return static_cast<QGridLayout*>(grpGPRS->layout());
}

void TfrmKX2x::BuildCodes(TEventCodes& codes) {
  // "Коды"
  QVBoxLayout* page = MakePage(tabCodes, "tabCodes");
  vtr1 = Named(new TEventCodeList(tabCodes), "vtr1");
  vtr1->SetColumnWidths(kNameColumnWidth, kCodeColumnWidth);
  // The list is bound to the caller's codes themselves, so they must live as long as the binding
  // is used.
  Binder().Codes(vtr1, codes);
  page->addWidget(vtr1);
  pgcMain->addTab(tabCodes, Tr(kPageCodes));
}

void TfrmKX2x::AddGprsControls(std::initializer_list<QWidget*> controls) {
  // Only registers the controls; their state does not change until chbGPRSClick next runs, so a
  // twin calls that after adding.
  FGprsControls.insert(FGprsControls.end(), controls);
}

void TfrmKX2x::chbGPRSClick() {
  const bool on = GprsOn();
  // Touches the enabled state alone, so closing the controls leaves their contents in place.
  for (QWidget* w : FGprsControls) w->setEnabled(on);
}

void TfrmKX2x::btnChangePinClick() {
  // Relies on BuildParams having set FShared, which is null until then.
  ChangePin(this, Prompts(), FShared->Pin);
}
