// The 186-byte KX-21 configuration image.
#include "editors/kx2x/kx21_layout.h"
#include "editors/kx2x/kx2x_layout.h"

namespace {

using F = TImageField<TKX21Data>;
using C = TKX21Config;
using R = TKX2xRows<TKX21Config, TKX21Data>;

// Zone types share one numbering: 1 around the clock, 2 burglary,
// 3 walk-through, 4 entry, 5-7 the arming kinds zone 1 alone can take.
// Zone 1 reads every code below 5 as around the clock.
constexpr int kZone1Codes[] = {1, 5, 6, 7};
constexpr int kZone1Entries[] = {0, 0, 0, 0, 0, 1, 2, 3};
constexpr TCodeTable kZone1Table{kZone1Codes, kZone1Entries, 0};

constexpr auto kSettings = std::to_array<F>({
    F::Text(0, 5, KX_REF(Pin), "PIN"),
    F::Flag(5, KX_REF(GuardError)),
    F::Count8(6, KX_REF(Memory), C::kMemoryRange),
    F::Flag(7, KX_REF(SimAdmin)),
    F::Flag(8, KX_REF(Gprs)),
    F::Count8(9, KX_REF(Try), C::kTryRange),
    F::Count8(10, KX_REF(Period), C::kPeriodRange),
    F::Flag(11, KX_REF(SmsAdmin)),
    F::CodedIndex(12, KX_REF(ZoneLine[0]), kKX2xLineTable, "zoneuse[0]"),
    F::CodedIndex(13, KX_REF(ZoneLine[1]), kKX2xLineTable, "zoneuse[1]"),
    F::CodedIndex(14, KX_REF(ZoneLine[2]), kKX2xLineTable, "zoneuse[2]"),
    F::CodedIndex(15, KX_REF(ZoneLine[3]), kKX2xLineTable, "zoneuse[3]"),
    F::Flag(16, KX_REF(Bat)),
    F::Flag(17, KX_REF(Power)),
    F::Count8(18, KX_REF(DelayIn), C::kDelayInRange),
    F::Count8(19, KX_REF(DelayOut), C::kDelayOutRange),
    F::CodedIndex(20, KX_REF(ZoneType[0]), kZone1Table, "zonetype[0]"),
    F::CodedIndex(21, KX_REF(ZoneType[1]), kKX2xZoneTable, "zonetype[1]"),
    F::CodedIndex(22, KX_REF(ZoneType[2]), kKX2xZoneTable, "zonetype[2]"),
    F::CodedIndex(23, KX_REF(ZoneType[3]), kKX2xZoneTable, "zonetype[3]"),
});

// Bytes 80-99 hold the alarm halves of eight event pairs, then their restore
// halves, then four events alone; the list shows them in another order, so
// each byte names its row (0-based).
constexpr auto kCodesAndGprs = std::to_array<F>({
    F::EventCode(80, KX_REF(Codes), 4),   // zone 1 alarm
    F::EventCode(81, KX_REF(Codes), 6),   // zone 2 alarm
    F::EventCode(82, KX_REF(Codes), 8),   // zone 3 alarm
    F::EventCode(83, KX_REF(Codes), 10),  // zone 4 alarm
    F::EventCode(84, KX_REF(Codes), 14),  // battery low
    F::EventCode(85, KX_REF(Codes), 12),  // mains failure
    F::EventCode(86, KX_REF(Codes), 17),  // guard restored
    F::EventCode(87, KX_REF(Codes), 2),   // arming
    F::EventCode(88, KX_REF(Codes), 5),   // zone 1 restore
    F::EventCode(89, KX_REF(Codes), 7),   // zone 2 restore
    F::EventCode(90, KX_REF(Codes), 9),   // zone 3 restore
    F::EventCode(91, KX_REF(Codes), 11),  // zone 4 restore
    F::EventCode(92, KX_REF(Codes), 15),  // battery restored
    F::EventCode(93, KX_REF(Codes), 13),  // mains restored
    F::EventCode(94, KX_REF(Codes), 16),  // remote arming
    F::EventCode(95, KX_REF(Codes), 3),   // disarming
    F::EventCode(96, KX_REF(Codes), 0),   // power on
    F::EventCode(97, KX_REF(Codes), 19),  // failed arming
    F::EventCode(98, KX_REF(Codes), 1),   // periodic test
    F::EventCode(99, KX_REF(Codes), 18),  // early opening
    F::Flag(100, KX_REF(Beep)),
    F::Reserved(101, 1),
    F::Count8(102, KX_REF(GprsTry), C::kGprsTryRange),
    F::Count8(103, KX_REF(GprsPeriod), C::kGprsPeriodRange),
});

constexpr auto kFields = JoinRows(kSettings, R::Phones(24), kCodesAndGprs, R::Servers(104));

constexpr TImageLayout<TKX21Data> kLayout{C::kImageSize, kFields};
static_assert(kLayout.Tiles(), "KX-21 image rows must cover the 186 bytes once, in order");

}  // namespace

const TImageLayout<TKX21Data>& KX21ImageLayout(int /*layoutVariant*/) {
  return kLayout;
}
