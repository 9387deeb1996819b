// A model card: what sets one editor apart for the code that walks every
// editor (selection, the demo device, fuzzing, benchmarks, the shared tests).
// Each model keeps its card in its own room; the list in model_cards.cpp is
// the one place that names them all.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "editors/captions.h"
#include "editors/kx_config.h"

// What a card's selection rule makes of a device's versions.
struct TServe {
  enum TAnswer {
    Other,       // another editor's versions
    Served,      // this editor, in Variant
    Unreadable,  // this editor's hardware, but a firmware number the rule needs
                 // cannot be read: no editor at all
  };
  TAnswer Answer = Other;
  int Variant = 0;

  static constexpr TServe In(int variant) { return {Served, variant}; }
  static constexpr TServe No() { return {}; }
};

// The layouts' variants for one editor variant: the image layout's and the
// file layout's (they differ where a file follows the firmware but the image
// only its shape).
struct TLayoutVariants {
  int Image = 0;
  int File = 0;
};

struct TModelCard {
  const char* Name;  // "KX-41", as the technician knows the model
  // Whether the editor serves a device of these versions, and in which
  // variant. The cards' rules never overlap: a device matches one at most.
  TServe (*Serves)(std::string_view hw, std::string_view sw);
  // A typical device of the model; its rule serves them (the demo device).
  std::string_view TypicalHw;
  std::string_view TypicalSw;
  TLayoutVariants (*Layouts)(int variant);
  // A new model, not yet initialised.
  std::unique_ptr<IKXConfig> (*Create)();
  // The fixture pair that exercises it: "<Fixture>.bin" and "<Fixture>.cfg".
  const char* Fixture;
  // What its pages show beside each field: the frames' labels, the report's
  // and the labelled diff's words.
  const TCaptionTable& (*Captions)() = nullptr;
};

// A model, made with `args` (a twin's flavour), for a card's factory.
template <class TModel, auto... args>
std::unique_ptr<IKXConfig> MakeModel() {
  return std::make_unique<TModel>(args...);
}

// The same layout variants whatever the editor variant.
template <int image, int file = image>
constexpr TLayoutVariants FixedLayouts(int /*variant*/) {
  return {image, file};
}

// --- What the selection rules read in the versions.

// The version text starts with `c`: the hardware family ('9' for "9.3").
constexpr bool StartsWith(std::string_view version, char c) {
  return !version.empty() && version.front() == c;
}

// The firmware text from its third character on, read as a decimal number
// ("5.25" gives 25). A two-digit major leaves ".x" there, which is no number.
std::optional<int> FirmwareMinor(std::string_view sw);

// Hardware 9.x: the KX-4x family.
constexpr bool Kx4xHardware(std::string_view hw) {
  return StartsWith(hw, '9');
}
// Hardware 9.10 keeps the variant its firmware minor gives (below 9: 2,
// else 3) whichever KX-4x editor the major then picks.
constexpr bool NineTen(std::string_view hw) {
  return hw == "9.10";
}
// Firmware "0.0": the device runs no firmware of its own yet (a loader); it
// takes a configuration of any firmware for its hardware.
constexpr bool NoFirmware(std::string_view sw) {
  return sw == "0.0";
}
// Only hardware 9.10 keeps a GID; it is read after every login.
constexpr bool KeepsGid(std::string_view hw) {
  return NineTen(hw);
}
// Hardware 5.x (the KX-21) takes no firmware from this program.
constexpr bool TakesFirmware(std::string_view hw) {
  return !StartsWith(hw, '5');
}
// The variant of hardware 9.10, or Unreadable.
TServe NineTenVariant(std::string_view sw);
