// TfrmKX42: the editor frame of the KX-41 with firmware 3.x and 4.x.
#pragma once

#include "editors/kx4x/kx42_config.h"
#include "frames/kx4x/kx4x_frame.h"

// The shared KX-4x page with two loops, three servers with ports, tamper and
// zone auto-restore.
class TfrmKX42 : public TfrmKX4x {
  Q_OBJECT
 public:
  TfrmKX42(QWidget* owner, IPrompts& prompts);

  const TKX42Config& Model() const { return FModel; }

  QCheckBox* chbShleif1;
  QCheckBox* chbShleif2;
  QCheckBox* chbTamper;
  QCheckBox* chbPower;
  QCheckBox* chkAutoRestore;
  QSpinBox* edtAutorestore;
  QLabel* lblAutoRestore;

 protected:
  IKXConfig& Config() override { return FModel; }
  void InitControls(int) override { ApplyRules(); }
  void ModelLoaded() override { ApplyRules(); }

 private:
  void ApplyRules();

  TKX42Config FModel;
};
