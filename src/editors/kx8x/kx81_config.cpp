/*
 * Holds the rules between fields for one editor class that serves both the KX-81 and the KX-82,
 * and the default code of each event. The differences between the flavours are data in kFlavours,
 * which the methods read through Row. AfterInit and AfterImage bring dependent fields into line
 * with the keypad; the remaining queries answer what is shown, enabled or accepted without
 * changing data.
 */
#include "editors/kx8x/kx81_config.h"

#include "editors/kx8x/kx81_captions.h"
#include "editors/kx8x/kx81_layout.h"

namespace {

// The position of a row counts, not just its name: zones 5 and 6 occur twice, first as hidden "-1"
// rows and later with 05/15 and 06/16. Removing a hidden row would shift all that follow.
constexpr TEventCodeDefault kKX81EventCodes[] = {
    {"Включение питания", "0F"},
    {"Периодический тест", "0A"},
    {"Периодический тест для блокированного", "1A"},
    {"Тревога с клавиатуры", "1B"},
    {"Сброс на заводские установки", "30"},
    {"Тревога Зоны №1", "01"},
    {"Восстановление Зоны № 1", "11"},
    {"Тревога Зоны №2", "02"},
    {"Восстановление Зоны № 2", "12"},
    {"Тревога Зоны №3", "03"},
    {"Восстановление Зоны № 3", "13"},
    {"Тревога Зоны №4", "04"},
    {"Восстановление Зоны № 4", "14"},
    // Rows the device does not use (hidden); they keep their bytes.
    {"Тревога Зоны №5", "-1"},
    {"Восстановление Зоны № 5", "-1"},
    {"Тревога Зоны №6", "-1"},
    {"Восстановление Зоны № 6", "-1"},
    {"Тревога Зоны №7", "-1"},
    {"Восстановление Зоны № 7", "-1"},
    {"Тревога Зоны №8", "-1"},
    {"Восстановление Зоны № 8", "-1"},
    {"Тревога Зоны №5", "05"},
    {"Восстановление Зоны № 5", "15"},
    {"Тревога Зоны №6", "06"},
    {"Восстановление Зоны № 6", "16"},
    {"Тревога тамперной зоны", "0C"},
    {"Восстановление тамперной зоны", "0D"},
    {"Потеря связи с манипулятором", "10"},
    {"Восстановление связи с манипулятором", "1F"},
    {"Пропадание основного питания", "09"},
    {"Восстановление основного питания", "19"},
    {"Разряд аккумулятора", "1C"},
    {"Восстановление аккумулятора", "1D"},
    {"Неисправность сирены", "07"},
    {"Восстановление сирены", "17"},
    {"Восстановление режима охраны после включения", "2F"},
    {"Частичная постановка в охрану", "-1"},
    {"Удаленная постановка в охрану", "20"},
    {"Неудачная постановка в охрану", "1E"},
    {"Снятие с охраны под принуждением", "08"},
    {"Открытие обьекта", "0E"},
    {"Редактирование списка пользователей", "18"},
    {"Неправильный пароль", "0B"},
    {"Постановка в охрану кодом 1", "21"},
    {"Снятие с охраны кодом 1", "31"},
    {"Постановка в охрану кодом 2", "22"},
    {"Снятие с охраны кодом 2", "32"},
    {"Постановка в охрану кодом 3", "23"},
    {"Снятие с охраны кодом 3", "33"},
    {"Постановка в охрану кодом 4", "24"},
    {"Снятие с охраны кодом 4", "34"},
    {"Постановка в охрану кодом 5", "25"},
    {"Снятие с охраны кодом 5", "35"},
    {"Постановка в охрану кодом 6", "26"},
    {"Снятие с охраны кодом 6", "36"},
    {"Постановка в охрану кодом 7", "27"},
    {"Снятие с охраны кодом 7", "37"},
    {"Постановка в охрану кодом 8", "28"},
    {"Снятие с охраны кодом 8", "38"},
    {"Постановка в охрану кодом 9", "29"},
    {"Снятие с охраны кодом 9", "39"},
    {"Постановка в охрану кодом 10", "2A"},
    {"Снятие с охраны кодом 10", "3A"},
    {"Постановка в охрану кодом 11", "2B"},
    {"Снятие с охраны кодом 11", "3B"},
    {"Постановка в охрану кодом 12", "2C"},
    {"Снятие с охраны кодом 12", "3C"},
    {"Постановка в охрану кодом 13", "2D"},
    {"Снятие с охраны кодом 13", "3D"},
    {"Постановка в охрану кодом 14", "2E"},
    {"Снятие с охраны кодом 14", "3E"},
};
static_assert(std::size(kKX81EventCodes) == TKX81Config::kEventCodeCount);

// What sets the flavours apart, as data.
struct TFlavourRow {
  std::span<const char* const> KeyTypes;
  // Keypads from this index on have room for zones 5 and 6 ...
  int FirstKeypadWithZones56;
  // ... and so does the list when nothing is chosen: the KX-81 has no item
  // for "no keypad", the KX-82 has one and treats no choice like it.
  bool NoneHasZones56;
  int NoKeypad;  // the item "Отсутствует", or -1 when the list has none
  bool HasSquawk;
};

// Indexed by TKX81Flavour, so the rows must stay in the order of its enumerators.
constexpr TFlavourRow kFlavours[] = {
    {TKX81Config::kKeyTypeItems, 1, true, -1, false},     // KX81
    {TKX81Config::kKeyTypeItemsKX82, 2, false, 0, true},  // KX82
};

const TFlavourRow& Row(TKX81Flavour flavour) {
  return kFlavours[static_cast<std::size_t>(flavour)];
}

// Zones 5 and 6, as indexes into Zones.
constexpr std::size_t kKeypadZones[] = {4, 5};

}  // namespace

