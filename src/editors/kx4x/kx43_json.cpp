// The members of a KX-43 and KX-44 configuration file, in the order they are
// read: every member in every variant, hidden options included (what the
// variant's image has no bytes for, the model then sets as the image reads).
#include "editors/kx4x/kx43_layout.h"
#include "editors/kx4x/kx4x_layout.h"

namespace {

using J = TJsonField<TKX43Data>;
using C = TKX43Config;
using R = TKX4xRows<TKX43Data>;

constexpr TAddressRef<TKX43Data> kServers[] = {{KX_REF(Channels.Ip[0]), KX_REF(Channels.Port[0])},
                                               {KX_REF(Channels.Ip[1]), KX_REF(Channels.Port[1])}};
constexpr TRef<TKX43Data, bool> kShleifs[] = {KX_REF(Line1)};

constexpr auto kFields = JoinRows(
    R::kFileStart, std::to_array<J>({J::Bool("vuse", KX_REF(Voice))}),
    R::FileMiddle(kServers, kShleifs),
    std::to_array<J>({
        J::SwitchableInt("autorestore", KX_REF(AutoRestore), KX_REF(AutoRestoreTime),
                         C::kAutoRestoreRange),
        J::SwitchableInt("hideout", KX_REF(HideOut), KX_REF(HideOutTime), C::kHideOutRange),
        J::Bool("internet", KX_REF(GprsPublicTCP)),
        J::RawString("id", KX_REF(GprsObjectId)),
        // Variants without the DSC row keep the address they have.
        J::SwitchableIntKeepingValue("dscaddress", KX_REF(DscAddress), KX_REF(DscAddressValue),
                                     C::kDscAddressRange)
            .ReadOnlyIn(VariantRange(1, 3)),
        J::Int("opendoorgroup1", KX_REF(OpenDoorGroup1), C::kOpenDoorGroupRange),
        J::Int("opendoorgroup2", KX_REF(OpenDoorGroup2), C::kOpenDoorGroupRange),
    }));

constexpr TJsonLayout<TKX43Data> kLayout{kFields};

}  // namespace

const TJsonLayout<TKX43Data>& KX43JsonLayout() {
  return kLayout;
}
