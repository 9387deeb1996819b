// The KX-81 image and file layouts (kx81_image.cpp, kx81_json.cpp), and the
// zone records both of them walk.
#pragma once

#include <iterator>

#include "editors/image_layout.h"
#include "editors/json_layout.h"
#include "editors/kx8x/kx81_config.h"

// The layouts' variants, one per flavour.
inline constexpr int kKX81Variant = static_cast<int>(TKX81Flavour::KX81);
inline constexpr int kKX82Variant = static_cast<int>(TKX81Flavour::KX82);

// Zone record of Zones[Z], in the order of its four bytes and of the members
// of its "zone" entry. Zones 5 and 6 (Z 4 and 5) keep their wiring at 0: the
// byte and the member are written, never read.
template <std::size_t Z>
inline constexpr TIndexColumn<TKX81Data> kKX81ZoneRecord[] = {
    {KX_REF(Zones[Z].Line), int(std::size(TKX81Config::kZoneLineItems)), "typeShelif", Z >= 4},
    {KX_REF(Zones[Z].Mem), int(std::size(TKX81Config::kZoneMemItems)), "typeMemory"},
    {KX_REF(Zones[Z].Silent), int(std::size(TKX81Config::kZoneSilentItems)), "isSilent"},
    {KX_REF(Zones[Z].Type), int(std::size(TKX81Config::kZoneTypeItems)), "typ"},
};

const TImageLayout<TKX81Data>& KX81ImageLayout(int layoutVariant = 0);
const TJsonLayout<TKX81Data>& KX81JsonLayout();
