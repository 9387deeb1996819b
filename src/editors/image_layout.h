// Configuration images as data: a layout is a table of field rows (offset,
// width, kind, the member it binds, the name the technician knows it by) that
// drives both reading and writing.
//
// A kind is a pair of functions over one field's bytes. The kinds every editor
// shares are the factories below; a format quirk (an inverted flag, an index
// stored with a bias, a code table) becomes another factory, here or beside
// its one editor, never a branch inside Read or Write. Rows that only some
// editor variants carry are marked with OnlyIn().
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "editors/apn.h"
#include "editors/event_codes.h"
#include "editors/field_helpers.h"
#include "editors/field_ref.h"
#include "editors/kx_config.h"
#include "link/codec.h"

template <class D>
struct TImageField {
  // `field` is exactly this row's bytes of the image.
  using TReadFn = void (*)(const TImageField&, std::string_view field, D& data);
  using TWriteFn = void (*)(const TImageField&, const D& data, std::span<char> field);

  std::size_t Offset = 0;
  std::size_t Width = 0;
  TReadFn Read = nullptr;
  TWriteFn Write = nullptr;
  TBinding<D> Bind{};
  const char* Name = "";  // UTF-8, for TFieldTooLong
  std::uint32_t Variants = kAllVariants;
  bool ZeroElsewhere = false;

  constexpr TImageField OnlyIn(std::uint32_t variants) const {
    TImageField f = *this;
    f.Variants = variants;
    return f;
  }
  // In the variants without this row, reading sets its member as if its bytes
  // were all 0: a setting the device lacks shows empty, not as the editor
  // held it before (TImageLayout::ClearAbsent).
  constexpr TImageField ZeroedElsewhere() const {
    TImageField f = *this;
    f.ZeroElsewhere = true;
    return f;
  }

