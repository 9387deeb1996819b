#include "frames/kx2x/kx21_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <span>

#include "ui/event_code_list.h"
#include "ui/fields.h"

namespace {

// The frame's own texts.
const char* const kPageParams = "Параметры";
const char* const kPageCodes = "Коды";
const char* const kGrpCommon = "Общие";
const char* const kGrpZones = "Шлейф";
const char* const kGrpVoice = "Голосовой канал";
const char* const kGrpPhones = "Телефоны ПЦН";
const char* const kGrpGprs = "GPRS";
const char* const kGrpIp = " IP : порт ";
const char* const kChangePin = "Сменить PIN";
const char* const kGprs = "GPRS";
const char* const kBat = "Контроль батареи";
const char* const kPower = "Контроль 220в";
const char* const kSmsAdmin = "SMS конфигурирование";
const char* const kSimAdmin = "SIM конфигурирование";
const char* const kGuardError = "Постановка с тревогами";
const char* const kBeep = "Звуковой сигнал";
const char* const kDelayIn = "Задержка на вход";
const char* const kDelayOut = "Задержка на выход";
const char* const kMemory = "Память шлейфа";
const char* const kSeconds = "сек";
const char* const kMinutes = "мин";
const char* const kHours = "час.";
const char* const kZoneType = "Тип зоны";
const char* const kZoneUse = "Тип шлейфа";
const char* const kTry = "Попыток";
const char* const kTestPeriod = "Период теста";
const char* const kApn = "APN";
const char* const kApnUser = "Пользователь";
const char* const kApnPass = "Пароль";
const char* const kNumbers[] = {"1", "2", "3", "4"};
constexpr int kNameColumnWidth = 320;
constexpr int kCodeColumnWidth = 55;

using C = TKX21Config;

// The first `count` entries of `list`, unless the box holds them already.
void Offer(QComboBox* box, std::span<const char* const> list, int count) {
  if (box->count() == count) return;
  const QSignalBlocker block(box);
  box->clear();
  for (int i = 0; i < count; ++i) box->addItem(Tr(list[std::size_t(i)]));
}

QComboBox* MakeList(QWidget* parent, const char* name) {
  auto* box = Named(new QComboBox(parent), name);
  box->setEditable(false);
  return box;
}

}  // namespace

TfrmKX21::TfrmKX21(QWidget* owner, IPrompts& prompts) : TModelFrame(owner, prompts) {
  setObjectName(QStringLiteral("frmKX21"));
  BuildControls();
  BindControls();
  ShowModel();
  ApplyRules();
}

std::array<QComboBox*, 4> TfrmKX21::ZoneTypes() const {
  return {cbxZoneType1, cbxZoneType2, cbxZoneType3, cbxZoneType4};
}

std::array<QComboBox*, 4> TfrmKX21::ZoneUses() const {
  return {cbxZoneUse1, cbxZoneUse2, cbxZoneUse3, cbxZoneUse4};
}

