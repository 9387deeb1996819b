// Configuration file members as data: a layout is a table of rows (key, kind,
// the members it binds) that drives both reading and writing the editor's
// JSON object. Kinds and variant marks work as in image_layout.h.
//
// Texts in the data are Windows-1251; in the file they are UTF-8 strings, and
// the rendered text escapes every non-ASCII character, so files are plain ASCII.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "editors/apn.h"
#include "editors/cp1251.h"
#include "editors/event_codes.h"
#include "editors/field_helpers.h"
#include "editors/field_ref.h"
#include "editors/file_json.h"
#include "editors/kx_config.h"
#include "link/codec.h"

// A member a file cannot be read with (wrong JSON type, a required array
// missing, a text or port the device would not keep as given). Caught by
// TJsonLayout::Read, which then reports failure with what() as the reason:
// Russian, naming the key.
class TJsonShapeError : public std::runtime_error {
 public:
  // What is wrong with a member, as sentences without their full stop.
  static constexpr const char* kNotString = "Ожидается строка";
  static constexpr const char* kNotBoolean = "Ожидается true или false";
  static constexpr const char* kNotInteger = "Ожидается целое число";
  static constexpr const char* kNotArray = "Ожидается массив";
  static constexpr const char* kMissing = "Обязательный ключ отсутствует";
  static constexpr const char* kNotCode = "Ожидается код события: целое число от 0 до 4294967295";
  // Why a whole text cannot be read.
  static constexpr const char* kNotObject = "В файле нет объекта JSON";
  static constexpr const char* kUnreadable = "Файл не удалось прочитать";

  // Why a value cannot reach the device as the file gives it. `element`
  // says whether the reason follows "Элемент N: " (ElementReason), which
  // wants it from a small letter.
  static std::string NotInCodePage(const std::string& character, bool element) {
    return std::string(element ? "символа" : "Символа") + " «" + character +
           "» нет в кодировке прибора Windows-1251";
  }
  static std::string Nul(bool element) {
    return std::string(element ? "нулевой" : "Нулевой") +
           " символ в тексте: прибор оборвал бы текст на нём";
  }
  // Ports come only in arrays, so always after "Элемент N: ".
  static std::string NoPort(const std::string& port) {
    return "порт " + port + " вне диапазона от 0 до " + std::to_string(kMaxPort);
  }
  // `reason` for element `element` (from 1) of an array member: "Элемент 2: "
  // and the reason; the reason alone for 0, the member itself.
  static std::string ElementReason(std::size_t element, const std::string& reason) {
    return element == 0 ? reason : "Элемент " + std::to_string(element) + ": " + reason;
  }

  TJsonShapeError(const char* key, const std::string& what)
      : std::runtime_error(what + " (ключ «" + key + "»)") {}
};

// What the elements of an event-code member may hold, and the reason a file
// with another value is refused for.
struct TCodeBounds {
  long long Max;
  const char* Reason;
};
inline constexpr TCodeBounds kAnyEventCode{0xFFFFFFFFLL, TJsonShapeError::kNotCode};
inline constexpr TCodeBounds kByteEventCode{0xFF, "Ожидается код события: целое число от 0 до 255"};

// The PIN's digits (UTF-8) for its file text and back, the digits checked as
// the PIN dialog checks them.
inline constexpr TShownForm kPinForm{&PinShown, &PinFileForm};

template <class D>
struct TJsonField {
  using TJson = nlohmann::ordered_json;
  // `value` is nullptr when the object has no such member.
  using TReadFn = void (*)(const TJsonField&, const TJson* value, D& data);
  using TWriteFn = TJson (*)(const TJsonField&, const D& data);

  const char* Key = "";
  TReadFn Read = nullptr;
  TWriteFn Write = nullptr;
  TBinding<D> Bind{};
  std::uint32_t Variants = kAllVariants;
  std::uint32_t ReadVariants = kAllVariants;
  // Set where the file's form is not the one the pages show.
  const TShownForm* Form = nullptr;
  // The key the pages and the sheet know a switch by that the file keeps
  // only implied (a GPRS switch inside the APN's text); nullptr for none.
  const char* SwitchKey = nullptr;

