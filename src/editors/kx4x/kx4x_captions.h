// The words the KX-41 to KX-44 pages show, and each model's catalogue of its
// fields under them.
#pragma once

#include "editors/captions.h"

namespace kx4x_text {

using namespace common_text;

inline constexpr const char* kGrpControl = "Контроль ";  // the trailing blank is the caption's own
inline constexpr const char* kGrpGprs = common_text::kGprs;
inline constexpr const char* kGrpIp = "IP";
inline constexpr const char* kGrpOptions = "Опции";
inline constexpr const char* kRemote = "Удаленное конфигурирование";
inline constexpr const char* kPeriod = "Период";
inline constexpr const char* kHours = "час";
inline constexpr const char* kVUser = "Передача номера пользователя";
inline constexpr const char* kE000 = "Неподдерживаемые события как E000";
inline constexpr const char* kShleif1 = "Шлейф 1";
inline constexpr const char* kShleif2 = "Шлейф 2";
inline constexpr const char* kPower = "Питание";
inline constexpr const char* kAutoRestore = "Автовосстановление зон";
// KX-43 and KX-44
inline constexpr const char* kVoice = "Voice";
inline constexpr const char* kHideOut = "Скрытый выносной инд.";
inline constexpr const char* kDscAddress = "DSC supervision, клав-ра";
inline constexpr const char* kOpenDoorGroup1 = "Входная зона Группы 1";
inline constexpr const char* kOpenDoorGroup2 = "Входная зона Группы 2";

}  // namespace kx4x_text

const TCaptionTable& KX41Captions();
const TCaptionTable& KX42Captions();
const TCaptionTable& KX43Captions();