void TfrmKX21::BuildControls() {
  pgcMain = MakePageControl(this);
  QVBoxLayout* page = MakePage(tabParams, "tabParams");

  // "Общие"
  grpCommon = MakeGroup(tabParams, "grpCommon", kGrpCommon);
  btnChangePin = Named(new QPushButton(Tr(kChangePin), grpCommon), "btnChangePin");
  chbGPRS = MakeCheck(grpCommon, "chbGPRS", kGprs);
  chbBat = MakeCheck(grpCommon, "chbBat", kBat);
  chbPower = MakeCheck(grpCommon, "chbPower", kPower);
  chbSMSAdmin = MakeCheck(grpCommon, "chbSMSAdmin", kSmsAdmin);
  chbSIMAdmin = MakeCheck(grpCommon, "chbSIMAdmin", kSimAdmin);
  chbGuardError = MakeCheck(grpCommon, "chbGuardError", kGuardError);
  chbBeep = MakeCheck(grpCommon, "chbBeep", kBeep);
  {
    auto* grid = new QGridLayout(grpCommon);
    grid->addWidget(btnChangePin, 0, 0);
    grid->addWidget(chbGPRS, 1, 0);
    grid->addWidget(chbBat, 0, 1);
    grid->addWidget(chbPower, 1, 1);
    grid->addWidget(chbSMSAdmin, 0, 2);
    grid->addWidget(chbSIMAdmin, 1, 2);
    grid->addWidget(chbGuardError, 0, 3);
    grid->addWidget(chbBeep, 1, 3);
  }
  page->addWidget(grpCommon);

  // "Шлейф": delays and memory, then one row per zone
  grpZones = MakeGroup(tabParams, "grpZones", kGrpZones);
  spnDElayIn = Named(new QSpinBox(grpZones), "spnDElayIn");
  spnDelayOut = Named(new QSpinBox(grpZones), "spnDelayOut");
  spnMemory = Named(new QSpinBox(grpZones), "spnMemory");
  cbxZoneType1 = MakeList(grpZones, "cbxZoneType1");
  cbxZoneType2 = MakeList(grpZones, "cbxZoneType2");
  cbxZoneType3 = MakeList(grpZones, "cbxZoneType3");
  cbxZoneType4 = MakeList(grpZones, "cbxZoneType4");
  cbxZoneUse1 = MakeList(grpZones, "cbxZoneUse1");
  cbxZoneUse2 = MakeList(grpZones, "cbxZoneUse2");
  cbxZoneUse3 = MakeList(grpZones, "cbxZoneUse3");
  cbxZoneUse4 = MakeList(grpZones, "cbxZoneUse4");
  {
    auto* grid = new QGridLayout(grpZones);
    grid->addWidget(MakeLabel(grpZones, "lblDelayIn", kDelayIn, spnDElayIn), 0, 0);
    grid->addWidget(spnDElayIn, 0, 1);
    grid->addWidget(MakeLabel(grpZones, "lblDelayInUnit", kSeconds), 0, 2);
    grid->addWidget(MakeLabel(grpZones, "lblDelayOut", kDelayOut, spnDelayOut), 1, 0);
    grid->addWidget(spnDelayOut, 1, 1);
    grid->addWidget(MakeLabel(grpZones, "lblDelayOutUnit", kSeconds), 1, 2);
    grid->addWidget(MakeLabel(grpZones, "lblMemory", kMemory, spnMemory), 2, 0);
    grid->addWidget(spnMemory, 2, 1);
    grid->addWidget(MakeLabel(grpZones, "lblMemoryUnit", kMinutes), 2, 2);
    grid->addWidget(MakeLabel(grpZones, "lblZoneType", kZoneType), 3, 1);
    grid->addWidget(MakeLabel(grpZones, "lblZoneUse", kZoneUse), 3, 3);
    const auto types = ZoneTypes();
    const auto uses = ZoneUses();
    for (int z = 0; z < 4; ++z) {
      const std::string name = "lblZone" + std::to_string(z + 1);
      grid->addWidget(MakeLabel(grpZones, name.c_str(), kNumbers[z], types[std::size_t(z)]), 4 + z,
                      0);
      grid->addWidget(types[std::size_t(z)], 4 + z, 1, 1, 2);
      grid->addWidget(uses[std::size_t(z)], 4 + z, 3);
    }
    grid->setColumnStretch(4, 1);
  }
  page->addWidget(grpZones);

  // "Голосовой канал" with the station phones
  grpVoice = MakeGroup(tabParams, "grpVoice", kGrpVoice);
  spnTry = Named(new QSpinBox(grpVoice), "spnTry");
  spnPeriod = Named(new QSpinBox(grpVoice), "spnPeriod");
  grpPhones = MakeGroup(grpVoice, "grpPhones", kGrpPhones);
  edtPhone1 = Named(new QLineEdit(grpPhones), "edtPhone1");
  edtPhone2 = Named(new QLineEdit(grpPhones), "edtPhone2");
  edtPhone3 = Named(new QLineEdit(grpPhones), "edtPhone3");
  edtPhone4 = Named(new QLineEdit(grpPhones), "edtPhone4");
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
  spnGprsTry = Named(new QSpinBox(grpGPRS), "spnGprsTry");
  spnGprsPeriod = Named(new QSpinBox(grpGPRS), "spnGprsPeriod");
  grpIP = MakeGroup(grpGPRS, "grpIP", kGrpIp);
  edtIP1 = Named(new QLineEdit(grpIP), "edtIP1");
  edtPort1 = Named(new QLineEdit(grpIP), "edtPort1");
  edtIP2 = Named(new QLineEdit(grpIP), "edtIP2");
  edtPort2 = Named(new QLineEdit(grpIP), "edtPort2");
  edtAPN = Named(new QLineEdit(grpGPRS), "edtAPN");
  edtAPNUser = Named(new QLineEdit(grpGPRS), "edtAPNUser");
  edtAPNPass = Named(new QLineEdit(grpGPRS), "edtAPNPass");
  {
    auto* ips = new QGridLayout(grpIP);
    ips->addWidget(MakeLabel(grpIP, "lblIP1", "1", edtIP1), 0, 0);
    ips->addWidget(edtIP1, 0, 1);
    ips->addWidget(MakeLabel(grpIP, "lblPort1", ":", edtPort1), 0, 2);
    ips->addWidget(edtPort1, 0, 3);
    ips->addWidget(MakeLabel(grpIP, "lblIP2", "2", edtIP2), 1, 0);
    ips->addWidget(edtIP2, 1, 1);
    ips->addWidget(MakeLabel(grpIP, "lblPort2", ":", edtPort2), 1, 2);
    ips->addWidget(edtPort2, 1, 3);
    ips->setColumnStretch(1, 3);
    ips->setColumnStretch(3, 1);

    auto* gprs = new QGridLayout(grpGPRS);
    gprs->addWidget(MakeLabel(grpGPRS, "lblGprsTry", kTry, spnGprsTry), 0, 0);
    gprs->addWidget(spnGprsTry, 0, 1);
    gprs->addWidget(MakeLabel(grpGPRS, "lblGprsPeriod", kTestPeriod, spnGprsPeriod), 1, 0);
    gprs->addWidget(spnGprsPeriod, 1, 1);
    gprs->addWidget(MakeLabel(grpGPRS, "lblGprsPeriodUnit", kMinutes), 1, 2);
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

  // "Коды"
  QVBoxLayout* codes = MakePage(tabCodes, "tabCodes");
  vtr1 = Named(new TEventCodeList(tabCodes), "vtr1");
  vtr1->SetColumnWidths(kNameColumnWidth, kCodeColumnWidth);
  codes->addWidget(vtr1);
  pgcMain->addTab(tabCodes, Tr(kPageCodes));

  for (QGroupBox* group : {grpCommon, grpZones, grpVoice, grpPhones, grpGPRS, grpIP})
    Compact(group->layout());
  for (QLineEdit* edit : {edtPhone1, edtPhone2, edtPhone3, edtPhone4}) SetupPhoneEdit(edit);
  for (QLineEdit* edit : {edtIP1, edtIP2}) SetupAddressEdit(edit);
  for (QLineEdit* edit : {edtPort1, edtPort2}) SetupPortEdit(edit);
  for (QLineEdit* edit : {edtAPN, edtAPNUser, edtAPNPass}) SetupApnEdit(edit);
}

void TfrmKX21::BindControls() {
  TKX21Data& d = FModel.Data();
  TBinder& b = Binder();

  b.Check(chbGPRS, d.Gprs, [this] { chbGPRSClick(); });
  b.Check(chbBat, d.Bat);
  b.Check(chbPower, d.Power);
  b.Check(chbSMSAdmin, d.SmsAdmin);
  b.Check(chbSIMAdmin, d.SimAdmin);
  b.Check(chbGuardError, d.GuardError);
  b.Check(chbBeep, d.Beep, [this] { chbGPRSClick(); });
  b.Spin(spnDElayIn, d.DelayIn, C::kDelayInRange);
  b.Spin(spnDelayOut, d.DelayOut, C::kDelayOutRange);
  b.Spin(spnMemory, d.Memory, C::kMemoryRange);
  const auto types = ZoneTypes();
  const auto uses = ZoneUses();
  b.Index(cbxZoneType1, d.ZoneType[0], [this] { cbxZoneType1Change(); });
  for (std::size_t z = 1; z < 4; ++z) b.Index(types[z], d.ZoneType[z]);
  for (std::size_t z = 0; z < 4; ++z)
    b.Index(uses[z], d.ZoneUse[z], [this, z] { cbxZoneUse1Change(int(z)); });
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

  connect(btnChangePin, &QPushButton::clicked, this, &TfrmKX21::btnChangePinClick);
}

void TfrmKX21::PrepareControls() {
  const auto types = ZoneTypes();
  const auto uses = ZoneUses();
  Offer(cbxZoneType1, C::kZone1Types, int(std::size(C::kZone1Types)));
  for (int z = 0; z < 4; ++z) {
    if (z > 0) Offer(types[std::size_t(z)], C::kZoneTypes, FModel.TypeCount(z));
    Offer(uses[std::size_t(z)], C::kLineTypes, FModel.LineCount(z));
  }
}

void TfrmKX21::ApplyRules() {
  chbGPRSClick();
  spnDElayIn->setEnabled(FModel.DelaysEnabled());
  spnDelayOut->setEnabled(FModel.DelaysEnabled());
  spnMemory->setEnabled(FModel.MemoryEnabled());
  cbxZoneUse1->setEnabled(FModel.ZoneUse1Enabled());
  const auto types = ZoneTypes();
  for (int z = 0; z < 4; ++z) types[std::size_t(z)]->setEnabled(FModel.ZoneTypeEnabled(z));
}

void TfrmKX21::RuleChanged() {
  ShowModel();
  ApplyRules();
}

void TfrmKX21::chbGPRSClick() {
  const bool on = FModel.GprsControlsEnabled();
  for (QWidget* w : std::initializer_list<QWidget*>{spnGprsPeriod, spnGprsTry, edtAPN, edtAPNUser,
                                                    edtAPNPass, edtIP1, edtIP2, edtPort1, edtPort2})
    w->setEnabled(on);
}

void TfrmKX21::cbxZoneType1Change() {
  FModel.Zone1TypeRule();
  RuleChanged();
}

void TfrmKX21::cbxZoneUse1Change(int zone) {
  FModel.LineRule(zone);
  RuleChanged();
}

void TfrmKX21::btnChangePinClick() {
  ChangePin(this, Prompts(), FModel.Data().Pin);
}