  constexpr TJsonField OnlyIn(std::uint32_t variants) const {
    TJsonField f = *this;
    f.Variants = variants;
    return f;
  }
  // Written in every variant, read only in these: a file keeps what a
  // variant does not show, and a variant without it ignores what a file says.
  constexpr TJsonField ReadOnlyIn(std::uint32_t variants) const {
    TJsonField f = *this;
    f.ReadVariants = variants;
    return f;
  }

  // --- Flags
  // A boolean; missing reads as false.
  static constexpr TJsonField Bool(const char* key, TRef<D, bool> ref) {
    return {key, &ReadBool, &WriteBool, {.Flag = ref}};
  }
  // An array of booleans, one per ref. Required; a missing element reads as false.
  static constexpr TJsonField BoolArray(const char* key, std::span<const TRef<D, bool>> refs) {
    return {key, &ReadBools, &WriteBools, {.Flags = refs}};
  }
  // --- Selections and code tables
  // Selections (entry numbers, -1 for none) in lists of `count` entries, one
  // per ref. Required; a missing element reads as 0. A value without an entry
  // in the list (outside -1 to count - 1) reads as no selection: the file is
  // still usable, and the technician sees the selector empty.
  static constexpr TJsonField Selections(const char* key, std::span<const TRef<D, int>> refs,
                                         int count) {
    return {key, &ReadSelections, &WriteSelections, {.Range = {-1, count - 1}, .Numbers = refs}};
  }
  // A selection (-1 for none) in a list of `count` items, as an integer.
  // Missing reads as 0; a value outside -1 to count - 1 reads as none, as in
  // Selections.
  static constexpr TJsonField Index(const char* key, TRef<D, int> ref, int count) {
    return {key, &ReadIndex, &WriteInt, {.Number = ref, .Range = {-1, count - 1}}};
  }
  // --- Numbers
  // An integer, clamped to the range when read; missing reads as 0, clamped.
  static constexpr TJsonField Int(const char* key, TRef<D, int> ref, TSpinRange range) {
    return {key, &ReadInt, &WriteInt, {.Number = ref, .Range = range}};
  }
  static constexpr std::size_t kMaxPortChars = 100;
  // A count kept as 0 while its switch is off: the value while the flag is
  // ticked, else 0. Reading ticks the flag when the number is above 0 and
  // gives the value the number, clamped, in any case. Missing reads as 0.
  static constexpr TJsonField SwitchableInt(const char* key, TRef<D, bool> flag, TRef<D, int> ref,
                                            TSpinRange range) {
    return {key,
            &ReadSwitchable<false>,
            &WriteSwitchable,
            {.Number = ref, .Flag = flag, .Range = range}};
  }
  // As SwitchableInt, but the value takes the number only when it is above
  // 0: a switched-off count keeps the value last chosen.
  static constexpr TJsonField SwitchableIntKeepingValue(const char* key, TRef<D, bool> flag,
                                                        TRef<D, int> ref, TSpinRange range) {
    return {key,
            &ReadSwitchable<true>,
            &WriteSwitchable,
            {.Number = ref, .Flag = flag, .Range = range}};
  }
  // A hexadecimal text as the integer it stands for (an empty text as 0).
  // Read back as upper-case hexadecimal with at least as many digits as
  // `max` has, and 0 as an empty text; missing reads as 0. A value outside
  // 0 to `max` fails the file: the device could not keep it.
  static constexpr TJsonField HexNumber(const char* key, TRef<D, std::string> ref, int max) {
    return {key, &ReadHexNumber, &WriteHexNumber, {.Text = ref, .Range = {0, max}}};
  }
  // --- Texts
  // A string, trimmed when written; missing reads as empty.
  static constexpr TJsonField String(const char* key, TRef<D, std::string> ref) {
    return {key, &ReadString, &WriteString, {.Text = ref}};
  }
  // A string as it stands: not trimmed when written; missing reads as empty.
  static constexpr TJsonField RawString(const char* key, TRef<D, std::string> ref) {
    return {key, &ReadString, &WriteRawString, {.Text = ref}};
  }
  // An array of strings, one per ref, trimmed when written. The array itself
  // is required; a missing element reads as empty.
  static constexpr TJsonField StringArray(const char* key,
                                          std::span<const TRef<D, std::string>> refs) {
    return {key, &ReadStrings, &WriteStrings, {.Texts = refs}};
  }
  // The SIM PIN, scrambled and hexadecimal (PinToFile); missing reads as empty,
  // text that is not pairs of hexadecimal digits fails the file.
  static constexpr TJsonField Pin(const char* key, TRef<D, std::string> ref) {
    return {key, &ReadPin, &WritePin, {.Text = ref}, kAllVariants, kAllVariants, &kPinForm};
  }
  // The APN triple as one string, "" while the guard is clear; reading ticks
  // the guard when the APN is not empty. Missing reads as empty, guard clear.
  // A part with a comma or quote fails the file: the device would cut it.
  // The sheet shows the guard as a switch of its own, `guardKey`.
  static constexpr TJsonField Apn(const char* key, TRef<D, TApnTriple> apn, TRef<D, bool> guard,
                                  const char* guardKey) {
    TJsonField f{key, &ReadApn, &WriteApn, {.Flag = guard, .Apn = apn}};
    f.SwitchKey = guardKey;
    return f;
  }
  // The APN triple as one string, always written; reading ticks nothing (for
  // devices that keep the GPRS switch in a member of its own). Missing reads
  // as empty; a part with a comma or quote fails the file.
  static constexpr TJsonField Apn(const char* key, TRef<D, TApnTriple> apn) {
    return {key, &ReadApn, &WriteApn, {.Apn = apn}};
  }
  // An array of strings, one per ref, each empty or the hexadecimal text of
  // `Bytes` bytes (either case; kept upper-case, as HexEncode gives it).
  // Required; a missing element reads as empty; any other text fails the file.
  template <std::size_t Bytes>
  static constexpr TJsonField HexStrings(const char* key,
                                         std::span<const TRef<D, std::string>> refs) {
    return {key, &ReadHexStrings<Bytes>, &WriteStrings, {.Texts = refs}};
  }
  // --- Addresses
  // Servers as an array of "address:port" strings, one per ref, both parts
  // trimmed. Reading splits at the first colon and keeps at most
  // kMaxPortChars of the port; a text without a colon is all address, with
  // `fallbackPort` as its port. Required; a missing element reads as empty.
  static constexpr TJsonField Addresses(const char* key, std::span<const TAddressRef<D>> refs,
                                        int fallbackPort) {
    return {key, &ReadAddresses, &WriteAddresses, {.Addresses = refs, .Fallback = fallbackPort}};
  }
  // Ports as an array of decimal texts ("3030"), one per ref, clamped to
  // the range when read. The array and each of its elements are required: an
  // element that is missing, empty, not a decimal integer or outside 0 to
  // kMaxPort fails the file rather than becoming a port nobody chose.
  static constexpr TJsonField PortTexts(const char* key, std::span<const TRef<D, int>> refs,
                                        TSpinRange range) {
    return {key, &ReadPortTexts, &WritePortTexts, {.Range = range, .Numbers = refs}};
  }
  // --- Event codes
  // An event-code list as an array of integers, element i for row i, hidden
  // rows included: the number the code stands for. Read back as upper-case
  // hexadecimal, so a code above FF (which an image cannot hold) survives the
  // file. Required; a missing element reads as 0; an element that is not an
  // integer from 0 to 4294967295 fails the file.
  static constexpr TJsonField Codes(const char* key, TRef<D, TEventCodes> codes) {
    return {key, &ReadCodes<kAnyEventCode>, &WriteCodes, {.Codes = codes}};
  }
  // An event-code list as Codes does, for devices that keep one byte per
  // row: an element outside 0 to 255 fails the file instead of being cut.
  static constexpr TJsonField ByteCodes(const char* key, TRef<D, TEventCodes> codes) {
    return {key, &ReadCodes<kByteEventCode>, &WriteCodes, {.Codes = codes}};
  }
  // --- Records
  // An array of records, entry i for records[i]: an object with one integer
  // member per column (a selection as in Index; a missing member reads as 0,
  // a write-only column is written and never read), or null for a record
  // without columns, whatever such an entry holds when read. The array and
  // every entry with columns are required.
  static constexpr TJsonField IndexRecords(const char* key,
                                           std::span<const TIndexRecord<D>> records) {
    return {key, &ReadIndexRecords, &WriteIndexRecords, {.Records = records}};
  }

