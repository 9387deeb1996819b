// What the KX-4x images and files encode alike. Every KX-4x image starts
// with the same 74 bytes (PIN, voice attempts, phones, voice period); the
// KX-42 and KX-43 go on alike with the APN triple, the servers as address
// bytes and ports, and the counts and flags from byte 142. Each model joins
// these runs with its own rows (JoinRows).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "editors/field_ref.h"
#include "editors/image_layout.h"
#include "editors/json_layout.h"
#include "editors/kx4x/kx4x_data.h"

// Rows over a model's data D: its voice channel and GPRS block (Channels)
// and the members of their own that every KX-4x model names alike.
template <class D>
struct TKX4xRows {
  using F = TImageField<D>;
  using J = TJsonField<D>;

  // Bytes 0 to 73.
  static constexpr auto kHead = std::to_array<F>({
      F::Text(0, 6, KX_REF(Pin), "PIN"),
      F::Count8(6, KX_REF(Channels.Try), TKX4x::kTryRange),
      F::Text(7, 16, KX_REF(Channels.Phone[0]), "Телефон ПЦН 1"),
      F::Text(23, 16, KX_REF(Channels.Phone[1]), "Телефон ПЦН 2"),
      F::Text(39, 16, KX_REF(Channels.Phone[2]), "Телефон ПЦН 3"),
      F::Text(55, 16, KX_REF(Channels.Phone[3]), "Телефон ПЦН 4"),
      F::Reserved(71, 1),
      F::Count16(72, KX_REF(Channels.Period), TKX4x::kPeriodRange),
  });

  // Bytes 74 to 135: the APN triple, always written (GPRS has a byte of its
  // own), and servers 1 and 2. (Functions, not constants: the KX-41, which
  // shares only the head, has no ports.)
  static constexpr std::array<F, 5> Gprs() {
    return {F::ApnTriple(74, 50, KX_REF(Channels.Apn), "APN, пользователь и пароль"),
            F::IPv4(124, KX_REF(Channels.Ip[0])),
            F::Port16(128, KX_REF(Channels.Port[0]), TKX4x::kDefaultPort, "Порт сервера 1"),
            F::IPv4(130, KX_REF(Channels.Ip[1])),
            F::Port16(134, KX_REF(Channels.Port[1]), TKX4x::kDefaultPort, "Порт сервера 2")};
  }

  // Bytes 142 to 148.
  static constexpr std::array<F, 6> Counts() {
    return {F::Flag(142, KX_REF(Channels.E000)),
            F::Count8(143, KX_REF(Channels.GprsTry), TKX4x::kGprsTryRange),
            F::Count16(144, KX_REF(Channels.GprsPeriod), TKX4x::kGprsPeriodRange),
            F::Flag(146, KX_REF(Gprs)),
            F::Flag(147, KX_REF(Power)),
            F::Flag(148, KX_REF(Line1))};
  }

  static constexpr TRef<D, std::string> kPhones[] = {
      KX_REF(Channels.Phone[0]), KX_REF(Channels.Phone[1]), KX_REF(Channels.Phone[2]),
      KX_REF(Channels.Phone[3])};

  // File members up to "guse"; a model may put its own after them.
  static constexpr auto kFileStart = std::to_array<J>({
      J::Pin("pin", KX_REF(Pin)),
      J::Apn("apn", KX_REF(Channels.Apn)),
      J::Bool("guse", KX_REF(Gprs)),
  });
  // "period" to "remote", with the model's loops: the members every KX-4x
  // file keeps in this order.
  static constexpr std::array<J, 9> FileSettings(std::span<const TRef<D, bool>> shleifs) {
    return {J::Int("period", KX_REF(Channels.Period), TKX4x::kPeriodRange),
            J::Int("gperiod", KX_REF(Channels.GprsPeriod), TKX4x::kGprsPeriodRange),
            J::Int("gtry", KX_REF(Channels.GprsTry), TKX4x::kGprsTryRange),
            J::Int("try", KX_REF(Channels.Try), TKX4x::kTryRange),
            J::Bool("e000", KX_REF(Channels.E000)),
            J::Bool("power", KX_REF(Power)),
            J::BoolArray("shleif", shleifs),
            J::Bool("vuser", KX_REF(Channels.VUser)),
            J::Bool("remote", KX_REF(Remote))};
  }
  // "phone" to "tamper" of the KX-42 and KX-43, with the model's servers and loops.
  static constexpr auto FileMiddle(std::span<const TAddressRef<D>> servers,
                                   std::span<const TRef<D, bool>> shleifs) {
    return JoinRows(std::to_array<J>({J::StringArray("phone", kPhones),
                                      J::Addresses("ip", servers, TKX4x::kDefaultPort)}),
                    FileSettings(shleifs), std::to_array<J>({J::Bool("tamper", KX_REF(Tamper))}));
  }
};