  // --- Flags
  // Ticked when the byte is not 0; written as 1 or 0.
  static constexpr TImageField Flag(std::size_t offset, TRef<D, bool> ref) {
    return {offset, 1, &ReadFlag, &WriteFlag, {.Flag = ref}};
  }
  // Ticked only when the byte is exactly 1: other values are what the device
  // leaves in bytes it never set. Written as 1 or 0.
  static constexpr TImageField FlagIsOne(std::size_t offset, TRef<D, bool> ref) {
    return {offset, 1, &ReadFlagIsOne, &WriteFlag, {.Flag = ref}};
  }
  // A flag the device keeps the other way round: ticked unless the byte is
  // exactly 1, written as 0 when ticked and 1 when not.
  static constexpr TImageField InvertedFlagIsOne(std::size_t offset, TRef<D, bool> ref) {
    return {offset, 1, &ReadInvertedFlagIsOne, &WriteInvertedFlag, {.Flag = ref}};
  }
  // A switch kept in a pair of bytes (an input's type and its line): ticked
  // when the second byte is 1; written as 1 and 1, or 0 and 0.
  static constexpr TImageField FlagPair(std::size_t offset, TRef<D, bool> ref) {
    return {offset, 2, &ReadFlagPair, &WriteFlagPair, {.Flag = ref}};
  }
  // A switch kept as a code byte: ticked unless the byte is Off (a byte the
  // device never wrote still means on); written as On or Off.
  template <int On, int Off>
  static constexpr TImageField FlagUnless(std::size_t offset, TRef<D, bool> ref) {
    return {offset, 1, &ReadFlagUnless<Off>, &WriteFlagUnless<On, Off>, {.Flag = ref}};
  }
  // --- Selections and code tables
  // A selection (entry number, -1 for none) as one code byte through `table`.
  // Where the table's byte for none reads back as an entry, none cannot be
  // written: TFieldNotChosen names `key`, the member's file key.
  static constexpr TImageField CodedIndex(std::size_t offset, TRef<D, int> ref,
                                          const TCodeTable& table, const char* key) {
    return {offset, 1, &ReadCoded, &WriteCoded, {.Number = ref, .Table = &table}, key};
  }
  // A selection (-1 for none) as its item index in one byte. None is written
  // as the index's low byte, 0xFF; a byte beyond the list's `count` items
  // reads as none.
  static constexpr TImageField IndexByte(std::size_t offset, TRef<D, int> ref, int count) {
    return {offset, 1, &ReadIndexByte, &WriteIndexByte, {.Number = ref, .Range = {0, count - 1}}};
  }
  // A selection stored as its item index + `bias` (the device counts the
  // items from `bias`): written as the low byte of index + bias, so none
  // becomes bias - 1; a byte outside bias to bias + count - 1 reads as none.
  static constexpr TImageField BiasedIndexByte(std::size_t offset, TRef<D, int> ref, int count,
                                               int bias) {
    return {offset,
            1,
            &ReadIndexByte,
            &WriteIndexByte,
            {.Number = ref, .Range = {bias, bias + count - 1}}};
  }
  // --- Numbers
  // One byte, clamped to the range when read and when written.
  static constexpr TImageField Count8(std::size_t offset, TRef<D, int> ref, TSpinRange range) {
    return {offset, 1, &ReadCount, &WriteCount, {.Number = ref, .Range = range}};
  }
  // Two bytes, little-endian, clamped like Count8.
  static constexpr TImageField Count16(std::size_t offset, TRef<D, int> ref, TSpinRange range) {
    return {offset, 2, &ReadCount, &WriteCount, {.Number = ref, .Range = range}};
  }
  // A count the device keeps as 0 while its switch is off, in `width` bytes,
  // little-endian: the value (clamped) while the flag is ticked, else 0.
  // Reading ticks the flag when the count is not 0 and gives the value the
  // count, clamped, in any case (so 0 shows as the range's minimum).
  static constexpr TImageField SwitchableCount(std::size_t offset, std::size_t width,
                                               TRef<D, bool> flag, TRef<D, int> ref,
                                               TSpinRange range) {
    return {offset,
            width,
            &ReadSwitchable<false>,
            &WriteSwitchable,
            {.Number = ref, .Flag = flag, .Range = range}};
  }
  // As SwitchableCount, but a count of 0 leaves the value as it was: the spin
  // box keeps the time last chosen for when the switch is ticked again.
  static constexpr TImageField SwitchableCountKeepingValue(std::size_t offset, std::size_t width,
                                                           TRef<D, bool> flag, TRef<D, int> ref,
                                                           TSpinRange range) {
    return {offset,
            width,
            &ReadSwitchable<true>,
            &WriteSwitchable,
            {.Number = ref, .Flag = flag, .Range = range}};
  }
  // A number kept as hexadecimal text, in `width` (1 to 4) bytes,
  // little-endian. Read as upper-case hexadecimal of at least 2 * width
  // digits; an empty text is written as 0. A number too big for the field
  // throws TFieldTooLong, a text that is no hexadecimal number
  // std::invalid_argument: neither is cut down.
  static constexpr TImageField HexNumber(std::size_t offset, std::size_t width,
                                         TRef<D, std::string> ref, const char* name) {
    return {offset, width, &ReadHexNumber, &WriteHexNumber, {.Text = ref}, name};
  }
  // --- Texts
  // Windows-1251 text and its NUL; at most Width - 1 characters.
  static constexpr TImageField Text(std::size_t offset, std::size_t width, TRef<D, std::string> ref,
                                    const char* name) {
    return {offset, width, &ReadText, &WriteText, {.Text = ref}, name};
  }
  // The APN triple as one text, written only while the guard flag is ticked
  // (an empty text otherwise); reading ticks the guard when the APN is not empty.
  static constexpr TImageField ApnTriple(std::size_t offset, std::size_t width,
                                         TRef<D, TApnTriple> apn, TRef<D, bool> guard,
                                         const char* name) {
    return {offset, width, &ReadApn, &WriteApn, {.Flag = guard, .Apn = apn}, name};
  }
  // The APN triple as one text, always written; reading ticks nothing (for
  // devices that keep the GPRS switch in a byte of its own).
  static constexpr TImageField ApnTriple(std::size_t offset, std::size_t width,
                                         TRef<D, TApnTriple> apn, const char* name) {
    return {offset, width, &ReadApn, &WriteApn, {.Apn = apn}, name};
  }
  // The APN triple as one text, always written, with every pair of adjacent
  // double quotes taken out (from the left), so that an empty part leaves no
  // quotes: '"internet",,'. Read as ApnTriple reads; ticks nothing.
  static constexpr TImageField ApnTripleCompact(std::size_t offset, std::size_t width,
                                                TRef<D, TApnTriple> apn, const char* name) {
    return {offset, width, &ReadApn, &WriteApnCompact, {.Apn = apn}, name};
  }
  // Bytes shown as upper-case hexadecimal text (HexEncode), all zero bytes as
  // an empty text. Written with HexDecode: its first `width` bytes, zeros
  // after a shorter text; a text that is not hexadecimal throws THexError.
  static constexpr TImageField HexBytes(std::size_t offset, std::size_t width,
                                        TRef<D, std::string> ref) {
    return {offset, width, &ReadHexBytes, &WriteHexBytes, {.Text = ref}};
  }
  // --- Addresses
  // A dotted IPv4 address as four bytes, first number first (IPv4ToBytes);
  // parts missing from the text are 0. Read back as "a.b.c.d" in decimal.
  static constexpr TImageField IPv4(std::size_t offset, TRef<D, std::string> ref) {
    return {offset, 4, &ReadIPv4, &WriteIPv4, {.Text = ref}};
  }
  // A port typed as text, in two bytes, little-endian: the text's number
  // (PortValue), or `fallback` when it is none. A number outside 0 to 65535
  // names no port: writing throws TFieldOutOfRange (`name` says which field)
  // rather than send its low 16 bits. Read back as decimal text.
  static constexpr TImageField Port16(std::size_t offset, TRef<D, std::string> ref, int fallback,
                                      const char* name) {
    return {offset, 2, &ReadPort, &WritePort, {.Text = ref, .Fallback = fallback}, name};
  }
  // --- Event codes
  // Row `row` of an event-code list (hidden or not) as one byte: the low 8
  // bits of its code; read back as two upper-case hexadecimal digits.
  static constexpr TImageField EventCode(std::size_t offset, TRef<D, TEventCodes> codes,
                                         std::size_t row) {
    return {offset, 1, &ReadEventCodes, &WriteEventCodes, {.Codes = codes, .Row = row}};
  }
  // Rows `first` to `first + count - 1` of an event-code list in `count`
  // consecutive bytes, each as EventCode.
  static constexpr TImageField EventCodeRun(std::size_t offset, TRef<D, TEventCodes> codes,
                                            std::size_t first, std::size_t count) {
    return {offset, count, &ReadEventCodes, &WriteEventCodes, {.Codes = codes, .Row = first}};
  }
  // --- Records
  // A record of selections, one byte per column in column order, each as
  // IndexByte with its column's count; a write-only column is not read.
  static constexpr TImageField IndexRecord(std::size_t offset,
                                           std::span<const TIndexColumn<D>> columns) {
    return {offset, columns.size(), &ReadIndexRecord, &WriteIndexRecord, {.Columns = columns}};
  }
  // A table of (group, zone) byte pairs, `pairs` of them: pair i carries
  // group i + 1 and the value of refs[i]; the pairs past the refs are 0, 0.
  // Reading takes only the zone bytes of the first refs.size() pairs
  // (clamped): the group numbers are the device's fixed order.
  static constexpr TImageField GroupZonePairs(std::size_t offset, std::size_t pairs,
                                              std::span<const TRef<D, int>> refs,
                                              TSpinRange range) {
    return {
        offset, 2 * pairs, &ReadGroupZones, &WriteGroupZones, {.Range = range, .Numbers = refs}};
  }
  // --- Bytes that hold nothing
  // Ignored when read, written as zeros.
  static constexpr TImageField Reserved(std::size_t offset, std::size_t width) {
    return {offset, width, &ReadNothing, &WriteZeros, {}};
  }

