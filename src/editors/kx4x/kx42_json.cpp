// The members of a KX-42 configuration file, in the order they are written.
#include "editors/kx4x/kx42_layout.h"
#include "editors/kx4x/kx4x_layout.h"

namespace {

using J = TJsonField<TKX42Data>;
using C = TKX42Config;
using R = TKX4xRows<TKX42Data>;

constexpr TAddressRef<TKX42Data> kServers[] = {{KX_REF(Channels.Ip[0]), KX_REF(Channels.Port[0])},
                                               {KX_REF(Channels.Ip[1]), KX_REF(Channels.Port[1])},
                                               {KX_REF(Channels.Ip[2]), KX_REF(Channels.Port[2])}};
constexpr TRef<TKX42Data, bool> kShleifs[] = {KX_REF(Line1), KX_REF(Line2)};

constexpr auto kFields =
    JoinRows(R::kFileStart, R::FileMiddle(kServers, kShleifs),
             std::to_array<J>({
                 // Always written; read only by firmware 4.x (variant 1), the one
                 // variant whose files carry auto-restore set on purpose.
                 J::SwitchableIntKeepingValue("autorestore", KX_REF(AutoRestore),
                                              KX_REF(AutoRestoreTime), C::kAutoRestoreRange)
                     .ReadOnlyIn(VariantBit(1)),
             }));

constexpr TJsonLayout<TKX42Data> kLayout{kFields};

}  // namespace

const TJsonLayout<TKX42Data>& KX42JsonLayout() {
  return kLayout;
}
