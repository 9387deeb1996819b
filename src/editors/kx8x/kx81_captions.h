// The words the KX-81 and KX-82 pages show, and their catalogue of fields.
#pragma once

#include "editors/captions.h"

namespace kx81_text {

using namespace common_text;

// A page name is also the page's identity: rows are matched to a page by these words, so two pages
// must not be spelled alike.
inline constexpr const char* kPageBasic = "Основные";
inline constexpr const char* kPageZones = "Зоны";
inline constexpr const char* kPagePhones = "Телефоны";
// ShowsField compares a row's page with this text to decide whether the field depends on
// GprsPageVisible.
inline constexpr const char* kPageGprs = common_text::kGprs;
inline constexpr const char* kGrpGeneral = common_text::kGrpCommon;
inline constexpr const char* kProtocol = "Протокол";
inline constexpr const char* kId = "ID устройства";
inline constexpr const char* kKeyType = "Клавиатура";
inline constexpr const char* kSilentKey = "Озвучивание неисправностей";
inline constexpr const char* kGprsUse = "Использование GPRS";
inline constexpr const char* kGrpSirena = "Сирена";
inline constexpr const char* kAlarmTamper = "Сработка тамперной зоны";
inline constexpr const char* kAlarmGsm = "Пропадание сети GSM";
inline constexpr const char* kMinSiren = "Длительность звучания";
inline constexpr const char* kGrpEvent = "Генерация событий";
inline constexpr const char* kPowerUse = "Состояние электропитания";
inline constexpr const char* kBattUse = "Состояние аккумулятора";
inline constexpr const char* kTamperKey = "Тампер корпуса";
inline constexpr const char* kAlarmKey = "Тревога с клавиатуры";
// Labels two fields that differ in page and unit: hourGsmPeriod in hours on the basic page,
// minGprsPeriod in minutes on the GPRS page.
inline constexpr const char* kGsmPeriod = "Период тестирования";
inline constexpr const char* kHours = "час";
inline constexpr const char* kMilliseconds = "мсек";
// ZoneRows takes headings by index: 0 zone type, 1 re-arming, 2 siren, 3 line. A new order here
// needs the same order in kZoneHelps and in the keys and lists of ZoneRows.
inline constexpr const char* kZoneColumns[] = {kZoneType, "Автосброс", kGrpSirena, kZoneUse};
inline constexpr const char* kGuardDelayIn = common_text::kDelayIn;
inline constexpr const char* kShleifMemory = "Задержка на автосброс";
inline constexpr const char* kShleifJingle = "Задержка сработки";
inline constexpr const char* kGuardDelayOut = common_text::kDelayOut;
inline constexpr const char* kZoneRes = "Сопротивление шлейфа";
inline constexpr const char* kNumCalls = "Кол-во попыток до перезагрузки";
inline constexpr const char* kGrpAdmin = "Администрирование";
// An alias of the page name, so renaming the page renames this label too.
inline constexpr const char* kAdminPhones = kPagePhones;
// One of them, as the printed sheet numbers it.
inline constexpr const char* kAdminPhone = "Телефон";
inline constexpr const char* kGrpCodes = "Коды доступа";
// The five code labels from here on belong to passAdmin[0], [1], [2], [4] and [3], in that order.
inline constexpr const char* kAdminLock = "Блокирование";
inline constexpr const char* kAdminUnLock = "Разблокирование";
inline constexpr const char* kAdminTest = "Тестирование";
inline constexpr const char* kAdminMemoryFix = "Восстановление";
inline constexpr const char* kAdminGuard = "Постановка в охрану";
inline constexpr const char* kGrpIp = "IP адреса";
// Indexed like ipserver: 0 is the main server, 1 the reserve.
inline constexpr const char* kIpNames[] = {"Основной", "Резервный"};
inline constexpr const char* kPort = "Порт";

}  // namespace kx81_text

const TCaptionTable& KX81Captions();
