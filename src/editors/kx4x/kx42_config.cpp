/*
 * Decides, from the editor variant and the loaded data, which KX-42 controls show and which accept
 * input; the image and file layouts are handed to the base class by the constructor.
 */
#include "editors/kx4x/kx42_config.h"

#include "editors/kx4x/kx42_layout.h"

TKX42Config::TKX42Config() : TModelBase(kKX42Card, &KX42ImageLayout, &KX42JsonLayout) {}

bool TKX42Config::Visible(TKX42Control control) const {
  switch (control) {
    case TKX42Control::AutoRestoreRow:
    case TKX42Control::AutoRestoreTime:
      return AutoRestoreOffered();
    case TKX42Control::GprsSettings:
    case TKX42Control::Server3:
      break;
  }
  return true;
}

bool TKX42Config::Enabled(TKX42Control control) const {
  switch (control) {
    case TKX42Control::AutoRestoreTime:
      return FData.AutoRestore;
    case TKX42Control::GprsSettings:
      return FData.Gprs;
    case TKX42Control::Server3:
      return false;
    case TKX42Control::AutoRestoreRow:
      break;
  }
  return true;
}

bool TKX42Config::ShowsField(std::string_view /*key*/, const void* member) const {
  // The member is recognised by its address, so the switch and its time share one answer: variant
  // 0 hides both, variant 1 shows both.
  if (member == &FData.AutoRestore || member == &FData.AutoRestoreTime)
    return Visible(TKX42Control::AutoRestoreRow);
  return true;
}
