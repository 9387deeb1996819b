// The KX-42's card: hardware 9.x with firmware 3.x (variant 0) or 4.x
// (variant 1); hardware 9.10 keeps its own variant for 3.x. Every variant
// above 0 has zone auto-restore in its image; files read it in variant 1
// alone, so the file layout takes the editor variant as it is.
#include "editors/kx4x/kx42_config.h"
#include "editors/kx4x/kx4x_captions.h"
#include "editors/kx4x/kx4x_card.h"

namespace {

TServe Serves(std::string_view hw, std::string_view sw) {
  if (!Kx4xHardware(hw) || !Kx42Firmware(sw)) return TServe::No();
  if (NineTen(hw)) {
    const TServe nineTen = NineTenVariant(sw);
    if (nineTen.Answer != TServe::Served || StartsWith(sw, '3')) return nineTen;
  }
  return TServe::In(StartsWith(sw, '4') ? 1 : 0);
}

TLayoutVariants Layouts(int variant) {
  return {variant > 0 ? 1 : 0, variant};
}

}  // namespace

const TModelCard kKX42Card{
    .Name = "KX-42",
    .Serves = &Serves,
    .TypicalHw = "9.3",
    .TypicalSw = "4.1",
    .Layouts = &Layouts,
    .Create = &MakeModel<TKX42Config>,
    .Fixture = "kx42_full",
    .Captions = &KX42Captions,
};
