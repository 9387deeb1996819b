#include "editors/kx2x/kx22_config.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "editors/field_helpers.h"
#include "editors/kx2x/kx22_layout.h"
#include "editors/kx2x/kx2x_layout.h"
#include "link/codec.h"

namespace {

constexpr std::size_t kKeyBytes = 6;
constexpr std::size_t kKeySlots = TKX22Config::kKeySlots;

// The event-code list: the rows both twins start with, arming and disarming
// with each key, the zone and tamper pairs, and the supply and guard rows.
class TKX22Rows {
 public:
  TKX22Rows() {
    for (const auto& row : kKX2xStartEvents) FRows.push_back(row);
    for (std::size_t n = 1; n <= kKeySlots; ++n) {
      Add("Постановка в охрану ключом №", n, 0x20 + n);
      Add("Снятие с охраны ключом №", n, 0x30 + n);
    }
    for (const auto& row : kKX2xZoneEvents) FRows.push_back(row);
    FRows.push_back({"Тревога тампера", "0C"});
    FRows.push_back({"Восстановление тампера", "0D"});
    for (const auto& row : kKX2xSupplyEvents) FRows.push_back(row);
  }
  std::span<const TEventCodeDefault> Rows() const { return FRows; }

 private:
  void Add(const char* name, std::size_t key, std::size_t code) {
    FNames[FCount] = name + std::to_string(key);
    FCodes[FCount] = CodeText(static_cast<unsigned>(code));
    FRows.push_back({FNames[FCount].c_str(), FCodes[FCount].c_str()});
    ++FCount;
  }
  // The rows point into these: their size is fixed before any row is added.
  std::array<std::string, 2 * kKeySlots> FNames;
  std::array<std::string, 2 * kKeySlots> FCodes;
  std::size_t FCount = 0;
  std::vector<TEventCodeDefault> FRows;
};

}  // namespace

TKX22Config::TKX22Config() : TModelBase(kKX22Card, &KX22ImageLayout, &KX22JsonLayout) {}

std::span<const TEventCodeDefault> KX22EventCodes() {
  static const TKX22Rows rows;
  return rows.Rows();
}

// A variant 0 device has no object number: Init clears it as reading such
// an image would (the layout's absent rows).
TKX22Data TKX22Config::Defaults() const {
  TKX22Data data;
  data.Codes = BuildEventCodes(KX22EventCodes());
  return data;
}

std::optional<TKX22Config::TKeyOffer> TKX22Config::OfferKey(
    const std::string& key, const std::array<std::string, 14>& keys) {
  // Only a whole key is offered: 12 hexadecimal digits, as the link decodes them.
  if (!IsHexText(key, 2 * kKeyBytes)) return std::nullopt;
  TKeyOffer offer;
  offer.Key = key;
  // The slots hold upper-case digits.
  for (char& c : offer.Key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto known = std::find(keys.begin(), keys.end(), offer.Key);
  if (known != keys.end()) {
    offer.KnownSlot = static_cast<int>(known - keys.begin());
    return offer;
  }
  for (std::size_t slot = 0; slot < keys.size(); ++slot)
    if (keys[slot].empty()) offer.Empty.push_back(static_cast<int>(slot));
  return offer;
}

// Only a key the image can hold is kept: a slot's text always writes.
void TKX22Config::TakeKey(int slot, const std::string& key) {
  if (slot < 0 || slot >= static_cast<int>(kKeySlots) || !IsHexText(key, 2 * kKeyBytes)) return;
  FData.Keys[static_cast<std::size_t>(slot)] = HexEncode(HexDecode(key));
}

void TKX22Config::DeleteKey(int slot) {
  if (slot < 0 || slot >= static_cast<int>(kKeySlots)) return;
  FData.Keys[static_cast<std::size_t>(slot)].clear();
}

bool TKX22Config::ShowsField(std::string_view /*key*/, const void* member) const {
  if (member == &FData.PublicTcp || member == &FData.ObjectId) return GprsExtrasShown();
  return true;
}
