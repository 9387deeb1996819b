/*
 * Builds a tabbed editor for one device configuration and binds its controls to the data in
 * FModel. The constructor makes the pages in tab order, shows the model and then calls ApplyRules,
 * which touches widgets from several pages and so needs all of them to exist. Later changes of the
 * protocol or the key type go through a model method first, then ShowModel, then ApplyRules; the
 * GPRS switch needs only the last step. The flavour is handed to the model, and the frame itself
 * uses it just for the object name.
 */
#include "frames/kx8x/kx81_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <string>

#include "editors/cp1251.h"
#include "editors/kx8x/kx81_captions.h"
#include "ui/event_code_list.h"
#include "ui/fields.h"

namespace {

using namespace kx81_text;

// The event-code list's columns.
constexpr int kNameColumnWidth = 350;
constexpr int kCodeColumnWidth = 55;

using C = TKX81Config;

// A check box on a form's next row, across its label, control and unit.
QCheckBox* AddCheck(QGridLayout* grid, QCheckBox* box) {
  // An empty QGridLayout already counts one row, so a box added first lands in row 1 and the next
  // in row 2. Boxes therefore appear in the order of the calls.
  grid->addWidget(box, grid->rowCount(), 0, 1, 3);
  return box;
}

// The tab that holds `page` (pages are put on tabs inside scroll areas).
int TabOf(const QTabWidget* tabs, const QWidget* page) {
  // Both tests are needed: the codes page is itself the tab's widget, and isAncestorOf is false
  // for a widget and itself, while the other pages sit deeper, inside a scroll area. Hidden tabs
  // are counted too, so a page is found even while its tab is not shown. The result is -1 if no
  // tab holds the page.
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page)) return i;
  return -1;
}

// The model checks a byte string, so the edit's text is converted to CP1251 before it is asked.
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
  Binder().Codes(vtr1, FModel.Data().Codes);
  codes->addWidget(vtr1);
  // This page is added directly, without the scroll area the other four pages get from
  // AddScrollPage.
  pgctrlMain->addTab(tabCodes, Tr(kPageCodes));
  ShowModel();
  ApplyRules();
}

void TfrmKX81::BuildBasic() {
  TKX81Data& d = FModel.Data();
  QVBoxLayout* page = MakePage(tabBasic, "tabBasic");

  grpGeneral = MakeGroup(tabBasic, "grpGeneral", kGrpGeneral);
  {
    auto* grid = new QGridLayout(grpGeneral);
    cbxProtocol = PlaceField(grid, -1, 0, FieldList(grpGeneral, "cbxProtocol", d.Protocol, [this] {
                               cbxProtocolChange();
                             }));
    edtID = PlaceField(grid, -1, 0, FieldEdit(grpGeneral, "edtID", d.ID));
    // The field is kept whole because its label is needed as well: ApplyRules recolours it as a
    // warning.
    const auto keyType =
        FieldList(grpGeneral, "cbxKeyType", d.KeyType, [this] { cbxKeyTypeChange(); });
    cbxKeyType = PlaceField(grid, -1, 0, keyType);
    lblKeyType = keyType.Label;
    btnChangePin = Named(new QPushButton(Tr(kChangePin), grpGeneral), "btnChangePin");
    chbSilentKey = FieldCheck(grpGeneral, "chbSilentKey", d.SilentKey);
    chbGprsUse = FieldCheck(grpGeneral, "chbGprsUse", d.GprsUse, [this] { chbGprsUseClick(); });
    grid->addWidget(btnChangePin, 0, 3);
    grid->addWidget(chbSilentKey, 1, 3);
    grid->addWidget(chbGprsUse, 2, 3);
    // Column 2 takes the spare width, which keeps the button and the two switches in column 3
    // together at the right edge.
    grid->setColumnStretch(2, 1);
    Compact(grid);
  }
  connect(btnChangePin, &QPushButton::clicked, this, &TfrmKX81::btnChangePinClick);
  page->addWidget(grpGeneral);

  grpSirena = MakeGroup(tabBasic, "grpSirena", kGrpSirena);
  {
    auto* grid = new QGridLayout(grpSirena);
    chbAlarmTamper = AddCheck(grid, FieldCheck(grpSirena, "chbAlarmTamper", d.AlarmTamper));
    chbAlarmGSM = AddCheck(grid, FieldCheck(grpSirena, "chbAlarmGSM", d.AlarmGSM));
    spnMinSiren = PlaceField(grid, -1, 0, FieldSpin(grpSirena, "spnMinSiren", d.MinSiren));
    chbQuawk = AddCheck(grid, FieldCheck(grpSirena, "chbQuawk", d.Squawk));
    grid->setColumnStretch(3, 1);
    Compact(grid);
  }
  page->addWidget(grpSirena);

  grpEvent = MakeGroup(tabBasic, "grpEvent", kGrpEvent);
  {
    auto* grid = new QGridLayout(grpEvent);
    chbPowerUse = AddCheck(grid, FieldCheck(grpEvent, "chbPowerUse", d.PowerUse));
    chbBattUse = AddCheck(grid, FieldCheck(grpEvent, "chbBattUse", d.BattUse));
    chbTamperKey = AddCheck(grid, FieldCheck(grpEvent, "chbTamperKey", d.TamperKey));
    chbAlarmKey = AddCheck(grid, FieldCheck(grpEvent, "chbAlarmKey", d.AlarmKey));
    spnGsmPeriod = PlaceField(grid, -1, 0, FieldSpin(grpEvent, "spnGsmPeriod", d.GsmPeriod));
    grid->setColumnStretch(3, 1);
    Compact(grid);
  }
  page->addWidget(grpEvent);
  page->addStretch();
  AddScrollPage(pgctrlMain, tabBasic, Tr(kPageBasic));
}

