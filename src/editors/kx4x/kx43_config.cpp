#include "editors/kx4x/kx43_config.h"

#include <utility>

#include "editors/kx4x/kx43_layout.h"

TKX43Config::TKX43Config(TKX43Flavour flavour)
    : TModelBase(flavour == TKX43Flavour::KX44 ? kKX44Card : kKX43Card, &KX43ImageLayout,
                 &KX43JsonLayout),
      FFlavour(flavour) {}

const TKX43FlavourRow& TKX43Config::FlavourRow() const {
  return kKX43FlavourRows[static_cast<int>(FFlavour)];
}

bool TKX43Config::In(std::uint32_t mask) const {
  return InVariant(mask, Variant());
}

std::size_t TKX43Config::ImageSize() const {
  return ImageLayout().Size;
}

// What the variant's image lacks (the later options of the 170-byte image,
// the voice byte) starts as reading such an image gives it. A file may still
// set it: its controls are hidden in that variant and keep what the file
// held for the next file, as every hidden control does.
TKX43Data TKX43Config::Defaults() const {
  TKX43Data data;
  data.Voice = FlavourRow().VoiceAtInit;
  return data;
}

void TKX43Config::AfterInit() {
  VoiceClick();
}

// After reading, the rules run as the frame's handlers would on the loaded
// controls: the object number is cut, the forced voice channel ticked again.
// Settings the variant's image lacks keep travelling through files, as the
// hidden controls that show them do.
void TKX43Config::AfterImage() {
  GprsObjectIdChange();
  VoiceClick();
}

void TKX43Config::VoiceClick() {
  if (In(FlavourRow().VoiceForced)) FData.Voice = true;
}

void TKX43Config::HideOutClick() {
  FData.HideOutTime = kHideOutReset;
}

void TKX43Config::DscAddressClick() {
  FData.DscAddressValue = kDscAddressReset;
}

void TKX43Config::GprsObjectIdChange() {
  if (FData.GprsObjectId.size() > kObjectIdMaxLength) FData.GprsObjectId.resize(kObjectIdMaxLength);
}

bool TKX43Config::Visible(TKX43Control control) const {
  const TKX43FlavourRow& row = FlavourRow();
  switch (control) {
    case TKX43Control::Voice:
      return In(row.VoiceBox);
    case TKX43Control::VUserE000:
    case TKX43Control::AutoRestoreRow:
    case TKX43Control::AutoRestoreTime:
      return In(row.BasicOptions);
    case TKX43Control::HideOutRow:
    case TKX43Control::HideOutTime:
      return In(row.HideOutRow);
    case TKX43Control::DscRow:
    case TKX43Control::DscAddressValue:
      return In(row.DscRow);
    case TKX43Control::OpenDoorRows:
      return In(row.OpenDoorRows);
    case TKX43Control::Internet:
    case TKX43Control::ObjectId:
      return row.InternetShown;
    case TKX43Control::VoiceGroup:
    case TKX43Control::VoiceSettings:
    case TKX43Control::GprsSettings:
      break;
  }
  return true;
}

bool TKX43Config::Enabled(TKX43Control control) const {
  switch (control) {
    case TKX43Control::Voice:
    case TKX43Control::VoiceGroup:
      return FlavourRow().VoiceEditable;
    case TKX43Control::VoiceSettings:
    case TKX43Control::VUserE000:
      return FData.Voice;
    case TKX43Control::AutoRestoreTime:
      return FData.AutoRestore;
    case TKX43Control::HideOutTime:
      return FData.HideOut;
    case TKX43Control::DscAddressValue:
      return FData.DscAddress;
    case TKX43Control::GprsSettings:
    case TKX43Control::Internet:
      return FData.Gprs;
    case TKX43Control::ObjectId:
      return FData.Gprs && FData.GprsPublicTCP;
    case TKX43Control::AutoRestoreRow:
    case TKX43Control::HideOutRow:
    case TKX43Control::DscRow:
    case TKX43Control::OpenDoorRows:
      break;
  }
  return true;
}

bool TKX43Config::ShowsField(std::string_view /*key*/, const void* member) const {
  using K = TKX43Control;
  const std::pair<const void*, K> rows[] = {
      {&FData.Voice, K::Voice},
      {&FData.Channels.VUser, K::VUserE000},
      {&FData.Channels.E000, K::VUserE000},
      {&FData.AutoRestore, K::AutoRestoreRow},
      {&FData.AutoRestoreTime, K::AutoRestoreRow},
      {&FData.HideOut, K::HideOutRow},
      {&FData.HideOutTime, K::HideOutRow},
      {&FData.DscAddress, K::DscRow},
      {&FData.DscAddressValue, K::DscRow},
      {&FData.OpenDoorGroup1, K::OpenDoorRows},
      {&FData.OpenDoorGroup2, K::OpenDoorRows},
      {&FData.GprsPublicTCP, K::Internet},
      {&FData.GprsObjectId, K::ObjectId},
  };
  for (const auto& [field, control] : rows)
    if (field == member) return Visible(control);
  return true;
}
