// The keys of a KX-81 configuration file, in the order they are written; the
// KX-82 numbers its keypads its own way and adds "isSquawk".
#include "editors/kx8x/kx81_layout.h"

namespace {

using J = TJsonField<TKX81Data>;
using C = TKX81Config;
using TText = TRef<TKX81Data, std::string>;
using TNumber = TRef<TKX81Data, int>;

constexpr std::uint32_t kOnlyKX81 = VariantBit(kKX81Variant);
constexpr std::uint32_t kOnlyKX82 = VariantBit(kKX82Variant);

constexpr int kCount(std::span<const char* const> items) {
  return static_cast<int>(items.size());
}

// Entry i is image record i: zones 1 to 4, four records the device does not
// use (null), zones 5 and 6.
constexpr TIndexRecord<TKX81Data> kZones[] = {
    kKX81ZoneRecord<0>, kKX81ZoneRecord<1>, kKX81ZoneRecord<2>, kKX81ZoneRecord<3>, {}, {}, {}, {},
    kKX81ZoneRecord<4>, kKX81ZoneRecord<5>,
};
constexpr TNumber kPorts[] = {KX_REF(PortServer[0]), KX_REF(PortServer[1])};
constexpr TText kIps[] = {KX_REF(IP[0]), KX_REF(IP[1])};
constexpr TText kPhones[] = {KX_REF(Phone[0]), KX_REF(Phone[1]), KX_REF(Phone[2]),
                             KX_REF(Phone[3])};
constexpr TText kAdminPhones[] = {KX_REF(AdminPhone[0]), KX_REF(AdminPhone[1])};
constexpr TText kAdminCodes[] = {KX_REF(AdminLock), KX_REF(AdminUnLock), KX_REF(AdminTest),
                                 KX_REF(AdminGuard), KX_REF(AdminMemoryFix)};

// The identifier is a 16-bit word on the device.
constexpr int kMaxId = 0xFFFF;

constexpr J kFields[] = {
    J::IndexRecords("zone", kZones),
    J::Int("secGuardDelayOn", KX_REF(GuardDelayOut), C::kGuardDelayOutRange),
    J::Int("secGuardDelayOff", KX_REF(GuardDelayIn), C::kGuardDelayInRange),
    J::Int("secShleifMemory", KX_REF(ShleifMemory), C::kShleifMemoryRange),
    J::Int("msecShleifJingle", KX_REF(ShleifJingle), C::kShleifJingleRange),
    J::PortTexts("portServer", kPorts, C::kPortServerRange),
    J::HexNumber("id", KX_REF(ID), kMaxId),
    J::Int("hourGsmPeriod", KX_REF(GsmPeriod), C::kGsmPeriodRange),
    J::Int("minGprsPeriod", KX_REF(GprsPeriod), C::kGprsPeriodRange),
    J::Index("zoneRes", KX_REF(ZoneRes), kCount(C::kZoneResItems)),
    J::Int("numCalls", KX_REF(NumCalls), C::kNumCallsRange),
    J::Bool("isGprsUse", KX_REF(GprsUse)),
    J::Bool("isPowerUse", KX_REF(PowerUse)),
    J::Bool("isBattUse", KX_REF(BattUse)),
    J::Bool("isSilenceKey", KX_REF(SilentKey)),  // not inverted, unlike the image
    J::Bool("isTamperKey", KX_REF(TamperKey)),
    J::Bool("isAlarmKey", KX_REF(AlarmKey)),
    J::Bool("isAlarmGsm", KX_REF(AlarmGSM)),
    J::Bool("isAlarmTamper", KX_REF(AlarmTamper)),
    J::Bool("isSquawk", KX_REF(Squawk)).OnlyIn(kOnlyKX82),
    J::Int("minSiren", KX_REF(MinSiren), C::kMinSirenRange),
    J::StringArray("ipserver", kIps),
    J::Apn("apn", KX_REF(Apn)),
    J::StringArray("phoneCall", kPhones),
    J::StringArray("phoneAdmin", kAdminPhones),
    J::StringArray("passAdmin", kAdminCodes),
    // The item index in either flavour's own list, so one number names
    // neighbouring keypads in the two.
    J::Index("kbdType", KX_REF(KeyType), kCount(C::kKeyTypeItems)).OnlyIn(kOnlyKX81),
    J::Index("kbdType", KX_REF(KeyType), kCount(C::kKeyTypeItemsKX82)).OnlyIn(kOnlyKX82),
    J::Index("protocol", KX_REF(Protocol), kCount(C::kProtocolItems)),
    J::Index("protocolGPRS", KX_REF(ProtocolGPRS), kCount(C::kProtocolGPRSItems)),
    J::Pin("pin", KX_REF(Pin)),
    J::ByteCodes(kEventCodesKey, KX_REF(Codes)),
};

constexpr TJsonLayout<TKX81Data> kLayout{kFields};

}  // namespace

const TJsonLayout<TKX81Data>& KX81JsonLayout() {
  return kLayout;
}
