// KX-22 (hardware 6.x): the configuration model, the KX-21's twin with three
// zones, a tamper input and 14 electronic keys. Variant 1 (firmware "2.1")
// adds the object number and the internet option. Data and rules; the image
// and file layouts live in kx22_image.cpp and kx22_json.cpp as tables.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "editors/kx2x/kx2x_data.h"
#include "editors/model_base.h"

struct TKX22Data : TKX2xData {
  bool Outstate = false;  // external indication
  bool Tamper = false;
  bool Tones = false;  // the short protocol
  bool Squawk = false;
  bool PublicTcp = false;                // variant 1
  std::string ObjectId = "123456";       // variant 1; Windows-1251
  std::array<int, 3> ZoneType{0, 0, 0};  // kZoneTypes; no list ever shrinks
  // kLineTypes; zone 1 starts with a line, as on the KX-21: the image has
  // no code for none.
  std::array<int, 3> ZoneLine{1, 1, 1};
  // Key slots 1 to 14: empty, or 12 upper-case hexadecimal digits.
  std::array<std::string, 14> Keys;
  bool operator==(const TKX22Data&) const = default;
};

extern const TModelCard kKX22Card;

class TKX22Config : public TModelBase<TKX22Data>, public TKX2x {
 public:
  static constexpr std::size_t kImageSize = 300;          // variant 0
  static constexpr std::size_t kImageSizeVariant1 = 309;  // variant 1
  static constexpr TSpinRange kDelayInRange{0, 45};
  static constexpr std::size_t kKeySlots = 14;

  TKX22Config();

  // Keys are stored through the frame, which asks the technician first
  // (OfferKey, then TakeKey).

  // What a key presented at the device asks for.
  struct TKeyOffer {
    std::string Key;         // 12 upper-case hexadecimal digits
    int KnownSlot = -1;      // the slot (0-13) that holds it already, or -1
    std::vector<int> Empty;  // empty slots (0-13), ascending, when not known
  };
  // `key`: its six bytes as 12 upper-case hexadecimal digits (the link
  // decodes the device's key frame). Nothing for anything else (ignored).
  static std::optional<TKeyOffer> OfferKey(const std::string& key,
                                           const std::array<std::string, 14>& keys);
  // Stores `key` in slot `slot` (0-13).
  void TakeKey(int slot, const std::string& key);
  // Empties slot `slot`; the other keys keep their slots.
  void DeleteKey(int slot);

  bool GprsControlsEnabled() const { return FData.Gprs; }
  // The public TCP box and the object number: the longer image only.
  bool GprsExtrasShown() const { return Variant() > 0; }
  bool ShowsField(std::string_view key, const void* member) const override;

 protected:
  // The twin's rules change no data: no zone type locks or resets another
  // setting, so a load needs no rule run afterwards.
  TKX22Data Defaults() const override;
};

// The 46 rows of the KX-22 event-code list, in the list's order.
std::span<const TEventCodeDefault> KX22EventCodes();
