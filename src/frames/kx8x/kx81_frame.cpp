#include "frames/kx8x/kx81_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <span>
#include <string>

#include "editors/cp1251.h"
#include "editors/kx8x/kx81_captions.h"
#include "ui/event_code_list.h"
#include "ui/fields.h"

namespace {

using namespace kx81_text;

// The frame's own texts.
constexpr int kNameColumnWidth = 350;
constexpr int kCodeColumnWidth = 55;

using C = TKX81Config;

// A row of a form grid: label, control, unit.
void AddRow(QGridLayout* grid, QWidget* parent, const char* label, QWidget* control,
            const char* unit = nullptr) {
  const int row = grid->rowCount();
  grid->addWidget(MakeLabel(parent, "", label, control), row, 0);
  grid->addWidget(control, row, 1);
  if (unit != nullptr) grid->addWidget(MakeLabel(parent, "", unit), row, 2);
}

// The tab that holds `page` (pages are put on tabs inside scroll areas).
int TabOf(const QTabWidget* tabs, const QWidget* page) {
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page)) return i;
  return -1;
}

bool AdminCodeTextValid(const QString& text) {
  return TKX81Config::AdminCodeValid(ToCp1251(text));
}

}  // namespace

TfrmKX81::TfrmKX81(QWidget* owner, IPrompts& prompts, TKX81Flavour flavour)
    : TModelFrame(owner, prompts), FModel(flavour) {
  setObjectName(flavour == TKX81Flavour::KX82 ? QStringLiteral("frmKX82")
                                              : QStringLiteral("frmKX81"));
  pgctrlMain = MakePageControl(this);
  pgctrlMain->setObjectName(QStringLiteral("pgctrlMain"));
  BuildBasic();
  BuildZones();
  BuildPhones();
  BuildGprs();
  QVBoxLayout* codes = MakePage(tabCodes, "tabCodes");
  vtr1 = Named(new TEventCodeList(tabCodes), "vtr1");
  vtr1->SetColumnWidths(kNameColumnWidth, kCodeColumnWidth);
  codes->addWidget(vtr1);
  pgctrlMain->addTab(tabCodes, Tr(kPageCodes));
  BindControls();
  ShowModel();
  ApplyRules();
}

