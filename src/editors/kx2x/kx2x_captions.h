// The words the KX-21 and KX-22 pages show, and each model's catalogue of
// its fields under them.
#pragma once

#include "editors/captions.h"

namespace kx2x_text {

using namespace common_text;

inline constexpr const char* kPageKeys = "Ключи";
inline constexpr const char* kGrpZones = common_text::kShleif;
inline constexpr const char* kGrpGprs = common_text::kGprs;
inline constexpr const char* kGrpIp = " IP : порт ";
inline constexpr const char* kBat = "Контроль батареи";
inline constexpr const char* kPower = "Контроль 220в";
inline constexpr const char* kSmsAdmin = "SMS конфигурирование";
inline constexpr const char* kBeep = "Звуковой сигнал";
inline constexpr const char* kMemory = "Память шлейфа";
inline constexpr const char* kHours = "час.";
inline constexpr const char* kTestPeriod = "Период теста";
// KX-21
inline constexpr const char* kSimAdmin = "SIM конфигурирование";
inline constexpr const char* kGuardError = "Постановка с тревогами";
// KX-22
inline constexpr const char* kOutstate = "Внешняя индикация";
inline constexpr const char* kTones = "Короткий протокол";
inline constexpr const char* kPublicTcp = common_text::kInternet;

}  // namespace kx2x_text

const TCaptionTable& KX21Captions();
const TCaptionTable& KX22Captions();
