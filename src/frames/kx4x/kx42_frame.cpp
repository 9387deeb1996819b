/*
 * Lays out one generation's page on top of the shared KX-4x page and keeps it in step with FModel.
 * BuildParams has to run first, because it creates the groups that the constructor then fills. The
 * GPRS and auto-restore switches run ApplyRules, which asks the model what to show and what to
 * open.
 */
#include "frames/kx4x/kx42_frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "ui/fields.h"

namespace {

using K = TKX42Control;

}  // namespace

TfrmKX42::TfrmKX42(QWidget* owner, IPrompts& prompts) : TfrmKX4x(owner, prompts) {
  setObjectName(QStringLiteral("frmKX42"));
  TKX42Data& d = FModel.Data();
  // The GPRS and auto-restore switches change no other data: the controls
  // they govern follow them.
  BuildParams(SharedFields(d.Pin, d.Remote, d.Gprs, [this] { ApplyRules(); }, d.Channels));
  chbShleif1 = FieldCheck(grpControl, "chbShleif1", d.Line1);
  chbShleif2 = FieldCheck(grpControl, "chbShleif2", d.Line2);
  chbTamper = FieldCheck(grpControl, "chbTamper", d.Tamper);
  chbPower = FieldCheck(grpControl, "chbPower", d.Power);
  chkAutoRestore = FieldCheck(grpControl, "chkAutoRestore", d.AutoRestore, [this] { ApplyRules(); });
  edtAutorestore = FieldSpinBox(grpControl, "edtAutorestore", d.AutoRestoreTime);
  lblAutoRestore = MakeLabel(grpControl, "lblAutoRestore", RowOf(&d.AutoRestoreTime).Unit);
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
    // BuildParams left grpControl with an empty QHBoxLayout, so the cast to its base class holds.
    static_cast<QBoxLayout*>(grpControl->layout())->insertLayout(0, grid);
  }
  ShowModel();
  ApplyRules();
}

// Shown and open are separate answers, so a control can be visible yet closed. Pointers are not
// checked for null: the widgets must exist before the first call.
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
  // BuildParams sets these two only when the channels have a third server with a port; otherwise
  // they stay null.
  apply(K::Server3, {edtIP3, edtPort3});
}