void TfrmKX81::BuildZones() {
  TKX81Data& d = FModel.Data();
  QVBoxLayout* page = MakePage(tabZones, "tabZones");
  grp1 = Named(new QGroupBox(tabZones), "grp1");
  auto* grid = new QGridLayout(grp1);
  // The zone lists in the order of their rows' column headings.
  struct TZoneColumn {
    // A reference to the frame's own array, so the loop that makes the boxes fills the members
    // directly.
    std::array<QComboBox*, C::kZoneCount>& Boxes;
    const char* Name;  // cbxZoneN<Name>
    int TKX81Zone::*Member;
  };
  // The blocks below pick these entries by index (0 type, 1 auto-reset, 2 siren, 3 line), so
  // reordering them would move lists under other blocks. Names are built from the zone number and
  // Name: the first entry for z = 0 gives cbxZone1Type.
  const TZoneColumn columns[] = {{cbxZoneType, "Type", &TKX81Zone::Type},
                                 {cbxZoneMem, "Mem", &TKX81Zone::Mem},
                                 {cbxZoneSilent, "Silent", &TKX81Zone::Silent},
                                 {cbxZoneConn, "Conn", &TKX81Zone::Line}};
  for (std::size_t z = 0; z < C::kZoneCount; ++z)
    for (const TZoneColumn& c : columns)
      c.Boxes[z] = FieldListBox(grp1, ("cbxZone" + std::to_string(z + 1) + c.Name).c_str(),
                                d.Zones[z].*c.Member);
  // Four whole lists a zone are wider than the panel, so the zone rows wrap:
  // the six zones' type and line first, then their auto-reset and siren,
  // each block under its own column headings; a row's label is the zone's
  // number.
  constexpr std::size_t blocks[][2] = {{0, 3}, {1, 2}};
  for (const auto& block : blocks) {
    // Read before the block adds anything. With six zones, the first block starts at row 1 and has
    // its zones in rows 2 to 7; the second starts at row 8 with zones in rows 9 to 14.
    const int top = grid->rowCount();
    for (std::size_t c = 0; c < 2; ++c) {
      const TZoneColumn& column = columns[block[c]];
      // The heading is taken from the first zone's field and stands for the whole column.
      grid->addWidget(MakeLabel(grp1, "", RowOf(&(d.Zones[0].*column.Member)).Column), top,
                      int(c) + 1);
      for (std::size_t z = 0; z < C::kZoneCount; ++z)
        grid->addWidget(column.Boxes[z], top + 1 + int(z), int(c) + 1);
    }
    // The zone numbers are repeated for each block, since its rows are separate from the other
    // block's.
    for (std::size_t z = 0; z < C::kZoneCount; ++z)
      grid->addWidget(MakeLabel(grp1, "", RowOf(&d.Zones[z].Type).Text), top + 1 + int(z), 0);
  }
  grid->setColumnStretch(3, 1);
  Compact(grid);
  page->addWidget(grp1);

  // This grid belongs to no group: its controls are children of tabZones, and addLayout below
  // hands the grid to the page.
  auto* below = new QGridLayout;
  spnGuardDelayIn =
      PlaceField(below, -1, 0, FieldSpin(tabZones, "spnGuardDelayIn", d.GuardDelayIn));
  spnShleifMemory =
      PlaceField(below, -1, 0, FieldSpin(tabZones, "spnShleifMemory", d.ShleifMemory));
  spnShleifJingle =
      PlaceField(below, -1, 0, FieldSpin(tabZones, "spnShleifJingle", d.ShleifJingle));
  spnGuardDelayOut =
      PlaceField(below, -1, 0, FieldSpin(tabZones, "spnGuardDelayOut", d.GuardDelayOut));
  cbxZoneRes = PlaceField(below, -1, 0, FieldList(tabZones, "cbxZoneRes", d.ZoneRes));
  below->setColumnStretch(3, 1);
  page->addLayout(below);
  page->addStretch();
  AddScrollPage(pgctrlMain, tabZones, Tr(kPageZones));
}

