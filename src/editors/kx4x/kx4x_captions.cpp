/*
 * Builds the caption tables of the KX-41, KX-42 and KX-43 editors at compile time. Each row ties a
 * configuration key such as "autorestore" to a page, a group, a label and a help text, with a unit
 * where the value has one. Rows that several models share are written once and joined into each
 * model's table; texts that differ, such as the help of the GPRS switch, are passed in as
 * arguments. The accessors at the end hand out references to the finished tables.
 */
#include "editors/kx4x/kx4x_captions.h"

#include <array>

namespace {

using namespace kx4x_text;
using T = TCaption;

// What the tooltip of each field says the device does with it.
// The KX-41 image keeps no GPRS flag: with the switch clear its APN is empty.
constexpr const char* kKX41GprsHelp =
    "Включает канал GPRS: прибор связывается с серверами из группы «IP». Пока флажок снят, "
    "прибор получает пустую точку доступа (APN).";
// True of the KX-42 and KX-43 because their models only disable the GPRS controls through
// Enabled() when the switch is clear, and leave the data alone.
constexpr const char* kGprsHelp =
    "Включает канал GPRS: прибор связывается с серверами из группы «IP». Пока флажок снят, "
    "поля группы «GPRS» недоступны, но их значения сохраняются и записываются.";
constexpr const char* kLineHelp = "Прибор контролирует этот шлейф сигнализации.";
constexpr const char* kTamperHelp = "Прибор контролирует тампер.";
// Speaks of both the time and the check box because the switch and its count share the single key
// "autorestore", and so a single row.
constexpr const char* kAutoRestoreHelp =
    "Через какое время прибор сам восстанавливает зоны; снятый флажок выключает "
    "автовосстановление.";
constexpr const char* kPhoneHelp =
    "Телефон пульта централизованного наблюдения, на который прибор звонит по голосовому "
    "каналу: 10 цифр или 13 знаков, начиная с «+». Пустое поле — номера нет.";
// For the KX-41, whose server rows are described without a port; the KX-42 and KX-43 use
// kServerHelp.
constexpr const char* kAddressHelp =
    "Сервер, с которым прибор связывается по GPRS: IPv4-адрес, четыре числа через точку.";
constexpr const char* kThirdAddressHelp =
    "Третий сервер прибора для GPRS: IPv4-адрес, четыре числа через точку. В редакторе не "
    "меняется и записывается таким, каким прочитан.";
constexpr const char* kServerHelp =
    "Сервер, с которым прибор связывается по GPRS: IPv4-адрес (четыре числа через точку) и "
    "порт — число до 65535.";
// Matches TKX42Config::Enabled, which returns false for Server3 whatever the data holds.
constexpr const char* kThirdServerHelp =
    "Третий сервер прибора для GPRS: IPv4-адрес и порт. В редакторе не меняется и "
    "записывается таким, каким прочитан.";

// The first `count` members of one group's array ("phone[0]" …), each
// captioned with its number. The third server, which the editor shows but
// never lets be typed in, reads `thirdHelp` where one is given.
template <std::size_t count, std::size_t keys>
constexpr std::array<T, count> MemberRows(const char* const (&key)[keys], const char* group,
                                          const char* help, const char* thirdHelp = nullptr) {
  // The key list may be longer than the rows wanted: the KX-43 takes two of the three server keys.
  // Asking for more rows than there are keys would read past the list, so it fails to compile.
  static_assert(count <= keys);
  std::array<T, count> rows{};
  // Index 2 is the third member. With three servers, rows 0 and 1 get `help` and row 2 gets
  // `thirdHelp`; the phones pass no `thirdHelp`, so "phone[2]" keeps the common text.
  for (std::size_t i = 0; i < count; ++i)
    rows[i] = {.Key = key[i],
               .Page = kPageParams,
               .Group = group,
               .Text = kNumbers[i],
               .Help = i == 2 && thirdHelp != nullptr ? thirdHelp : help};
  return rows;
}
constexpr const char* kPhoneKeys[] = {"phone[0]", "phone[1]", "phone[2]", "phone[3]"};
constexpr const char* kServerKeys[] = {"ip[0]", "ip[1]", "ip[2]"};

// "Общие"; what the GPRS switch does differs between the models.
constexpr std::array<T, 3> CommonRows(const char* gprsHelp) {
  // The outer braces are for std::array and the inner ones for the array it holds; with one pair
  // the first row would be taken for the whole array. Adding a row also means raising the 3 in the
  // return type.
  return {{
      {.Key = "pin",
       .Page = kPageParams,
       .Group = kGrpCommon,
       .Text = kPin,
       .Secret = true,
       .Help = kPinHelp},
      {.Key = "remote",
       .Page = kPageParams,
       .Group = kGrpCommon,
       .Text = kRemote,
       .Help = "Разрешает настраивать прибор удалённо."},
      {.Key = "guse", .Page = kPageParams, .Group = kGrpCommon, .Text = kGprs, .Help = gprsHelp},
  }};
}

// Thirteen rows that all three models share: four for the voice channel, four phones and five for
// GPRS. Both channels use the labels kPeriod and kTry, so the group and the key tell them apart,
// and the units differ: "period" is in hours, "gperiod" in minutes.
constexpr auto kVoiceAndGprs = JoinRows(
    std::to_array<T>({
        {.Key = "period",
         .Page = kPageParams,
         .Group = kGrpVoice,
         .Text = kPeriod,
         .Unit = kHours,
         .Help = "Интервал голосового канала прибора."},
        {.Key = "try",
         .Page = kPageParams,
         .Group = kGrpVoice,
         .Text = kTry,
         .Help = "Сколько попыток связи делает прибор по голосовому каналу."},
        {.Key = "vuser",
         .Page = kPageParams,
         .Group = kGrpVoice,
         .Text = kVUser,
         .Help = "Прибор передаёт по голосовому каналу номер пользователя."},
        {.Key = "e000",
         .Page = kPageParams,
         .Group = kGrpVoice,
         .Text = kE000,
         .Help = "О событиях, которые прибор не поддерживает, он сообщает кодом E000."},
    }),
    MemberRows<4>(kPhoneKeys, kGrpPhones, kPhoneHelp),
    std::to_array<T>({
        {.Key = "gperiod",
         .Page = kPageParams,
         .Group = kGrpGprs,
         .Text = kPeriod,
         .Unit = kMinutes,
         .Help = "Интервал канала GPRS прибора."},
        {.Key = "gtry",
         .Page = kPageParams,
         .Group = kGrpGprs,
         .Text = kTry,
         .Help = "Сколько попыток связи делает прибор по каналу GPRS."},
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
    }));

// For the KX-41 and KX-42. The KX-43 has one loop and writes its own "shleif[0]" row, with a label
// of its own.
constexpr auto kTwoLines = std::to_array<T>({
    {.Key = "shleif[0]",
     .Page = kPageParams,
     .Group = kGrpControl,
     .Text = kShleif1,
     .Help = kLineHelp},
    {.Key = "shleif[1]",
     .Page = kPageParams,
     .Group = kGrpControl,
     .Text = kShleif2,
     .Help = kLineHelp},
});
// Kept apart from the tamper row because the KX-41 table takes power without tamper.
constexpr auto kPowerRow = std::to_array<T>({
    {.Key = "power",
     .Page = kPageParams,
     .Group = kGrpControl,
     .Text = kPower,
     .Help = "Прибор контролирует своё электропитание."},
});
constexpr auto kTamperRow = std::to_array<T>({
    {.Key = "tamper",
     .Page = kPageParams,
     .Group = kGrpControl,
     .Text = kTamper,
     .Help = kTamperHelp},
});

// One word list serves all three tables.
constexpr const char* kWords[] = {kPortSeparator};

// Comes to 22 rows: 3 common, 2 loops, power, 13 for voice and GPRS, and 3 servers.
constexpr auto kKX41 =
    JoinRows(CommonRows(kKX41GprsHelp), kTwoLines, kPowerRow, kVoiceAndGprs,
             MemberRows<3>(kServerKeys, kGrpIp, kAddressHelp, kThirdAddressHelp));

// Auto-restore sits in the control group here, but in the options group of the KX-43, so its row
// is written out in each table although key, label and help are the same.
constexpr auto kKX42 =
    JoinRows(CommonRows(kGprsHelp), kTwoLines, kTamperRow, kPowerRow,
             std::to_array<T>({
                 {.Key = "autorestore",
                  .Page = kPageParams,
                  .Group = kGrpControl,
                  .Text = kAutoRestore,
                  .Unit = kMinutes,
                  .Help = kAutoRestoreHelp},
             }),
             kVoiceAndGprs, MemberRows<3>(kServerKeys, kGrpIp, kServerHelp, kThirdServerHelp));

// Serves the KX-44 as well, whose card names the same captions. The table does not change with the
// variant: it lists options that some variants hide, and TKX43Config::ShowsField tells which
// fields are shown. The limits quoted in the help repeat rules of the model, so they must change
// together: the 6 digits of "id" are kObjectIdMaxLength, and its two conditions are those
// Enabled() tests for ObjectId.
constexpr auto kKX43 = JoinRows(
    CommonRows(kGprsHelp),
    std::to_array<T>({
        {.Key = "vuse",
         .Page = kPageParams,
         .Group = kGrpCommon,
         .Text = kVoice,
         .Help = "Включает голосовой канал прибора. Пока флажок снят, поля группы «Голосовой "
                 "канал» недоступны."},
        {.Key = "autorestore",
         .Page = kPageParams,
         .Group = kGrpOptions,
         .Text = kAutoRestore,
         .Unit = kMinutes,
         .Help = kAutoRestoreHelp},
        {.Key = "hideout",
         .Page = kPageParams,
         .Group = kGrpOptions,
         .Text = kHideOut,
         .Unit = kSeconds,
         .Help = "Время скрытого выносного индикатора прибора; снятый флажок выключает эту "
                 "функцию."},
        {.Key = "dscaddress",
         .Page = kPageParams,
         .Group = kGrpOptions,
         .Text = kDscAddress,
         .Help = "Прибор контролирует клавиатуру DSC с этим адресом; снятый флажок выключает "
                 "контроль."},
        {.Key = "opendoorgroup1",
         .Page = kPageParams,
         .Group = kGrpOptions,
         .Text = kOpenDoorGroup1,
         .Help = "Номер зоны, входной для группы 1."},
        {.Key = "opendoorgroup2",
         .Page = kPageParams,
         .Group = kGrpOptions,
         .Text = kOpenDoorGroup2,
         .Help = "Номер зоны, входной для группы 2."},
        {.Key = "shleif[0]",
         .Page = kPageParams,
         .Group = kGrpControl,
         .Text = kShleif,
         .Help = kLineHelp},
    }),
    kTamperRow, kPowerRow, kVoiceAndGprs, MemberRows<2>(kServerKeys, kGrpIp, kServerHelp),
    std::to_array<T>({
        {.Key = "internet",
         .Page = kPageParams,
         .Group = kGrpGprs,
         .Text = kInternet,
         .Help = "Прибор сообщает о событиях через интернет. Доступно, когда включён GPRS."},
        {.Key = "id",
         .Page = kPageParams,
         .Group = kGrpGprs,
         .Text = kObjectId,
         .Help = "Номер объекта, до 6 цифр. Доступен, когда включены «GPRS» и «Интернет»."},
    }));

constexpr TCaptionTable kKX41Table{kKX41, kWords};
constexpr TCaptionTable kKX42Table{kKX42, kWords};
constexpr TCaptionTable kKX43Table{kKX43, kWords};

}  // namespace

// The tables are constants at namespace scope, so the returned reference stays valid for as long
// as the program runs.
const TCaptionTable& KX41Captions() {
  return kKX41Table;
}
const TCaptionTable& KX42Captions() {
  return kKX42Table;
}
const TCaptionTable& KX43Captions() {
  return kKX43Table;
}
