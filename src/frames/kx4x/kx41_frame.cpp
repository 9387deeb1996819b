#include "frames/kx4x/kx41_frame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

TfrmKX41::TfrmKX41(QWidget* owner, IPrompts& prompts) : TfrmKX4x(owner, prompts) {
  setObjectName(QStringLiteral("frmKX41"));
  TKX41Data& d = FModel.Data();
  BuildParams(SharedFields(d.Pin, d.Remote, d.Gprs, [this] { chbGPRSClick(); }, d.Channels));
  chbShleif1 = FieldCheck(grpControl, "chbShleif1", d.Line1);
  chbShleif2 = FieldCheck(grpControl, "chbShleif2", d.Line2);
  chbPower = FieldCheck(grpControl, "chbPower", d.Power);
  AddToControl({chbShleif1, chbShleif2, chbPower});
  ShowModel();
  // At creation the GPRS period and attempts are open while the access texts
  // and addresses are not; the GPRS rule takes over from the first load.
  for (QLineEdit* edit : {edtAPN, edtAPNUser, edtAPNPass, edtIP1, edtIP2, edtIP3})
    edit->setEnabled(false);
}

void TfrmKX41::chbGPRSClick() {
  const bool on = FModel.GprsControlsEnabled();
  for (QWidget* w : std::initializer_list<QWidget*>{spnGprsPeriod, spnGprsTry, edtAPN, edtAPNUser,
                                                    edtAPNPass, edtIP1, edtIP2})
    w->setEnabled(on);
  // The third address travels through every conversion but is never typed.
  edtIP3->setEnabled(false);
}