  // Each value the row keeps in `data`, as the pages edit it, to `visit`
  // (a TFieldFacts): an array's elements as "key[i]", the APN's parts as
  // "key.apn", "key.user" and "key.pass", a record's columns as
  // "key[i].column"; a switch that goes with a count or guards the APN under
  // the row's own key. A server's address and port are both "key[i]".
  template <class Visit>
  void EachValue(const D& data, Visit&& visit) const {
    const std::string key = Key;
    const auto at = [&](std::size_t i) { return key + "[" + std::to_string(i) + "]"; };
    const bool choice = Read == &ReadIndex || Read == &ReadSelections;
    const TFieldKind numberKind = choice ? TFieldKind::Choice : TFieldKind::Number;
    if (Bind.Text.Get) visit(TFieldFacts{key, TFieldKind::Text, {0, 0}, &Bind.Text.Get(data)});
    if (Bind.Number.Get) visit(TFieldFacts{key, numberKind, Bind.Range, &Bind.Number.Get(data)});
    if (Bind.Flag.Get)
      visit(TFieldFacts{SwitchKey ? SwitchKey : key, TFieldKind::Flag, {0, 0},
                        &Bind.Flag.Get(data)});
    if (Bind.Apn.Get) {
      const TApnTriple& apn = Bind.Apn.Get(data);
      visit(TFieldFacts{key + ".apn", TFieldKind::Text, {0, 0}, &apn.Apn});
      visit(TFieldFacts{key + ".user", TFieldKind::Text, {0, 0}, &apn.User});
      visit(TFieldFacts{key + ".pass", TFieldKind::Text, {0, 0}, &apn.Pass});
    }
    if (Bind.Codes.Get) visit(TFieldFacts{key, TFieldKind::Codes, {0, 0}, &Bind.Codes.Get(data)});
    for (std::size_t i = 0; i < Bind.Texts.size(); ++i)
      visit(TFieldFacts{at(i), TFieldKind::Text, {0, 0}, &Bind.Texts[i].Get(data)});
    for (std::size_t i = 0; i < Bind.Flags.size(); ++i)
      visit(TFieldFacts{at(i), TFieldKind::Flag, {0, 0}, &Bind.Flags[i].Get(data)});
    for (std::size_t i = 0; i < Bind.Numbers.size(); ++i)
      visit(TFieldFacts{at(i), numberKind, Bind.Range, &Bind.Numbers[i].Get(data)});
    for (std::size_t i = 0; i < Bind.Addresses.size(); ++i) {
      visit(TFieldFacts{at(i), TFieldKind::Text, {0, 0}, &Bind.Addresses[i].Addr.Get(data)});
      if (Bind.Addresses[i].Port.Get)
        visit(TFieldFacts{at(i), TFieldKind::Text, {0, 0}, &Bind.Addresses[i].Port.Get(data)});
    }
    for (std::size_t i = 0; i < Bind.Records.size(); ++i)
      for (const TIndexColumn<D>& c : Bind.Records[i])
        visit(TFieldFacts{at(i) + "." + c.Key, TFieldKind::Choice, {-1, c.Count - 1},
                          &c.Ref.Get(data)});
  }

