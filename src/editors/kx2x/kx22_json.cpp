// The members of a KX-22 configuration file, in the order they are written:
// the KX-21's order for what both keep, the KX-22's own switches beside
// their kin, and what only variant 1 shows, then the keys, last.
#include <iterator>

#include "editors/kx2x/kx22_layout.h"
#include "editors/kx2x/kx2x_layout.h"

namespace {

using J = TJsonField<TKX22Data>;
using C = TKX22Config;
using TText = TRef<TKX22Data, std::string>;
using TNumber = TRef<TKX22Data, int>;
using R = TKX2xRows<TKX22Config, TKX22Data>;

constexpr TNumber kZoneUses[] = {KX_REF(ZoneLine[0]), KX_REF(ZoneLine[1]), KX_REF(ZoneLine[2])};
constexpr TNumber kZoneTypes[] = {KX_REF(ZoneType[0]), KX_REF(ZoneType[1]), KX_REF(ZoneType[2])};
constexpr TText kKeys[] = {
    KX_REF(Keys[0]),  KX_REF(Keys[1]),  KX_REF(Keys[2]),  KX_REF(Keys[3]),  KX_REF(Keys[4]),
    KX_REF(Keys[5]),  KX_REF(Keys[6]),  KX_REF(Keys[7]),  KX_REF(Keys[8]),  KX_REF(Keys[9]),
    KX_REF(Keys[10]), KX_REF(Keys[11]), KX_REF(Keys[12]), KX_REF(Keys[13]),
};
static_assert(std::size(kKeys) == C::kKeySlots);

constexpr int kLineCount = static_cast<int>(std::size(C::kLineTypes));
constexpr int kTypeCount = static_cast<int>(std::size(C::kZoneTypes));
constexpr std::size_t kKeyBytes = 6;
constexpr std::uint32_t kVariant1 = VariantBit(1);

constexpr auto kFields =
    JoinRows(R::kFileStart,
             std::to_array({
                 J::Bool("tamper", KX_REF(Tamper)),
                 J::Bool("squawk", KX_REF(Squawk)),
                 J::Bool("tones", KX_REF(Tones)),
             }),
             R::kFileMiddle,
             std::to_array({
                 J::Bool("smsadmin", KX_REF(SmsAdmin)),
                 J::Bool("outstate", KX_REF(Outstate)),
             }),
             R::kFileCodes,
             std::to_array({
                 J::Selections("zoneuse", kZoneUses, kLineCount),
                 J::Selections("zonetype", kZoneTypes, kTypeCount),
                 // Every file has them, so files of both
                 // variants carry the same members; only a
                 // variant 1 editor, which shows them,
                 // takes them from a file.
                 J::Bool("publictcp", KX_REF(PublicTcp)).ReadOnlyIn(kVariant1),
                 J::RawString("objectid", KX_REF(ObjectId)).ReadOnlyIn(kVariant1),
                 J::HexStrings<kKeyBytes>("keys", kKeys),
             }));

constexpr TJsonLayout<TKX22Data> kLayout{kFields};

}  // namespace

const TJsonLayout<TKX22Data>& KX22JsonLayout() {
  return kLayout;
}
