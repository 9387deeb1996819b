// The cards of the KX-81 (hardware 7.x) and of its flavour the KX-82
// (firmware "1.4"). Each flavour has a layout variant of its own, whatever
// the editor variant.
#include "editors/kx8x/kx81_captions.h"
#include "editors/kx8x/kx81_config.h"
#include "editors/kx8x/kx81_layout.h"

namespace {

template <bool kx82>
TServe Serves(std::string_view hw, std::string_view sw) {
  return StartsWith(hw, '7') && (sw == "1.4") == kx82 ? TServe::In(0) : TServe::No();
}

}  // namespace

const TModelCard kKX81Card{
    .Name = "KX-81",
    .Serves = &Serves<false>,
    .TypicalHw = "7.5",
    .TypicalSw = "2.4",
    .Layouts = &FixedLayouts<kKX81Variant>,
    .Create = &MakeModel<TKX81Config, TKX81Flavour::KX81>,
    .Fixture = "kx81_full",
    .Captions = &KX81Captions,
};

const TModelCard kKX82Card{
    .Name = "KX-82",
    .Serves = &Serves<true>,
    .TypicalHw = "7.5",
    .TypicalSw = "1.4",
    .Layouts = &FixedLayouts<kKX82Variant>,
    .Create = &MakeModel<TKX81Config, TKX81Flavour::KX82>,
    .Fixture = "kx82_full",
    .Captions = &KX81Captions,
};
