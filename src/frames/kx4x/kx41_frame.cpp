#include "frames/kx4x/kx41_frame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include "editors/kx4x/kx4x_captions.h"
#include "ui/fields.h"

namespace {

using namespace kx4x_text;

}  // namespace

TfrmKX41::TfrmKX41(QWidget* owner, IPrompts& prompts) : TfrmKX4x(owner, prompts) {
  setObjectName(QStringLiteral("frmKX41"));
  BuildParams(3, false);
  chbShleif1 = MakeCheck(grpControl, "chbShleif1", kShleif1);
  chbShleif2 = MakeCheck(grpControl, "chbShleif2", kShleif2);
  chbPower = MakeCheck(grpControl, "chbPower", kPower);
  AddToControl({chbShleif1, chbShleif2, chbPower});

  TKX41Data& d = FModel.Data();
  BindShared(d.Pin, d.Remote, d.Channels);
  TBinder& b = Binder();
  b.Check(chbGPRS, d.Gprs, [this] { chbGPRSClick(); });
  b.Check(chbShleif1, d.Line1);
  b.Check(chbShleif2, d.Line2);
  b.Check(chbPower, d.Power);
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
