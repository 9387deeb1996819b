// TfrmKX4x: what the KX-41 generations' frames share: the page "Параметры"
// with its groups "Общие", "Контроль ", "Голосовой канал" (with the station
// phones) and "GPRS" (with the servers), with the controls every generation
// has made from their rows. Each generation adds its own controls and rules.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>

#include "editors/kx4x/kx4x_data.h"
#include "ui/binding.h"
#include "ui/editor_frame.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

class TfrmKX4x : public TModelFrame {
  Q_OBJECT
 public:
  QTabWidget* pgcMain;
  QWidget* tabParams;

  QGroupBox* grpCommon;
  QPushButton* btnChangePin;
  QCheckBox* chbRemote;
  QCheckBox* chbGPRS;

  QGroupBox* grpControl;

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
  QLabel* lblIP3 = nullptr;  // servers and ports a generation lacks stay null
  QLineEdit* edtIP3 = nullptr;
  QLineEdit* edtPort1 = nullptr;
  QLineEdit* edtPort2 = nullptr;
  QLineEdit* edtPort3 = nullptr;

  void btnChangePinClick();

 protected:
  TfrmKX4x(QWidget* owner, IPrompts& prompts);

  // What the shared page shows of a generation's data: the PIN the button
  // changes, the remote and GPRS switches (the GPRS one with the
  // generation's rule), and the voice channel and GPRS block with its
  // servers, each with a port where the generation has ports.
  struct TSharedFields {
    std::string& Pin;
    bool& Remote;
    bool& Gprs;
    TBinder::TRule GprsRule;
    int& Period;
    int& Try;
    bool& VUser;
    bool& E000;
    std::span<std::string> Phone;
    int& GprsPeriod;
    int& GprsTry;
    TApnTriple& Apn;
    std::span<std::string> Ip;
    std::span<std::string> Port;  // empty for a generation without ports
  };
  template <std::size_t Servers, bool Ports>
  static TSharedFields SharedFields(std::string& pin, bool& remote, bool& gprs,
                                    TBinder::TRule gprsRule,
                                    TKX4xChannels<Servers, Ports>& c) {
    return {pin,     remote, gprs,         std::move(gprsRule), c.Period, c.Try, c.VUser,
            c.E000,  c.Phone, c.GprsPeriod, c.GprsTry,           c.Apn,    c.Ip,  c.Port};
  }

  // The page with its controls made from the fields' rows and bound to
  // them; "Контроль " is left empty for the generation to fill
  // (AddToControl).
  void BuildParams(const TSharedFields& fields);
  void AddToCommon(std::initializer_list<QWidget*> widgets);
  void AddToControl(std::initializer_list<QWidget*> widgets);
  // The page's column of groups, for a group of a generation's own.
  QVBoxLayout* Page() const { return FPage; }
  // The grid of the group "GPRS", for a generation's own controls.
  QGridLayout* GprsGrid() const;

 private:
  QVBoxLayout* FPage = nullptr;
  std::string* FPin = nullptr;
};
