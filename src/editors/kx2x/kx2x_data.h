// What the KX-21 and the KX-22 keep alike: most settings, the station phones,
// the GPRS servers and the event codes, and the lists their zone selectors
// choose from. Each model adds its own members to TKX2xData.
#pragma once

#include <array>
#include <string>

#include "editors/event_codes.h"
#include "editors/field_types.h"

struct TKX2xData {
  std::string Pin = "9072";  // SIM PIN, Windows-1251; no control shows it
  bool Gprs = false;
  bool Bat = true;
  bool Power = true;
  bool SmsAdmin = true;
  bool Beep = false;
  int DelayIn = 30;   // seconds
  int DelayOut = 30;  // seconds
  int Memory = 5;     // minutes
  int Try = 3;
  int Period = 4;  // hours
  std::array<std::string, 4> Phone;
  int GprsTry = 2;
  int GprsPeriod = 0;  // minutes
  // Dotted quads and decimal texts as typed. They start as an image without
  // servers reads (no address, the default port): empty edits would be
  // written as those and read back otherwise than they were shown.
  std::array<std::string, 2> Ip{"0.0.0.0", "0.0.0.0"};
  std::array<std::string, 2> Port{"3030", "3030"};
  TApnTriple Apn;
  TEventCodes Codes;  // the model's rows, in its list's order
  bool operator==(const TKX2xData&) const = default;
};

// The selectors' entries (UTF-8) and the ranges both models share.
struct TKX2x {
  static constexpr const char* kZoneTypes[] = {"Круглосуточная", "Охранная", "Проходная",
                                               "Входная"};
  static constexpr const char* kLineTypes[] = {"Не используется", "Нормально замкнут",
                                               "Нормально разомкнут", "Оконечный резистор"};
  // Line types by entry.
  static constexpr int kLineUnused = 0;
  static constexpr int kLineOpen = 2;
  static constexpr int kLineResistor = 3;

  static constexpr TSpinRange kDelayOutRange{0, 180};
  static constexpr TSpinRange kMemoryRange{0, 8};
  static constexpr TSpinRange kTryRange{2, 5};
  static constexpr TSpinRange kPeriodRange{1, 24};
  static constexpr TSpinRange kGprsTryRange{1, 5};
  static constexpr TSpinRange kGprsPeriodRange{0, 120};
};
