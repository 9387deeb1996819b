#include "editors/kx4x/kx42_config.h"

#include "editors/kx4x/kx42_layout.h"

namespace {

// The image layout's variant for the editor variant.
int ImageVariant(bool autoRestore) {
  return autoRestore ? 1 : 0;
}

}  // namespace

void TKX42Config::Init(int variant) {
  FVariant = variant;
  FData = TKX42Data{};
}

void TKX42Config::FromDevice(const std::string& image) {
  KX42ImageLayout().Read(image, FData, ImageVariant(AutoRestoreOffered()));
  GPRSClick();
}

std::string TKX42Config::ToDevice() {
  return KX42ImageLayout().Write(FData, ImageVariant(AutoRestoreOffered()));
}

bool TKX42Config::FromJson(const std::string& text) {
  if (!KX42JsonLayout().Read(text, FData, FJsonError, FVariant)) return false;
  GPRSClick();
  return true;
}

std::string TKX42Config::ToJson() {
  return KX42JsonLayout().Write(FData, FVariant);
}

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
