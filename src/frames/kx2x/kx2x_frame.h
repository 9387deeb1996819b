// TfrmKX2x: what the KX-21 and KX-22 frames share: the page "Параметры" with
// its groups, the zone rows, the station phones, the GPRS servers, the page
// "Коды", their bindings and the GPRS rule. Each twin adds its own controls
// and rules.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "editors/kx2x/kx2x_data.h"
#include "ui/editor_frame.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TEventCodeList;

class TfrmKX2x : public TModelFrame {
  Q_OBJECT
 public:
  QTabWidget* pgcMain;
  QWidget* tabParams;
  QWidget* tabCodes;

  QGroupBox* grpCommon;
  QPushButton* btnChangePin;
  QCheckBox* chbGPRS;
  QCheckBox* chbBat;
  QCheckBox* chbPower;
  QCheckBox* chbSMSAdmin;
  QCheckBox* chbBeep;

  QGroupBox* grpZones;
  QSpinBox* spnDelayIn;  // object name "spnDElayIn", as files and scripts know it
  QSpinBox* spnDelayOut;
  QSpinBox* spnMemory;
  // One per zone row; the fourth only where there is a fourth zone.
  QComboBox* cbxZoneType1;
  QComboBox* cbxZoneType2;
  QComboBox* cbxZoneType3;
  QComboBox* cbxZoneType4 = nullptr;
  QComboBox* cbxZoneUse1;
  QComboBox* cbxZoneUse2;
  QComboBox* cbxZoneUse3;
  QComboBox* cbxZoneUse4 = nullptr;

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

  // The GPRS rule: the GPRS settings (and what a twin adds to them) are open
  // exactly while GPRS is ticked; their values stay and are still written.
  void chbGPRSClick();
  void btnChangePinClick();

 protected:
  TfrmKX2x(QWidget* owner, IPrompts& prompts);

  // The page "Параметры" with `zones` zone rows, on the page control.
  void BuildParams(int zones);
  // Puts `checks` into the group "Общие" after the shared ones.
  void AddToCommon(std::initializer_list<QWidget*> checks);
  // The grid of the group "GPRS", for a twin's own controls below the servers.
  QGridLayout* GprsGrid() const;
  // The page "Коды", appended to the page control.
  void BuildCodes();
  // Binds the shared controls to `d`; the entry delay's range is the twin's.
  void BindShared(TKX2xData& d, TSpinRange delayIn);
  // Controls a twin adds to those the GPRS rule opens and closes.
  void AddGprsControls(std::initializer_list<QWidget*> controls);

  virtual bool GprsOn() const = 0;

  std::array<QComboBox*, 4> ZoneTypes() const {
    return {cbxZoneType1, cbxZoneType2, cbxZoneType3, cbxZoneType4};
  }
  std::array<QComboBox*, 4> ZoneUses() const {
    return {cbxZoneUse1, cbxZoneUse2, cbxZoneUse3, cbxZoneUse4};
  }

 private:
  TKX2xData* FShared = nullptr;
  std::vector<QWidget*> FGprsControls;
};
