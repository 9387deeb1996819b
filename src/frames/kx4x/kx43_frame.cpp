/*
 * Builds one page for two flavours: the same controls are always made, and the model's answers
 * decide which of them are shown and open. The constructor lets BuildParams make the shared
 * groups, then adds its own controls to them and inserts the options group. A switch either runs a
 * model rule that may change other data or only refreshes the page; both ways end in RuleChanged,
 * which shows the model again and then applies the rules.
 */
#include "frames/kx4x/kx43_frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "editors/kx4x/kx4x_captions.h"
#include "ui/fields.h"

namespace {

using namespace kx4x_text;

using C = TKX43Config;
using K = TKX43Control;

}  // namespace

TfrmKX43::TfrmKX43(QWidget* owner, IPrompts& prompts, TKX43Flavour flavour)
    : TfrmKX4x(owner, prompts), FModel(flavour) {
  setObjectName(flavour == TKX43Flavour::KX44 ? QStringLiteral("frmKX44")
                                              : QStringLiteral("frmKX43"));
  TKX43Data& d = FModel.Data();
  // Turns a model method into a handler: rule(&C::VoiceClick) gives a closure that calls
  // FModel.VoiceClick() and then RuleChanged(). The method pointer is captured by value, because
  // the parameter is gone by the time the handler runs.
  const auto rule = [this](void (TKX43Config::*change)()) {
    return [this, change] {
      (FModel.*change)();
      RuleChanged();
    };
  };
  // The GPRS, auto-restore and internet switches change no other data: the
  // controls they govern follow them.
  const auto follow = [this] { RuleChanged(); };
  BuildParams(SharedFields(d.Pin, d.Remote, d.Gprs, follow, d.Channels));
  chbVoice = FieldCheck(grpCommon, "chbVoice", d.Voice, rule(&C::VoiceClick));
  AddToCommon({chbVoice});

  // "Опции": one row an option, a switch and its count. The entry zones
  // stand below the switchable counts: beside them the page was wider than
  // the editor panel.
  grpOptions = MakeGroup(tabParams, "grpOptions", kGrpOptions);
  chkAutoRestore = FieldCheck(grpOptions, "chkAutoRestore", d.AutoRestore, follow);
  edtAutorestore = FieldSpinBox(grpOptions, "edtAutorestore", d.AutoRestoreTime);
  lblAutoRestore = MakeLabel(grpOptions, "lblAutoRestore", RowOf(&d.AutoRestoreTime).Unit);
  chkHideOut = FieldCheck(grpOptions, "chkHideOut", d.HideOut, rule(&C::HideOutClick));
  edtHideOut = FieldSpinBox(grpOptions, "edtHideOut", d.HideOutTime);
  lblHideOutSec = MakeLabel(grpOptions, "lblHideOutSec", RowOf(&d.HideOutTime).Unit);
  chbDscAddress =
      FieldCheck(grpOptions, "chbDscAddress", d.DscAddress, rule(&C::DscAddressClick));
  edtDscAddress = FieldSpinBox(grpOptions, "edtDscAddress", d.DscAddressValue);
  const auto door1 = FieldSpin(grpOptions, "edtOpenDoorGroup1", d.OpenDoorGroup1);
  const auto door2 = FieldSpin(grpOptions, "edtOpenDoorGroup2", d.OpenDoorGroup2);
  // Only the label and the spin box become members; door1 and door2 are kept whole because
  // PlaceField below lays out the complete field.
  std::tie(lblOpenDoorGroup1, edtOpenDoorGroup1) = std::tie(door1.Label, door1.Control);
  std::tie(lblOpenDoorGroup2, edtOpenDoorGroup2) = std::tie(door2.Label, door2.Control);
  {
    auto* grid = new QGridLayout(grpOptions);
    PlaceField(grid, 0, 0, chkAutoRestore, edtAutorestore, lblAutoRestore);
    PlaceField(grid, 1, 0, chkHideOut, edtHideOut, lblHideOutSec);
    PlaceField(grid, 2, 0, chbDscAddress, edtDscAddress, nullptr);
    PlaceField(grid, 3, 0, door1);
    PlaceField(grid, 4, 0, door2);
    grid->setColumnStretch(3, 1);
    Compact(grid);
  }
  // BuildParams put grpCommon at index 0 and grpControl at 1, so inserting at 1 places the options
  // between them.
  Page()->insertWidget(1, grpOptions);

  chbShleif1 = FieldCheck(grpControl, "chbShleif1", d.Line1);
  chbTamper = FieldCheck(grpControl, "chbTamper", d.Tamper);
  chbPower = FieldCheck(grpControl, "chbPower", d.Power);
  AddToControl({chbShleif1, chbTamper, chbPower});

  chkGprsPublicTCP = FieldCheck(grpGPRS, "chkGprsPublicTCP", d.GprsPublicTCP, follow);
  const auto objectId =
      FieldEdit(grpGPRS, "edtGprsObjectId", d.GprsObjectId, rule(&C::GprsObjectIdChange));
  std::tie(lblGprsObjectId, edtGprsObjectId) = std::tie(objectId.Label, objectId.Control);
  {
    QGridLayout* grid = GprsGrid();
    // The servers' group stands in row 3, the last one BuildParams used, so this gives 4 and the
    // new controls go below it. It is read once, before anything is added, to keep both controls
    // on the same row.
    const int row = grid->rowCount();
    grid->addWidget(chkGprsPublicTCP, row, 0, 1, 2);
    PlaceField(grid, row, 3, objectId);
  }
  InstallKeyFilter(edtGprsObjectId,
                   LengthLimited(edtGprsObjectId, DigitChars(), int(C::kObjectIdMaxLength)));
  ShowModel();
  ApplyRules();
}

