// The KX-22's card: hardware 6.x; firmware "2.1" is variant 1, with the
// object number and the internet option.
#include "editors/kx2x/kx22_config.h"
#include "editors/kx2x/kx2x_captions.h"

namespace {

TServe Serves(std::string_view hw, std::string_view sw) {
  if (!StartsWith(hw, '6')) return TServe::No();
  return TServe::In(sw == "2.1" ? 1 : 0);
}

// Both layouts know variants 0 and 1; any other editor variant is a device
// without the variant 1 members.
TLayoutVariants Layouts(int variant) {
  const int layout = variant == 1 ? 1 : 0;
  return {layout, layout};
}

}  // namespace

const TModelCard kKX22Card{
    .Name = "KX-22",
    .Serves = &Serves,
    .TypicalHw = "6.1",
    .TypicalSw = "2.1",
    .Layouts = &Layouts,
    .Create = &MakeModel<TKX22Config>,
    .Fixture = "kx22_full",
    .Captions = &KX22Captions,
};
