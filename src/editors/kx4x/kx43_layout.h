// The KX-43 and KX-44 image and file layouts (kx43_image.cpp, kx43_json.cpp)
// and the flavour rows that say which variant has which image and rows.
#pragma once

#include "editors/field_ref.h"
#include "editors/image_layout.h"
#include "editors/json_layout.h"
#include "editors/kx4x/kx43_config.h"

// Indexed by TKX43Flavour.
inline constexpr TKX43FlavourRow kKX43FlavourRows[] = {
    // KX-43
    {.ShortImage = VariantBit(0),
     .VoiceByte = VariantBit(3) | VariantRange(21, 31),
     .DscRow = VariantRange(1, 19),
     .OpenDoorRows = VariantBit(1),
     .HideOutRow = VariantRange(2, 19),
     .VoiceBox = VariantRange(3, 19) | VariantRange(21, 31),
     .VoiceForced = VariantRange(0, 2) | VariantBit(20),
     .BasicOptions = VariantRange(0, 19),
     .VoiceAtInit = true,
     .VoiceEditable = true,
     .InternetShown = true},
    // KX-44: only variant 20 loses the options, and its voice byte comes
    // with variant 3 alone.
    {.ShortImage = VariantBit(0),
     .VoiceByte = VariantBit(3),
     .DscRow = VariantRange(1, 31) & ~VariantBit(20),
     .OpenDoorRows = VariantBit(1),
     .HideOutRow = VariantRange(2, 31) & ~VariantBit(20),
     .VoiceBox = VariantRange(3, 31),
     .VoiceForced = VariantRange(0, 2) | VariantBit(20),
     .BasicOptions = VariantRange(0, 31) & ~VariantBit(20),
     .VoiceAtInit = false,
     .VoiceEditable = false,
     .InternetShown = false},
};

// The image layouts' variant: the three shapes an image takes.
enum TKX43Shape : int {
  kKX43Short = 0,  // 170 bytes
  kKX43Long = 1,   // 190 bytes: DSC, hide-out, entry zones
  kKX43Voice = 2,  // 192 bytes: and the voice byte
};

constexpr TKX43Shape KX43Shape(const TKX43FlavourRow& row, int variant) {
  if (InVariant(row.ShortImage, variant)) return kKX43Short;
  return InVariant(row.VoiceByte, variant) ? kKX43Voice : kKX43Long;
}

// By shape (TKX43Shape), the image layouts' variant.
const TImageLayout<TKX43Data>& KX43ImageLayout(int shape);
const TJsonLayout<TKX43Data>& KX43JsonLayout();
