// The 416-byte KX-81 configuration image; the KX-82 differs in two rows.
#include "editors/kx8x/kx81_layout.h"

namespace {

using F = TImageField<TKX81Data>;
using C = TKX81Config;

// Masks for OnlyIn. Bytes 0x13A and 0x19F each have two rows below, one per flavour, and the mask
// leaves one of them in force for a given layout variant.
constexpr std::uint32_t kOnlyKX81 = VariantBit(kKX81Variant);
constexpr std::uint32_t kOnlyKX82 = VariantBit(kKX82Variant);

// Takes a row's entry count from the item list itself, so a list that grows or shrinks carries its
// rows along. The cast turns the unsigned size into the int the rows are given.
constexpr int kCount(std::span<const char* const> items) {
  return static_cast<int>(items.size());
}

// The KX-81 numbers its keypads from 2. The KX-82 keeps "Отсутствует" as 0
// and also reads 1 so, and the keypads from 2 on.
constexpr int kKeypadBias = 2;
// Indexed by list entry, gives the byte to write: entry 1, "SATEL CA4", becomes 2 and entry 2,
// "SATEL CA6", becomes 3. The KX-81 bias gives these two keypads the same bytes from entries 0 and
// 1.
constexpr int kKX82KeypadCodes[] = {0, 2, 3};
// The way back, indexed by the byte read: 0 and 1 both give entry 0, 2 gives entry 1 and 3 gives
// entry 2. A change to the codes above needs the matching change here.
constexpr int kKX82KeypadEntries[] = {0, 0, 1, 2};
constexpr TCodeTable kKX82Keypads{kKX82KeypadCodes, kKX82KeypadEntries, 0};
// The GPRS protocols are numbered from 1.
constexpr int kProtocolGprsBias = 1;

// Each row starts where the one before it ends: the APN block at 0x078 takes 50 bytes, so the
// first phone sits at 0x0AA. Resizing a row therefore shifts every later offset. The 71 event
// codes from 0x158 end at 0x19E, which leaves one last byte, 0x19F, for the flavours to differ in.
constexpr F kFields[] = {
    F::IndexRecord(0x000, kKX81ZoneRecord<0>),
    F::IndexRecord(0x004, kKX81ZoneRecord<1>),
    F::IndexRecord(0x008, kKX81ZoneRecord<2>),
    F::IndexRecord(0x00C, kKX81ZoneRecord<3>),
    F::Reserved(0x010, 16),  // records 4 to 7: zones this device does not have
    F::IndexRecord(0x020, kKX81ZoneRecord<4>),
    F::IndexRecord(0x024, kKX81ZoneRecord<5>),
    F::Reserved(0x028, 24),
    F::Count16(0x040, KX_REF(GuardDelayOut), C::kGuardDelayOutRange),
    F::Count16(0x042, KX_REF(GuardDelayIn), C::kGuardDelayInRange),
    F::Count16(0x044, KX_REF(ShleifMemory), C::kShleifMemoryRange),
    F::Count16(0x046, KX_REF(ShleifJingle), C::kShleifJingleRange),
    F::HexNumber(0x048, 2, KX_REF(ID), "ID устройства"),
    F::Count8(0x04A, KX_REF(GprsPeriod), C::kGprsPeriodRange),
    F::Count8(0x04B, KX_REF(GsmPeriod), C::kGsmPeriodRange),
    F::IndexByte(0x04C, KX_REF(ZoneRes), kCount(C::kZoneResItems)),
    F::Count8(0x04D, KX_REF(NumCalls), C::kNumCallsRange),
    F::FlagIsOne(0x04E, KX_REF(GprsUse)),
    F::FlagIsOne(0x04F, KX_REF(PowerUse)),
    F::FlagIsOne(0x050, KX_REF(BattUse)),
    F::Reserved(0x051, 1),
    F::InvertedFlagIsOne(0x052, KX_REF(SilentKey)),  // the device stores "silent"
    F::FlagIsOne(0x053, KX_REF(TamperKey)),
    F::FlagIsOne(0x054, KX_REF(AlarmKey)),
    F::FlagIsOne(0x055, KX_REF(AlarmGSM)),
    F::FlagIsOne(0x056, KX_REF(AlarmTamper)),
    F::Count8(0x057, KX_REF(MinSiren), C::kMinSirenRange),
    F::Text(0x058, 16, KX_REF(IP[0]), "Основной IP адрес"),
    F::Text(0x068, 16, KX_REF(IP[1]), "Резервный IP адрес"),
    F::ApnTripleCompact(0x078, 50, KX_REF(Apn), "APN, пользователь и пароль"),
    F::Text(0x0AA, 16, KX_REF(Phone[0]), "Телефон ПЦН 1"),
    F::Text(0x0BA, 16, KX_REF(Phone[1]), "Телефон ПЦН 2"),
    F::Text(0x0CA, 16, KX_REF(Phone[2]), "Телефон ПЦН 3"),
    F::Text(0x0DA, 16, KX_REF(Phone[3]), "Телефон ПЦН 4"),
    F::Text(0x0EA, 16, KX_REF(AdminPhone[0]), "Телефон администратора 1"),
    F::Text(0x0FA, 16, KX_REF(AdminPhone[1]), "Телефон администратора 2"),
    F::Text(0x10A, 8, KX_REF(AdminLock), "Блокирование"),
    F::Text(0x112, 8, KX_REF(AdminUnLock), "Разблокирование"),
    F::Text(0x11A, 8, KX_REF(AdminTest), "Тестирование"),
    F::Text(0x122, 8, KX_REF(AdminGuard), "Постановка в охрану"),
    F::Text(0x12A, 16, KX_REF(AdminMemoryFix), "Восстановление"),
    F::BiasedIndexByte(0x13A, KX_REF(KeyType), kCount(C::kKeyTypeItems), kKeypadBias)
        .OnlyIn(kOnlyKX81),
    F::CodedIndex(0x13A, KX_REF(KeyType), kKX82Keypads, "kbdType").OnlyIn(kOnlyKX82),
    F::IndexByte(0x13B, KX_REF(Protocol), kCount(C::kProtocolItems)),
    F::BiasedIndexByte(0x13C, KX_REF(ProtocolGPRS), kCount(C::kProtocolGPRSItems),
                       kProtocolGprsBias),
    F::Text(0x13D, 7, KX_REF(Pin), "PIN"),
    F::Count16(0x144, KX_REF(PortServer[0]), C::kPortServerRange),
    F::Count16(0x146, KX_REF(PortServer[1]), C::kPortServerRange),
    F::Reserved(0x148, 16),
    F::EventCodeRun(0x158, KX_REF(Codes), 0, C::kEventCodeCount),
    F::Reserved(0x19F, 1).OnlyIn(kOnlyKX81),
    F::FlagIsOne(0x19F, KX_REF(Squawk)).OnlyIn(kOnlyKX82),
};

constexpr TImageLayout<TKX81Data> kLayout{C::kImageSize, kFields};
// Checked for each variant separately, because a gap or overlap can exist in one flavour alone. A
// row at 0x13A that lost its OnlyIn would stop the build here.
static_assert(kLayout.Tiles(kKX81Variant), "KX-81 rows must cover the 416 bytes once, in order");
static_assert(kLayout.Tiles(kKX82Variant), "KX-82 rows must cover the 416 bytes once, in order");
// Every entry of the KX-82 keypad list needs a byte of its own to be written as.
static_assert(std::size(kKX82KeypadCodes) == std::size(C::kKeyTypeItemsKX82));

}  // namespace

// The argument goes unused because one table holds both flavours; TModelBase passes the variant
// again to Read, Write and ClearAbsent, which is where it counts. The parameter stays so that the
// function fits TImageLayoutOf.
const TImageLayout<TKX81Data>& KX81ImageLayout(int /*layoutVariant*/) {
  return kLayout;
}
