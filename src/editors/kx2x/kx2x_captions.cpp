#include "editors/kx2x/kx2x_captions.h"

#include <array>

#include "editors/kx2x/kx21_config.h"
#include "editors/kx2x/kx22_config.h"

namespace {

using namespace kx2x_text;
using T = TCaption;

// What the tooltip of each field says the device does with it.
constexpr const char* kGprsHelp =
    "Включает канал GPRS: прибор связывается с серверами из группы «IP : порт». Пока флажок "
    "снят, поля группы «GPRS» недоступны, но их значения сохраняются и записываются.";
constexpr const char* kBatHelp =
    "Прибор контролирует аккумулятор; коды событий «Разряд аккумулятора» и «Восстановление "
    "аккумулятора» — на странице «Коды».";
constexpr const char* kPowerHelp =
    "Прибор контролирует сетевое питание 220 В; коды событий «Пропадание основного питания» "
    "и «Восстановление основного питания» — на странице «Коды».";
constexpr const char* kSmsAdminHelp = "Разрешает менять настройки прибора SMS-сообщениями.";
constexpr const char* kBeepHelp = "Включает звуковой сигнал прибора.";
constexpr const char* kDelayInHelp =
    "Время от срабатывания входной зоны до тревоги: за него прибор успевают снять с охраны.";
constexpr const char* kDelayOutHelp =
    "Время после постановки на охрану, за которое успевают выйти, прежде чем прибор начнёт "
    "охранять.";
constexpr const char* kMemoryHelp = "Как долго прибор помнит тревогу зоны.";
constexpr const char* kZone1TypeHelp =
    "Круглосуточная зона или вход постановки на охрану: уровнем («потенциал»), импульсом, "
    "либо постановка самим коммуникатором.";
constexpr const char* kZoneTypeHelp = "Как прибор охраняет зону этого шлейфа.";
constexpr const char* kLineHelp =
    "Как подключён шлейф: нормально замкнутый, нормально разомкнутый или с оконечным "
    "резистором; «Не используется» — прибор шлейф не контролирует.";
constexpr const char* kTryHelp = "Сколько раз прибор пытается дозвониться по голосовому каналу.";
constexpr const char* kPeriodHelp =
    "Как часто прибор передаёт периодический тест по голосовому каналу.";
constexpr const char* kPhoneHelp =
    "Телефон пульта централизованного наблюдения, на который звонит прибор: 10 цифр или 13 "
    "знаков, начиная с «+». Пустое поле — номера нет.";
constexpr const char* kGprsTryHelp = "Сколько раз прибор пытается подключиться по GPRS.";
constexpr const char* kGprsPeriodHelp = "Как часто прибор передаёт тест по каналу GPRS.";
constexpr const char* kServerHelp =
    "Сервер, с которым прибор связывается по GPRS: IPv4-адрес (четыре числа через точку) и "
    "порт — число до 65535.";
constexpr const char* kCodesHelp =
    "Для каждого события — код, которым прибор сообщает о нём на пульт. Чтобы изменить код, "
    "дважды щёлкните его или нажмите Enter.";

// What both models show alike, in the order of their pages.
constexpr auto kShared = std::to_array<T>({
    {.Key = "pin",
     .Page = kPageParams,
     .Group = kGrpCommon,
     .Text = kPin,
     .Secret = true,
     .Help = kPinHelp},
    {.Key = "guse", .Page = kPageParams, .Group = kGrpCommon, .Text = kGprs, .Help = kGprsHelp},
    {.Key = "batuse", .Page = kPageParams, .Group = kGrpCommon, .Text = kBat, .Help = kBatHelp},
    {.Key = "poweruse",
     .Page = kPageParams,
     .Group = kGrpCommon,
     .Text = kPower,
     .Help = kPowerHelp},
    {.Key = "smsadmin",
     .Page = kPageParams,
     .Group = kGrpCommon,
     .Text = kSmsAdmin,
     .Help = kSmsAdminHelp},
    {.Key = "beep", .Page = kPageParams, .Group = kGrpCommon, .Text = kBeep, .Help = kBeepHelp},
});
constexpr auto kDelays = std::to_array<T>({
    {.Key = "delayin",
     .Page = kPageParams,
     .Group = kGrpZones,
     .Text = kDelayIn,
     .Unit = kSeconds,
     .Help = kDelayInHelp},
    {.Key = "delayout",
     .Page = kPageParams,
     .Group = kGrpZones,
     .Text = kDelayOut,
     .Unit = kSeconds,
     .Help = kDelayOutHelp},
    {.Key = "memory",
     .Page = kPageParams,
     .Group = kGrpZones,
     .Text = kMemory,
     .Unit = kMinutes,
     .Help = kMemoryHelp},
});

// One group's numbered members ("phone[0]" …), each captioned with its number.
template <std::size_t count>
constexpr std::array<T, count> MemberRows(const char* const (&keys)[count], const char* group,
                                          const char* help) {
  std::array<T, count> rows{};
  for (std::size_t i = 0; i < count; ++i)
    rows[i] = {
        .Key = keys[i], .Page = kPageParams, .Group = group, .Text = kNumbers[i], .Help = help};
  return rows;
}
constexpr const char* kPhoneKeys[] = {"phone[0]", "phone[1]", "phone[2]", "phone[3]"};
constexpr const char* kServerKeys[] = {"ip[0]", "ip[1]"};

constexpr auto kVoiceAndGprs = JoinRows(
    std::to_array<T>({
        {.Key = "try", .Page = kPageParams, .Group = kGrpVoice, .Text = kTry, .Help = kTryHelp},
        {.Key = "period",
         .Page = kPageParams,
         .Group = kGrpVoice,
         .Text = kTestPeriod,
         .Unit = kHours,
         .Help = kPeriodHelp},
    }),
    MemberRows(kPhoneKeys, kGrpPhones, kPhoneHelp),
    std::to_array<T>({
        {.Key = "gtry", .Page = kPageParams, .Group = kGrpGprs, .Text = kTry, .Help = kGprsTryHelp},
        {.Key = "gperiod",
         .Page = kPageParams,
         .Group = kGrpGprs,
         .Text = kTestPeriod,
         .Unit = kMinutes,
         .Help = kGprsPeriodHelp},
        {.Key = "apn.apn", .Page = kPageParams, .Group = kGrpGprs, .Text = kApn, .Help = kApnHelp},
        {.Key = "apn.user",
         .Page = kPageParams,
         .Group = kGrpGprs,
         .Text = kApnUser,
         .Help = kApnUserHelp},
        {.Key = "apn.pass",
         .Page = kPageParams,
         .Group = kGrpGprs,
         .Text = kApnPass,
         .Secret = true,
         .Help = kApnPassHelp},
    }),
    MemberRows(kServerKeys, kGrpIp, kServerHelp));
constexpr auto kCodes = std::to_array<T>({
    {.Key = kEventCodesKey,
     .Page = kPageCodes,
     .Group = "",
     .Text = kPageCodes,
     .Help = kCodesHelp},
});

// The zone grid: a row a zone, its type and its line.
template <std::size_t zones>
constexpr std::array<T, 2 * zones> ZoneRows(std::span<const char* const> zone1Types,
                                            const char* zone1TypeHelp,
                                            std::span<const char* const> types) {
  constexpr const char* kTypeKeys[] = {"zonetype[0]", "zonetype[1]", "zonetype[2]", "zonetype[3]"};
  constexpr const char* kUseKeys[] = {"zoneuse[0]", "zoneuse[1]", "zoneuse[2]", "zoneuse[3]"};
  std::array<T, 2 * zones> rows{};
  for (std::size_t z = 0; z < zones; ++z) {
    rows[2 * z] = {.Key = kTypeKeys[z],
                   .Page = kPageParams,
                   .Group = kGrpZones,
                   .Text = kNumbers[z],
                   .Column = kZoneType,
                   .Items = z == 0 ? zone1Types : types,
                   .Help = z == 0 ? zone1TypeHelp : kZoneTypeHelp};
    rows[2 * z + 1] = {.Key = kUseKeys[z],
                       .Page = kPageParams,
                       .Group = kGrpZones,
                       .Text = kNumbers[z],
                       .Column = kZoneUse,
                       .Items = TKX2x::kLineTypes,
                       .Help = kLineHelp};
  }
  return rows;
}

constexpr const char* kWords[] = {kPortSeparator};

constexpr auto kKX21 =
    JoinRows(kShared,
             std::to_array<T>({
                 {.Key = "simadmin",
                  .Page = kPageParams,
                  .Group = kGrpCommon,
                  .Text = kSimAdmin,
                  .Help = "Разрешает настраивать прибор через SIM-карту."},
                 {.Key = "guarderroruse",
                  .Page = kPageParams,
                  .Group = kGrpCommon,
                  .Text = kGuardError,
                  .Help = "Разрешает ставить прибор на охрану, когда в зонах есть тревога."},
             }),
             kDelays, ZoneRows<4>(TKX21Config::kZone1Types, kZone1TypeHelp, TKX2x::kZoneTypes),
             kVoiceAndGprs, kCodes);

constexpr auto kKX22 = JoinRows(
    kShared,
    std::to_array<T>({
        {.Key = "outstate",
         .Page = kPageParams,
         .Group = kGrpCommon,
         .Text = kOutstate,
         .Help = "Включает внешнюю индикацию прибора."},
        {.Key = "tamper",
         .Page = kPageParams,
         .Group = kGrpCommon,
         .Text = kTamper,
         .Help = "Включает тамперный вход: прибор получает его как зону «Круглосуточная» со "
                 "шлейфом «Нормально замкнут»."},
        {.Key = "tones",
         .Page = kPageParams,
         .Group = kGrpCommon,
         .Text = kTones,
         .Help = "Прибор работает по короткому протоколу: в конфигурацию записывается код "
                 "протокола 3, без флажка — 4."},
        {.Key = "squawk",
         .Page = kPageParams,
         .Group = kGrpCommon,
         .Text = kSquawk,
         .Help = "Прибор подаёт короткий звуковой сигнал («квак») при постановке на охрану."},
    }),
    kDelays, ZoneRows<3>(TKX2x::kZoneTypes, kZoneTypeHelp, TKX2x::kZoneTypes), kVoiceAndGprs,
    std::to_array<T>({
        {.Key = "publictcp",
         .Page = kPageParams,
         .Group = kGrpGprs,
         .Text = kPublicTcp,
         .Help = "Прибор подключается через публичный интернет. Доступно, когда включён GPRS."},
        {.Key = "objectid",
         .Page = kPageParams,
         .Group = kGrpGprs,
         .Text = kObjectId,
         .Help = "Номер объекта, до 7 знаков. Доступен, когда включён GPRS."},
        {.Key = "keys",
         .Page = kPageKeys,
         .Group = "",
         .Text = kPageKeys,
         .Help = "Электронные ключи, которыми прибор ставят на охрану и снимают с охраны: 14 "
                 "ячеек по 12 шестнадцатеричных цифр. Новый ключ приложите к считывателю "
                 "подключённого прибора."},
    }),
    kCodes);

constexpr TCaptionTable kKX21Table{kKX21, kWords, &KX21EventCodes};
constexpr TCaptionTable kKX22Table{kKX22, kWords, &KX22EventCodes};

}  // namespace

const TCaptionTable& KX21Captions() {
  return kKX21Table;
}
const TCaptionTable& KX22Captions() {
  return kKX22Table;
}
