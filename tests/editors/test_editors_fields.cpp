// Field helpers, Windows-1251, the PIN's file form, the APN triple and the
// layout engine's own rules (variant rows, bounds).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <type_traits>

#include "editors/apn.h"
#include "editors/cp1251.h"
#include "editors/event_codes.h"
#include "editors/field_helpers.h"
#include "editors/image_layout.h"
#include "editors/json_layout.h"
#include "link/codec.h"

using namespace std::string_literals;

TEST(Fields, BufToStrStopsAtNulOrFieldEnd) {
  EXPECT_EQ(BufToStr("\0abc"s), "");
  EXPECT_EQ(BufToStr("ab\0cd"s), "ab");
  // A field without NUL gives its full width and nothing of what follows it.
  const std::string image = "abcdefXYZ"s;
  EXPECT_EQ(BufToStr(std::string_view(image).substr(0, 6)), "abcdef");
  EXPECT_EQ(BufToStr(""), "");
}

TEST(Fields, StrToBufWritesTextAndOneNul) {
  std::string buf(6, 'x');
  StrToBuf(buf, "", "PIN");
  EXPECT_EQ(buf, "\0xxxxx"s);
  StrToBuf(buf, "12345", "PIN");
  EXPECT_EQ(buf, "12345\0"s);
}

TEST(Fields, StrToBufRefusesTextWithoutRoomForNul) {
  std::string buf(6, 'x');
  try {
    StrToBuf(buf, "123456", "PIN");
    FAIL() << "no TFieldTooLong";
  } catch (const TFieldTooLong& e) {
    EXPECT_EQ(e.Field(), "PIN");
    EXPECT_EQ(e.Limit(), 5u);
    EXPECT_NE(std::string(e.what()).find("PIN"), std::string::npos);
  }
  EXPECT_EQ(buf, "xxxxxx") << "nothing written";
}

