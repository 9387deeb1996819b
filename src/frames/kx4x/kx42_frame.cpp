#include "frames/kx4x/kx42_frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "editors/kx4x/kx4x_captions.h"
#include "ui/fields.h"

namespace {

using namespace kx4x_text;

using C = TKX42Config;
using K = TKX42Control;

}  // namespace

TfrmKX42::TfrmKX42(QWidget* owner, IPrompts& prompts) : TfrmKX4x(owner, prompts) {
  setObjectName(QStringLiteral("frmKX42"));
  BuildParams(3, true);
  chbShleif1 = MakeCheck(grpControl, "chbShleif1", kShleif1);
  chbShleif2 = MakeCheck(grpControl, "chbShleif2", kShleif2);
  chbTamper = MakeCheck(grpControl, "chbTamper", kTamper);
  chbPower = MakeCheck(grpControl, "chbPower", kPower);
  chkAutoRestore = MakeCheck(grpControl, "chkAutoRestore", kAutoRestore);
  edtAutorestore = MakeSpin(grpControl, "edtAutorestore");
  lblAutoRestore = MakeLabel(grpControl, "lblAutoRestore", kMinutes);
  {
    // The loops on the left; tamper and power, then auto-restore, beside them.
    auto* grid = new QGridLayout;
    grid->addWidget(chbShleif1, 0, 0);
    grid->addWidget(chbShleif2, 1, 0);
    grid->addWidget(chbTamper, 0, 1);
    grid->addWidget(chbPower, 0, 2);
    grid->addWidget(chkAutoRestore, 1, 1);
    grid->addWidget(edtAutorestore, 1, 2);
    grid->addWidget(lblAutoRestore, 1, 3);
    static_cast<QBoxLayout*>(grpControl->layout())->insertLayout(0, grid);
  }

  TKX42Data& d = FModel.Data();
  BindShared(d.Pin, d.Remote, d.Channels);
  TBinder& b = Binder();
  // The GPRS and auto-restore switches change no other data: the controls
  // they govern follow them.
  b.Check(chbGPRS, d.Gprs, [this] { ApplyRules(); });
  b.Check(chbShleif1, d.Line1);
  b.Check(chbShleif2, d.Line2);
  b.Check(chbTamper, d.Tamper);
  b.Check(chbPower, d.Power);
  b.Check(chkAutoRestore, d.AutoRestore, [this] { ApplyRules(); });
  b.Spin(edtAutorestore, d.AutoRestoreTime, C::kAutoRestoreRange);
  ShowModel();
  ApplyRules();
}

void TfrmKX42::ApplyRules() {
  const auto apply = [this](K control, std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) {
      w->setVisible(FModel.Visible(control));
      w->setEnabled(FModel.Enabled(control));
    }
  };
  apply(K::AutoRestoreRow, {chkAutoRestore, lblAutoRestore});
  apply(K::AutoRestoreTime, {edtAutorestore});
  apply(K::GprsSettings, {spnGprsPeriod, spnGprsTry, edtAPN, edtAPNUser, edtAPNPass, edtIP1, edtIP2,
                          edtPort1, edtPort2});
  apply(K::Server3, {edtIP3, edtPort3});
}