void TfrmKX81::BuildBasic() {
  QVBoxLayout* page = MakePage(tabBasic, "tabBasic");

  grpGeneral = MakeGroup(tabBasic, "grpGeneral", kGrpGeneral);
  cbxProtocol = MakeList(grpGeneral, "cbxProtocol", C::kProtocolItems);
  edtID = MakeEdit(grpGeneral, "edtID");
  cbxKeyType = MakeList(grpGeneral, "cbxKeyType", FModel.KeyTypeItems());
  lblKeyType = MakeLabel(grpGeneral, "lblKeyType", kKeyType, cbxKeyType);
  btnChangePin = Named(new QPushButton(Tr(kChangePin), grpGeneral), "btnChangePin");
  chbSilentKey = MakeCheck(grpGeneral, "chbSilentKey", kSilentKey);
  chbGprsUse = MakeCheck(grpGeneral, "chbGprsUse", kGprsUse);
  {
    auto* grid = new QGridLayout(grpGeneral);
    AddRow(grid, grpGeneral, kProtocol, cbxProtocol);
    AddRow(grid, grpGeneral, kId, edtID);
    const int row = grid->rowCount();
    grid->addWidget(lblKeyType, row, 0);
    grid->addWidget(cbxKeyType, row, 1);
    grid->addWidget(btnChangePin, 0, 3);
    grid->addWidget(chbSilentKey, 1, 3);
    grid->addWidget(chbGprsUse, 2, 3);
    grid->setColumnStretch(2, 1);
    Compact(grid);
  }
  page->addWidget(grpGeneral);

  grpSirena = MakeGroup(tabBasic, "grpSirena", kGrpSirena);
  chbAlarmTamper = MakeCheck(grpSirena, "chbAlarmTamper", kAlarmTamper);
  chbAlarmGSM = MakeCheck(grpSirena, "chbAlarmGSM", kAlarmGsm);
  spnMinSiren = MakeSpin(grpSirena, "spnMinSiren");
  chbQuawk = MakeCheck(grpSirena, "chbQuawk", kSquawk);
  {
    auto* grid = new QGridLayout(grpSirena);
    grid->addWidget(chbAlarmTamper, 0, 0, 1, 3);
    grid->addWidget(chbAlarmGSM, 1, 0, 1, 3);
    AddRow(grid, grpSirena, kMinSiren, spnMinSiren, kMinutes);
    grid->addWidget(chbQuawk, grid->rowCount(), 0, 1, 3);
    grid->setColumnStretch(3, 1);
    Compact(grid);
  }
  page->addWidget(grpSirena);

  grpEvent = MakeGroup(tabBasic, "grpEvent", kGrpEvent);
  chbPowerUse = MakeCheck(grpEvent, "chbPowerUse", kPowerUse);
  chbBattUse = MakeCheck(grpEvent, "chbBattUse", kBattUse);
  chbTamperKey = MakeCheck(grpEvent, "chbTamperKey", kTamperKey);
  chbAlarmKey = MakeCheck(grpEvent, "chbAlarmKey", kAlarmKey);
  spnGsmPeriod = MakeSpin(grpEvent, "spnGsmPeriod");
  {
    auto* grid = new QGridLayout(grpEvent);
    grid->addWidget(chbPowerUse, 0, 0, 1, 3);
    grid->addWidget(chbBattUse, 1, 0, 1, 3);
    grid->addWidget(chbTamperKey, 2, 0, 1, 3);
    grid->addWidget(chbAlarmKey, 3, 0, 1, 3);
    AddRow(grid, grpEvent, kGsmPeriod, spnGsmPeriod, kHours);
    grid->setColumnStretch(3, 1);
    Compact(grid);
  }
  page->addWidget(grpEvent);
  page->addStretch();
  AddScrollPage(pgctrlMain, tabBasic, Tr(kPageBasic));
}

void TfrmKX81::BuildZones() {
  QVBoxLayout* page = MakePage(tabZones, "tabZones");
  grp1 = Named(new QGroupBox(tabZones), "grp1");
  auto* grid = new QGridLayout(grp1);
  for (std::size_t z = 0; z < C::kZoneCount; ++z) {
    const std::string n = std::to_string(z + 1);
    cbxZoneType[z] = MakeList(grp1, ("cbxZone" + n + "Type").c_str(), C::kZoneTypeItems);
    cbxZoneMem[z] = MakeList(grp1, ("cbxZone" + n + "Mem").c_str(), C::kZoneMemItems);
    cbxZoneSilent[z] = MakeList(grp1, ("cbxZone" + n + "Silent").c_str(), C::kZoneSilentItems);
    cbxZoneConn[z] = MakeList(grp1, ("cbxZone" + n + "Conn").c_str(), C::kZoneLineItems);
  }
  // Four whole lists a zone are wider than the panel, so the zone rows wrap:
  // the six zones' type and line first, then their auto-reset and siren,
  // each block under its own column headers.
  const std::array<QComboBox*, 6>* const blocks[][2] = {{&cbxZoneType, &cbxZoneConn},
                                                        {&cbxZoneMem, &cbxZoneSilent}};
  const char* const headers[][2] = {{kZoneColumns[0], kZoneColumns[3]},
                                    {kZoneColumns[1], kZoneColumns[2]}};
  for (std::size_t b = 0; b < 2; ++b) {
    const int top = grid->rowCount();
    for (std::size_t c = 0; c < 2; ++c) {
      grid->addWidget(MakeLabel(grp1, "", headers[b][c]), top, int(c) + 1);
      for (std::size_t z = 0; z < C::kZoneCount; ++z)
        grid->addWidget((*blocks[b][c])[z], top + 1 + int(z), int(c) + 1);
    }
    for (std::size_t z = 0; z < C::kZoneCount; ++z)
      grid->addWidget(MakeLabel(grp1, "", kNumbers[z]), top + 1 + int(z), 0);
  }
  grid->setColumnStretch(3, 1);
  Compact(grid);
  page->addWidget(grp1);

  spnGuardDelayIn = MakeSpin(tabZones, "spnGuardDelayIn");
  spnShleifMemory = MakeSpin(tabZones, "spnShleifMemory");
  spnShleifJingle = MakeSpin(tabZones, "spnShleifJingle");
  spnGuardDelayOut = MakeSpin(tabZones, "spnGuardDelayOut");
  cbxZoneRes = MakeList(tabZones, "cbxZoneRes", C::kZoneResItems);
  auto* below = new QGridLayout;
  AddRow(below, tabZones, kGuardDelayIn, spnGuardDelayIn, kSeconds);
  AddRow(below, tabZones, kShleifMemory, spnShleifMemory, kSeconds);
  AddRow(below, tabZones, kShleifJingle, spnShleifJingle, kMilliseconds);
  AddRow(below, tabZones, kGuardDelayOut, spnGuardDelayOut, kSeconds);
  AddRow(below, tabZones, kZoneRes, cbxZoneRes);
  below->setColumnStretch(3, 1);
  page->addLayout(below);
  page->addStretch();
  AddScrollPage(pgctrlMain, tabZones, Tr(kPageZones));
}

