// The members of a KX-21 configuration file, in the order they are written.
#include <iterator>

#include "editors/kx2x/kx21_layout.h"

namespace {

using J = TJsonField<TKX21Data>;
using C = TKX21Config;
using TText = TRef<TKX21Data, std::string>;
using TNumber = TRef<TKX21Data, int>;
using TAddress = TAddressRef<TKX21Data>;

// The port of an "ip" text that has none.
constexpr int kDefaultPort = 3030;

constexpr TText kPhones[] = {KX_REF(Phone[0]), KX_REF(Phone[1]), KX_REF(Phone[2]),
                             KX_REF(Phone[3])};
constexpr TAddress kServers[] = {{KX_REF(Ip[0]), KX_REF(Port[0])},
                                 {KX_REF(Ip[1]), KX_REF(Port[1])}};
constexpr TNumber kZoneUses[] = {KX_REF(ZoneUse[0]), KX_REF(ZoneUse[1]), KX_REF(ZoneUse[2]),
                                 KX_REF(ZoneUse[3])};
constexpr TNumber kZoneTypes[] = {KX_REF(ZoneType[0]), KX_REF(ZoneType[1]), KX_REF(ZoneType[2]),
                                  KX_REF(ZoneType[3])};

// Selections are positions in the full lists. "zonetype" counts zone 1 in
// its own list, the others in theirs: one bound serves while both are as long.
constexpr int kLineCount = static_cast<int>(std::size(C::kLineTypes));
constexpr int kTypeCount = static_cast<int>(std::size(C::kZoneTypes));
static_assert(std::size(C::kZone1Types) == std::size(C::kZoneTypes));

constexpr J kFields[] = {
    J::Pin("pin", KX_REF(Pin)),
    J::Apn("apn", KX_REF(Apn)),
    J::Bool("guse", KX_REF(Gprs)),
    J::Bool("beep", KX_REF(Beep)),
    J::Bool("guarderroruse", KX_REF(GuardError)),
    J::StringArray("phone", kPhones),
    J::Addresses("ip", kServers, kDefaultPort),
    J::Int("period", KX_REF(Period), C::kPeriodRange),
    J::Int("gperiod", KX_REF(GprsPeriod), C::kGprsPeriodRange),
    J::Int("memory", KX_REF(Memory), C::kMemoryRange),
    J::Int("delayin", KX_REF(DelayIn), C::kDelayInRange),
    J::Int("delayout", KX_REF(DelayOut), C::kDelayOutRange),
    J::Int("gtry", KX_REF(GprsTry), C::kGprsTryRange),
    J::Int("try", KX_REF(Try), C::kTryRange),
    J::Bool("poweruse", KX_REF(Power)),
    J::Bool("simadmin", KX_REF(SimAdmin)),
    J::Bool("smsadmin", KX_REF(SmsAdmin)),
    J::Bool("batuse", KX_REF(Bat)),
    J::Codes("kods", KX_REF(Codes)),
    J::Selections("zoneuse", kZoneUses, kLineCount),
    J::Selections("zonetype", kZoneTypes, kTypeCount),
};

constexpr TJsonLayout<TKX21Data> kLayout{kFields};

}  // namespace

const TJsonLayout<TKX21Data>& KX21JsonLayout() {
  return kLayout;
}
