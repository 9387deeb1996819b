// TfrmKX4x: what the KX-41 generations' frames share: the page "Параметры"
// with its groups "Общие", "Контроль ", "Голосовой канал" (with the station
// phones) and "GPRS" (with the servers), and the bindings of the controls
// every generation has. Each generation adds its own controls and rules.
#pragma once

#include <array>
#include <initializer_list>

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

  // The page with `servers` server rows, each with a port when `ports`.
  // "Контроль " is left empty for the generation to fill (AddToControl).
  void BuildParams(int servers, bool ports);
  void AddToCommon(std::initializer_list<QWidget*> widgets);
  void AddToControl(std::initializer_list<QWidget*> widgets);
  // The page's column of groups, for a group of a generation's own.
  QVBoxLayout* Page() const { return FPage; }
  // The grid of the group "GPRS", for a generation's own controls.
  QGridLayout* GprsGrid() const;

  // Binds what every generation has; `C` holds the ranges, `D` the data
  // with the members of the same names in every generation.
  template <class C, class D>
  void BindShared(D& d) {
    TBinder& b = Binder();
    FPin = &d.Pin;
    b.Check(chbRemote, d.Remote);
    b.Spin(spnPeriod, d.Period, C::kPeriodRange);
    b.Spin(spnTry, d.Try, C::kTryRange);
    b.Check(chbVUser, d.VUser);
    b.Check(chbE000, d.E000);
    QLineEdit* const phones[] = {edtPhone1, edtPhone2, edtPhone3, edtPhone4};
    for (std::size_t i = 0; i < 4; ++i) b.Text(phones[i], d.Phone[i]);
    b.Spin(spnGprsPeriod, d.GprsPeriod, C::kGprsPeriodRange);
    b.Spin(spnGprsTry, d.GprsTry, C::kGprsTryRange);
    b.Text(edtAPN, d.Apn.Apn);
    b.Text(edtAPNUser, d.Apn.User);
    b.Text(edtAPNPass, d.Apn.Pass);
    QLineEdit* const ips[] = {edtIP1, edtIP2, edtIP3};
    QLineEdit* const ports[] = {edtPort1, edtPort2, edtPort3};
    for (std::size_t i = 0; i < d.Ip.size(); ++i) {
      b.Text(ips[i], d.Ip[i]);
      if constexpr (requires { d.Port; }) b.Text(ports[i], d.Port[i]);
    }
  }

 private:
  QVBoxLayout* FPage = nullptr;
  std::string* FPin = nullptr;
};
