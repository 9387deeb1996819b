// What the technician reads beside each field: the page and group it stands
// on and its caption, keyed as the configuration file keys it. The frames
// take their labels from these tables and the report and the labelled diff
// read the same words, so a caption is written in one place only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editors/event_codes.h"
#include "editors/field_ref.h"
#include "editors/file_json.h"

// Words more than one model's pages show.
namespace common_text {

inline constexpr const char* kPageParams = "Параметры";
inline constexpr const char* kPageCodes = "Коды";
inline constexpr const char* kGrpCommon = "Общие";
inline constexpr const char* kGrpVoice = "Голосовой канал";
inline constexpr const char* kGrpPhones = "Телефоны ПЦН";
inline constexpr const char* kGprs = "GPRS";
inline constexpr const char* kPin = "PIN";
inline constexpr const char* kChangePin = "Сменить PIN";
inline constexpr const char* kApn = "APN";
inline constexpr const char* kApnUser = "Пользователь";
inline constexpr const char* kApnPass = "Пароль";
inline constexpr const char* kMinutes = "мин";
inline constexpr const char* kSeconds = "сек";
inline constexpr const char* kTry = "Попыток";
inline constexpr const char* kShleif = "Шлейф";
inline constexpr const char* kTamper = "Тампер";
inline constexpr const char* kSquawk = "Квак";
inline constexpr const char* kInternet = "Интернет";
inline constexpr const char* kObjectId = "Объект";
inline constexpr const char* kDelayIn = "Задержка на вход";
inline constexpr const char* kDelayOut = "Задержка на выход";
inline constexpr const char* kZoneType = "Тип зоны";
inline constexpr const char* kZoneUse = "Тип шлейфа";
inline constexpr const char* kPortSeparator = ":";
inline constexpr const char* kNumbers[] = {"1", "2", "3", "4", "5", "6"};

// What the SIM PIN and the access point's three texts do, alike on every model.
inline constexpr const char* kPinHelp =
    "Код SIM-карты прибора из 4 цифр. Меняется кнопкой «Сменить PIN» и попадает в прибор "
    "со следующей записью конфигурации.";
inline constexpr const char* kApnHelp =
    "Имя точки доступа (APN) оператора связи, через которую прибор выходит в GPRS. Без запятых "
    "и кавычек.";
inline constexpr const char* kApnUserHelp =
    "Имя пользователя точки доступа (APN); пусто, если оператор его не требует. Без запятых и "
    "кавычек.";
inline constexpr const char* kApnPassHelp =
    "Вместе с именем пользователя — вход прибора в точку доступа (APN); пусто, если оператор "
    "пароль не требует. Без запятых и кавычек.";

}  // namespace common_text

struct TCaption {
  // The file's key; an array member as "phone[0]", a record member as
  // "zone[2].type".
  const char* Key = "";
  const char* Page = "";
  const char* Group = "";
  // The caption itself; a grid cell's caption is its column's heading and
  // its row's label ("Тип зоны" and "1").
  const char* Text = "";
  const char* Column = "";
  const char* Unit = "";
  // The entry texts of a list, in item order (empty for other fields).
  std::span<const char* const> Items{};
  // What one member of an array is called where the caption names them all
  // ("Телефон" beside "Телефоны"); the sheet numbers it.
  const char* Member = "";
  // Editor variants that show the field.
  std::uint32_t Variants = kAllVariants;
  // A PIN, a password or an access code: shown masked unless asked.
  bool Secret = false;
  // What the device does with the field, in a sentence or two for the
  // technician; the range and the value of a new configuration are added
  // where it is shown (FieldHelp), so they are never written twice.
  const char* Help = "";
};

// One model's catalogue: its fields, and the words its frame shows that name
// no field of their own (headings, a nested group's title).
struct TCaptionTable {
  std::span<const TCaption> Fields;
  std::span<const char* const> Words;
  // The names of the event-code rows ("kods[i]"), for a model that has them.
  std::span<const TEventCodeDefault> (*Events)() = nullptr;
};

// The index an array member's key ends with ("phone[1]" gives 1), or nothing.
std::optional<std::size_t> MemberIndex(std::string_view key);
// The event-code row a key names ("kods[3]" gives 3), or nothing.
std::optional<std::size_t> EventRowOf(std::string_view key);

// The row of `key`, or nullptr.
const TCaption* FindCaption(const TCaptionTable& table, std::string_view key);
// The caption of `key`; a key the table lacks is a programming error and
// throws std::logic_error, so a frame cannot show a label nobody wrote down.
const char* CaptionOf(const TCaptionTable& table, std::string_view key);
// The caption a sheet or a list of differences gives one field of `table`:
// an array member whose caption its group gives to several fields reads with
// its number ("Порт 2"), under the name of one member where the caption names
// them all ("Телефон 1"); any other field its caption.
std::string MemberCaption(const TCaptionTable& table, const TCaption& caption);
// "Тип зоны 1", "Порт 2": the column heading, then the member's caption.
std::string FullCaption(const TCaptionTable& table, const TCaption& caption);
// Every text the table holds (pages, groups, captions, columns, units, words),
// for checking that a frame shows nothing else.
std::vector<std::string> CaptionTexts(const TCaptionTable& table);

// --- Values in the editor's words.

// What a masked secret shows.
inline constexpr const char* kSecretShown = "••••";
// What stands for a value a configuration lacks.
inline constexpr const char* kMissingShown = "(нет)";

// `value` as the editor shows the field of `caption`: a list's entry text
// (from `items` when the catalogue has none), "да"/"нет", a number or text
// with its unit; a secret as kSecretShown unless `showSecret`; kMissingShown
// for nothing.
std::string ShownValue(const TCaption& caption, const TFileJson* value, bool showSecret = false,
                       std::span<const char* const> items = {});
// An event code as its list shows it ("1A").
std::string ShownCode(const TFileJson* value);
// A value as it stands: a text without quotes, anything else as compact JSON.
std::string PlainValue(const TFileJson* value);
// A title without the blanks some group boxes keep around it.
std::string TrimmedTitle(std::string_view text);