void TfrmKX81::BuildPhones() {
  TKX81Data& d = FModel.Data();
  QVBoxLayout* page = MakePage(tabPhones, "tabPhones");
  grp2 = MakeGroup(tabPhones, "grp2", kGrpPhones);
  {
    auto* grid = new QGridLayout(grp2);
    for (std::size_t i = 0; i < edtPhone.size(); ++i) {
      const auto phone = FieldEdit(grp2, ("edtPhone" + std::to_string(i + 1)).c_str(), d.Phone[i]);
      edtPhone[i] = phone.Control;
      // 1 and 2 in the left column, 3 and 4 in the right.
      PlaceField(grid, int(i % 2), int(i / 2) * 2, phone);
    }
    const auto calls = FieldSpin(grp2, "spnNumCalls", d.NumCalls);
    spnNumCalls = calls.Control;
    // The phones fill rows 0 and 1, with the right-hand pair in columns 2 and 3. The long caption
    // spans columns 0 to 2 of the free row 2, which leaves the number under the right-hand phones.
    grid->addWidget(calls.Label, 2, 0, 1, 3);
    // As wide as its number needs, not as the phone above it.
    grid->addWidget(spnNumCalls, 2, 3, Qt::AlignLeft);
    Compact(grid);
  }
  page->addWidget(grp2);

  grp3 = MakeGroup(tabPhones, "grp3", kGrpAdmin);
  grp4 = MakeGroup(grp3, "grp4", kGrpCodes);
  {
    // One caption for both administrator phones, beside the first.
    const auto admin1 = FieldEdit(grp3, "edtAdminPhone1", d.AdminPhone[0]);
    // The second phone is a bare edit without a caption, so unlike the first it has to be bound by
    // hand on the next line.
    edtAdminPhone = {admin1.Control, MakeEdit(grp3, "edtAdminPhone2")};
    Binder().Text(edtAdminPhone[1], d.AdminPhone[1]);
    auto* codes = new QGridLayout(grp4);
    edtAdminLock = PlaceField(codes, -1, 0, FieldEdit(grp4, "edtAdminLock", d.AdminLock));
    edtAdminUnLock = PlaceField(codes, -1, 0, FieldEdit(grp4, "edtAdminUnLock", d.AdminUnLock));
    edtAdminTest = PlaceField(codes, -1, 0, FieldEdit(grp4, "edtAdminTest", d.AdminTest));
    edtAdminMemoryFix =
        PlaceField(codes, -1, 0, FieldEdit(grp4, "edtAdminMemoryFix", d.AdminMemoryFix));
    edtAdminGuard = PlaceField(codes, -1, 0, FieldEdit(grp4, "edtAdminGuard", d.AdminGuard));
    Compact(codes);
    auto* admin = new QGridLayout(grp3);
    PlaceField(admin, 0, 0, admin1);
    admin->addWidget(edtAdminPhone[1], 0, 2);
    admin->addWidget(grp4, 1, 0, 1, 3);
    Compact(admin);
  }
  page->addWidget(grp3);
  page->addStretch();
  AddScrollPage(pgctrlMain, tabPhones, Tr(kPagePhones));

  // Done after both groups are built, because the list mixes station phones with administrator
  // phones. The key filter limits what is typed, while the colouring judges the text as a whole.
  for (QLineEdit* e :
       {edtPhone[0], edtPhone[1], edtPhone[2], edtPhone[3], edtAdminPhone[0], edtAdminPhone[1]}) {
    InstallKeyFilter(e, LengthLimited(e, PhoneChars(), C::kPhoneMaxLength));
    InstallColouring(e, PhoneTextValid);
  }
  // The five codes share one rule: digits only, at most kAdminCodeMaxLength of them, with the
  // model deciding whether the complete text is valid.
  for (QLineEdit* e :
       {edtAdminLock, edtAdminUnLock, edtAdminTest, edtAdminMemoryFix, edtAdminGuard}) {
    InstallKeyFilter(e, LengthLimited(e, DigitChars(), C::kAdminCodeMaxLength));
    InstallColouring(e, AdminCodeTextValid);
  }
}