void TfrmKX81::BuildPhones() {
  QVBoxLayout* page = MakePage(tabPhones, "tabPhones");
  grp2 = MakeGroup(tabPhones, "grp2", kGrpPhones);
  {
    auto* grid = new QGridLayout(grp2);
    for (std::size_t i = 0; i < edtPhone.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      edtPhone[i] = MakeEdit(grp2, ("edtPhone" + n).c_str());
      // 1 and 2 in the left column, 3 and 4 in the right.
      const int row = int(i % 2), col = int(i / 2) * 2;
      grid->addWidget(MakeLabel(grp2, "", kNumbers[i], edtPhone[i]), row, col);
      grid->addWidget(edtPhone[i], row, col + 1);
    }
    spnNumCalls = MakeSpin(grp2, "spnNumCalls");
    grid->addWidget(MakeLabel(grp2, "", kNumCalls, spnNumCalls), 2, 0, 1, 3);
    // As wide as its number needs, not as the phone above it.
    grid->addWidget(spnNumCalls, 2, 3, Qt::AlignLeft);
    Compact(grid);
  }
  page->addWidget(grp2);

  grp3 = MakeGroup(tabPhones, "grp3", kGrpAdmin);
  grp4 = MakeGroup(grp3, "grp4", kGrpCodes);
  edtAdminPhone = {MakeEdit(grp3, "edtAdminPhone1"), MakeEdit(grp3, "edtAdminPhone2")};
  edtAdminLock = MakeEdit(grp4, "edtAdminLock");
  edtAdminUnLock = MakeEdit(grp4, "edtAdminUnLock");
  edtAdminTest = MakeEdit(grp4, "edtAdminTest");
  edtAdminMemoryFix = MakeEdit(grp4, "edtAdminMemoryFix");
  edtAdminGuard = MakeEdit(grp4, "edtAdminGuard");
  {
    auto* codes = new QGridLayout(grp4);
    AddRow(codes, grp4, kAdminLock, edtAdminLock);
    AddRow(codes, grp4, kAdminUnLock, edtAdminUnLock);
    AddRow(codes, grp4, kAdminTest, edtAdminTest);
    AddRow(codes, grp4, kAdminMemoryFix, edtAdminMemoryFix);
    AddRow(codes, grp4, kAdminGuard, edtAdminGuard);
    Compact(codes);
    auto* admin = new QGridLayout(grp3);
    admin->addWidget(MakeLabel(grp3, "", kAdminPhones, edtAdminPhone[0]), 0, 0);
    admin->addWidget(edtAdminPhone[0], 0, 1);
    admin->addWidget(edtAdminPhone[1], 0, 2);
    admin->addWidget(grp4, 1, 0, 1, 3);
    Compact(admin);
  }
  page->addWidget(grp3);
  page->addStretch();
  AddScrollPage(pgctrlMain, tabPhones, Tr(kPagePhones));

  for (QLineEdit* e :
       {edtPhone[0], edtPhone[1], edtPhone[2], edtPhone[3], edtAdminPhone[0], edtAdminPhone[1]}) {
    InstallKeyFilter(e, LengthLimited(e, PhoneChars(), C::kPhoneMaxLength));
    InstallColouring(e, PhoneTextValid);
  }
  for (QLineEdit* e :
       {edtAdminLock, edtAdminUnLock, edtAdminTest, edtAdminMemoryFix, edtAdminGuard}) {
    InstallKeyFilter(e, LengthLimited(e, DigitChars(), C::kAdminCodeMaxLength));
    InstallColouring(e, AdminCodeTextValid);
  }
}

