// TfrmKX81 and TfrmKX82: the editor frames of the KX-81 (hardware 7.x); the
// KX-82 serves firmware "1.4". One frame for both: the flavour is a row of the
// model's data (keypad list, the "Квак" box, the warning label), not a copy.
#pragma once

#include <array>

#include "editors/kx8x/kx81_config.h"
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

class TfrmKX81 : public TModelFrame {
  Q_OBJECT
 public:
  TfrmKX81(QWidget* owner, IPrompts& prompts, TKX81Flavour flavour = TKX81Flavour::KX81);

  const TKX81Config& Model() const { return FModel; }

  QTabWidget* pgctrlMain;
  QWidget* tabBasic;
  QWidget* tabZones;
  QWidget* tabPhones;
  QWidget* tabGPRS;
  QWidget* tabCodes;

  // "Основные"
  QGroupBox* grpGeneral;
  QComboBox* cbxProtocol;
  QLineEdit* edtID;
  QLabel* lblKeyType;
  QComboBox* cbxKeyType;
  QPushButton* btnChangePin;
  QCheckBox* chbSilentKey;
  QCheckBox* chbGprsUse;
  QGroupBox* grpSirena;
  QCheckBox* chbAlarmTamper;
  QCheckBox* chbAlarmGSM;
  QSpinBox* spnMinSiren;
  QCheckBox* chbQuawk;  // KX-82 only (hidden on the KX-81)
  QGroupBox* grpEvent;
  QCheckBox* chbPowerUse;
  QCheckBox* chbBattUse;
  QCheckBox* chbTamperKey;
  QCheckBox* chbAlarmKey;
  QSpinBox* spnGsmPeriod;

  // "Зоны": zone N's lists are cbxZoneNType... (index N - 1 here)
  QGroupBox* grp1;
  std::array<QComboBox*, 6> cbxZoneType;
  std::array<QComboBox*, 6> cbxZoneMem;
  std::array<QComboBox*, 6> cbxZoneSilent;
  std::array<QComboBox*, 6> cbxZoneConn;
  QSpinBox* spnGuardDelayIn;
  QSpinBox* spnShleifMemory;
  QSpinBox* spnShleifJingle;
  QSpinBox* spnGuardDelayOut;
  QComboBox* cbxZoneRes;

  // "Телефоны"
  QGroupBox* grp2;
  std::array<QLineEdit*, 4> edtPhone;
  QSpinBox* spnNumCalls;
  QGroupBox* grp3;
  std::array<QLineEdit*, 2> edtAdminPhone;
  QGroupBox* grp4;
  QLineEdit* edtAdminLock;
  QLineEdit* edtAdminUnLock;
  QLineEdit* edtAdminTest;
  QLineEdit* edtAdminMemoryFix;
  QLineEdit* edtAdminGuard;

  // "GPRS"
  QComboBox* cbxProtocolGPRS;
  QLineEdit* edtAPN;
  QLineEdit* edtAPNUser;
  QLineEdit* edtAPNPass;
  QGroupBox* grp5;
  std::array<QLineEdit*, 2> edtIP;
  std::array<QSpinBox*, 2> spnPortServer;
  QSpinBox* spnGprsPeriod;

  // "Коды"
  TEventCodeList* vtr1;

  void cbxKeyTypeChange();
  void chbGprsUseClick();
  void cbxProtocolChange();
  void btnChangePinClick();

 protected:
  IKXConfig& Config() override { return FModel; }
  void InitControls(int) override { ApplyRules(); }
  void ModelLoaded() override { ApplyRules(); }
  void TakePendingEdit() override;

 private:
  void BuildBasic();
  void BuildZones();
  void BuildPhones();
  void BuildGprs();
  // What the model says is open, shown and coloured.
  void ApplyRules();

  TKX81Config FModel;
};

class TfrmKX82 : public TfrmKX81 {
  Q_OBJECT
 public:
  TfrmKX82(QWidget* owner, IPrompts& prompts) : TfrmKX81(owner, prompts, TKX81Flavour::KX82) {}
};
