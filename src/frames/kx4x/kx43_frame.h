// TfrmKX43 and TfrmKX44: the editor frames of the KX-41 with firmware 5.x;
// the KX-44 serves hardware 9.10. One frame for both: what the KX-44 shows
// and keeps closed is the model's flavour data, not a copy of the frame.
#pragma once

#include "editors/kx4x/kx43_config.h"
#include "frames/kx4x/kx4x_frame.h"

class TfrmKX43 : public TfrmKX4x {
  Q_OBJECT
 public:
  TfrmKX43(QWidget* owner, IPrompts& prompts, TKX43Flavour flavour = TKX43Flavour::KX43);

  const TKX43Config& Model() const { return FModel; }

  QCheckBox* chbVoice;
  QGroupBox* grpOptions;
  QCheckBox* chkAutoRestore;
  QSpinBox* edtAutorestore;
  QLabel* lblAutoRestore;
  QCheckBox* chkHideOut;
  QSpinBox* edtHideOut;
  QLabel* lblHideOutSec;
  QCheckBox* chbDscAddress;
  QSpinBox* edtDscAddress;
  QLabel* lblOpenDoorGroup1;
  QSpinBox* edtOpenDoorGroup1;
  QLabel* lblOpenDoorGroup2;
  QSpinBox* edtOpenDoorGroup2;
  QCheckBox* chbShleif1;
  QCheckBox* chbTamper;
  QCheckBox* chbPower;
  QCheckBox* chkGprsPublicTCP;
  QLabel* lblGprsObjectId;
  QLineEdit* edtGprsObjectId;

 protected:
  IKXConfig& Config() override { return FModel; }
  void InitControls(int) override { ApplyRules(); }
  void ModelLoaded() override { ApplyRules(); }

 private:
  // Which controls the flavour, the variant and the data show and open.
  void ApplyRules();
  // After a rule changed the model: show all of it again.
  void RuleChanged();

  TKX43Config FModel;
};

class TfrmKX44 : public TfrmKX43 {
  Q_OBJECT
 public:
  TfrmKX44(QWidget* owner, IPrompts& prompts) : TfrmKX43(owner, prompts, TKX43Flavour::KX44) {}
};
