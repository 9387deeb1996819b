// TfrmKX2x: what the KX-21 and KX-22 frames share: the page "Параметры" with
// its groups, the zone rows, the station phones, the GPRS servers, the page
// "Коды", each control made from its field's row and bound as it is made, and
// the GPRS rule. Each twin adds its own controls and rules.
#pragma once

#include <array>
#include <initializer_list>
#include <span>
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

  // The page "Параметры" on the page control, its controls made from the
  // rows of `d`'s members and bound to them: a zone row for each member of
  // `zoneTypes`, with the same zone's line in `zoneLines`.
  void BuildParams(TKX2xData& d, std::span<int> zoneTypes, std::span<int> zoneLines);
  // Puts `checks` into the group "Общие" after the shared ones.
  void AddToCommon(std::initializer_list<QWidget*> checks);
  // The grid of the group "GPRS", for a twin's own controls below the servers.
  QGridLayout* GprsGrid() const;
  // The page "Коды" showing `codes`, appended to the page control.
  void BuildCodes(TEventCodes& codes);
  // Controls a twin adds to those the GPRS rule opens and closes.
  void AddGprsControls(std::initializer_list<QWidget*> controls);

  // The rule a change of zone `zone`'s type list, or of its line list, runs:
  // none unless the twin has one. BuildParams asks, from the twin's
  // constructor, as it binds the lists.
  virtual TBinder::TRule ZoneTypeRule(int /*zone*/) { return {}; }
  virtual TBinder::TRule ZoneLineRule(int /*zone*/) { return {}; }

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
