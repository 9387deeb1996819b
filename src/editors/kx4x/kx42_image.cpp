// The 154-byte KX-42 configuration image.
#include "editors/kx4x/kx42_layout.h"
#include "editors/kx4x/kx4x_layout.h"

namespace {

using F = TImageField<TKX42Data>;
using C = TKX42Config;
using R = TKX4xRows<TKX42Data>;

// Byte 153 has two rows, told apart by their OnlyIn masks: the auto-restore count in layout
// variant 1 and a reserved byte in variant 0. Change one mask without the other and the byte is
// left uncovered or covered twice.
constexpr auto kFields =
    JoinRows(R::kHead, R::Gprs(),
             std::to_array<F>({
                 F::IPv4(136, KX_REF(Channels.Ip[2])),
                 F::Port16(140, KX_REF(Channels.Port[2]), TKX4x::kDefaultPort, "Порт сервера 3"),
             }),
             R::Counts(),
             std::to_array<F>({
                 F::Flag(149, KX_REF(Line2)),
                 F::Flag(150, KX_REF(Channels.VUser)),
                 F::Flag(151, KX_REF(Remote)),
                 F::Flag(152, KX_REF(Tamper)),
                 // Firmware without auto-restore may leave anything in its byte: the
                 // switch reads clear there, and the byte is written as 0.
                 F::SwitchableCountKeepingValue(153, 1, KX_REF(AutoRestore),
                                                KX_REF(AutoRestoreTime), C::kAutoRestoreRange)
                     .OnlyIn(VariantBit(1))
                     .ZeroedElsewhere(),
                 F::Reserved(153, 1).OnlyIn(VariantBit(0)),
             }));

constexpr TImageLayout<TKX42Data> kLayout{C::kImageSize, kFields};
// Two checks are enough because the card turns every editor variant above 0 into layout variant 1.
static_assert(kLayout.Tiles(0), "KX-42 rows must cover the 154 bytes once, without auto-restore");
static_assert(kLayout.Tiles(1), "KX-42 rows must cover the 154 bytes once, with auto-restore");

}  // namespace

// Both layout variants share one table and one size, so the argument selects nothing here; the
// masks on the byte 153 rows make the difference.
const TImageLayout<TKX42Data>& KX42ImageLayout(int /*layoutVariant*/) {
  return kLayout;
}
