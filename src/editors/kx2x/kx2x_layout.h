// What the KX-21 and KX-22 images and files encode alike: the line and zone
// type codes, the event-code rows both lists carry, and the image and file
// rows of what TKX2xData holds. Each model joins these runs with its own rows.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "editors/event_codes.h"
#include "editors/field_ref.h"
#include "editors/image_layout.h"
#include "editors/json_layout.h"

// What a server port text that is no number is written as, and the port of
// a file's "ip" text that has none.
inline constexpr int kKX2xDefaultPort = 3030;

// Line types. The device also reports 2 and 4 for a line it does not watch.
// A line without a selection (a code read that names no entry) is not
// written: as unused it would read back otherwise, and reset its zone's type.
inline constexpr int kKX2xLineCodes[] = {0, 1, 3, 5};
inline constexpr int kKX2xLineEntries[] = {0, 1, 0, 2, 0, 3};
inline constexpr TCodeTable kKX2xLineTable{kKX2xLineCodes, kKX2xLineEntries, 0};

// Zone types "Круглосуточная" to "Входная" are codes 1 to 4; 0 is no selection.
inline constexpr int kKX2xZoneCodes[] = {1, 2, 3, 4};
inline constexpr int kKX2xZoneEntries[] = {-1, 0, 1, 2, 3};
inline constexpr TCodeTable kKX2xZoneTable{kKX2xZoneCodes, kKX2xZoneEntries, 0};

// Event-code rows both lists carry, in runs each list keeps in this order.
inline constexpr auto kKX2xStartEvents = std::to_array<TEventCodeDefault>({
    {"Включение питания", "0F"},
    {"Периодический тест", "0A"},
});
inline constexpr auto kKX2xZoneEvents = std::to_array<TEventCodeDefault>({
    {"Тревога Зоны №1", "01"},
    {"Восстановление Зоны № 1", "11"},
    {"Тревога Зоны №2", "02"},
    {"Восстановление Зоны № 2", "12"},
    {"Тревога Зоны №3", "03"},
    {"Восстановление Зоны № 3", "13"},
});
inline constexpr auto kKX2xSupplyEvents = std::to_array<TEventCodeDefault>({
    {"Пропадание основного питания", "09"},
    {"Восстановление основного питания", "19"},
    {"Разряд аккумулятора", "1C"},
    {"Восстановление аккумулятора", "1D"},
    {"Удаленная постановка под охрану", "20"},
    {"Восстановление режима охраны", "2F"},
    {"Предварительное открытие", "0E"},
    {"Неудачная постановка в охрану", "1E"},
});

// Image and file rows of the model `C` with the data `D`.
template <class C, class D>
struct TKX2xRows {
  using F = TImageField<D>;
  using J = TJsonField<D>;

  // The four station phones from `offset`, 14 bytes each.
  static constexpr std::array<F, 4> Phones(std::size_t offset) {
    return {F::Text(offset, 14, KX_REF(Phone[0]), "Телефон ПЦН 1"),
            F::Text(offset + 14, 14, KX_REF(Phone[1]), "Телефон ПЦН 2"),
            F::Text(offset + 28, 14, KX_REF(Phone[2]), "Телефон ПЦН 3"),
            F::Text(offset + 42, 14, KX_REF(Phone[3]), "Телефон ПЦН 4")};
  }
  // The two GPRS servers from `offset` (address, then port), six reserved
  // bytes, and the APN triple's 64: 82 bytes.
  static constexpr std::array<F, 6> Servers(std::size_t offset) {
    return {F::IPv4(offset, KX_REF(Ip[0])),
            F::Port16(offset + 4, KX_REF(Port[0]), kKX2xDefaultPort, "Порт сервера 1"),
            F::IPv4(offset + 6, KX_REF(Ip[1])),
            F::Port16(offset + 10, KX_REF(Port[1]), kKX2xDefaultPort, "Порт сервера 2"),
            F::Reserved(offset + 12, 6),
            F::ApnTriple(offset + 18, 64, KX_REF(Apn), "APN, пользователь и пароль")};
  }

  static constexpr TRef<D, std::string> kPhones[] = {KX_REF(Phone[0]), KX_REF(Phone[1]),
                                                     KX_REF(Phone[2]), KX_REF(Phone[3])};
  static constexpr TAddressRef<D> kServers[] = {{KX_REF(Ip[0]), KX_REF(Port[0])},
                                                {KX_REF(Ip[1]), KX_REF(Port[1])}};

  // File members in the order both files keep; each model puts its own
  // switches between the runs.
  static constexpr auto kFileStart = std::to_array<J>({
      J::Pin("pin", KX_REF(Pin)),
      J::Apn("apn", KX_REF(Apn)),
      J::Bool("guse", KX_REF(Gprs)),
      J::Bool("beep", KX_REF(Beep)),
  });
  static constexpr auto kFileMiddle = std::to_array<J>({
      J::StringArray("phone", kPhones),
      J::Addresses("ip", kServers, kKX2xDefaultPort),
      J::Int("period", KX_REF(Period), C::kPeriodRange),
      J::Int("gperiod", KX_REF(GprsPeriod), C::kGprsPeriodRange),
      J::Int("memory", KX_REF(Memory), C::kMemoryRange),
      J::Int("delayin", KX_REF(DelayIn), C::kDelayInRange),
      J::Int("delayout", KX_REF(DelayOut), C::kDelayOutRange),
      J::Int("gtry", KX_REF(GprsTry), C::kGprsTryRange),
      J::Int("try", KX_REF(Try), C::kTryRange),
      J::Bool("poweruse", KX_REF(Power)),
  });
  static constexpr auto kFileCodes = std::to_array<J>({
      J::Bool("batuse", KX_REF(Bat)),
      J::Codes(kEventCodesKey, KX_REF(Codes)),
  });
};
