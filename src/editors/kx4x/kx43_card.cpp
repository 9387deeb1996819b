// The cards of the KX-43 (hardware 9.x but 9.10, firmware 5.x) and of its
// flavour the KX-44 (hardware 9.10 wherever neither the KX-41 nor the KX-42
// takes the firmware). Their images take one of three shapes by flavour and
// variant; their files follow the editor variant.
#include "editors/kx4x/kx43_config.h"
#include "editors/kx4x/kx43_layout.h"
#include "editors/kx4x/kx4x_captions.h"
#include "editors/kx4x/kx4x_card.h"

namespace {

// Firmware "5.5" is variant 1; the others by their minor number.
TServe ServesKX43(std::string_view hw, std::string_view sw) {
  if (!Kx4xHardware(hw) || NineTen(hw) || !StartsWith(sw, '5')) return TServe::No();
  if (sw == "5.5") return TServe::In(1);
  const std::optional<int> minor = FirmwareMinor(sw);
  if (!minor) return {TServe::Unreadable};
  if (*minor >= 25) return TServe::In(21);
  if (*minor >= 20) return TServe::In(20);
  if (*minor >= 9) return TServe::In(3);
  if (*minor >= 6) return TServe::In(2);
  return TServe::In(0);
}

TServe ServesKX44(std::string_view hw, std::string_view sw) {
  if (!NineTen(hw) || Kx41Firmware(sw) || Kx42Firmware(sw)) return TServe::No();
  return NineTenVariant(sw);
}

template <TKX43Flavour flavour>
TLayoutVariants Layouts(int variant) {
  return {KX43Shape(kKX43FlavourRows[static_cast<int>(flavour)], variant), variant};
}

}  // namespace

const TModelCard kKX43Card{
    .Name = "KX-43",
    .Serves = &ServesKX43,
    .TypicalHw = "9.3",
    .TypicalSw = "5.12",
    .Layouts = &Layouts<TKX43Flavour::KX43>,
    .Create = &MakeModel<TKX43Config, TKX43Flavour::KX43>,
    .Fixture = "kx43_full",
    .Captions = &KX43Captions,
};

const TModelCard kKX44Card{
    .Name = "KX-44",
    .Serves = &ServesKX44,
    .TypicalHw = "9.10",
    .TypicalSw = "5.9",
    .Layouts = &Layouts<TKX43Flavour::KX44>,
    .Create = &MakeModel<TKX43Config, TKX43Flavour::KX44>,
    .Fixture = "kx44_full",
    .Captions = &KX43Captions,
};