 private:
  // --- What every kind reads through
  static constexpr const char* kNotRecord = "Ожидается объект в элементе ";
  static constexpr const char* kMissingRecord = "Отсутствует обязательный элемент ";
  static constexpr const char* kNotDecimalText = "Ожидается строка с десятичным числом";
  [[noreturn]] static void Fail(const TJsonField& f, const std::string& what) {
    throw TJsonShapeError(f.Key, what);
  }
  // The text of a string member, or of element `element` (from 1) of an
  // array member, as Windows-1251. One the device could not be given as it
  // stands (a character its code page lacks, a NUL) fails the file: writing
  // it would store "?" or cut the text, and nobody would be told.
  static std::string Text(const TJsonField& f, const TJson* v, std::size_t element = 0) {
    if (v == nullptr) return {};
    if (!v->is_string()) Fail(f, TJsonShapeError::kNotString);
    const std::string& utf8 = v->template get_ref<const std::string&>();
    std::string offending;
    if (!CanStoreAsDeviceText(utf8, &offending)) {
      const bool inElement = element != 0;
      Fail(f, TJsonShapeError::ElementReason(
                  element, offending == std::string(1, '\0')
                               ? TJsonShapeError::Nul(inElement)
                               : TJsonShapeError::NotInCodePage(offending, inElement)));
    }
    return Utf8ToCp1251(utf8);
  }
  static bool Boolean(const TJsonField& f, const TJson* v) {
    if (v == nullptr) return false;
    if (!v->is_boolean()) Fail(f, TJsonShapeError::kNotBoolean);
    return v->template get<bool>();
  }
  // A JSON integer; one too large for long long reads as its largest value.
  static long long Integer(const TJsonField& f, const TJson* v) {
    if (v == nullptr) return 0;
    if (v->is_number_unsigned()) {
      return static_cast<long long>(std::min<std::uint64_t>(v->template get<std::uint64_t>(),
                                                            std::numeric_limits<long long>::max()));
    }
    if (!v->is_number_integer()) Fail(f, TJsonShapeError::kNotInteger);
    return v->template get<std::int64_t>();
  }
  static const TJson& Array(const TJsonField& f, const TJson* v) {
    if (v == nullptr) Fail(f, TJsonShapeError::kMissing);
    if (!v->is_array()) Fail(f, TJsonShapeError::kNotArray);
    return *v;
  }
  static const TJson* Element(const TJson& array, std::size_t i) {
    return i < array.size() ? &array[i] : nullptr;
  }
  // A port of element `element` (from 1) that is a number no port has fails
  // the file: the image would keep only its low 16 bits, or none of it.
  static void CheckPort(const TJsonField& f, const std::string& port, std::size_t element) {
    if (PortOutOfRange(port))
      Fail(f, TJsonShapeError::ElementReason(element, TJsonShapeError::NoPort(port)));
  }
  // Decimal digits with an optional leading minus, and nothing else; a
  // value beyond long long saturates (it is clamped to a range anyway).
  static bool DecimalText(const std::string& text, long long& value) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = std::string_view(text).substr(negative ? 1 : 0);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
      return false;
    constexpr long long kMax = std::numeric_limits<long long>::max();
    value = 0;
    for (const char c : digits) value = value > (kMax - 9) / 10 ? kMax : value * 10 + (c - '0');
    if (negative) value = -value;
    return true;
  }
  // --- Flags
  static void ReadBool(const TJsonField& f, const TJson* v, D& d) {
    f.Bind.Flag.Mut(d) = Boolean(f, v);
  }
  static TJson WriteBool(const TJsonField& f, const D& d) { return f.Bind.Flag.Get(d); }
  static void ReadStrings(const TJsonField& f, const TJson* v, D& d) {
    const TJson& a = Array(f, v);
    for (std::size_t i = 0; i < f.Bind.Texts.size(); ++i)
      f.Bind.Texts[i].Mut(d) = Text(f, Element(a, i), i + 1);
  }
  static void ReadBools(const TJsonField& f, const TJson* v, D& d) {
    const TJson& a = Array(f, v);
    for (std::size_t i = 0; i < f.Bind.Flags.size(); ++i)
      f.Bind.Flags[i].Mut(d) = Boolean(f, Element(a, i));
  }
  static TJson WriteBools(const TJsonField& f, const D& d) {
    TJson a = TJson::array();
    for (const auto& ref : f.Bind.Flags) a.push_back(ref.Get(d));
    return a;
  }
  // --- Selections and code tables
  static int SelectionOf(long long n, int count) {
    return n >= -1 && n < count ? static_cast<int>(n) : -1;
  }
  static void ReadSelections(const TJsonField& f, const TJson* v, D& d) {
    const TJson& a = Array(f, v);
    for (std::size_t i = 0; i < f.Bind.Numbers.size(); ++i) {
      const long long n = Integer(f, Element(a, i));
      f.Bind.Numbers[i].Mut(d) =
          n >= f.Bind.Range.Min && n <= f.Bind.Range.Max ? static_cast<int>(n) : -1;
    }
  }
  static TJson WriteSelections(const TJsonField& f, const D& d) {
    TJson a = TJson::array();
    for (const auto& ref : f.Bind.Numbers) a.push_back(ref.Get(d));
    return a;
  }
  static void ReadIndex(const TJsonField& f, const TJson* v, D& d) {
    f.Bind.Number.Mut(d) = SelectionOf(Integer(f, v), f.Bind.Range.Max + 1);
  }
  // --- Numbers
  static void ReadInt(const TJsonField& f, const TJson* v, D& d) {
    const long long n = Integer(f, v);
    const auto r = f.Bind.Range;
    f.Bind.Number.Mut(d) = static_cast<int>(std::clamp<long long>(n, r.Min, r.Max));
  }
  static TJson WriteInt(const TJsonField& f, const D& d) { return f.Bind.Number.Get(d); }
  template <bool KeepValue>
  static void ReadSwitchable(const TJsonField& f, const TJson* v, D& d) {
    const long long n = Integer(f, v);
    f.Bind.Flag.Mut(d) = n > 0;
    const auto r = f.Bind.Range;
    if (n > 0 || !KeepValue)
      f.Bind.Number.Mut(d) = static_cast<int>(std::clamp<long long>(n, r.Min, r.Max));
  }
  static TJson WriteSwitchable(const TJsonField& f, const D& d) {
    return f.Bind.Flag.Get(d) ? f.Bind.Range.Clamp(f.Bind.Number.Get(d)) : 0;
  }
  static void ReadHexNumber(const TJsonField& f, const TJson* v, D& d) {
    if (v != nullptr && !v->is_number_integer()) Fail(f, TJsonShapeError::kNotInteger);
    const long long n = Integer(f, v);
    const int max = f.Bind.Range.Max;
    if (n < 0 || n > max)
      Fail(f, std::string("Ожидается целое число от 0 до ") + std::to_string(max));
    std::string text;
    if (n != 0) {
      text = CodeText(static_cast<unsigned>(n));
      const std::size_t digits = CodeText(static_cast<unsigned>(max)).size();
      if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    }
    f.Bind.Text.Mut(d) = text;
  }
  static TJson WriteHexNumber(const TJsonField& f, const D& d) {
    const std::string& text = f.Bind.Text.Get(d);
    return text.empty() ? 0u : CodeValue(text);
  }
  // --- Texts
  static void ReadString(const TJsonField& f, const TJson* v, D& d) {
    f.Bind.Text.Mut(d) = Text(f, v);
  }
  static TJson WriteString(const TJsonField& f, const D& d) {
    return Cp1251ToUtf8(TrimText(f.Bind.Text.Get(d)));
  }
  static TJson WriteRawString(const TJsonField& f, const D& d) {
    return Cp1251ToUtf8(f.Bind.Text.Get(d));
  }
  static TJson WriteStrings(const TJsonField& f, const D& d) {
    TJson a = TJson::array();
    for (const auto& ref : f.Bind.Texts) a.push_back(Cp1251ToUtf8(TrimText(ref.Get(d))));
    return a;
  }
  static void ReadPin(const TJsonField& f, const TJson* v, D& d) {
    if (v != nullptr && !v->is_string()) Fail(f, TJsonShapeError::kNotString);
    std::string pin;
    try {
      pin = v == nullptr ? std::string() : PinFromFile(v->template get_ref<const std::string&>());
    } catch (const THexError& e) {
      Fail(f, e.what());
    }
    // Any byte is a character of the code page, but the device would end
    // the PIN at a NUL.
    if (pin.find('\0') != std::string::npos) Fail(f, TJsonShapeError::Nul(false));
    f.Bind.Text.Mut(d) = pin;
  }
  static TJson WritePin(const TJsonField& f, const D& d) {
    return PinToFile(TrimText(f.Bind.Text.Get(d)));
  }
  static void ReadApn(const TJsonField& f, const TJson* v, D& d) {
    TApnTriple& apn = f.Bind.Apn.Mut(d);
    std::string problem;
    if (!ApnFromTextExact(Text(f, v), apn, problem)) Fail(f, problem);
    if (f.Bind.Flag.Mut != nullptr) f.Bind.Flag.Mut(d) = !apn.Apn.empty();
  }
  static TJson WriteApn(const TJsonField& f, const D& d) {
    const bool open = f.Bind.Flag.Get == nullptr || f.Bind.Flag.Get(d);
    return open ? Cp1251ToUtf8(ApnToText(f.Bind.Apn.Get(d))) : std::string();
  }
  template <std::size_t Bytes>
  static void ReadHexStrings(const TJsonField& f, const TJson* v, D& d) {
    const TJson& a = Array(f, v);
    for (std::size_t i = 0; i < f.Bind.Texts.size(); ++i) {
      const std::string text = Text(f, Element(a, i), i + 1);
      if (!text.empty() && !IsHexText(text, 2 * Bytes)) {
        Fail(f, TJsonShapeError::ElementReason(i + 1, "ожидается пустая строка или строка из " +
                                                          std::to_string(2 * Bytes) +
                                                          " шестнадцатеричных цифр"));
      }
      f.Bind.Texts[i].Mut(d) = text.empty() ? text : HexEncode(HexDecode(text));
    }
  }
  // --- Addresses
  static void ReadAddresses(const TJsonField& f, const TJson* v, D& d) {
    const TJson& a = Array(f, v);
    for (std::size_t i = 0; i < f.Bind.Addresses.size(); ++i) {
      const std::string text = Text(f, Element(a, i), i + 1);
      const std::size_t colon = text.find(':');
      const TAddressRef<D>& ref = f.Bind.Addresses[i];
      ref.Addr.Mut(d) = text.substr(0, colon);
      ref.Port.Mut(d) = colon == std::string::npos ? std::to_string(f.Bind.Fallback)
                                                   : text.substr(colon + 1, kMaxPortChars);
      CheckPort(f, ref.Port.Get(d), i + 1);
    }
  }
  static TJson WriteAddresses(const TJsonField& f, const D& d) {
    TJson a = TJson::array();
    for (const TAddressRef<D>& ref : f.Bind.Addresses)
      a.push_back(Cp1251ToUtf8(TrimText(ref.Addr.Get(d)) + ":" + TrimText(ref.Port.Get(d))));
    return a;
  }
  static void ReadPortTexts(const TJsonField& f, const TJson* v, D& d) {
    const TJson& a = Array(f, v);
    for (std::size_t i = 0; i < f.Bind.Numbers.size(); ++i) {
      const TJson* e = Element(a, i);
      if (e == nullptr || !e->is_string()) Fail(f, kNotDecimalText);
      const std::string& text = e->template get_ref<const std::string&>();
      long long n = 0;
      if (!DecimalText(text, n)) Fail(f, kNotDecimalText);
      CheckPort(f, text, i + 1);
      const auto r = f.Bind.Range;
      f.Bind.Numbers[i].Mut(d) = static_cast<int>(std::clamp<long long>(n, r.Min, r.Max));
    }
  }
  static TJson WritePortTexts(const TJsonField& f, const D& d) {
    TJson a = TJson::array();
    for (const auto& ref : f.Bind.Numbers) a.push_back(std::to_string(ref.Get(d)));
    return a;
  }
  // --- Event codes
  // One reader for every event-code list; Bounds says what its elements hold.
  template <const TCodeBounds& Bounds>
  static void ReadCodes(const TJsonField& f, const TJson* v, D& d) {
    const TJson& a = Array(f, v);
    TEventCodes& rows = f.Bind.Codes.Mut(d);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const TJson* e = Element(a, i);
      if (e != nullptr && !e->is_number_integer()) Fail(f, Bounds.Reason);
      const long long n = Integer(f, e);
      if (n < 0 || n > Bounds.Max) Fail(f, Bounds.Reason);
      rows[i].Code = CodeText(static_cast<unsigned>(n));
    }
  }
  static TJson WriteCodes(const TJsonField& f, const D& d) {
    TJson a = TJson::array();
    for (const TEventCodeRow& row : f.Bind.Codes.Get(d)) a.push_back(CodeValue(row.Code));
    return a;
  }
  // --- Records
  static void ReadIndexRecords(const TJsonField& f, const TJson* v, D& d) {
    const TJson& a = Array(f, v);
    for (std::size_t i = 0; i < f.Bind.Records.size(); ++i) {
      const TIndexRecord<D>& columns = f.Bind.Records[i];
      if (columns.empty()) continue;
      const TJson* e = Element(a, i);
      if (e == nullptr || e->is_null()) Fail(f, kMissingRecord + std::to_string(i));
      if (!e->is_object()) Fail(f, kNotRecord + std::to_string(i));
      for (const TIndexColumn<D>& c : columns) {
        if (c.WriteOnly) continue;
        const auto it = e->find(c.Key);
        c.Ref.Mut(d) = SelectionOf(Integer(f, it == e->end() ? nullptr : &*it), c.Count);
      }
    }
  }
  static TJson WriteIndexRecords(const TJsonField& f, const D& d) {
    TJson a = TJson::array();
    for (const TIndexRecord<D>& columns : f.Bind.Records) {
      if (columns.empty()) {
        a.push_back(nullptr);
        continue;
      }
      TJson record = TJson::object();
      for (const TIndexColumn<D>& c : columns) record[c.Key] = c.Ref.Get(d);
      a.push_back(std::move(record));
    }
    return a;
  }
};

