// The KX-22 model: its 300- and 309-byte images, its file members, its key
// slots and what a key notification offers.
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "editors/config_file.h"
#include "editors/kx2x/kx22_config.h"
#include "link/codec.h"
#include "model_test_support.h"

using namespace std::string_literals;

namespace {

using C = TKX22Config;
using TKeys = std::array<std::string, 14>;
using TJson = nlohmann::ordered_json;

TKX22Config Fresh(int variant) {
  TKX22Config c;
  c.Init(variant);
  return c;
}

TKX22Config Loaded(const std::string& image, int variant) {
  TKX22Config c = Fresh(variant);
  c.FromDevice(image);
  return c;
}

// Variant 1: every setting away from its default, a Cyrillic PIN, APN
// password and object number, codes FF and 7F, keys in slots 1, 2, 5 and 14.
std::string FullImage() {
  return Fixture("kx22_full.bin");
}

std::string WithByte(std::string image, std::size_t offset, unsigned value) {
  image.at(offset) = static_cast<char>(value);
  return image;
}

TKeys FullKeys() {
  TKeys keys;
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = HexEncode(std::string(6, char(i + 1)));
  return keys;
}

}  // namespace

TEST(KX22, FixtureRoundTripsThroughImageAndFile) {
  const std::string image = FullImage();
  const std::string cfg = Fixture("kx22_full.cfg");
  ASSERT_EQ(image.size(), 309u);

  TKX22Config c = Loaded(image, 1);
  EXPECT_EQ(c.ToDevice(), image);
  EXPECT_EQ(RenderConfigFile(c.ToJson(), {"6.1", "2.1"}), cfg);
  EXPECT_EQ(c.Data().ObjectId,
            "\xCE\xE1\xFA\xE5\xEA\xF2"
            "7")
      << "Windows-1251 from byte 301";
  EXPECT_TRUE(c.Data().PublicTcp);

  TKX22Config fromFile = Fresh(1);
  ASSERT_TRUE(fromFile.FromJson(cfg)) << fromFile.JsonError();
  EXPECT_EQ(fromFile.ToDevice(), image);
  EXPECT_EQ(fromFile.Data(), c.Data());
}

TEST(KX22, ImageLengthByVariant) {
  struct TCase {
    int Variant;
    std::size_t Size;
  };
  // Any variant but 1 is a device without the object number.
  const TCase cases[] = {{0, 300}, {1, 309}, {2, 300}, {-1, 300}};
  const std::string full = FullImage();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Variant);
    TKX22Config c = Fresh(k.Variant);
    EXPECT_EQ(c.ToDevice().size(), k.Size);

    const std::string image = full.substr(0, k.Size);
    c.FromDevice(image);
    const std::string before = c.ToJson();
    EXPECT_EQ(c.ToDevice(), image);
    EXPECT_THROW(c.FromDevice(image.substr(0, k.Size - 1)), TImageTooShort);
    EXPECT_THROW(c.FromDevice(image + static_cast<char>(Crc8(image) ^ 1)), TImageChecksum);
    EXPECT_EQ(c.ToJson(), before) << "a refused image changes nothing";
    c.FromDevice(image + static_cast<char>(Crc8(image)));
    EXPECT_EQ(c.ToDevice(), image) << "with its checksum";
  }
}

// A variant 0 device has no internet option and no object number: its editor
// starts without them, what it held before does not survive a read, and
// bytes past the 300 count only towards the checksum.
TEST(KX22, VariantZeroReadsNoObjectNumber) {
  TKX22Config c = Fresh(0);
  EXPECT_FALSE(c.Data().PublicTcp);
  EXPECT_EQ(c.Data().ObjectId, "");
  c.Data().PublicTcp = true;
  c.Data().ObjectId = "123456";
  c.FromDevice(FullImage() + static_cast<char>(Crc8(FullImage())));
  EXPECT_FALSE(c.Data().PublicTcp);
  EXPECT_EQ(c.Data().ObjectId, "");
  EXPECT_EQ(c.ToDevice(), FullImage().substr(0, 300));
}