void TfrmKX81::BuildGprs() {
  QVBoxLayout* page = MakePage(tabGPRS, "tabGPRS");
  cbxProtocolGPRS = MakeList(tabGPRS, "cbxProtocolGPRS", C::kProtocolGPRSItems);
  edtAPN = MakeEdit(tabGPRS, "edtAPN");
  edtAPNUser = MakeEdit(tabGPRS, "edtAPNUser");
  edtAPNPass = MakeEdit(tabGPRS, "edtAPNPass");
  spnGprsPeriod = MakeSpin(tabGPRS, "spnGprsPeriod");
  auto* top = new QGridLayout;
  AddRow(top, tabGPRS, kProtocol, cbxProtocolGPRS);
  AddRow(top, tabGPRS, kApn, edtAPN);
  AddRow(top, tabGPRS, kApnUser, edtAPNUser);
  AddRow(top, tabGPRS, kApnPass, edtAPNPass);
  page->addLayout(top);
  grp5 = MakeGroup(tabGPRS, "grp5", kGrpIp);
  {
    auto* grid = new QGridLayout(grp5);
    for (std::size_t i = 0; i < edtIP.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      edtIP[i] = MakeEdit(grp5, ("edtIP" + n).c_str());
      spnPortServer[i] = MakeSpin(grp5, ("spnPortServer" + n).c_str());
      grid->addWidget(MakeLabel(grp5, "", kIpNames[i], edtIP[i]), int(i), 0);
      grid->addWidget(edtIP[i], int(i), 1);
      grid->addWidget(MakeLabel(grp5, "", kPort, spnPortServer[i]), int(i), 2);
      grid->addWidget(spnPortServer[i], int(i), 3);
    }
    Compact(grid);
  }
  page->addWidget(grp5);
  auto* bottom = new QGridLayout;
  AddRow(bottom, tabGPRS, kGsmPeriod, spnGprsPeriod, kMinutes);
  bottom->setColumnStretch(3, 1);
  page->addLayout(bottom);
  page->addStretch();
  AddScrollPage(pgctrlMain, tabGPRS, Tr(kPageGprs));

  for (QLineEdit* e : edtIP) SetupAddressEdit(e);
  for (QLineEdit* e : {edtAPN, edtAPNUser, edtAPNPass}) SetupApnEdit(e);
}

