// TfrmKX4x: what the KX-41 generations' frames share: the page "Параметры"
// with its groups "Общие", "Контроль ", "Голосовой канал" (with the station
// phones) and "GPRS" (with the servers), and the bindings of the controls
// every generation has. Each generation adds its own controls and rules.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>

#include "editors/kx4x/kx4x_data.h"
#include "ui/binding.h"
#include "ui/editor_frame.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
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

  // Binds what every generation has: the PIN the button changes, the remote
  // switch, and the voice channel and GPRS block with the generation's
  // servers (BuildParams made the same number of address and port edits).
  // A template for the number of servers only; the binder needs the control
  // classes complete, hence their headers above.
  template <std::size_t Servers, bool Ports>
  void BindShared(std::string& pin, bool& remote, TKX4xChannels<Servers, Ports>& channels) {
    TBinder& b = Binder();
    FPin = &pin;
    b.Check(chbRemote, remote);
    b.Spin(spnPeriod, channels.Period, TKX4x::kPeriodRange);
    b.Spin(spnTry, channels.Try, TKX4x::kTryRange);
    b.Check(chbVUser, channels.VUser);
    b.Check(chbE000, channels.E000);
    QLineEdit* const phones[] = {edtPhone1, edtPhone2, edtPhone3, edtPhone4};
    for (std::size_t i = 0; i < channels.Phone.size(); ++i) b.Text(phones[i], channels.Phone[i]);
    b.Spin(spnGprsPeriod, channels.GprsPeriod, TKX4x::kGprsPeriodRange);
    b.Spin(spnGprsTry, channels.GprsTry, TKX4x::kGprsTryRange);
    b.Text(edtAPN, channels.Apn.Apn);
    b.Text(edtAPNUser, channels.Apn.User);
    b.Text(edtAPNPass, channels.Apn.Pass);
    QLineEdit* const ips[] = {edtIP1, edtIP2, edtIP3};
    QLineEdit* const ports[] = {edtPort1, edtPort2, edtPort3};
    static_assert(Servers <= std::size(ips), "the page has three server rows at most");
    for (std::size_t i = 0; i < Servers; ++i) {
      b.Text(ips[i], channels.Ip[i]);
      if constexpr (Ports) b.Text(ports[i], channels.Port[i]);
    }
  }

 private:
  QVBoxLayout* FPage = nullptr;
  std::string* FPin = nullptr;
};
