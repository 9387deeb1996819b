// The members of a KX-21 configuration file, in the order they are written.
#include <iterator>

#include "editors/kx2x/kx21_layout.h"
#include "editors/kx2x/kx2x_layout.h"

namespace {

using J = TJsonField<TKX21Data>;
using C = TKX21Config;
using TNumber = TRef<TKX21Data, int>;

using R = TKX2xRows<TKX21Config, TKX21Data>;

constexpr TNumber kZoneUses[] = {KX_REF(ZoneLine[0]), KX_REF(ZoneLine[1]), KX_REF(ZoneLine[2]),
                                 KX_REF(ZoneLine[3])};
constexpr TNumber kZoneTypes[] = {KX_REF(ZoneType[0]), KX_REF(ZoneType[1]), KX_REF(ZoneType[2]),
                                  KX_REF(ZoneType[3])};

// Selections are positions in the full lists. "zonetype" counts zone 1 in
// its own list, the others in theirs: one bound serves while both are as long.
constexpr int kLineCount = static_cast<int>(std::size(C::kLineTypes));
constexpr int kTypeCount = static_cast<int>(std::size(C::kZoneTypes));
static_assert(std::size(C::kZone1Types) == std::size(C::kZoneTypes));

constexpr auto kFields = JoinRows(
    R::kFileStart, std::to_array({J::Bool("guarderroruse", KX_REF(GuardError))}), R::kFileMiddle,
    std::to_array({
        J::Bool("simadmin", KX_REF(SimAdmin)),
        J::Bool("smsadmin", KX_REF(SmsAdmin)),
    }),
    R::kFileCodes,
    std::to_array({
        J::Selections("zoneuse", kZoneUses, kLineCount),
        J::Selections("zonetype", kZoneTypes, kTypeCount),
    }));

constexpr TJsonLayout<TKX21Data> kLayout{kFields};

}  // namespace

const TJsonLayout<TKX21Data>& KX21JsonLayout() {
  return kLayout;
}
