// KX-41 (hardware 9.x, firmware 0.x to 2.x): the configuration model.
// Data and rules; the image and file layouts live in kx41_image.cpp and
// kx41_json.cpp as descriptor tables.
#pragma once

#include <cstddef>
#include <string>

#include "editors/kx4x/kx4x_data.h"
#include "editors/model_base.h"

struct TKX41Data {
  std::string Pin = "9072";  // SIM PIN, Windows-1251; no control shows it
  // Three servers without ports, the third of which cannot be typed. The
  // image keeps addresses as texts: they start empty, as such an image reads.
  TKX4xChannels<3, false> Channels;
  bool Gprs = false;
  bool Remote = false;
  bool Line1 = true;
  bool Line2 = true;
  bool Power = false;
};

extern const TModelCard kKX41Card;

class TKX41Config : public TModelBase<TKX41Data> {
 public:
  static constexpr std::size_t kImageSize = 194;

  TKX41Config();

  // GPRS rule: the GPRS period, attempts, APN triple and the first two
  // addresses are editable exactly while GPRS is ticked.
  bool GprsControlsEnabled() const { return FData.Gprs; }

};