// The data is shown first and the rules applied last, so visibility and access follow the model as
// the rule left it.
void TfrmKX43::RuleChanged() {
  ShowModel();
  ApplyRules();
}

// Reads the model and changes only widgets, so it can be repeated at any time after the
// constructor has made them all.
void TfrmKX43::ApplyRules() {
  const auto apply = [this](K control, std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) {
      w->setVisible(FModel.Visible(control));
      w->setEnabled(FModel.Enabled(control));
    }
  };
  apply(K::Voice, {chbVoice});
  // Qt keeps the children of a disabled group disabled, so while the voice group is closed the
  // settings inside stay closed, whatever the next line sets for them.
  apply(K::VoiceGroup, {grpVoice, grpPhones});
  apply(K::VoiceSettings, {spnPeriod, spnTry, edtPhone1, edtPhone2, edtPhone3, edtPhone4});
  apply(K::VUserE000, {chbVUser, chbE000});
  apply(K::AutoRestoreRow, {chkAutoRestore, lblAutoRestore});
  apply(K::AutoRestoreTime, {edtAutorestore});
  apply(K::HideOutRow, {chkHideOut, lblHideOutSec});
  apply(K::HideOutTime, {edtHideOut});
  apply(K::DscRow, {chbDscAddress});
  apply(K::DscAddressValue, {edtDscAddress});
  apply(K::OpenDoorRows,
        {lblOpenDoorGroup1, edtOpenDoorGroup1, lblOpenDoorGroup2, edtOpenDoorGroup2});
  apply(K::GprsSettings, {spnGprsPeriod, spnGprsTry, edtAPN, edtAPNUser, edtAPNPass, edtIP1, edtIP2,
                          edtPort1, edtPort2});
  apply(K::Internet, {chkGprsPublicTCP});
  apply(K::ObjectId, {lblGprsObjectId, edtGprsObjectId});
  // Variants without any of the options show no empty caption.
  grpOptions->setVisible(std::ranges::any_of(
      std::initializer_list<K>{K::AutoRestoreRow, K::HideOutRow, K::DscRow, K::OpenDoorRows},
      [this](K row) { return FModel.Visible(row); }));
}
