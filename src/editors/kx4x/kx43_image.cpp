// The KX-43 and KX-44 configuration image: one table, three shapes.
#include "editors/kx4x/kx43_layout.h"
#include "editors/kx4x/kx4x_layout.h"

namespace {

using F = TImageField<TKX43Data>;
using C = TKX43Config;
using R = TKX4xRows<TKX43Data>;

// Rows from byte 170 exist in the 190- and 192-byte shapes only. A shorter
// image reads them as zeros: switches clear, times at their minimum.
constexpr std::uint32_t kLong = VariantBit(kKX43Long) | VariantBit(kKX43Voice);
// These masks count shapes, not editor variants: shape 2 is the 192-byte image, while editor
// variant 2 of the KX-43 takes the 190-byte one.
constexpr std::uint32_t kVoice = VariantBit(kKX43Voice);

constexpr TRef<TKX43Data, int> kOpenDoorGroups[] = {KX_REF(OpenDoorGroup1), KX_REF(OpenDoorGroup2)};

// The entry-zone row at 174 has to reach byte 189, because the next row starts at 190 and the long
// shape must tile; its 8 is therefore not a length in bytes.
constexpr auto kFields = JoinRows(
    R::kHead, R::Gprs(), std::to_array<F>({F::Reserved(136, 6)}), R::Counts(),
    std::to_array<F>({
        F::Flag(149, KX_REF(Channels.VUser)),
        F::Flag(150, KX_REF(Remote)),
        F::Flag(151, KX_REF(Tamper)),
        F::SwitchableCount(152, 1, KX_REF(AutoRestore), KX_REF(AutoRestoreTime),
                           C::kAutoRestoreRange),
        F::Flag(153, KX_REF(GprsPublicTCP)),
        F::Text(154, 16, KX_REF(GprsObjectId), "Объект"),
        F::Reserved(170, 1).OnlyIn(kLong),
        F::SwitchableCount(171, 1, KX_REF(DscAddress), KX_REF(DscAddressValue), C::kDscAddressRange)
            .OnlyIn(kLong)
            .ZeroedElsewhere(),
        F::SwitchableCount(172, 2, KX_REF(HideOut), KX_REF(HideOutTime), C::kHideOutRange)
            .OnlyIn(kLong)
            .ZeroedElsewhere(),
        F::GroupZonePairs(174, 8, kOpenDoorGroups, C::kOpenDoorGroupRange)
            .OnlyIn(kLong)
            .ZeroedElsewhere(),
        F::Flag(190, KX_REF(Voice)).OnlyIn(kVoice).ZeroedElsewhere(),
        F::Reserved(191, 1).OnlyIn(kVoice),
    }));

// Indexed by TKX43Shape, so the entries must keep the order of that enum. The shapes differ only
// in size here; the rows' masks do the rest.
constexpr TImageLayout<TKX43Data> kLayouts[] = {
    {C::kShortImageSize, kFields}, {C::kImageSize, kFields}, {C::kVoiceImageSize, kFields}};
static_assert(kLayouts[kKX43Short].Tiles(kKX43Short), "rows must cover the 170 bytes once");
static_assert(kLayouts[kKX43Long].Tiles(kKX43Long), "rows must cover the 190 bytes once");
static_assert(kLayouts[kKX43Voice].Tiles(kKX43Voice), "rows must cover the 192 bytes once");

// Every variant the main window gives, with its image length.
constexpr bool LengthIs(TKX43Flavour flavour, int variant, std::size_t size) {
  // Takes the same path as the cards: flavour to row, row and variant to shape, shape to size.
  return kLayouts[KX43Shape(kKX43FlavourRows[static_cast<int>(flavour)], variant)].Size == size;
}
// These are the variants ServesKX43 can give. Variant 20 falls just below the voice byte's range
// of 21 to 31 and stays at 190 bytes; 21 is inside it and gets 192.
static_assert(LengthIs(TKX43Flavour::KX43, 0, 170) && LengthIs(TKX43Flavour::KX43, 1, 190) &&
              LengthIs(TKX43Flavour::KX43, 2, 190) && LengthIs(TKX43Flavour::KX43, 3, 192) &&
              LengthIs(TKX43Flavour::KX43, 20, 190) && LengthIs(TKX43Flavour::KX43, 21, 192));
// Variant 21 differs from the KX-43's: the KX-44's voice byte mask holds variant 3 alone, so 21
// falls through to the long shape.
static_assert(LengthIs(TKX43Flavour::KX44, 2, 190) && LengthIs(TKX43Flavour::KX44, 3, 192) &&
              LengthIs(TKX43Flavour::KX44, 0, 170) && LengthIs(TKX43Flavour::KX44, 21, 190));

}  // namespace

// Expects a shape from KX43Shape, not an editor variant: the value indexes the array directly and
// only 0 to 2 are valid.
const TImageLayout<TKX43Data>& KX43ImageLayout(int shape) {
  return kLayouts[shape];
}
