// TfrmKX22: the editor frame of the KX-22 (hardware 6.x).
#pragma once

#include "editors/kx2x/kx22_config.h"
#include "frames/kx2x/kx2x_frame.h"

class QLabel;
class QTableWidget;

// The shared KX-2x frame plus three zones whose lists never change, the
// tamper input and its other boxes, the variant 1 internet option and object
// number, and the page "Ключи" filled from the device's key notifications.
class TfrmKX22 : public TfrmKX2x {
  Q_OBJECT
 public:
  TfrmKX22(QWidget* owner, IPrompts& prompts);

  const TKX22Config& Model() const { return FModel; }

  QCheckBox* chbOutstate;
  QCheckBox* chbTamper;
  QCheckBox* chkTones;
  QCheckBox* chbSquawk;
  QCheckBox* chkPublicTCP;
  QLabel* lblObjectId;
  QLineEdit* edtObjectId;

  QWidget* tabKeys;
  QTableWidget* lstKeys;  // 14 lines, numbered 1 to 14
  QPushButton* btnKeyDelete;

  // A key notification: a known key selects its line; a new one is offered
  // the empty lines, or the technician learns that the list is full.
  void KeyEvent(const std::string& key) override;
  void btnKeyDeleteClick();

 protected:
  IKXConfig& Config() override { return FModel; }
  bool GprsOn() const override { return FModel.GprsControlsEnabled(); }
  void InitControls(int variant) override;
  void ModelLoaded() override { chbGPRSClick(); }
  void TakePendingEdit() override;
  bool eventFilter(QObject* watched, QEvent* event) override;  // Delete in lstKeys

 private:
  TKX22Config FModel;
};
