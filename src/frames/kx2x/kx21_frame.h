// TfrmKX21: the editor frame of the KX-21 (hardware 5.x).
#pragma once

#include "editors/kx2x/kx21_config.h"
#include "frames/kx2x/kx2x_frame.h"

// The shared KX-2x frame plus its four zones, the SIM and alarm-arming boxes
// and the zone rules. The rules that change data live in the model; the frame
// only shows what they leave: list contents, open and closed controls.
class TfrmKX21 : public TfrmKX2x {
  Q_OBJECT
 public:
  TfrmKX21(QWidget* owner, IPrompts& prompts);

  const TKX21Config& Model() const { return FModel; }

  QCheckBox* chbSIMAdmin;
  QCheckBox* chbGuardError;

  // The zone 1 type rule.
  void cbxZoneType1Change();
  // The line rule of zone `zone` (0 to 3).
  void cbxZoneUse1Change(int zone);

 protected:
  IKXConfig& Config() override { return FModel; }
  bool GprsOn() const override { return FModel.GprsControlsEnabled(); }
  void PrepareControls() override;
  // Zone 1's type list runs the zone 1 type rule, every line list its line rule.
  TBinder::TRule ZoneTypeRule(int zone) override;
  TBinder::TRule ZoneLineRule(int zone) override;
  void InitControls(int) override { ApplyRules(); }
  void ModelLoaded() override { ApplyRules(); }

 private:
  // Which controls are open, from the model's state.
  void ApplyRules();
  // After a rule changed the model: show all of it again.
  void RuleChanged();

  TKX21Config FModel;
};