std::span<const TEventCodeDefault> KX81EventCodes() {
  return kKX81EventCodes;
}

// Both flavours share the layout functions and differ in the card. FFlavour is set after
// TModelBase is built, so the base constructor cannot depend on it.
TKX81Config::TKX81Config(TKX81Flavour flavour)
    : TModelBase(flavour == TKX81Flavour::KX82 ? kKX82Card : kKX81Card, &KX81ImageLayout,
                 &KX81JsonLayout),
      FFlavour(flavour) {}

void TKX81Config::AfterInit() {
  KeyTypeChange();
}

// An image may hold types for zones 5 and 6 under a keypad without them, or another GPRS protocol;
// both are overwritten here.
void TKX81Config::AfterImage() {
  KeyTypeChange();
  ProtocolChange();
}

std::span<const char* const> TKX81Config::KeyTypeItems() const {
  return Row(FFlavour).KeyTypes;
}

// Testing the first keypad zone is enough, as both get the same answer. Only Type is reset, and
// choosing a larger keypad later does not bring the old type back.
void TKX81Config::KeyTypeChange() {
  if (ZoneListsEnabled(static_cast<int>(kKeypadZones[0]))) return;
  for (const std::size_t zone : kKeypadZones) FData.Zones[zone].Type = kZoneUnused;
}

void TKX81Config::ProtocolChange() {
  FData.ProtocolGPRS = kProtocolGprsUdp;
}

// Takes a zone index from 0; zones 0 to 3 do not depend on the keypad. For index 4 or 5, the KX-81
// gives false for keypad 0 and true for 1 or no choice (-1); the KX-82 gives false for 0, 1 and no
// choice, and true from 2 on.
bool TKX81Config::ZoneListsEnabled(int zone) const {
  if (zone < static_cast<int>(kKeypadZones[0])) return true;
  const TFlavourRow& row = Row(FFlavour);
  const int keypad = FData.KeyType;
  return keypad < 0 ? row.NoneHasZones56 : keypad >= row.FirstKeypadWithZones56;
}

// Zones 5 and 6 have no choice of line type whatever the keypad.
bool TKX81Config::ZoneLineEnabled(int zone) const {
  return zone < static_cast<int>(kKeypadZones[0]);
}

bool TKX81Config::SquawkVisible() const {
  return Row(FFlavour).HasSquawk;
}

// The test for none >= 0 comes first because -1 has two meanings: on the KX-81, NoKeypad is -1 and
// an unchosen KeyType may be too, and equality alone would then warn.
bool TKX81Config::KeyTypeWarning() const {
  const int none = Row(FFlavour).NoKeypad;
  return none >= 0 && FData.KeyType == none;
}

// Judges length alone; an empty code passes.
bool TKX81Config::AdminCodeValid(const std::string& text) {
  return text.size() <= static_cast<std::size_t>(kAdminCodeGoodLength);
}

// Squawk is recognised by its address, other fields by the page of their caption. A key without a
// caption is shown.
bool TKX81Config::ShowsField(std::string_view key, const void* member) const {
  if (member == &FData.Squawk) return SquawkVisible();
  const TCaption* caption = FindCaption(KX81Captions(), key);
  // The string_view makes this compare characters, not pointers. It needs a non-null Page, which
  // each row of the catalogue sets.
  if (caption != nullptr && std::string_view(caption->Page) == kx81_text::kPageGprs)
    return GprsPageVisible();
  return true;
}

// The keypad list depends on the flavour, so it comes from here; an empty span means this model
// has no list of its own for the member.
std::span<const char* const> TKX81Config::ItemsOfMember(const void* member) const {
  if (member == &FData.KeyType) return KeyTypeItems();
  return {};
}
