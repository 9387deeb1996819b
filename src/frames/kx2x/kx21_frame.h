// TfrmKX21: the editor frame of the KX-21 (hardware 5.x).
#pragma once

#include <array>

#include "editors/kx2x/kx21_config.h"
#include "ui/editor_frame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TEventCodeList;

// Its code is its layout (BuildControls), its binding table (BindControls)
// and its rules; TModelFrame does the rest. The rules that change data live in
// the model; the frame only shows what they leave: list contents, open and
// closed controls.
class TfrmKX21 : public TModelFrame {
  Q_OBJECT
 public:
  TfrmKX21(QWidget* owner, IPrompts& prompts);

  const TKX21Config& Model() const { return FModel; }

  QTabWidget* pgcMain;
  QWidget* tabParams;
  QWidget* tabCodes;

  QGroupBox* grpCommon;
  QPushButton* btnChangePin;
  QCheckBox* chbGPRS;
  QCheckBox* chbBat;
  QCheckBox* chbPower;
  QCheckBox* chbSMSAdmin;
  QCheckBox* chbSIMAdmin;
  QCheckBox* chbGuardError;
  QCheckBox* chbBeep;

  QGroupBox* grpZones;
  QSpinBox* spnDElayIn;
  QSpinBox* spnDelayOut;
  QSpinBox* spnMemory;
  QComboBox* cbxZoneType1;
  QComboBox* cbxZoneType2;
  QComboBox* cbxZoneType3;
  QComboBox* cbxZoneType4;
  QComboBox* cbxZoneUse1;
  QComboBox* cbxZoneUse2;
  QComboBox* cbxZoneUse3;
  QComboBox* cbxZoneUse4;

  QGroupBox* grpVoice;
  QSpinBox* spnTry;
  QSpinBox* spnPeriod;
  QGroupBox* grpPhones;
  QLineEdit* edtPhone1;
  QLineEdit* edtPhone2;
  QLineEdit* edtPhone3;
  QLineEdit* edtPhone4;

  QGroupBox* grpGPRS;
  QSpinBox* spnGprsTry;
  QSpinBox* spnGprsPeriod;
  QGroupBox* grpIP;
  QLineEdit* edtIP1;
  QLineEdit* edtPort1;
  QLineEdit* edtIP2;
  QLineEdit* edtPort2;
  QLineEdit* edtAPN;
  QLineEdit* edtAPNUser;
  QLineEdit* edtAPNPass;

  TEventCodeList* vtr1;

  // The GPRS rule; also the handler of clicks on chbGPRS and chbBeep.
  void chbGPRSClick();
  // The zone 1 type rule.
  void cbxZoneType1Change();
  // The line rule of zone `zone` (0 to 3).
  void cbxZoneUse1Change(int zone);
  void btnChangePinClick();

 protected:
  IKXConfig& Config() override { return FModel; }
  void PrepareControls() override;
  void InitControls(int) override { ApplyRules(); }
  void ModelLoaded() override { ApplyRules(); }

 private:
  void BuildControls();
  void BindControls();
  // Which controls are open, from the model's state.
  void ApplyRules();
  // After a rule changed the model: show all of it again.
  void RuleChanged();

  std::array<QComboBox*, 4> ZoneTypes() const;
  std::array<QComboBox*, 4> ZoneUses() const;

  TKX21Config FModel;
};
