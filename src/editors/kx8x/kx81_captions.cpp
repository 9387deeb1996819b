/*
 * Builds the catalogue of the KX-81 and KX-82 pages at compile time: each row ties a field key to
 * the page, group, label, unit, choice list and tooltip it is shown with. Three runs of rows, the
 * basic page, the generated zone grid and the remaining fields, are joined into one constant
 * array. The table over that array also carries the function that returns the event codes, and
 * KX81Captions hands it out for both flavours. TKX81Config::ShowsField finds rows here by key and
 * reads their page, so moving a row to or from the GPRS page also changes when its field is
 * visible.
 */
#include "editors/kx8x/kx81_captions.h"

#include <array>

#include "editors/kx8x/kx81_config.h"

namespace {

using namespace kx81_text;
using T = TCaption;
using C = TKX81Config;

// What the tooltip of each field says the device does with it.
constexpr const char* kPhoneHelp =
    "Телефон пульта централизованного наблюдения, на который звонит прибор: 10 цифр или 13 "
    "знаков, начиная с «+». Пустое поле — номера нет.";
// Both phoneAdmin rows point to this text, so an edit here changes the two tooltips together.
constexpr const char* kAdminPhoneHelp =
    "Номер администратора прибора: 10 цифр или 13 знаков, начиная с «+».";
// The zone grid's columns, in the order of kZoneColumns.
constexpr const char* kZoneHelps[] = {
    "Как прибор охраняет зону; «Не используется» — зона выключена.",
    "Прибор сам снова ставит зону на охрану после сработки; «Выключен» — не ставит. Через "
    "какое время — задаёт «Задержка на автосброс».",
    "Включает ли прибор сирену при тревоге зоны: «Озвучена» — да, «Тихая» — нет.",
    "Как подключён шлейф зоны: с оконечным резистором, нормально замкнутый или нормально "
    "разомкнутый. У зон 5 и 6 не выбирается.",
};
// ZoneRows reads the headings and the tooltips with one column index, so a heading added without
// its tooltip stops the build here. Only the lengths are compared: a swapped pair compiles and
// shows the wrong help, so the order has to be kept by hand. A fifth column would also need the
// literal 4 in ZoneRows raised, and a key and a choice list for it.
static_assert(std::size(kZoneHelps) == std::size(kZoneColumns));

// The basic page, group by group. Designated initialisers have to follow the order in which
// TCaption declares its members, so a new entry in a row must keep the sequence seen here, and a
// member left out takes its default. The table is shared by both flavours: isSquawk therefore has
// a row even though the KX-81 does not show it (ShowsField hides it), and kbdType has no Items
// because ItemsOfMember supplies the list of the flavour in use.
constexpr auto kBasic = std::to_array<T>({
    {.Key = "protocol",
     .Page = kPageBasic,
     .Group = kGrpGeneral,
     .Text = kProtocol,
     .Items = C::kProtocolItems,
     .Help = "По этому протоколу прибор передаёт события на пульт."},
    {.Key = "id",
     .Page = kPageBasic,
     .Group = kGrpGeneral,
     .Text = kId,
     .Help = "Идентификатор прибора, четыре шестнадцатеричные цифры. Приходит из прибора или "
             "файла; в редакторе не меняется."},
    // The keyboard list differs between the flavours: the model hands it out.
    {.Key = "kbdType",
     .Page = kPageBasic,
     .Group = kGrpGeneral,
     .Text = kKeyType,
     .Help = "Какая клавиатура подключена к прибору. Зоны 5 и 6 доступны только с «SATEL CA6»."},
    {.Key = "pin",
     .Page = kPageBasic,
     .Group = kGrpGeneral,
     .Text = kPin,
     .Secret = true,
     .Help = kPinHelp},
    {.Key = "isSilenceKey",
     .Page = kPageBasic,
     .Group = kGrpGeneral,
     .Text = kSilentKey,
     .Help = "Прибор сообщает о неисправностях звуком; без флажка — молча."},
    {.Key = "isGprsUse",
     .Page = kPageBasic,
     .Group = kGrpGeneral,
     .Text = kGprsUse,
     .Help = "Включает канал GPRS; его настройки — на странице «GPRS». Снятый флажок прячет "
             "страницу, но её значения сохраняются и записываются."},
    {.Key = "isAlarmTamper",
     .Page = kPageBasic,
     .Group = kGrpSirena,
     .Text = kAlarmTamper,
     .Help = "Прибор включает сирену при тревоге тамперной зоны."},
    {.Key = "isAlarmGsm",
     .Page = kPageBasic,
     .Group = kGrpSirena,
     .Text = kAlarmGsm,
     .Help = "Прибор включает сирену, когда пропадает сеть GSM."},
    {.Key = "minSiren",
     .Page = kPageBasic,
     .Group = kGrpSirena,
     .Text = kMinSiren,
     .Unit = kMinutes,
     .Help = "Как долго звучит сирена, которую включил прибор."},
    {.Key = "isSquawk",
     .Page = kPageBasic,
     .Group = kGrpSirena,
     .Text = kSquawk,
     .Help = "Включает короткий сигнал сирены («квак»)."},
    {.Key = "isPowerUse",
     .Page = kPageBasic,
     .Group = kGrpEvent,
     .Text = kPowerUse,
     .Help = "Прибор сообщает на пульт о пропадании и восстановлении основного питания."},
    {.Key = "isBattUse",
     .Page = kPageBasic,
     .Group = kGrpEvent,
     .Text = kBattUse,
     .Help = "Прибор сообщает на пульт о разряде и восстановлении аккумулятора."},
    {.Key = "isTamperKey",
     .Page = kPageBasic,
     .Group = kGrpEvent,
     .Text = kTamperKey,
     .Help = "Прибор сообщает на пульт о срабатывании тампера своего корпуса."},
    {.Key = "isAlarmKey",
     .Page = kPageBasic,
     .Group = kGrpEvent,
     .Text = kAlarmKey,
     .Help = "Прибор сообщает на пульт о тревоге, поднятой с клавиатуры."},
    {.Key = "hourGsmPeriod",
     .Page = kPageBasic,
     .Group = kGrpEvent,
     .Text = kGsmPeriod,
     .Unit = kHours,
     .Help = "Как часто прибор передаёт событие «Периодический тест»."},
});

// The zone grid: a row a zone, four lists in the order of the column
// headings (the file keeps the zone type as "typ", the line as "typeShelif"). Zones 5 and 6 are the
// file's records 8 and 9 (records 4 to 7 are kept empty).
constexpr auto ZoneRows() {
  // The first index is the zone's place in the grid, not its record number in the file: grid row 4
  // (zone 5) leads to zone[8]. The keys are written out rather than composed because the rows keep
  // bare pointers. String literals live as long as the program, so those pointers stay valid after
  // this local array is gone.
  constexpr const char* kKeys[C::kZoneCount][4] = {
      {"zone[0].typ", "zone[0].typeMemory", "zone[0].isSilent", "zone[0].typeShelif"},
      {"zone[1].typ", "zone[1].typeMemory", "zone[1].isSilent", "zone[1].typeShelif"},
      {"zone[2].typ", "zone[2].typeMemory", "zone[2].isSilent", "zone[2].typeShelif"},
      {"zone[3].typ", "zone[3].typeMemory", "zone[3].isSilent", "zone[3].typeShelif"},
      {"zone[8].typ", "zone[8].typeMemory", "zone[8].isSilent", "zone[8].typeShelif"},
      {"zone[9].typ", "zone[9].typeMemory", "zone[9].isSilent", "zone[9].typeShelif"},
  };
  // Choice lists by column, in the same order as the keys above, kZoneColumns and kZoneHelps. The
  // line list is given to zones 5 and 6 as well; that it cannot be chosen there is decided by
  // TKX81Config::ZoneLineEnabled, not by the catalogue.
  const std::span<const char* const> items[4] = {C::kZoneTypeItems, C::kZoneMemItems,
                                                 C::kZoneSilentItems, C::kZoneLineItems};
  // One caption for each cell of the grid: six zones with four columns make 24 rows.
  std::array<T, 4 * C::kZoneCount> rows{};
  // Fills the grid zone by zone, so the four cells of a zone stand next to each other. For z = 4
  // and c = 1 the index is 4 * 4 + 1 = 17, and that row gets the key "zone[8].typeMemory", the
  // label kNumbers[4], the heading "Автосброс" and the list kZoneMemItems. Zone rows have a Column
  // where most other rows have a Group.
  for (std::size_t z = 0; z < C::kZoneCount; ++z)
    for (std::size_t c = 0; c < 4; ++c)
      rows[4 * z + c] = {.Key = kKeys[z][c],
                         .Page = kPageZones,
                         .Text = kNumbers[z],
                         .Column = kZoneColumns[c],
                         .Items = items[c],
                         .Help = kZoneHelps[c]};
  return rows;
}

// The fields after the grid: zone timings, phones and access codes, GPRS, event codes. Key and
// label can seem to disagree, and the key is what finds the field: secGuardDelayOff carries the
// entry delay (time to disarm), secGuardDelayOn the exit delay (time to leave after arming).
// Labels may repeat, as kPort does for both servers and kAdminPhones for both administrator
// numbers, so a row has to be identified by its key. The rows with kPageGprs disappear together
// when GprsPageVisible is false.
constexpr auto kRest = std::to_array<T>({
    {.Key = "secGuardDelayOff",
     .Page = kPageZones,
     .Text = kGuardDelayIn,
     .Unit = kSeconds,
     .Help = "Время от срабатывания входной зоны до тревоги: за него прибор успевают снять с "
             "охраны."},
    {.Key = "secShleifMemory",
     .Page = kPageZones,
     .Text = kShleifMemory,
     .Unit = kSeconds,
     .Help = "Через какое время после сработки прибор снова ставит зону на охрану (столбец "
             "«Автосброс»)."},
    {.Key = "msecShleifJingle",
     .Page = kPageZones,
     .Text = kShleifJingle,
     .Unit = kMilliseconds,
     .Help = "Через какое время после нарушения шлейфа прибор засчитывает его сработку."},
    {.Key = "secGuardDelayOn",
     .Page = kPageZones,
     .Text = kGuardDelayOut,
     .Unit = kSeconds,
     .Help = "Время после постановки на охрану, за которое успевают выйти, прежде чем прибор "
             "начнёт охранять."},
    {.Key = "zoneRes",
     .Page = kPageZones,
     .Text = kZoneRes,
     .Items = C::kZoneResItems,
     .Help = "На какое сопротивление шлейфов настроен прибор; одно для всех зон."},
    {.Key = "phoneCall[0]",
     .Page = kPagePhones,
     .Group = kGrpPhones,
     .Text = kNumbers[0],
     .Help = kPhoneHelp},
    {.Key = "phoneCall[1]",
     .Page = kPagePhones,
     .Group = kGrpPhones,
     .Text = kNumbers[1],
     .Help = kPhoneHelp},
    {.Key = "phoneCall[2]",
     .Page = kPagePhones,
     .Group = kGrpPhones,
     .Text = kNumbers[2],
     .Help = kPhoneHelp},
    {.Key = "phoneCall[3]",
     .Page = kPagePhones,
     .Group = kGrpPhones,
     .Text = kNumbers[3],
     .Help = kPhoneHelp},
    {.Key = "numCalls",
     .Page = kPagePhones,
     .Group = kGrpPhones,
     .Text = kNumCalls,
     .Help = "После стольких неудачных попыток дозвона прибор перезагружается."},
    {.Key = "phoneAdmin[0]",
     .Page = kPagePhones,
     .Group = kGrpAdmin,
     .Text = kAdminPhones,
     .Member = kAdminPhone,
     .Help = kAdminPhoneHelp},
    {.Key = "phoneAdmin[1]",
     .Page = kPagePhones,
     .Group = kGrpAdmin,
     .Text = kAdminPhones,
     .Member = kAdminPhone,
     .Help = kAdminPhoneHelp},
    // The access codes as the page lists them; the file keeps "Постановка в охрану"
    // before "Восстановление".
    {.Key = "passAdmin[0]",
     .Page = kPagePhones,
     .Group = kGrpCodes,
     .Text = kAdminLock,
     .Secret = true,
     .Help = "Код удалённого доступа, которым прибор блокируют: до 4 цифр."},
    {.Key = "passAdmin[1]",
     .Page = kPagePhones,
     .Group = kGrpCodes,
     .Text = kAdminUnLock,
     .Secret = true,
     .Help = "Код удалённого доступа, которым прибор разблокируют: до 4 цифр."},
    {.Key = "passAdmin[2]",
     .Page = kPagePhones,
     .Group = kGrpCodes,
     .Text = kAdminTest,
     .Secret = true,
     .Help = "Код удалённого доступа для тестирования прибора: до 4 цифр."},
    {.Key = "passAdmin[4]",
     .Page = kPagePhones,
     .Group = kGrpCodes,
     .Text = kAdminMemoryFix,
     .Secret = true,
     .Help = "Код удалённого доступа для восстановления: до 4 цифр."},
    {.Key = "passAdmin[3]",
     .Page = kPagePhones,
     .Group = kGrpCodes,
     .Text = kAdminGuard,
     .Secret = true,
     .Help = "Код удалённого доступа, которым прибор ставят на охрану: до 4 цифр."},
    {.Key = "protocolGPRS",
     .Page = kPageGprs,
     .Text = kProtocol,
     .Items = C::kProtocolGPRSItems,
     .Help = "По этому протоколу прибор передаёт данные по GPRS; программа всегда ставит "
             "«ЗЕНОР UDP»."},
    {.Key = "apn.apn", .Page = kPageGprs, .Text = kApn, .Help = kApnHelp},
    {.Key = "apn.user", .Page = kPageGprs, .Text = kApnUser, .Help = kApnUserHelp},
    {.Key = "apn.pass", .Page = kPageGprs, .Text = kApnPass, .Secret = true, .Help = kApnPassHelp},
    {.Key = "ipserver[0]",
     .Page = kPageGprs,
     .Group = kGrpIp,
     .Text = kIpNames[0],
     .Help = "IPv4-адрес основного сервера, с которым прибор связывается по GPRS: четыре числа "
             "через точку."},
    {.Key = "portServer[0]",
     .Page = kPageGprs,
     .Group = kGrpIp,
     .Text = kPort,
     .Help = "Номер порта основного сервера."},
    {.Key = "ipserver[1]",
     .Page = kPageGprs,
     .Group = kGrpIp,
     .Text = kIpNames[1],
     .Help = "IPv4-адрес резервного сервера, с которым прибор связывается по GPRS: четыре числа "
             "через точку."},
    {.Key = "portServer[1]",
     .Page = kPageGprs,
     .Group = kGrpIp,
     .Text = kPort,
     .Help = "Номер порта резервного сервера."},
    {.Key = "minGprsPeriod",
     .Page = kPageGprs,
     .Text = kGsmPeriod,
     .Unit = kMinutes,
     .Help = "Как часто прибор передаёт тест по каналу GPRS."},
    {.Key = kEventCodesKey,
     .Page = kPageCodes,
     .Text = kPageCodes,
     .Help = "Для каждого события — код, которым прибор сообщает о нём на пульт. Чтобы "
             "изменить код, дважды щёлкните его или нажмите Enter."},
});

// The order of the arguments is the order of the catalogue: basic page, zone grid, then the rest.
// Since the result is constexpr, ZoneRows runs in the compiler, and an index outside its arrays is
// a build error instead of a bad read at run time.
constexpr auto kKX81 = JoinRows(kBasic, ZoneRows(), kRest);
// The event codes are passed as a function, not as a list, because the list is private to
// kx81_config.cpp; its values cannot be used in a constant here, but the function's address can.
constexpr TCaptionTable kKX81Table{kKX81, {}, &KX81EventCodes};

}  // namespace

// The same constant table for both model cards. It has static storage, so the reference stays
// valid for the whole run and callers may keep it.
const TCaptionTable& KX81Captions() {
  return kKX81Table;
}
