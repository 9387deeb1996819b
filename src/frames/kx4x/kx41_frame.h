// TfrmKX41: the editor frame of the KX-41 with firmware 0.x to 2.x.
#pragma once

#include "editors/kx4x/kx41_config.h"
#include "frames/kx4x/kx4x_frame.h"

// The shared KX-4x page with two loops and three servers without ports, and
// the GPRS rule.
class TfrmKX41 : public TfrmKX4x {
  Q_OBJECT
 public:
  TfrmKX41(QWidget* owner, IPrompts& prompts);

  const TKX41Config& Model() const { return FModel; }

  QCheckBox* chbShleif1;
  QCheckBox* chbShleif2;
  QCheckBox* chbPower;

  // The GPRS rule; also the handler of clicks on chbGPRS.
  void chbGPRSClick();

 protected:
  IKXConfig& Config() override { return FModel; }
  void ModelLoaded() override { chbGPRSClick(); }

 private:
  TKX41Config FModel;
};