template <class D>
struct TJsonLayout {
  using TJson = nlohmann::ordered_json;
  std::span<const TJsonField<D>> Fields;

  // Fills `data` from a file's JSON text. False, with `data` untouched, when
  // the text is not a JSON object or any row cannot be read; `error` then
  // tells why (Russian, naming the key where one is to blame) and is empty
  // after success. Never throws.
  bool Read(const std::string& text, D& data, std::string& error, int variant = 0) const noexcept {
    try {
      error.clear();
      TJson j;
      if (!ParseFileJson(text, j, &error)) return false;
      if (!j.is_object()) {
        error = TJsonShapeError::kNotObject;
        return false;
      }
      D next = data;
      for (const auto& f : Fields) {
        if (!InVariant(f.Variants, variant) || !InVariant(f.ReadVariants, variant)) continue;
        const auto it = j.find(f.Key);
        f.Read(f, it == j.end() ? nullptr : &*it, next);
      }
      data = std::move(next);
      return true;
    } catch (const TJsonShapeError& e) {
      error = e.what();
    } catch (...) {
      error = TJsonShapeError::kUnreadable;
    }
    return false;
  }
  bool Read(const std::string& text, D& data, int variant = 0) const noexcept {
    std::string ignored;
    return Read(text, data, ignored, variant);
  }