TEST(Fields, GetDelimitedField) {
  struct TCase {
    std::string text;
    int n;
    std::string want;
  };
  const TCase cases[] = {
      {"a,b,c", 2, "b"}, {"a,b", 3, ""},    {"a,,c", 2, ""}, {"abc", 1, "abc"},
      {"a,b,c", 0, "a"}, {"a,b,c", 3, "c"}, {"", 1, ""},     {"a,b,", 3, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetDelimitedField(c.text, c.n, ','), c.want) << c.text << " " << c.n;
}

TEST(Fields, IsValidIPv4) {
  const std::pair<std::string, bool> cases[] = {
      {"192.168.0.1", true},
      {"192.168.0", false},
      {"1.2.3.4.5", false},
      {"1.2.3.256", false},
      {"1..2.3", false},
      {" 10.0.0.1", true},
      {"-1.2.3.4", true},
      {"10.0.0.1 ", true},
      {"1.2.3.", false},
      {"1.2.3.x", false},
      {"", false},
      {"1.2.3.255", true},
      {"1 2.3.4", true},  // a blank ends a part, as the dotted reader always did
      {"1.2.3.99999999999999999999", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidIPv4(text), valid) << "'" << text << "'";
}

TEST(Fields, IPv4ToBytes) {
  std::array<char, 4> b{};
  IPv4ToBytes(b, "10.0.300.1");
  EXPECT_EQ(b, (std::array<char, 4>{10, 0, 44, 1}));

  b = {9, 9, 9, 9};
  IPv4ToBytes(b, "1.x");  // fewer parts leave the other bytes; a non-number is 0
  EXPECT_EQ(b, (std::array<char, 4>{1, 0, 9, 9}));

  IPv4ToBytes(b, "-1.2.3.4.5");
  EXPECT_EQ(b, (std::array<char, 4>{'\xFF', 2, 3, 4}));
}

TEST(Fields, TrimText) {
  EXPECT_EQ(TrimText(" \t+7900\r\n"), "+7900");
  EXPECT_EQ(TrimText("  "), "");
  EXPECT_EQ(TrimText("a b"), "a b");
  EXPECT_EQ(TrimText("\xC0"), "\xC0") << "Cyrillic letters are not blanks";
}

TEST(Fields, PinFileFormRoundTrips) {
  for (const std::string& pin : {""s, "9072"s, "12345678901234567890"s, "\x01\xFF"s}) {
    const std::string file = PinToFile(pin);
    EXPECT_EQ(file.size(), 2 * pin.size());
    EXPECT_EQ(file.find_first_not_of("0123456789ABCDEF"), std::string::npos) << file;
    EXPECT_EQ(PinFromFile(file), pin);
  }
  EXPECT_EQ(PinToFile("9072"), HexEncode(XorScramble("9072")));
  EXPECT_THROW(PinFromFile("6D5G"), THexError);
  // Texts no PIN was saved as are refused rather than read as a shorter PIN.
  for (const std::string& bad : {"655F046"s, "6"s, std::string(42, '0')})
    EXPECT_THROW(PinFromFile(bad), THexError) << bad;
}

TEST(Fields, DevicePasswordRefusesWhatCannotBeSentAsTyped) {
  struct TCase {
    std::string typed;
    bool ok;
    std::string problem;  // a word the refusal must hold
  };
  const TCase cases[] = {
      {"9072", true, ""},        {"", true, ""},
      {"a#b", true, ""},         {"пароль", true, ""},
      {"#1234", false, "\"#\""}, {"#", false, "\"#\""},
      {"a<b", false, "\"<\""},   {"x\xE4\xB8\xAD", false, "Windows-1251"},
  };
  for (const auto& c : cases) {
    std::string bytes, problem;
    EXPECT_EQ(DevicePassword(c.typed, bytes, problem), c.ok) << c.typed;
    if (c.ok) {
      EXPECT_EQ(bytes, Utf8ToCp1251(c.typed));
    } else {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
  }
}

TEST(Fields, Cp1251RoundTripsCyrillic) {
  const std::string utf8 = "Привет, Ёж! ё№«»€";
  const std::string cp = Utf8ToCp1251(utf8);
  EXPECT_EQ(cp, "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6! \xB8\xB9\xAB\xBB\x88");
  EXPECT_EQ(Cp1251ToUtf8(cp), utf8);
  // Every byte survives the trip through UTF-8.
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Fields, Utf8ToCp1251ReplacesWhatTheCodePageCannotHold) {
  EXPECT_EQ(Utf8ToCp1251("a\xE4\xB8\xAD"
                         "b"),
            "a?b");                                         // a CJK character
  EXPECT_EQ(Utf8ToCp1251("\xF0\x9F\x98\x80"), "?");         // outside the BMP
  EXPECT_EQ(Utf8ToCp1251("x\xC0\xAFy\xFF\xD0"), "x??y??");  // overlong, stray, cut off
  EXPECT_EQ(Utf8ToCp1251("\xED\xA0\x80"), "???");           // a surrogate
}

// What a typed or loaded text can be stored as in a device field unchanged,
// and the first character to blame when it cannot.
TEST(Fields, CanStoreAsDeviceText) {
  struct TCase {
    std::string Utf8;
    std::string Offending;  // empty: it can be stored
  };
  const TCase cases[] = {
      {"", ""},
      {"Привет, Ёж! №€", ""},
      {"\xC2\x98", ""},  // U+0098, the code page's one gap, passes through
      {"a\xE4\xB8\xAD"
       "b\xF0\x9F\x98\x80",
       "\xE4\xB8\xAD"},
      {"ab\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"12\0"
       "3"s,
       "\0"s},
      {"x\xFFy", "\xEF\xBF\xBD"},  // no UTF-8 at all
  };
  for (const TCase& c : cases) {
    std::string offending;
    EXPECT_EQ(CanStoreAsDeviceText(c.Utf8, &offending), c.Offending.empty()) << c.Utf8;
    EXPECT_EQ(offending, c.Offending) << c.Utf8;
  }
}

// Texts from files and devices reach terminals and HTML only through this:
// nothing in them may act as a control.
TEST(Fields, VisibleTextEscapesControls) {
  const std::pair<std::string, std::string> cases[] = {
      {"Объект №5 ok", "Объект №5 ok"},
      {"\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {"a\0b"s, "a\\x00b"},
      {"\x01\t\n\r\x7F", "\\x01\\x09\\x0A\\x0D\\x7F"},
      {"\xC2\x85\xC2\x9B\xC2\xA0", "\\x85\\x9B\xC2\xA0"},  // C1 controls; no-break space stays
      {"x\xFFy\xD0", "x\\xFFy\\xD0"},  // bytes that are no UTF-8
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(VisibleText(text), shown) << shown;
}

TEST(Fields, ApnTriple) {
  EXPECT_EQ(ApnToText({"internet", "", ""}), R"("internet","","")");
  EXPECT_EQ(ApnToText({"", "", ""}), R"("","","")");
  EXPECT_EQ(ApnFromText(R"("internet","u","p")"), (TApnTriple{"internet", "u", "p"}));
  EXPECT_EQ(ApnFromText("internet,u,p"), (TApnTriple{"internet", "u", "p"}));
  EXPECT_EQ(ApnFromText(R"("a,b","u","p")"), (TApnTriple{"a", "b", "u"}))
      << "a comma shifts the rest";
  EXPECT_EQ(ApnFromText(R"("a"b","u","p")"), (TApnTriple{"ab", "u", "p"})) << "a quote is lost";
  EXPECT_EQ(ApnFromText("internet"), (TApnTriple{"internet", "", ""}));
}

TEST(Fields, ApnPartsKeepNoCommaOrQuote) {
  for (const char c : {'"', ','}) EXPECT_FALSE(ApnCharAllowed(c)) << c;
  for (const char c : {'a', '.', '-', '_', '@', ' ', '\xC0'}) EXPECT_TRUE(ApnCharAllowed(c)) << c;

  EXPECT_EQ(ApnTextProblem({"internet", "mts", "2024"}), "");
  const std::pair<TApnTriple, std::string> cases[] = {
      {{"inter,net", "", ""}, "«APN»"},
      {{"internet", "mts,2024", ""}, "«APN пользователь»"},
      {{"internet", "mts", "a\"b"}, "«APN пароль»"},
  };
  for (const auto& [apn, field] : cases)
    EXPECT_NE(ApnTextProblem(apn).find(field), std::string::npos) << ApnTextProblem(apn);
}

// Exact reading accepts what ApnFromText reads back unchanged and names the
// part where it would not.
TEST(Fields, ApnFromTextExact) {
  const std::pair<std::string, TApnTriple> good[] = {
      {R"("internet","u","p")", {"internet", "u", "p"}},
      {R"("","","")", {"", "", ""}},
      {"internet,u", {"internet", "u", ""}},
      {"internet", {"internet", "", ""}},
      {R"("internet")", {"internet", "", ""}},
      {"", {"", "", ""}},
  };
  for (const auto& [text, want] : good) {
    TApnTriple apn;
    std::string problem;
    EXPECT_TRUE(ApnFromTextExact(text, apn, problem)) << text << ": " << problem;
    EXPECT_EQ(apn, want) << text;
    EXPECT_EQ(apn, ApnFromText(text)) << text;
  }
  const std::pair<std::string, std::string> bad[] = {
      {R"("inter,net","","")", "«APN»"},
      {R"("internet","mts,2024","")", "«APN пользователь»"},
      {R"("internet","mts","20,24")", "«APN пароль»"},
      {R"("a"b","u","p")", "«APN»"},
      {R"(internet,u"x,p)", "«APN пользователь»"},
      {R"("internet","u","p)", "«APN пароль»"},
      {"a,b,c,d", "трёх"},
      {R"("a","b","c","d")", "трёх"},
  };
  for (const auto& [text, word] : bad) {
    TApnTriple apn{"kept", "", ""};
    std::string problem;
    EXPECT_FALSE(ApnFromTextExact(text, apn, problem)) << text;
    EXPECT_NE(problem.find(word), std::string::npos) << text << ": " << problem;
    EXPECT_EQ(apn.Apn, "kept") << text;
  }
}

// The engine's variant column, on a toy format: a byte that only variant 2
// carries, and the same member at another offset elsewhere.
namespace {
struct TToy {
  int Level = 0;
  bool On = false;
};
using TF = TImageField<TToy>;
constexpr TF kToyFields[] = {
    TF::Flag(0, KX_REF(On)),
    TF::Count8(1, KX_REF(Level), {0, 9}).OnlyIn(VariantBit(2)),
    TF::Reserved(1, 1).OnlyIn(~VariantBit(2)),
};
constexpr TImageLayout<TToy> kToy{2, kToyFields};
static_assert(kToy.Tiles(0) && kToy.Tiles(2));
constexpr TF kGap[] = {TF::Flag(0, KX_REF(On)), TF::Flag(2, KX_REF(On))};
static_assert(!TImageLayout<TToy>{3, kGap}.Tiles(), "a gap is caught");
// A row binds a member of exactly its kind's type: a flag bound as a count
// would be read through a temporary.
static_assert(std::is_constructible_v<TRef<TToy, int>, decltype(KX_REF(Level))>);
static_assert(!std::is_constructible_v<TRef<TToy, int>, decltype(KX_REF(On))>);
}  // namespace

TEST(Layout, VariantRowsApplyOnlyToTheirVariants) {
  TToy d{7, true};
  EXPECT_EQ(kToy.Write(d, 0), "\x01\x00"s);
  EXPECT_EQ(kToy.Write(d, 2), "\x01\x07"s);
  TToy r;
  kToy.Read("\x00\x05"s, r, 0);
  EXPECT_EQ(r.Level, 0);
  kToy.Read("\x00\x0C"s, r, 2);
  EXPECT_EQ(r.Level, 9) << "clamped";
}

TEST(Layout, RowOutsideTheImageIsRefused) {
  constexpr TF bad[] = {TF::Count16(1, KX_REF(Level), {0, 9})};
  const TImageLayout<TToy> layout{2, bad};
  TToy d;
  EXPECT_THROW(layout.Write(d), std::logic_error);
  EXPECT_THROW(layout.Read("\0\0\0"s, d), std::logic_error);
}

TEST(Fields, PortValue) {
  struct TCase {
    const char* text;
    long long value;  // -1: no number
  };
  const TCase cases[] = {
      {"0", 0},           {"3030", 3030},      {"65535", 65535},
      {"70000", 70000},   {"00080", 80},       {"2147483647", 2147483647LL},
      {"2147483648", -1}, {"99999999999", -1}, {"", -1},
      {"-1", -1},         {"+80", -1},         {" 80", -1},
      {"80 ", -1},        {"8O", -1},          {"0x50", -1},
  };
  for (const auto& c : cases) {
    const auto v = PortValue(c.text);
    EXPECT_EQ(v ? static_cast<long long>(*v) : -1, c.value) << '"' << c.text << '"';
  }
}

// Files are refused for a port that is a number outside 16 bits, whatever its
// length or sign; a text that is no number keeps standing for the default.
TEST(Fields, PortOutOfRange) {
  const std::pair<std::string, bool> cases[] = {
      {"0", false},
      {"65535", false},
      {"000065535", false},
      {"65536", true},
      {"0000065536", true},
      {" 70000\t", true},
      {"-1", true},
      {"-0", false},
      {"+80", false},
      {"99999999999", true},
      {std::string(40, '9'), true},
      {"", false},
      {"abc", false},
      {"7000O", false},
  };
  for (const auto& [text, out] : cases) EXPECT_EQ(PortOutOfRange(text), out) << '"' << text << '"';
}

TEST(EventCodes, TextsAndValues) {
  const std::pair<unsigned, const char*> texts[] = {
      {0, "00"}, {0x0A, "0A"}, {0x3E, "3E"}, {0xFF, "FF"}, {300, "12C"}, {0xFFFFFFFFu, "FFFFFFFF"}};
  for (const auto& [value, text] : texts) {
    EXPECT_EQ(CodeText(value), text);
    EXPECT_EQ(CodeValue(text), value);
  }
  EXPECT_EQ(CodeValue("2f"), 0x2Fu);
  EXPECT_EQ(CodeValue("0"), 0u);
  for (const char* bad : {"", "G1", "-1", " 1", "1 ", "0x1", "123456789"}) {
    EXPECT_FALSE(IsCodeText(bad)) << '"' << bad << '"';
    EXPECT_THROW(CodeValue(bad), std::invalid_argument) << '"' << bad << '"';
  }
}

// Rows the device does not use stay in place: images and files keep their
// positions, and they carry 0 until a code is read into them.
namespace {
struct TCoded {
  TEventCodes Codes;
};
using TCF = TImageField<TCoded>;
using TCJ = TJsonField<TCoded>;
constexpr TEventCodeDefault kTwoRows[] = {{"Скрытое", "-1"}, {"Видимое", "1B"}};
constexpr TCF kCodeBytes[] = {TCF::EventCode(0, KX_REF(Codes), 1),
                              TCF::EventCode(1, KX_REF(Codes), 0)};
constexpr TImageLayout<TCoded> kCodeImage{2, kCodeBytes};
constexpr TCJ kCodeMembers[] = {TCJ::Codes("kods", KX_REF(Codes))};
constexpr TJsonLayout<TCoded> kCodeFile{kCodeMembers};
}  // namespace

TEST(EventCodes, HiddenRowsKeepTheirPlace) {
  TCoded d{BuildEventCodes(kTwoRows)};
  ASSERT_EQ(d.Codes.size(), 2u);
  EXPECT_EQ(d.Codes[0], (TEventCodeRow{"Скрытое", "0", true}));
  EXPECT_EQ(d.Codes[1], (TEventCodeRow{"Видимое", "1B", false}));
  EXPECT_EQ(kCodeImage.Write(d), "\x1B\x00"s);
  EXPECT_EQ(kCodeFile.Object(d).dump(), R"({"kods":[0,27]})");

  kCodeImage.Read("\x05\x7F"s, d);
  EXPECT_EQ(d.Codes[0].Code, "7F");
  EXPECT_TRUE(d.Codes[0].Hidden);
  EXPECT_EQ(d.Codes[1].Code, "05");
  ASSERT_TRUE(kCodeFile.Read(R"({"kods": [300]})", d));
  EXPECT_EQ(d.Codes[0].Code, "12C");
  EXPECT_EQ(d.Codes[1].Code, "00") << "a missing element reads as 0";
}
