// What the KX-41 to KX-44 keep alike: the voice channel with the station
// phones, and the GPRS block with its servers, and the ranges their spin
// boxes take. Each model holds one TKX4xChannels beside its own members.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "editors/field_types.h"

// The two ways a communicator reports to the station. `Servers` addresses,
// each with a port where the model has `Ports`. Spin values lie within the
// TKX4x ranges, texts are Windows-1251; the initialisers are the values
// after Init. The servers start empty; a model whose servers start otherwise
// says so where it holds its channels (ChannelsWithoutServers).
template <std::size_t Servers, bool Ports>
struct TKX4xChannels {
  // --- "Голосовой канал" and "Телефоны ПЦН"
  int Period = 4;                    // spnPeriod, kPeriodRange, hours
  int Try = 3;                       // spnTry, kTryRange
  bool VUser = true;                 // chbVUser
  bool E000 = true;                  // chbE000
  std::array<std::string, 4> Phone;  // edtPhone1 … edtPhone4

  // --- "GPRS" and "IP"
  int GprsPeriod = 2;  // spnGprsPeriod, kGprsPeriodRange, minutes
  int GprsTry = 2;     // spnGprsTry, kGprsTryRange
  TApnTriple Apn;      // edtAPN, edtAPNUser, edtAPNPass
  // edtIP1 … and edtPort1 …, texts as typed; a model without ports has none.
  std::array<std::string, Servers> Ip;
  std::array<std::string, Ports ? Servers : 0> Port;

  bool operator==(const TKX4xChannels&) const = default;
};

// The limits of the shared spin boxes (the frames' spin boxes take them; data
// stays inside), and the port of the models that have ports.
struct TKX4x {
  static constexpr TSpinRange kPeriodRange{1, 24};  // hours
  static constexpr TSpinRange kTryRange{2, 5};
  static constexpr TSpinRange kGprsPeriodRange{0, 120};  // minutes
  static constexpr TSpinRange kGprsTryRange{1, 5};

  // The port a text that is no number stands for, in images and files.
  static constexpr int kDefaultPort = 3030;
};

// Channels whose servers start as an image without servers reads them, where
// the image keeps them as address bytes and ports: no address and the default
// port. Empty edits would be written as those and read back otherwise than
// they were shown.
template <std::size_t Servers>
TKX4xChannels<Servers, true> ChannelsWithoutServers() {
  TKX4xChannels<Servers, true> channels;
  channels.Ip.fill("0.0.0.0");
  channels.Port.fill(std::to_string(TKX4x::kDefaultPort));
  return channels;
}
