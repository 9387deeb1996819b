#include "frames/kx4x/kx43_frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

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
  BuildParams(2, true);
  chbVoice = MakeCheck(grpCommon, "chbVoice", kVoice);
  AddToCommon({chbVoice});

  // "Опции": one row an option. The entry zones stand below the switchable
  // counts: beside them the page was wider than the editor panel.
  grpOptions = MakeGroup(tabParams, "grpOptions", kGrpOptions);
  chkAutoRestore = MakeCheck(grpOptions, "chkAutoRestore", kAutoRestore);
  edtAutorestore = MakeSpin(grpOptions, "edtAutorestore");
  lblAutoRestore = MakeLabel(grpOptions, "lblAutoRestore", kMinutes);
  chkHideOut = MakeCheck(grpOptions, "chkHideOut", kHideOut);
  edtHideOut = MakeSpin(grpOptions, "edtHideOut");
  lblHideOutSec = MakeLabel(grpOptions, "lblHideOutSec", kSeconds);
  chbDscAddress = MakeCheck(grpOptions, "chbDscAddress", kDscAddress);
  edtDscAddress = MakeSpin(grpOptions, "edtDscAddress");
  edtOpenDoorGroup1 = MakeSpin(grpOptions, "edtOpenDoorGroup1");
  lblOpenDoorGroup1 =
      MakeLabel(grpOptions, "lblOpenDoorGroup1", kOpenDoorGroup1, edtOpenDoorGroup1);
  edtOpenDoorGroup2 = MakeSpin(grpOptions, "edtOpenDoorGroup2");
  lblOpenDoorGroup2 =
      MakeLabel(grpOptions, "lblOpenDoorGroup2", kOpenDoorGroup2, edtOpenDoorGroup2);
  {
    auto* grid = new QGridLayout(grpOptions);
    grid->addWidget(chkAutoRestore, 0, 0);
    grid->addWidget(edtAutorestore, 0, 1);
    grid->addWidget(lblAutoRestore, 0, 2);
    grid->addWidget(chkHideOut, 1, 0);
    grid->addWidget(edtHideOut, 1, 1);
    grid->addWidget(lblHideOutSec, 1, 2);
    grid->addWidget(chbDscAddress, 2, 0);
    grid->addWidget(edtDscAddress, 2, 1);
    grid->addWidget(lblOpenDoorGroup1, 3, 0);
    grid->addWidget(edtOpenDoorGroup1, 3, 1);
    grid->addWidget(lblOpenDoorGroup2, 4, 0);
    grid->addWidget(edtOpenDoorGroup2, 4, 1);
    grid->setColumnStretch(3, 1);
    Compact(grid);
  }
  Page()->insertWidget(1, grpOptions);

  chbShleif1 = MakeCheck(grpControl, "chbShleif1", kShleif);
  chbTamper = MakeCheck(grpControl, "chbTamper", kTamper);
  chbPower = MakeCheck(grpControl, "chbPower", kPower);
  AddToControl({chbShleif1, chbTamper, chbPower});

  chkGprsPublicTCP = MakeCheck(grpGPRS, "chkGprsPublicTCP", kInternet);
  edtGprsObjectId = MakeEdit(grpGPRS, "edtGprsObjectId");
  lblGprsObjectId = MakeLabel(grpGPRS, "lblGprsObjectId", kObjectId, edtGprsObjectId);
  {
    QGridLayout* grid = GprsGrid();
    const int row = grid->rowCount();
    grid->addWidget(chkGprsPublicTCP, row, 0, 1, 2);
    grid->addWidget(lblGprsObjectId, row, 3);
    grid->addWidget(edtGprsObjectId, row, 4);
  }
  InstallKeyFilter(edtGprsObjectId,
                   LengthLimited(edtGprsObjectId, DigitChars(), int(C::kObjectIdMaxLength)));

  TKX43Data& d = FModel.Data();
  BindShared(d.Pin, d.Remote, d.Channels);
  TBinder& b = Binder();
  const auto rule = [this](void (TKX43Config::*change)()) {
    return [this, change] {
      (FModel.*change)();
      RuleChanged();
    };
  };
  // The GPRS, auto-restore and internet switches change no other data: the
  // controls they govern follow them.
  const auto follow = [this] { RuleChanged(); };
  b.Check(chbGPRS, d.Gprs, follow);
  b.Check(chbVoice, d.Voice, rule(&C::VoiceClick));
  b.Check(chkAutoRestore, d.AutoRestore, follow);
  b.Spin(edtAutorestore, d.AutoRestoreTime, C::kAutoRestoreRange);
  b.Check(chkHideOut, d.HideOut, rule(&C::HideOutClick));
  b.Spin(edtHideOut, d.HideOutTime, C::kHideOutRange);
  b.Check(chbDscAddress, d.DscAddress, rule(&C::DscAddressClick));
  b.Spin(edtDscAddress, d.DscAddressValue, C::kDscAddressRange);
  b.Spin(edtOpenDoorGroup1, d.OpenDoorGroup1, C::kOpenDoorGroupRange);
  b.Spin(edtOpenDoorGroup2, d.OpenDoorGroup2, C::kOpenDoorGroupRange);
  b.Check(chbShleif1, d.Line1);
  b.Check(chbTamper, d.Tamper);
  b.Check(chbPower, d.Power);
  b.Check(chkGprsPublicTCP, d.GprsPublicTCP, follow);
  b.Text(edtGprsObjectId, d.GprsObjectId, rule(&C::GprsObjectIdChange));
  ShowModel();
  ApplyRules();
}

void TfrmKX43::RuleChanged() {
  ShowModel();
  ApplyRules();
}

void TfrmKX43::ApplyRules() {
  const auto apply = [this](K control, std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) {
      w->setVisible(FModel.Visible(control));
      w->setEnabled(FModel.Enabled(control));
    }
  };
  apply(K::Voice, {chbVoice});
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
