#include "editors/kx2x/kx21_config.h"

#include "editors/kx2x/kx21_layout.h"

TKX21Config::TKX21Config() : TModelBase(kKX21Card, &KX21ImageLayout, &KX21JsonLayout) {}
#include "editors/kx2x/kx2x_layout.h"

namespace {

constexpr auto kArming = std::to_array<TEventCodeDefault>({
    {"Постановка в охрану", "21"},
    {"Снятие с охраны", "31"},
});
constexpr auto kZone4Events = std::to_array<TEventCodeDefault>({
    {"Тревога Зоны №4", "04"},
    {"Восстановление Зоны № 4", "14"},
});
// In the list's order; the image keeps them in another (kx21_image.cpp).
constexpr auto kKX21EventCodes =
    JoinRows(kKX2xStartEvents, kArming, kKX2xZoneEvents, kZone4Events, kKX2xSupplyEvents);
static_assert(kKX21EventCodes.size() == 20);

constexpr int kZoneCount = 4;
// Offered while zone 1 arms through the communicator.
constexpr int kShortLineCount = 3;
constexpr int kShortTypeCount = 2;

}  // namespace

std::span<const TEventCodeDefault> KX21EventCodes() {
  return kKX21EventCodes;
}

TKX21Data TKX21Config::Defaults() const {
  TKX21Data data;
  data.Codes = BuildEventCodes(KX21EventCodes());
  return data;
}

void TKX21Config::AfterInit() {
  Zone1TypeRule();
  for (int zone = 0; zone < kZoneCount; ++zone) LineRule(zone);
}

void TKX21Config::AfterImage() {
  DropUnoffered();
  AfterInit();
}

// A file's unused line leaves its zone's type as the file has it.
void TKX21Config::AfterFile() {
  DropUnoffered();
  Zone1TypeRule();
}

// Zone 1's type is taken first and decides the lists; what the other
// selectors read is then set into those lists, and a selection the list does
// not offer is none. Setting them before zone 1's type would look them up in
// the lists of the zone 1 type the editor showed before, which loses a
// walk-through zone read while the editor showed communicator arming.
void TKX21Config::DropUnoffered() {
  if (FData.ZoneLine[0] >= LineCount(0)) FData.ZoneLine[0] = -1;
  for (int zone = 1; zone < kZoneCount; ++zone) {
    int& type = FData.ZoneType[static_cast<std::size_t>(zone)];
    if (type >= TypeCount(zone)) type = -1;
  }
}

void TKX21Config::Zone1TypeRule() {
  int& line1 = FData.ZoneLine[0];
  if (ShortLists()) {
    if (line1 == kLineResistor) line1 = kLineOpen;
  } else if (DelaysEnabled()) {
    line1 = kLineResistor;
  }
  // Keep the entry number where the list still has it; otherwise the first
  // entry. No selection stays none.
  for (int zone = 1; zone < kZoneCount; ++zone) {
    int& type = FData.ZoneType[static_cast<std::size_t>(zone)];
    if (type >= TypeCount(zone)) type = 0;
  }
}

void TKX21Config::LineRule(int zone) {
  const auto z = static_cast<std::size_t>(zone);
  if (FData.ZoneLine.at(z) != kLineUnused) return;
  FData.ZoneType[z] = 0;
  Zone1TypeRule();
}

bool TKX21Config::ShortLists() const {
  return FData.ZoneType[0] == kArmCommunicator;
}

int TKX21Config::LineCount(int zone) const {
  return zone == 0 && ShortLists() ? kShortLineCount : static_cast<int>(std::size(kLineTypes));
}

int TKX21Config::TypeCount(int zone) const {
  if (zone == 0) return static_cast<int>(std::size(kZone1Types));
  return ShortLists() ? kShortTypeCount : static_cast<int>(std::size(kZoneTypes));
}

bool TKX21Config::DelaysEnabled() const {
  return FData.ZoneType[0] == kArmLevel || FData.ZoneType[0] == kArmPulse;
}

bool TKX21Config::MemoryEnabled() const {
  return !ShortLists();
}

bool TKX21Config::ZoneLine1Enabled() const {
  return !DelaysEnabled();
}

bool TKX21Config::ZoneTypeEnabled(int zone) const {
  return FData.ZoneLine.at(static_cast<std::size_t>(zone)) != kLineUnused;
}
