// TfrmKX41: the editor frame of the KX-41 with firmware 0.x to 2.x.
#pragma once

#include "editors/kx4x/kx41_config.h"
#include "ui/editor_frame.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// Its code is its layout (BuildControls), its binding table (BindControls)
// and its rules; TModelFrame does the rest.
class TfrmKX41 : public TModelFrame {
  Q_OBJECT
 public:
  TfrmKX41(QWidget* owner, IPrompts& prompts);

  const TKX41Config& Model() const { return FModel; }

  QTabWidget* pgcMain;
  QWidget* tabParams;

  QGroupBox* grpCommon;
  QPushButton* btnChangePin;
  QCheckBox* chbRemote;
  QCheckBox* chbGPRS;

  QGroupBox* grpControl;
  QCheckBox* chbShleif1;
  QCheckBox* chbShleif2;
  QCheckBox* chbPower;

  QGroupBox* grpVoice;
  QLabel* lblPeriod;
  QSpinBox* spnPeriod;
  QLabel* lblPeriodUnit;
  QLabel* lblTry;
  QSpinBox* spnTry;
  QCheckBox* chbVUser;
  QCheckBox* chbE000;
  QGroupBox* grpPhones;
  QLabel* lblPhone1;
  QLineEdit* edtPhone1;
  QLabel* lblPhone2;
  QLineEdit* edtPhone2;
  QLabel* lblPhone3;
  QLineEdit* edtPhone3;
  QLabel* lblPhone4;
  QLineEdit* edtPhone4;

  QGroupBox* grpGPRS;
  QLabel* lblGprsPeriod;
  QSpinBox* spnGprsPeriod;
  QLabel* lblGprsPeriodUnit;
  QLabel* lblGprsTry;
  QSpinBox* spnGprsTry;
  QLabel* lblAPN;
  QLineEdit* edtAPN;
  QLabel* lblAPNUser;
  QLineEdit* edtAPNUser;
  QLabel* lblAPNPass;
  QLineEdit* edtAPNPass;
  QGroupBox* grpIP;
  QLabel* lblIP1;
  QLineEdit* edtIP1;
  QLabel* lblIP2;
  QLineEdit* edtIP2;
  QLabel* lblIP3;
  QLineEdit* edtIP3;

  // The GPRS rule; also the handler of clicks on chbGPRS.
  void chbGPRSClick();
  void btnChangePinClick();

 protected:
  IKXConfig& Config() override { return FModel; }
  void ModelLoaded() override { chbGPRSClick(); }

 private:
  void BuildControls();
  void BindControls();

  TKX41Config FModel;
};