 private:
  // --- Little-endian numbers, the one byte order of every image
  static unsigned ReadLE(std::string_view field) {
    unsigned v = 0;
    for (std::size_t i = field.size(); i-- > 0;)
      v = (v << 8) | static_cast<unsigned char>(field[i]);
    return v;
  }
  static void WriteLE(std::span<char> field, unsigned v) {
    for (char& b : field) {
      b = static_cast<char>(v & 0xFF);
      v >>= 8;
    }
  }
  // --- Flags
  static void ReadFlag(const TImageField& f, std::string_view field, D& d) {
    f.Bind.Flag.Mut(d) = field[0] != 0;
  }
  static void WriteFlag(const TImageField& f, const D& d, std::span<char> field) {
    field[0] = f.Bind.Flag.Get(d) ? 1 : 0;
  }
  static void ReadFlagIsOne(const TImageField& f, std::string_view field, D& d) {
    f.Bind.Flag.Mut(d) = field[0] == 1;
  }
  static void ReadInvertedFlagIsOne(const TImageField& f, std::string_view field, D& d) {
    f.Bind.Flag.Mut(d) = field[0] != 1;
  }
  static void WriteInvertedFlag(const TImageField& f, const D& d, std::span<char> field) {
    field[0] = f.Bind.Flag.Get(d) ? 0 : 1;
  }
  static void ReadFlagPair(const TImageField& f, std::string_view field, D& d) {
    f.Bind.Flag.Mut(d) = field[1] == 1;
  }
  static void WriteFlagPair(const TImageField& f, const D& d, std::span<char> field) {
    const char v = f.Bind.Flag.Get(d) ? 1 : 0;
    field[0] = field[1] = v;
  }
  template <int Off>
  static void ReadFlagUnless(const TImageField& f, std::string_view field, D& d) {
    f.Bind.Flag.Mut(d) = static_cast<unsigned char>(field[0]) != Off;
  }
  template <int On, int Off>
  static void WriteFlagUnless(const TImageField& f, const D& d, std::span<char> field) {
    field[0] = static_cast<char>(f.Bind.Flag.Get(d) ? On : Off);
  }
  // --- Selections and code tables
  static void ReadCoded(const TImageField& f, std::string_view field, D& d) {
    const auto code = static_cast<unsigned char>(field[0]);
    const auto& entries = f.Bind.Table->Entries;
    f.Bind.Number.Mut(d) = code < entries.size() ? entries[code] : -1;
  }
  static void WriteCoded(const TImageField& f, const D& d, std::span<char> field) {
    const TCodeTable& t = *f.Bind.Table;
    const int entry = f.Bind.Number.Get(d);
    const bool chosen = entry >= 0 && static_cast<std::size_t>(entry) < t.Codes.size();
    const auto none = static_cast<std::size_t>(t.None);
    if (!chosen && none < t.Entries.size() && t.Entries[none] >= 0) throw TFieldNotChosen(f.Name);
    field[0] = static_cast<char>(chosen ? t.Codes[static_cast<std::size_t>(entry)] : t.None);
  }
  // Byte `code` as an item index: code - Range.Min, or none outside Range.
  static int IndexOfByte(unsigned char code, TSpinRange range) {
    return code >= range.Min && code <= range.Max ? code - range.Min : -1;
  }
  static char ByteOfIndex(int index, int bias) {
    return static_cast<char>(static_cast<unsigned>(index + bias) & 0xFF);
  }
  static void ReadIndexByte(const TImageField& f, std::string_view field, D& d) {
    f.Bind.Number.Mut(d) = IndexOfByte(static_cast<unsigned char>(field[0]), f.Bind.Range);
  }
  static void WriteIndexByte(const TImageField& f, const D& d, std::span<char> field) {
    field[0] = ByteOfIndex(f.Bind.Number.Get(d), f.Bind.Range.Min);
  }
  // --- Numbers
  static void ReadCount(const TImageField& f, std::string_view field, D& d) {
    f.Bind.Number.Mut(d) = f.Bind.Range.Clamp(static_cast<int>(ReadLE(field)));
  }
  static void WriteCount(const TImageField& f, const D& d, std::span<char> field) {
    WriteLE(field, static_cast<unsigned>(f.Bind.Range.Clamp(f.Bind.Number.Get(d))));
  }
  template <bool KeepValue>
  static void ReadSwitchable(const TImageField& f, std::string_view field, D& d) {
    const unsigned count = ReadLE(field);
    f.Bind.Flag.Mut(d) = count != 0;
    if (count != 0 || !KeepValue)
      f.Bind.Number.Mut(d) = f.Bind.Range.Clamp(static_cast<int>(count));
  }
  static void WriteSwitchable(const TImageField& f, const D& d, std::span<char> field) {
    WriteLE(field, f.Bind.Flag.Get(d)
                       ? static_cast<unsigned>(f.Bind.Range.Clamp(f.Bind.Number.Get(d)))
                       : 0u);
  }
  static void ReadHexNumber(const TImageField& f, std::string_view field, D& d) {
    std::string text = CodeText(ReadLE(field));
    if (text.size() < 2 * field.size()) text.insert(0, 2 * field.size() - text.size(), '0');
    f.Bind.Text.Mut(d) = text;
  }
  static void WriteHexNumber(const TImageField& f, const D& d, std::span<char> field) {
    const std::string& text = f.Bind.Text.Get(d);
    const std::size_t digits = 2 * field.size();
    if (text.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
      throw std::invalid_argument(std::string("Поле «") + f.Name +
                                  "» должно содержать шестнадцатеричное число.");
    const std::size_t zeros = std::min(text.find_first_not_of('0'), text.size());
    if (text.size() - zeros > digits) throw TFieldTooLong(f.Name, digits);
    WriteLE(field, zeros == text.size() ? 0 : CodeValue(std::string_view(text).substr(zeros)));
  }
  // --- Texts
  static void ReadText(const TImageField& f, std::string_view field, D& d) {
    f.Bind.Text.Mut(d) = BufToStr(field);
  }
  static void WriteText(const TImageField& f, const D& d, std::span<char> field) {
    StrToBuf(field, f.Bind.Text.Get(d), f.Name);
  }
  static void ReadApn(const TImageField& f, std::string_view field, D& d) {
    TApnTriple& apn = f.Bind.Apn.Mut(d);
    apn = ApnFromText(BufToStr(field));
    if (f.Bind.Flag.Mut != nullptr) f.Bind.Flag.Mut(d) = !apn.Apn.empty();
  }
  static void WriteApn(const TImageField& f, const D& d, std::span<char> field) {
    const bool open = f.Bind.Flag.Get == nullptr || f.Bind.Flag.Get(d);
    StrToBuf(field, open ? ApnToText(f.Bind.Apn.Get(d)) : std::string(), f.Name);
  }
  static void WriteApnCompact(const TImageField& f, const D& d, std::span<char> field) {
    const std::string text = ApnToText(f.Bind.Apn.Get(d));
    std::string compact;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"')
        ++i;
      else
        compact += text[i];
    }
    StrToBuf(field, compact, f.Name);
  }
  static void ReadHexBytes(const TImageField& f, std::string_view field, D& d) {
    const bool empty = std::all_of(field.begin(), field.end(), [](char b) { return b == 0; });
    f.Bind.Text.Mut(d) = empty ? std::string() : HexEncode(field);
  }
  static void WriteHexBytes(const TImageField& f, const D& d, std::span<char> field) {
    const std::string bytes = HexDecode(f.Bind.Text.Get(d));
    std::fill(field.begin(), field.end(), '\0');
    std::copy_n(bytes.begin(), std::min(bytes.size(), field.size()), field.begin());
  }
  // --- Addresses
  static void ReadIPv4(const TImageField& f, std::string_view field, D& d) {
    std::string text;
    for (const char b : field) {
      if (!text.empty()) text += '.';
      text += std::to_string(static_cast<unsigned char>(b));
    }
    f.Bind.Text.Mut(d) = text;
  }
  static void WriteIPv4(const TImageField& f, const D& d, std::span<char> field) {
    std::fill(field.begin(), field.end(), '\0');
    IPv4ToBytes(field.template first<4>(), f.Bind.Text.Get(d));
  }
  static void ReadPort(const TImageField& f, std::string_view field, D& d) {
    f.Bind.Text.Mut(d) = std::to_string(ReadLE(field));
  }
  static void WritePort(const TImageField& f, const D& d, std::span<char> field) {
    if (PortOutOfRange(f.Bind.Text.Get(d)))
      throw TFieldOutOfRange(f.Name, f.Bind.Text.Get(d), "0–" + std::to_string(kMaxPort));
    const std::uint32_t port =
        PortValue(f.Bind.Text.Get(d)).value_or(static_cast<std::uint32_t>(f.Bind.Fallback));
    WriteLE(field, port);
  }
  // --- Event codes: one reader and one writer over a run of rows, a single code being a run of one
  static void ReadEventCodes(const TImageField& f, std::string_view field, D& d) {
    TEventCodes& rows = f.Bind.Codes.Mut(d);
    for (std::size_t i = 0; i < field.size(); ++i)
      rows.at(f.Bind.Row + i).Code = CodeText(static_cast<unsigned char>(field[i]));
  }
  static void WriteEventCodes(const TImageField& f, const D& d, std::span<char> field) {
    const TEventCodes& rows = f.Bind.Codes.Get(d);
    for (std::size_t i = 0; i < field.size(); ++i)
      field[i] = static_cast<char>(CodeValue(rows.at(f.Bind.Row + i).Code) & 0xFF);
  }
  // --- Records
  static void ReadIndexRecord(const TImageField& f, std::string_view field, D& d) {
    for (std::size_t i = 0; i < f.Bind.Columns.size(); ++i) {
      const TIndexColumn<D>& c = f.Bind.Columns[i];
      if (!c.WriteOnly)
        c.Ref.Mut(d) = IndexOfByte(static_cast<unsigned char>(field[i]), {0, c.Count - 1});
    }
  }
  static void WriteIndexRecord(const TImageField& f, const D& d, std::span<char> field) {
    for (std::size_t i = 0; i < f.Bind.Columns.size(); ++i)
      field[i] = ByteOfIndex(f.Bind.Columns[i].Ref.Get(d), 0);
  }
  static void ReadGroupZones(const TImageField& f, std::string_view field, D& d) {
    for (std::size_t i = 0; i < f.Bind.Numbers.size() && 2 * i + 1 < field.size(); ++i)
      f.Bind.Numbers[i].Mut(d) = f.Bind.Range.Clamp(static_cast<unsigned char>(field[2 * i + 1]));
  }
  static void WriteGroupZones(const TImageField& f, const D& d, std::span<char> field) {
    std::fill(field.begin(), field.end(), '\0');
    for (std::size_t i = 0; i < f.Bind.Numbers.size() && 2 * i + 1 < field.size(); ++i) {
      field[2 * i] = static_cast<char>(i + 1);
      field[2 * i + 1] = static_cast<char>(f.Bind.Range.Clamp(f.Bind.Numbers[i].Get(d)) & 0xFF);
    }
  }
  // --- Bytes that hold nothing
  static void ReadNothing(const TImageField&, std::string_view, D&) {}
  static void WriteZeros(const TImageField&, const D&, std::span<char> field) {
    std::fill(field.begin(), field.end(), '\0');
  }
};