TEST(KX22, DefaultsImage) {
  TKX22Config c = Fresh(0);
  const std::string image = c.ToDevice();
  struct TByte {
    std::size_t Offset;
    unsigned Value;
  };
  const TByte bytes[] = {
      {5, 4},   {6, 5},   {7, 0},   {8, 0},      {9, 3},      {10, 4},     {11, 1},     {12, 30},
      {13, 30}, {14, 1},  {15, 1},  {16, 1},     {17, 1},     {18, 1},     {19, 1},     {20, 0},
      {21, 0},  {22, 0},  {23, 1},  {24, 0},     {25, 1},     {103, 0},    {125, 0},    {130, 0},
      {131, 0}, {132, 2}, {133, 0}, {138, 0xD6}, {139, 0x0B}, {144, 0xD6}, {145, 0x0B},
  };
  for (const auto& b : bytes) EXPECT_EQ(Byte(image, b.Offset), b.Value) << "byte " << b.Offset;
  EXPECT_EQ(image.substr(0, 5), "9072\0"s);
  EXPECT_EQ(image.substr(134, 4), std::string(4, '\0')) << "empty address";
  EXPECT_EQ(image.substr(140, 4), std::string(4, '\0')) << "empty address";
  EXPECT_EQ(image.substr(152, 9), "\"\",\"\",\"\"\0"s);
  EXPECT_EQ(image.substr(216, 84), std::string(84, '\0')) << "no keys";

  const TKX22Data& d = c.Data();
  EXPECT_EQ(d.ZoneType, (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(d.ZoneLine, (std::array<int, 3>{1, 1, 1}));
  EXPECT_EQ(d.Keys, TKeys{});
  EXPECT_EQ(Fresh(1).ToDevice().substr(300),
            "\0"
            "123456\0\0"s);
}

// Every row of the list: its name, its default and the byte it lives in.
TEST(KX22, EventCodeRows) {
  struct TRow {
    std::size_t Row;  // from 1, as the list numbers them
    const char* Name;
    const char* Default;
    std::size_t Offset;
  };
  std::vector<TRow> rows = {
      {1, "Включение питания", "0F", 126},
      {2, "Периодический тест", "0A", 128},
      {16, "Снятие с охраны ключом №7", "37", 117},
      {31, "Тревога Зоны №1", "01", 82},
      {32, "Восстановление Зоны № 1", "11", 104},
      {33, "Тревога Зоны №2", "02", 83},
      {34, "Восстановление Зоны № 2", "12", 105},
      {35, "Тревога Зоны №3", "03", 84},
      {36, "Восстановление Зоны № 3", "13", 106},
      {37, "Тревога тампера", "0C", 85},
      {38, "Восстановление тампера", "0D", 107},
      {39, "Пропадание основного питания", "09", 87},
      {40, "Восстановление основного питания", "19", 109},
      {41, "Разряд аккумулятора", "1C", 86},
      {42, "Восстановление аккумулятора", "1D", 108},
      {43, "Удаленная постановка под охрану", "20", 110},
      {44, "Восстановление режима охраны", "2F", 88},
      {45, "Предварительное открытие", "0E", 129},
      {46, "Неудачная постановка в охрану", "1E", 127},
  };
  // Rows 3 to 30: arming and disarming with each key.
  std::vector<std::string> names;
  for (std::size_t n = 1; n <= 14; ++n) {
    names.push_back("Постановка в охрану ключом №" + std::to_string(n));
    names.push_back("Снятие с охраны ключом №" + std::to_string(n));
  }
  std::vector<std::string> codes;
  for (std::size_t n = 1; n <= 14; ++n) {
    codes.push_back(CodeText(static_cast<unsigned>(0x20 + n)));
    codes.push_back(CodeText(static_cast<unsigned>(0x30 + n)));
  }
  for (std::size_t n = 1; n <= 14; ++n) {
    rows.push_back({2 * n + 1, names[2 * n - 2].c_str(), codes[2 * n - 2].c_str(), 88 + n});
    rows.push_back({2 * n + 2, names[2 * n - 1].c_str(), codes[2 * n - 1].c_str(), 110 + n});
  }

  TKX22Config c = Fresh(0);
  ASSERT_EQ(c.Data().Codes.size(), 46u);
  ASSERT_EQ(KX22EventCodes().size(), 46u);
  const std::string image = c.ToDevice();
  std::string marked = image;
  for (const auto& r : rows) marked[r.Offset] = static_cast<char>(r.Row);
  const TKX22Config read = Loaded(marked, 0);
  for (const auto& r : rows) {
    SCOPED_TRACE("row " + std::to_string(r.Row));
    const TEventCodeRow& row = c.Data().Codes.at(r.Row - 1);
    EXPECT_EQ(row.Name, r.Name);
    EXPECT_EQ(row.Code, r.Default);
    EXPECT_FALSE(row.Hidden);
    EXPECT_EQ(Byte(image, r.Offset), CodeValue(r.Default));
    EXPECT_EQ(read.Data().Codes.at(r.Row - 1).Code, CodeText(static_cast<unsigned>(r.Row)));
  }
}

// Switches whose bytes are not a plain 0 or 1, and the coded selections:
// what one byte reads as, and what is written back in its place.
TEST(KX22, CodedBytesReadAndWriteBack) {
  struct TCase {
    std::size_t Offset;
    unsigned Value;
    std::string Expected;  // what the data shows
    std::size_t WrittenAt;
    std::string Written;  // the bytes from WrittenAt after writing
  };
  auto shown = [](const TKX22Data& d) {
    return "tamper " + std::to_string(d.Tamper) + " tones " + std::to_string(d.Tones) + " types " +
           std::to_string(d.ZoneType[1]) + " lines " + std::to_string(d.ZoneLine[2]);
  };
  const std::string base = Fresh(0).ToDevice();  // tones off, tamper off
  const TCase cases[] = {
      {21, 1, "tamper 1 tones 0 types 0 lines 1", 20, "\x01\x01"s},
      {21, 2, "tamper 0 tones 0 types 0 lines 1", 20, "\x00\x00"s},
      {20, 1, "tamper 0 tones 0 types 0 lines 1", 20, "\x00\x00"s},  // only the line byte counts
      {5, 0, "tamper 0 tones 1 types 0 lines 1", 5, "\x03"s},
      {5, 3, "tamper 0 tones 1 types 0 lines 1", 5, "\x03"s},
      {5, 4, "tamper 0 tones 0 types 0 lines 1", 5, "\x04"s},
      {5, 255, "tamper 0 tones 1 types 0 lines 1", 5, "\x03"s},
      {16, 4, "tamper 0 tones 0 types 3 lines 1", 16, "\x04"s},  // zone 2 "Входная"
      {16, 0, "tamper 0 tones 0 types -1 lines 1", 16, "\x00"s},
      {16, 5, "tamper 0 tones 0 types -1 lines 1", 16, "\x00"s},
      {19, 5, "tamper 0 tones 0 types 0 lines 3", 19, "\x05"s},  // zone 3 resistor
      {19, 2, "tamper 0 tones 0 types 0 lines 0", 19, "\x00"s},
      // No line: written as unused it would read back so.
      {19, 6, "tamper 0 tones 0 types 0 lines -1", 19, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE("byte " + std::to_string(k.Offset) + " = " + std::to_string(k.Value));
    TKX22Config c = Loaded(WithByte(base, k.Offset, k.Value), 0);
    EXPECT_EQ(shown(c.Data()), k.Expected);
    if (k.Written.empty())
      EXPECT_EQ(WrittenByte(c, k.WrittenAt), kNotChosen);
    else
      EXPECT_EQ(c.ToDevice().substr(k.WrittenAt, k.Written.size()), k.Written);
  }

  TKX22Config c = Fresh(0);
  c.Data().Tamper = true;
  c.Data().Tones = true;
  const std::string on = c.ToDevice();
  EXPECT_EQ(on.substr(20, 2), "\x01\x01"s);
  EXPECT_EQ(Byte(on, 5), 3u);
}

// No line type locks or resets a zone type, and the entry delay stops at 45.
TEST(KX22, ZonesKeepTheirTypesAndTheEntryDelayItsRange) {
  std::string image = Fresh(0).ToDevice();
  image[16] = 3;  // zone 2 walk-through...
  image[17] = 0;  // ...on an unused line
  image[12] = 100;
  const TKX22Config c = Loaded(image, 0);
  EXPECT_EQ(c.Data().ZoneType[1], 2);
  EXPECT_EQ(c.Data().ZoneLine[1], C::kLineUnused);
  EXPECT_EQ(c.Data().DelayIn, 45);
}

TEST(KX22, KeySlots) {
  std::string image = Fresh(0).ToDevice();
  image.replace(216, 6, "\x01\x23\x45\x67\x89\xAB"s);  // slot 1
  image.replace(294, 6, "\x00\x00\x00\x00\x00\x01"s);  // slot 14
  TKX22Config c = Loaded(image, 0);
  TKeys expected;
  expected[0] = "0123456789AB";
  expected[13] = "000000000001";
  EXPECT_EQ(c.Data().Keys, expected) << "six zero bytes are an empty line";

  c.Data().Keys[2] = "A1B2C3D4E5F6";  // slot 3 at 228
  c.Data().Keys[3] = "000000000000";  // cannot be kept
  c.Data().Keys[0] = "";
  const std::string written = c.ToDevice();
  EXPECT_EQ(written.substr(216, 6), std::string(6, '\0'));
  EXPECT_EQ(written.substr(228, 6), "\xA1\xB2\xC3\xD4\xE5\xF6"s) << "first digits, first byte";
  EXPECT_EQ(written.substr(294, 6), "\x00\x00\x00\x00\x00\x01"s);
  EXPECT_EQ(Loaded(written, 0).Data().Keys[3], "") << "an all-zero key reads back empty";
}

TEST(KX22, OfferKey) {
  const std::string key = "123456789ABC";
  TKeys fiveHoldsIt = FullKeys();
  fiveHoldsIt[4] = "123456789ABC";
  TKeys twoAndSevenEmpty = FullKeys();
  twoAndSevenEmpty[1].clear();
  twoAndSevenEmpty[6].clear();

  struct TCase {
    const char* What;
    std::string Key;
    TKeys Keys;
    std::optional<int> Known;  // nullopt: no offer at all
    std::vector<int> Empty;
  };
  const TCase cases[] = {
      {"known in slot 5", key, fiveHoldsIt, 4, {}},
      {"only 2 and 7 empty", key, twoAndSevenEmpty, -1, {1, 6}},
      {"all empty", key, TKeys{}, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {"memory full", key, FullKeys(), -1, {}},
      {"eleven digits", "123456789AB", TKeys{}, std::nullopt, {}},
      {"thirteen digits", "123456789ABCD", TKeys{}, std::nullopt, {}},
      {"lower case, known in upper", "123456789abc", fiveHoldsIt, 4, {}},
      {"a raw frame", "<key>\x12\x34\x56\x78\x9A\xBC"s, TKeys{}, std::nullopt, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.What);
    const auto offer = C::OfferKey(k.Key, k.Keys);
    ASSERT_EQ(offer.has_value(), k.Known.has_value());
    if (!offer) continue;
    EXPECT_EQ(offer->Key, "123456789ABC");
    EXPECT_EQ(offer->KnownSlot, *k.Known);
    EXPECT_EQ(offer->Empty, k.Empty);
  }
}

// Deleting a key leaves the others in their slots; the freed slot is the one
// a new key is offered.
TEST(KX22, TakeAndDeleteKeys) {
  TKX22Config c = Fresh(0);
  c.Data().Keys = FullKeys();
  c.DeleteKey(2);
  TKeys expected = FullKeys();
  expected[2].clear();
  EXPECT_EQ(c.Data().Keys, expected);
  const auto offer = C::OfferKey("AABBCCDDEEFF", c.Data().Keys);
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->Empty, std::vector<int>{2});

  c.TakeKey(offer->Empty[0], offer->Key);
  expected[2] = "AABBCCDDEEFF";
  EXPECT_EQ(c.Data().Keys, expected);

  // Out of range slots and texts no slot can hold change nothing.
  c.DeleteKey(-1);
  c.DeleteKey(14);
  c.TakeKey(14, "010203040506");
  c.TakeKey(0, "0102030405");
  c.TakeKey(0, "01020304050G");
  EXPECT_EQ(c.Data().Keys, expected);
}

TEST(KX22, OverlongTextsAreRefused) {
  TKX22Config c = Fresh(1);
  c.Data().ObjectId = "12345678";
  ExpectTooLong(c, "Объект", 7);
  c.Data().ObjectId = "1234567";
  EXPECT_NO_THROW(c.ToDevice());
  c.Data().Phone[2] = std::string(14, '1');
  ExpectTooLong(c, "Телефон ПЦН 3", 13);

  // A variant 0 device has no object number: it is not written, so it
  // cannot be too long.
  TKX22Config v0 = Fresh(0);
  v0.Data().ObjectId = "12345678";
  EXPECT_EQ(v0.ToDevice().size(), 300u);
}

TEST(KX22, VariantOneOnlyMembers) {
  for (const int variant : {0, 1}) {
    SCOPED_TRACE(variant);
    TKX22Config c = Fresh(variant);
    TJson j = TJson::parse(c.ToJson());
    EXPECT_EQ(j["publictcp"], false) << "written in every variant";
    EXPECT_EQ(j["objectid"], variant == 1 ? "123456" : "");
    j["publictcp"] = true;
    j["objectid"] = " 77 ";
    ASSERT_TRUE(c.FromJson(j.dump())) << c.JsonError();
    EXPECT_EQ(c.Data().PublicTcp, variant == 1);
    EXPECT_EQ(c.Data().ObjectId, variant == 1 ? " 77 " : "");
    EXPECT_EQ(TJson::parse(c.ToJson())["objectid"], c.Data().ObjectId) << "not trimmed";
  }
}

TEST(KX22, FileKeys) {
  TKX22Config c = Fresh(0);
  TJson j = TJson::parse(c.ToJson());
  j["keys"] = {"0123456789AB", "", "a1b2c3d4e5f6"};
  ASSERT_TRUE(c.FromJson(j.dump())) << c.JsonError();
  TKeys expected;
  expected[0] = "0123456789AB";
  expected[2] = "A1B2C3D4E5F6";  // stored as the device's bytes read back
  EXPECT_EQ(c.Data().Keys, expected) << "missing elements are empty lines";
  EXPECT_EQ(TJson::parse(c.ToJson())["keys"].size(), 14u);
  EXPECT_EQ(TJson::parse(c.ToJson())["keys"][2], "A1B2C3D4E5F6");
}

// Every failure returns false, says why naming the member, and changes nothing.
TEST(KX22, FileFailuresChangeNothing) {
  struct TCase {
    const char* Key;
    TJson Value;  // null: the member is removed
  };
  const TCase cases[] = {
      {"keys", nullptr},
      {"kods", nullptr},
      {"zoneuse", nullptr},
      {"keys", "0123456789AB"},
      {"keys", {"0123456789A"}},
      {"keys", {"", "0123456789ABC"}},
      {"keys", {"0123456789AG"}},
      {"keys", {" 0123456789AB"}},
      {"keys", {123456789}},
      {"tamper", 1},
      {"objectid", 7},
  };
  TKX22Config c = Loaded(FullImage(), 1);
  const std::string before = c.ToJson();
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.Key) + " " + k.Value.dump());
    TJson j = TJson::parse(before);
    j["phone"] = {"1", "2", "3", "4"};  // read before the member that fails
    if (k.Value.is_null())
      j.erase(k.Key);
    else
      j[k.Key] = k.Value;
    EXPECT_FALSE(c.FromJson(j.dump()));
    EXPECT_NE(c.JsonError().find("«"s + k.Key + "»"), std::string::npos) << c.JsonError();
    EXPECT_EQ(c.ToJson(), before);
  }
  TJson j = TJson::parse(before);
  j["keys"] = {"", "", "12345"};
  EXPECT_FALSE(c.FromJson(j.dump()));
  EXPECT_NE(c.JsonError().find("Элемент 3"), std::string::npos) << c.JsonError();
}

// One fixed member order: the KX-21's for what both keep, the KX-22's own
// switches beside their kin, then the variant 1 members and the keys.
TEST(KX22, ToJsonIsStableReadsBackAndKeepsItsKeyOrder) {
  for (const int variant : {0, 1}) {
    SCOPED_TRACE(variant);
    TKX22Config c = Loaded(FullImage().substr(0, variant == 1 ? 309 : 300), variant);
    c.Data().Codes[3].Code = "12C";
    const std::string once = c.ToJson();
    EXPECT_EQ(c.ToJson(), once);

    // A variant 0 file does not set the object number: the model reading it
    // has read a device, as the one that wrote it had.
    TKX22Config back = Loaded(Fresh(variant).ToDevice(), variant);
    ASSERT_TRUE(back.FromJson(once)) << back.JsonError();
    EXPECT_EQ(back.ToJson(), once);
    EXPECT_EQ(back.Data(), c.Data());
    EXPECT_EQ(KeysOf(once),
              "pin apn guse beep tamper squawk tones phone ip period gperiod memory delayin "
              "delayout gtry try poweruse smsadmin outstate batuse kods zoneuse zonetype "
              "publictcp objectid keys ");
  }
}
