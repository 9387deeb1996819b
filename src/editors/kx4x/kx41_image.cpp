// The 194-byte KX-41 configuration image.
#include "editors/kx4x/kx41_layout.h"
#include "editors/kx4x/kx4x_layout.h"

namespace {

using F = TImageField<TKX41Data>;
using C = TKX41Config;

constexpr auto kFields = JoinRows(
    TKX4xRows<TKX41Data>::kHead,
    std::to_array<F>({
        F::Flag(74, KX_REF(Channels.E000)),
        F::ApnTriple(75, 50, KX_REF(Channels.Apn), KX_REF(Gprs), "APN, пользователь и пароль"),
        F::Text(125, 16, KX_REF(Channels.Ip[0]), "IP 1"),
        F::Text(141, 16, KX_REF(Channels.Ip[1]), "IP 2"),
        F::Text(157, 16, KX_REF(Channels.Ip[2]), "IP 3"),
        F::Count8(173, KX_REF(Channels.GprsTry), TKX4x::kGprsTryRange),
        F::Count16(174, KX_REF(Channels.GprsPeriod), TKX4x::kGprsPeriodRange),
        F::Reserved(176, 1),
        F::Flag(177, KX_REF(Power)),
        F::Flag(178, KX_REF(Line1)),
        F::Flag(179, KX_REF(Line2)),
        F::Flag(180, KX_REF(Channels.VUser)),
        F::Flag(181, KX_REF(Remote)),
        F::Reserved(182, 12),
    }));

constexpr TImageLayout<TKX41Data> kLayout{C::kImageSize, kFields};
static_assert(kLayout.Tiles(), "KX-41 image rows must cover the 194 bytes once, in order");

}  // namespace

const TImageLayout<TKX41Data>& KX41ImageLayout(int /*layoutVariant*/) {
  return kLayout;
}
