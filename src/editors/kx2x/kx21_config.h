// KX-21 (hardware 5.x): the configuration model. Data and rules; the image and
// file layouts live in kx21_image.cpp and kx21_json.cpp as descriptor tables.
#pragma once

#include <array>
#include <span>
#include <string>

#include "editors/kx2x/kx2x_data.h"
#include "editors/model_base.h"

// Selections are entry numbers in the FULL lists below (-1: none). Which part
// of a list is offered depends on zone 1's type (ShortLists()); the rules keep
// every selection inside what is offered.
struct TKX21Data : TKX2xData {
  bool SimAdmin = true;
  bool GuardError = false;
  std::array<int, 4> ZoneType{3, 0, 0, 0};  // zone 1: kZone1Types; zones 2-4: kZoneTypes
  // kLineTypes. Zone 1 starts with a line like the others: the image has no
  // code for no line, and the unused line it would be written as reads back
  // with zone 1's type reset.
  std::array<int, 4> ZoneLine{1, 1, 1, 1};
  bool operator==(const TKX21Data&) const = default;
};

extern const TModelCard kKX21Card;

class TKX21Config : public TModelBase<TKX21Data>, public TKX2x {
 public:
  static constexpr std::size_t kImageSize = 186;
  static constexpr TSpinRange kDelayInRange{0, 180};

  // Entry texts (UTF-8), full lists.
  static constexpr const char* kZone1Types[] = {"Круглосуточная", "Постановочная потенциал",
                                                "Постановочная импульс",
                                                "Постановочная коммуникатор"};
  // Zone 1 types by entry.
  static constexpr int kAroundTheClock = 0;
  static constexpr int kArmLevel = 1;
  static constexpr int kArmPulse = 2;
  static constexpr int kArmCommunicator = 3;

  TKX21Config();

  // --- Rules that change data (the frame runs them when a control changes).
  // Zone 1 type rule: while zone 1 is "Постановочная коммуникатор" the lists
  // are short: zone 1's line "Оконечный резистор" becomes "Нормально
  // разомкнут" and a zone 2-4 type beyond the short list falls back to
  // "Круглосуточная" (no selection stays none). An arming zone 1 (level or
  // pulse) gets the line "Оконечный резистор".
  void Zone1TypeRule();
  // Line rule of zone `zone` (0-3): an unused line sets the zone's type to
  // "Круглосуточная", then the zone 1 type rule runs.
  void LineRule(int zone);

  // --- What the controls offer and which are open, from the data.
  // Zone 1 is "Постановочная коммуникатор": zone 1's line list holds its first
  // three entries and the zone 2-4 type lists their first two.
  bool ShortLists() const;
  int LineCount(int zone) const;         // entries offered by zone `zone`'s line selector
  int TypeCount(int zone) const;         // entries offered by zone `zone`'s type selector
  bool DelaysEnabled() const;            // zone 1 arms (level or pulse)
  bool MemoryEnabled() const;            // not ShortLists()
  bool ZoneLine1Enabled() const;         // zone 1 does not arm
  bool ZoneTypeEnabled(int zone) const;  // the zone's line is not "Не используется"
  bool GprsControlsEnabled() const { return FData.Gprs; }

 protected:
  TKX21Data Defaults() const override;
  // The zone rules on the new data; an image also loses the selections its
  // lists do not offer, and an unused line resets its zone.
  void AfterInit() override;
  void AfterImage() override;
  void AfterFile() override;

 private:
  // After reading: selections the lists of the zone 1 type just read do not
  // offer become none.
  void DropUnoffered();
};

// The 20 rows of the KX-21 event-code list, in the list's order.
std::span<const TEventCodeDefault> KX21EventCodes();
