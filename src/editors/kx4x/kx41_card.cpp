// The KX-41's card: hardware 9.x with firmware 0.x to 2.x. Hardware 9.10
// keeps its own variant, which changes nothing here.
#include "editors/kx4x/kx41_config.h"
#include "editors/kx4x/kx4x_captions.h"
#include "editors/kx4x/kx4x_card.h"

namespace {

TServe Serves(std::string_view hw, std::string_view sw) {
  if (!Kx4xHardware(hw) || !Kx41Firmware(sw)) return TServe::No();
  return NineTen(hw) ? NineTenVariant(sw) : TServe::In(0);
}

}  // namespace

const TModelCard kKX41Card{
    .Name = "KX-41",
    .Serves = &Serves,
    .TypicalHw = "9.3",
    .TypicalSw = "2.5",
    .Layouts = &FixedLayouts<0>,
    .Create = &MakeModel<TKX41Config>,
    .Fixture = "kx41_full",
    .Captions = &KX41Captions,
};
