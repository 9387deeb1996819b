// The KX-21's card: hardware 5.x, one behaviour for every firmware.
#include "editors/kx2x/kx21_config.h"
#include "editors/kx2x/kx2x_captions.h"

namespace {

TServe Serves(std::string_view hw, std::string_view /*sw*/) {
  return StartsWith(hw, '5') ? TServe::In(0) : TServe::No();
}

}  // namespace

const TModelCard kKX21Card{
    .Name = "KX-21",
    .Serves = &Serves,
    .TypicalHw = "5.2",
    .TypicalSw = "1.3",
    .Layouts = &FixedLayouts<0>,
    .Create = &MakeModel<TKX21Config>,
    .Fixture = "kx21_full",
    .Captions = &KX21Captions,
};
