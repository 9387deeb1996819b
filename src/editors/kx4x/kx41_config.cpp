#include "editors/kx4x/kx41_config.h"

#include "editors/kx4x/kx41_layout.h"

const TImageLayout<TKX41Data>& TKX41Config::ImageLayout() const {
  return KX41ImageLayout();
}

const TJsonLayout<TKX41Data>& TKX41Config::FileLayout() const {
  return KX41JsonLayout();
}