template <class D>
struct TImageLayout {
  std::size_t Size = 0;
  std::span<const TImageField<D>> Fields;

  // Fills `data` from the first Size bytes of `image`. Throws TImageTooShort
  // for a shorter image. An image of exactly Size bytes is a raw image (a
  // file) and has no checksum; anything longer is the device's frame
  // payload, whose last byte is the Crc8 of every byte before it, however
  // many the firmware sends: a wrong one throws TImageChecksum. Checking it
  // only at one length would let a damaged reply with one byte more through.
  // `data` is untouched whenever Read throws.
  void Read(std::string_view image, D& data, int variant = 0) const {
    if (image.size() < Size) throw TImageTooShort(image.size(), Size);
    if (image.size() > Size) {
      const auto received = static_cast<std::uint8_t>(image.back());
      const std::uint8_t computed = Crc8(image.substr(0, image.size() - 1));
      if (received != computed) throw TImageChecksum(received, computed);
    }
    D next = data;
    for (const auto& f : Fields) {
      if (!InVariant(f.Variants, variant)) continue;
      CheckBounds(f);
      f.Read(f, image.substr(f.Offset, f.Width), next);
    }
    ClearAbsent(next, variant);
    data = std::move(next);
  }

  // Sets the members of the rows marked ZeroedElsewhere that this variant
  // lacks as Read does: as if their bytes were all 0. A model applies it
  // wherever its data comes from (its defaults, a file), so that what this
  // variant's device cannot keep already stands as the device will give it
  // back, and a configuration written reads back as it was shown.
  void ClearAbsent(D& data, int variant) const {
    for (const auto& f : Fields) {
      if (!InVariant(f.Variants, variant) && f.ZeroElsewhere)
        f.Read(f, std::string(f.Width, '\0'), data);
    }
  }

  // A new image of exactly Size bytes; bytes no row writes are 0. Throws
  // TFieldTooLong for a text that does not fit; no image is produced then.
  std::string Write(const D& data, int variant = 0) const {
    std::string image(Size, '\0');
    for (const auto& f : Fields) {
      if (!InVariant(f.Variants, variant)) continue;
      CheckBounds(f);
      f.Write(f, data, std::span<char>(image).subspan(f.Offset, f.Width));
    }
    return image;
  }

  // True when the variant's rows lie in offset order and cover every byte of
  // the image exactly once: a mistyped offset or width breaks it. Meant for
  // static_assert beside each table.
  constexpr bool Tiles(int variant = 0) const {
    std::size_t next = 0;
    for (const auto& f : Fields) {
      if (!InVariant(f.Variants, variant)) continue;
      if (f.Offset != next || f.Width == 0) return false;
      next += f.Width;
    }
    return next == Size;
  }

 private:
  void CheckBounds(const TImageField<D>& f) const {
    if (f.Offset > Size || f.Width > Size - f.Offset) {
      throw std::logic_error(std::string("image layout row outside the image: ") + f.Name);
    }
  }
};