void TfrmKX81::BindControls() {
  TKX81Data& d = FModel.Data();
  TBinder& b = Binder();
  b.Index(cbxProtocol, d.Protocol, [this] { cbxProtocolChange(); });
  b.Text(edtID, d.ID);
  b.Index(cbxKeyType, d.KeyType, [this] { cbxKeyTypeChange(); });
  b.Check(chbSilentKey, d.SilentKey);
  b.Check(chbGprsUse, d.GprsUse, [this] { chbGprsUseClick(); });
  b.Check(chbAlarmTamper, d.AlarmTamper);
  b.Check(chbAlarmGSM, d.AlarmGSM);
  b.Spin(spnMinSiren, d.MinSiren, C::kMinSirenRange);
  b.Check(chbQuawk, d.Squawk);
  b.Check(chbPowerUse, d.PowerUse);
  b.Check(chbBattUse, d.BattUse);
  b.Check(chbTamperKey, d.TamperKey);
  b.Check(chbAlarmKey, d.AlarmKey);
  b.Spin(spnGsmPeriod, d.GsmPeriod, C::kGsmPeriodRange);

  for (std::size_t z = 0; z < C::kZoneCount; ++z) {
    b.Index(cbxZoneType[z], d.Zones[z].Type);
    b.Index(cbxZoneMem[z], d.Zones[z].Mem);
    b.Index(cbxZoneSilent[z], d.Zones[z].Silent);
    b.Index(cbxZoneConn[z], d.Zones[z].Line);
  }
  b.Spin(spnGuardDelayIn, d.GuardDelayIn, C::kGuardDelayInRange);
  b.Spin(spnShleifMemory, d.ShleifMemory, C::kShleifMemoryRange);
  b.Spin(spnShleifJingle, d.ShleifJingle, C::kShleifJingleRange);
  b.Spin(spnGuardDelayOut, d.GuardDelayOut, C::kGuardDelayOutRange);
  b.Index(cbxZoneRes, d.ZoneRes);

  for (std::size_t i = 0; i < edtPhone.size(); ++i) b.Text(edtPhone[i], d.Phone[i]);
  b.Spin(spnNumCalls, d.NumCalls, C::kNumCallsRange);
  for (std::size_t i = 0; i < edtAdminPhone.size(); ++i) b.Text(edtAdminPhone[i], d.AdminPhone[i]);
  b.Text(edtAdminLock, d.AdminLock);
  b.Text(edtAdminUnLock, d.AdminUnLock);
  b.Text(edtAdminTest, d.AdminTest);
  b.Text(edtAdminMemoryFix, d.AdminMemoryFix);
  b.Text(edtAdminGuard, d.AdminGuard);

  b.Index(cbxProtocolGPRS, d.ProtocolGPRS);
  b.Text(edtAPN, d.Apn.Apn);
  b.Text(edtAPNUser, d.Apn.User);
  b.Text(edtAPNPass, d.Apn.Pass);
  for (std::size_t i = 0; i < edtIP.size(); ++i) {
    b.Text(edtIP[i], d.IP[i]);
    b.Spin(spnPortServer[i], d.PortServer[i], C::kPortServerRange);
  }
  b.Spin(spnGprsPeriod, d.GprsPeriod, C::kGprsPeriodRange);
  b.Codes(vtr1, d.Codes);

  connect(btnChangePin, &QPushButton::clicked, this, &TfrmKX81::btnChangePinClick);
}

void TfrmKX81::ApplyRules() {
  for (std::size_t z = 0; z < C::kZoneCount; ++z) {
    const bool lists = FModel.ZoneListsEnabled(int(z));
    for (QComboBox* box : {cbxZoneType[z], cbxZoneMem[z], cbxZoneSilent[z]}) box->setEnabled(lists);
    cbxZoneConn[z]->setEnabled(FModel.ZoneLineEnabled(int(z)));
  }
  // Whatever the protocol, cbxProtocolChange leaves edtID and the GPRS
  // protocol (always "ЗЕНОР UDP") closed and the codes page shown.
  edtID->setEnabled(false);
  cbxProtocolGPRS->setEnabled(false);
  chbQuawk->setVisible(FModel.SquawkVisible());
  QPalette palette = lblKeyType->palette();
  palette.setColor(QPalette::WindowText,
                   FModel.KeyTypeWarning() ? kInvalidTextColour : kValidTextColour);
  lblKeyType->setPalette(palette);
  pgctrlMain->setTabVisible(TabOf(pgctrlMain, tabGPRS), FModel.GprsPageVisible());
  pgctrlMain->setTabVisible(TabOf(pgctrlMain, tabCodes), true);
}

void TfrmKX81::cbxKeyTypeChange() {
  FModel.KeyTypeChange();
  ShowModel();
  ApplyRules();
}

void TfrmKX81::chbGprsUseClick() {
  ApplyRules();
}

void TfrmKX81::cbxProtocolChange() {
  FModel.ProtocolChange();
  ShowModel();
  ApplyRules();
}

void TfrmKX81::TakePendingEdit() {
  vtr1->TakePendingEdit();
}

void TfrmKX81::btnChangePinClick() {
  ChangePin(this, Prompts(), FModel.Data().Pin);
}
