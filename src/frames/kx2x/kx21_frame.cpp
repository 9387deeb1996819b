/*
 * Builds the KX-21 controls on top of the shared KX-2x frame and keeps them in step with the
 * model. A change in a zone list runs a model rule, after which the whole model is shown again and
 * the open and closed controls are worked out anew. Nothing is decided here: ApplyRules asks the
 * model whether a control is open.
 */
#include "frames/kx2x/kx21_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <span>

#include "ui/fields.h"

namespace {

using C = TKX21Config;

// The first `count` entries of `list`, unless the box holds them already.
void Offer(QComboBox* box, std::span<const char* const> list, int count) {
  // Equal counts are taken as equal lists, so a refill happens only when the number of entries
  // changes.
  if (box->count() == count) return;
  // clear and addItem move the current index; unblocked, those signals could run a zone rule in
  // the middle of a refill.
  const QSignalBlocker block(box);
  box->clear();
  for (int i = 0; i < count; ++i) box->addItem(Tr(list[std::size_t(i)]));
}

}  // namespace

TfrmKX21::TfrmKX21(QWidget* owner, IPrompts& prompts) : TfrmKX2x(owner, prompts) {
  setObjectName(QStringLiteral("frmKX21"));
  TKX21Data& d = FModel.Data();
  BuildParams(d, d.ZoneType, d.ZoneLine);
  chbSIMAdmin = FieldCheck(grpCommon, "chbSIMAdmin", d.SimAdmin);
  chbGuardError = FieldCheck(grpCommon, "chbGuardError", d.GuardError);
  AddToCommon({chbSIMAdmin, chbGuardError});
  BuildCodes(d.Codes);

  ShowModel();
  ApplyRules();
}

TBinder::TRule TfrmKX21::ZoneTypeRule(int zone) {
  if (zone != 0) return {};
  return [this] { cbxZoneType1Change(); };
}

TBinder::TRule TfrmKX21::ZoneLineRule(int zone) {
  return [this, zone] { cbxZoneUse1Change(zone); };
}

void TfrmKX21::PrepareControls() {
  const auto types = ZoneTypes();
  const auto uses = ZoneUses();
  Offer(cbxZoneType1, C::kZone1Types, int(std::size(C::kZone1Types)));
  for (int z = 0; z < 4; ++z) {
    // Zone 1 has a type list of its own, filled above, so the shared types start at index 1.
    if (z > 0) Offer(types[std::size_t(z)], C::kZoneTypes, FModel.TypeCount(z));
    Offer(uses[std::size_t(z)], C::kLineTypes, FModel.LineCount(z));
  }
}

void TfrmKX21::ApplyRules() {
  chbGPRSClick();
  spnDelayIn->setEnabled(FModel.DelaysEnabled());
  spnDelayOut->setEnabled(FModel.DelaysEnabled());
  spnMemory->setEnabled(FModel.MemoryEnabled());
  cbxZoneUse1->setEnabled(FModel.ZoneLine1Enabled());
  const auto types = ZoneTypes();
  for (int z = 0; z < 4; ++z) types[std::size_t(z)]->setEnabled(FModel.ZoneTypeEnabled(z));
}

void TfrmKX21::RuleChanged() {
  ShowModel();
  ApplyRules();
}

void TfrmKX21::cbxZoneType1Change() {
  FModel.Zone1TypeRule();
  RuleChanged();
}

void TfrmKX21::cbxZoneUse1Change(int zone) {
  FModel.LineRule(zone);
  RuleChanged();
}