  // The object with one member per row, in table order.
  TJson Object(const D& data, int variant = 0) const {
    TJson j = TJson::object();
    for (const auto& f : Fields) {
      if (InVariant(f.Variants, variant)) j[f.Key] = f.Write(f, data);
    }
    return j;
  }

  // Every value the rows of `variant` keep (TJsonField::EachValue), in
  // table order; every row's when `variant` is negative.
  std::vector<TFieldFacts> Values(const D& data, int variant) const {
    std::vector<TFieldFacts> values;
    for (const auto& f : Fields)
      if (variant < 0 || InVariant(f.Variants, variant))
        f.EachValue(data, [&](TFieldFacts v) { values.push_back(std::move(v)); });
    return values;
  }

  // Object, and each switch a file keeps only implied under its own key:
  // the configuration as a sheet reads it (IKXConfig::SheetJson).
  TJson SheetObject(const D& data, int variant = 0) const {
    TJson j = Object(data, variant);
    for (const auto& f : Fields)
      if (f.SwitchKey != nullptr && InVariant(f.Variants, variant))
        j[f.SwitchKey] = f.Bind.Flag.Get(data);
    return j;
  }

  // The row of file key `key`, or nullptr.
  const TJsonField<D>* Find(std::string_view key) const {
    for (const auto& f : Fields)
      if (key == f.Key) return &f;
    return nullptr;
  }

  // Indented, every non-ASCII character as a \u escape.
  std::string Write(const D& data, int variant = 0) const {
    return Object(data, variant).dump(2, ' ', true);
  }
};
