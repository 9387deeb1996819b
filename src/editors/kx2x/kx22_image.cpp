// The KX-22 configuration image: 300 bytes, and 309 in variant 1, which adds
// the internet option and the object number at the end.
#include "editors/kx2x/kx22_layout.h"
#include "editors/kx2x/kx2x_layout.h"

namespace {

using F = TImageField<TKX22Data>;
using C = TKX22Config;
using R = TKX2xRows<TKX22Config, TKX22Data>;

constexpr std::uint32_t kVariant1 = VariantBit(1);

// The protocol byte: 3 asks for the short protocol, 4 for the full one.
constexpr int kShortProtocol = 3;
constexpr int kFullProtocol = 4;

// Event-code rows (0-based) by the list's key rule: row 2n arms with key n,
// row 2n + 1 disarms with it; their bytes run from 89 and from 111.
constexpr F ArmKey(std::size_t n) {
  return F::EventCode(88 + n, KX_REF(Codes), 2 * n);
}
constexpr F DisarmKey(std::size_t n) {
  return F::EventCode(110 + n, KX_REF(Codes), 2 * n + 1);
}
// Key slot N (from 1) holds the key's six bytes.
template <std::size_t N>
constexpr F KeySlot() {
  return F::HexBytes(210 + 6 * N, 6, KX_REF(Keys[N - 1]));
}

constexpr auto kSettings = std::to_array<F>({
    F::Text(0, 5, KX_REF(Pin), "PIN"),
    F::FlagUnless<kShortProtocol, kFullProtocol>(5, KX_REF(Tones)),
    F::Count8(6, KX_REF(Memory), C::kMemoryRange),
    F::Flag(7, KX_REF(Outstate)),
    F::Flag(8, KX_REF(Gprs)),
    F::Count8(9, KX_REF(Try), C::kTryRange),
    F::Count8(10, KX_REF(Period), C::kPeriodRange),
    F::Flag(11, KX_REF(SmsAdmin)),
    F::Count8(12, KX_REF(DelayIn), C::kDelayInRange),
    F::Count8(13, KX_REF(DelayOut), C::kDelayOutRange),
    F::CodedIndex(14, KX_REF(ZoneType[0]), kKX2xZoneTable, "zonetype[0]"),
    F::CodedIndex(15, KX_REF(ZoneLine[0]), kKX2xLineTable, "zoneuse[0]"),
    F::CodedIndex(16, KX_REF(ZoneType[1]), kKX2xZoneTable, "zonetype[1]"),
    F::CodedIndex(17, KX_REF(ZoneLine[1]), kKX2xLineTable, "zoneuse[1]"),
    F::CodedIndex(18, KX_REF(ZoneType[2]), kKX2xZoneTable, "zonetype[2]"),
    F::CodedIndex(19, KX_REF(ZoneLine[2]), kKX2xLineTable, "zoneuse[2]"),
    // The tamper input is a fourth zone pair: on is "Круглосуточная" with a
    // closed line.
    F::FlagPair(20, KX_REF(Tamper)),
    F::Reserved(22, 1),
    F::Flag(23, KX_REF(Bat)),
    F::Reserved(24, 1),
    F::Flag(25, KX_REF(Power)),
});

// Bytes 82-125 hold an alarm block and a restore block of 22 bytes each,
// then four events alone; each byte names its row (0-based).
constexpr auto kCodesAndGprs = std::to_array<F>({
    F::EventCode(82, KX_REF(Codes), 30),  // zone 1 alarm
    F::EventCode(83, KX_REF(Codes), 32),  // zone 2 alarm
    F::EventCode(84, KX_REF(Codes), 34),  // zone 3 alarm
    F::EventCode(85, KX_REF(Codes), 36),  // tamper alarm
    F::EventCode(86, KX_REF(Codes), 40),  // battery low
    F::EventCode(87, KX_REF(Codes), 38),  // mains failure
    F::EventCode(88, KX_REF(Codes), 43),  // guard restored
    ArmKey(1),
    ArmKey(2),
    ArmKey(3),
    ArmKey(4),
    ArmKey(5),
    ArmKey(6),
    ArmKey(7),
    ArmKey(8),
    ArmKey(9),
    ArmKey(10),
    ArmKey(11),
    ArmKey(12),
    ArmKey(13),
    ArmKey(14),
    F::Reserved(103, 1),
    F::EventCode(104, KX_REF(Codes), 31),  // zone 1 restore
    F::EventCode(105, KX_REF(Codes), 33),  // zone 2 restore
    F::EventCode(106, KX_REF(Codes), 35),  // zone 3 restore
    F::EventCode(107, KX_REF(Codes), 37),  // tamper restore
    F::EventCode(108, KX_REF(Codes), 41),  // battery restored
    F::EventCode(109, KX_REF(Codes), 39),  // mains restored
    F::EventCode(110, KX_REF(Codes), 42),  // remote arming
    DisarmKey(1),
    DisarmKey(2),
    DisarmKey(3),
    DisarmKey(4),
    DisarmKey(5),
    DisarmKey(6),
    DisarmKey(7),
    DisarmKey(8),
    DisarmKey(9),
    DisarmKey(10),
    DisarmKey(11),
    DisarmKey(12),
    DisarmKey(13),
    DisarmKey(14),
    F::Reserved(125, 1),
    F::EventCode(126, KX_REF(Codes), 0),   // power on
    F::EventCode(127, KX_REF(Codes), 45),  // failed arming
    F::EventCode(128, KX_REF(Codes), 1),   // periodic test
    F::EventCode(129, KX_REF(Codes), 44),  // early opening
    F::Flag(130, KX_REF(Beep)),
    F::Flag(131, KX_REF(Squawk)),
    F::Count8(132, KX_REF(GprsTry), C::kGprsTryRange),
    F::Count8(133, KX_REF(GprsPeriod), C::kGprsPeriodRange),
});
constexpr auto kKeysAndVariant1 = std::to_array<F>({
    KeySlot<1>(),
    KeySlot<2>(),
    KeySlot<3>(),
    KeySlot<4>(),
    KeySlot<5>(),
    KeySlot<6>(),
    KeySlot<7>(),
    KeySlot<8>(),
    KeySlot<9>(),
    KeySlot<10>(),
    KeySlot<11>(),
    KeySlot<12>(),
    KeySlot<13>(),
    KeySlot<14>(),
    // A variant 0 device has neither: they read as off and empty.
    F::Flag(300, KX_REF(PublicTcp)).OnlyIn(kVariant1).ZeroedElsewhere(),
    F::Text(301, 8, KX_REF(ObjectId), "Объект").OnlyIn(kVariant1).ZeroedElsewhere(),
});

constexpr auto kFields =
    JoinRows(kSettings, R::Phones(26), kCodesAndGprs, R::Servers(134), kKeysAndVariant1);

constexpr TImageLayout<TKX22Data> kLayouts[] = {{C::kImageSize, kFields},
                                                {C::kImageSizeVariant1, kFields}};
static_assert(kLayouts[0].Tiles(0), "KX-22 rows must cover the 300 bytes once, in order");
static_assert(kLayouts[1].Tiles(1), "KX-22 variant 1 rows must cover the 309 bytes once, in order");

}  // namespace

const TImageLayout<TKX22Data>& KX22ImageLayout(int variant) {
  return kLayouts[variant == 1 ? 1 : 0];
}