void TfrmKX81::BuildGprs() {
  TKX81Data& d = FModel.Data();
  QVBoxLayout* page = MakePage(tabGPRS, "tabGPRS");
  auto* top = new QGridLayout;
  // Bound like the other lists, but ApplyRules keeps it closed, so it displays the model's value
  // without letting the user change it.
  cbxProtocolGPRS = PlaceField(top, -1, 0, FieldList(tabGPRS, "cbxProtocolGPRS", d.ProtocolGPRS));
  edtAPN = PlaceField(top, -1, 0, FieldEdit(tabGPRS, "edtAPN", d.Apn.Apn));
  edtAPNUser = PlaceField(top, -1, 0, FieldEdit(tabGPRS, "edtAPNUser", d.Apn.User));
  edtAPNPass = PlaceField(top, -1, 0, FieldEdit(tabGPRS, "edtAPNPass", d.Apn.Pass));
  page->addLayout(top);
  grp5 = MakeGroup(tabGPRS, "grp5", kGrpIp);
  {
    auto* grid = new QGridLayout(grp5);
    for (std::size_t i = 0; i < edtIP.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      const auto ip = FieldEdit(grp5, ("edtIP" + n).c_str(), d.IP[i]);
      // Address and port of a server share its row: i = 0 gives edtIP1 and spnPortServer1 in row
      // 0.
      const auto port = FieldSpin(grp5, ("spnPortServer" + n).c_str(), d.PortServer[i]);
      edtIP[i] = ip.Control;
      spnPortServer[i] = port.Control;
      PlaceField(grid, int(i), 0, ip);
      PlaceField(grid, int(i), 2, port);
    }
    Compact(grid);
  }
  page->addWidget(grp5);
  auto* bottom = new QGridLayout;
  spnGprsPeriod = PlaceField(bottom, -1, 0, FieldSpin(tabGPRS, "spnGprsPeriod", d.GprsPeriod));
  bottom->setColumnStretch(3, 1);
  page->addLayout(bottom);
  page->addStretch();
  AddScrollPage(pgctrlMain, tabGPRS, Tr(kPageGprs));

  for (QLineEdit* e : edtIP) SetupAddressEdit(e);
  for (QLineEdit* e : {edtAPN, edtAPNUser, edtAPNPass}) SetupApnEdit(e);
}

// Takes its decisions from the model and changes only widgets, so calling it again with the same
// data gives the same page.
void TfrmKX81::ApplyRules() {
  for (std::size_t z = 0; z < C::kZoneCount; ++z) {
    // The line has its own answer, so a zone's line list can be open or closed independently of
    // its other three lists. The model counts zones from 0, the widget names from 1.
    const bool lists = FModel.ZoneListsEnabled(int(z));
    for (QComboBox* box : {cbxZoneType[z], cbxZoneMem[z], cbxZoneSilent[z]}) box->setEnabled(lists);
    cbxZoneConn[z]->setEnabled(FModel.ZoneLineEnabled(int(z)));
  }
  // Whatever the protocol, cbxProtocolChange leaves edtID and the GPRS
  // protocol (always "ЗЕНОР UDP") closed and the codes page shown.
  edtID->setEnabled(false);
  cbxProtocolGPRS->setEnabled(false);
  chbQuawk->setVisible(FModel.SquawkVisible());
  // The colour is set in both cases, so the warning also disappears once the key type no longer
  // calls for it. The palette is a copy and takes effect only through setPalette.
  QPalette palette = lblKeyType->palette();
  palette.setColor(QPalette::WindowText,
                   FModel.KeyTypeWarning() ? kInvalidTextColour : kValidTextColour);
  lblKeyType->setPalette(palette);
  // The tab is hidden, not removed, so the page and its bound controls live on and the other tabs
  // keep their indices.
  pgctrlMain->setTabVisible(TabOf(pgctrlMain, tabGPRS), FModel.GprsPageVisible());
  pgctrlMain->setTabVisible(TabOf(pgctrlMain, tabCodes), true);
}

// The model's rule runs first because it may change other fields; ShowModel then brings the
// controls up to date before the rules are applied.
void TfrmKX81::cbxKeyTypeChange() {
  FModel.KeyTypeChange();
  ShowModel();
  ApplyRules();
}

// No model method runs here, so there is no other data to show again; only visibility and access
// are refreshed.
void TfrmKX81::chbGprsUseClick() {
  ApplyRules();
}

// Same order as for the key type: the model adjusts its data, the controls show it, and the rules
// come last.
void TfrmKX81::cbxProtocolChange() {
  FModel.ProtocolChange();
  ShowModel();
  ApplyRules();
}

// Passes the request on to the event-code list, the one control of this frame that is asked for an
// unfinished edit.
void TfrmKX81::TakePendingEdit() {
  vtr1->TakePendingEdit();
}

// The dialog gets the model's PIN directly. No control on the pages displays it, so nothing has to
// be shown again afterwards.
void TfrmKX81::btnChangePinClick() {
  ChangePin(this, Prompts(), FModel.Data().Pin);
}
