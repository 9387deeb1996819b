// The KX-21 model: its 186-byte image, its file members and its zone rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "editors/field_helpers.h"
#include "editors/kx2x/kx21_config.h"
#include "link/codec.h"
#include "model_test_support.h"

using namespace std::string_literals;

namespace {

using C = TKX21Config;

unsigned Word(const std::string& image, std::size_t offset) {
  return Byte(image, offset) | (Byte(image, offset + 1) << 8);
}

TKX21Config Fresh() {
  TKX21Config c;
  c.Init(0);
  return c;
}

TKX21Config Loaded(const std::string& image) {
  TKX21Config c = Fresh();
  c.FromDevice(image);
  return c;
}

// A valid image with every field away from its default: zone 1 arms by
// pulse, zone 3 is unused, codes include 7F and FF, a Cyrillic password.
std::string FullImage() {
  return Fixture("kx21_full.bin");
}

// The code byte of each row, in the list's order, and its default.
struct TCodeByte {
  std::size_t Offset;
  const char* Default;
};
constexpr TCodeByte kCodeBytes[20] = {
    {96, "0F"}, {98, "0A"}, {87, "21"}, {95, "31"}, {80, "01"}, {88, "11"}, {81, "02"},
    {89, "12"}, {82, "03"}, {90, "13"}, {83, "04"}, {91, "14"}, {85, "09"}, {93, "19"},
    {84, "1C"}, {92, "1D"}, {94, "20"}, {86, "2F"}, {99, "0E"}, {97, "1E"},
};

std::vector<std::string> CodesOf(const TKX21Config& c) {
  std::vector<std::string> codes;
  for (const auto& row : c.Data().Codes) codes.push_back(row.Code);
  return codes;
}

}  // namespace

TEST(KX21, InitGivesTheDefaultsImage) {
  TKX21Config c = Loaded(FullImage());
  c.Init(0);
  const std::string image = c.ToDevice();
  ASSERT_EQ(image.size(), 186u);

  for (std::size_t row = 0; row < 20; ++row) {
    EXPECT_EQ(c.Data().Codes[row].Name, KX21EventCodes()[row].Name);
    EXPECT_EQ(Byte(image, kCodeBytes[row].Offset), CodeValue(kCodeBytes[row].Default))
        << "row " << row + 1;
  }
  EXPECT_EQ(image.substr(0, 5), "9072\0"s);
  struct TByte {
    std::size_t Offset;
    unsigned Value;
  };
  const TByte bytes[] = {
      {5, 0},  {6, 5},  {7, 1},  {8, 0},  {9, 3},   {10, 4},  {11, 1},  {12, 1},  {13, 1},
      {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 30}, {19, 30}, {20, 7},  {21, 1},  {22, 1},
      {23, 1}, {24, 0}, {38, 0}, {52, 0}, {66, 0},  {100, 0}, {101, 0}, {102, 2}, {103, 0},
  };
  for (const auto& b : bytes) EXPECT_EQ(Byte(image, b.Offset), b.Value) << "byte " << b.Offset;
  EXPECT_EQ(Word(image, 108), 3030u);
  EXPECT_EQ(Word(image, 114), 3030u);
  EXPECT_EQ(image.substr(104, 4), std::string(4, '\0'));
  EXPECT_EQ(image.substr(110, 4), std::string(4, '\0'));
  EXPECT_EQ(image.substr(116, 6), std::string(6, '\0'));
  EXPECT_EQ(image.substr(122, 64), "\"\",\"\",\"\""s + std::string(56, '\0'));

  EXPECT_TRUE(c.ShortLists());
  EXPECT_EQ(c.Data().ZoneLine[0], 1) << "a line the image can hold";
  EXPECT_EQ(c.LineCount(0), 3);
  EXPECT_EQ(c.TypeCount(1), 2);
  EXPECT_FALSE(c.DelaysEnabled() || c.MemoryEnabled() || c.GprsControlsEnabled());
  EXPECT_TRUE(c.ZoneLine1Enabled());
  for (int zone = 1; zone < 4; ++zone) EXPECT_TRUE(c.ZoneTypeEnabled(zone));
}

// Each coded byte read alone into an image whose zone 1 is around the clock
// with a closed line (the full lists), then written back.
TEST(KX21, CodedSelectionsReadAndWriteBack) {
  struct TCase {
    std::size_t Offset;
    unsigned Code;
    int Entry;  // what the selector shows (-1: none)
    unsigned Written;
  };
  const TCase cases[] = {
      // Line types (zone 2; its type stays selectable unless unused).
      {13, 0, C::kLineUnused, 0},
      {13, 1, 1, 1},
      {13, 2, C::kLineUnused, 0},
      {13, 3, C::kLineOpen, 3},
      {13, 4, C::kLineUnused, 0},
      {13, 5, C::kLineResistor, 5},
      // None would be written as unused, and the zone's type lost with it.
      {13, 6, -1, kNotChosen},
      {13, 255, -1, kNotChosen},
      {12, 5, C::kLineResistor, 5},  // zone 1 around the clock has the full list
      // Zone 1 types.
      {20, 0, C::kAroundTheClock, 1},
      {20, 2, C::kAroundTheClock, 1},
      {20, 3, C::kAroundTheClock, 1},
      {20, 4, C::kAroundTheClock, 1},
      {20, 5, C::kArmLevel, 5},
      {20, 6, C::kArmPulse, 6},
      {20, 7, C::kArmCommunicator, 7},
      {20, 8, -1, kNotChosen},  // none would be written as around the clock
      // Zone 2 types: code c is entry c - 1.
      {21, 0, -1, 0},
      {21, 1, 0, 1},
      {21, 3, 2, 3},
      {21, 4, 3, 4},
      {21, 5, -1, 0},
  };
  std::string base = Fresh().ToDevice();
  base[12] = 1;  // zone 1: closed line
  base[20] = 1;  // zone 1: around the clock
  for (const auto& c : cases) {
    std::string image = base;
    image[c.Offset] = static_cast<char>(c.Code);
    TKX21Config m = Loaded(image);
    const auto& d = m.Data();
    const int shown = c.Offset < 16 ? d.ZoneLine[c.Offset - 12] : d.ZoneType[c.Offset - 20];
    EXPECT_EQ(shown, c.Entry) << "byte " << c.Offset << " code " << c.Code;
    EXPECT_EQ(WrittenByte(m, c.Offset), c.Written) << "byte " << c.Offset << " code " << c.Code;
  }
}

TEST(KX21, ArmingByPulseIsWrittenAs6AndReadBack) {
  TKX21Config c = Fresh();
  c.Data().ZoneType[0] = C::kArmPulse;
  c.Zone1TypeRule();
  const std::string image = c.ToDevice();
  EXPECT_EQ(Byte(image, 20), 6u);
  EXPECT_EQ(Byte(image, 12), 5u) << "an arming zone 1 has an end-of-line resistor";

  TKX21Config back = Loaded(image);
  EXPECT_EQ(back.Data().ZoneType[0], C::kArmPulse);
  EXPECT_EQ(back.Data().ZoneLine[0], C::kLineResistor);
  EXPECT_TRUE(back.DelaysEnabled());
  EXPECT_FALSE(back.ZoneLine1Enabled());
}

// Zone 1's type decides the lists before the other selections are set, in
// whatever lists the editor showed before.
TEST(KX21, ZoneOneTypeIsSetBeforeTheSelectionsItsListsHold) {
  std::string wide = Fresh().ToDevice();
  wide[20] = 1;             // zone 1 around the clock...
  wide[12] = 5;             // ...with an end-of-line resistor
  wide[21] = 3;             // zone 2 walk-through
  wide[23] = 4;             // zone 4 entry
  TKX21Config c = Fresh();  // shows the short lists of communicator arming
  c.FromDevice(wide);
  EXPECT_EQ(c.Data().ZoneLine[0], C::kLineResistor);
  EXPECT_EQ(c.Data().ZoneType[1], 2);
  EXPECT_EQ(c.Data().ZoneType[3], 3);

  // While zone 1 arms through the communicator, what the short lists lack is
  // no selection. A zone type without one is written as 0, which reads back
  // as none; zone 1's line is not written until one is chosen, as unused it
  // would read back otherwise.
  std::string narrow = wide;
  narrow[20] = 7;
  narrow[22] = 2;  // zone 3 burglary is in the short list
  c.FromDevice(narrow);
  EXPECT_EQ(c.Data().ZoneLine[0], -1);
  EXPECT_EQ(c.Data().ZoneType, (std::array<int, 4>{C::kArmCommunicator, -1, 1, -1}));
  EXPECT_EQ(WrittenByte(c, 12), kNotChosen);
  c.Data().ZoneLine[0] = C::kLineOpen;
  const std::string written = c.ToDevice();
  EXPECT_EQ(written.substr(20, 4), "\x07\x00\x02\x00"s);
  EXPECT_EQ(Byte(written, 12), 3u);

  // The same order for a file.
  TKX21Config f = Fresh();
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(f.ToJson());
  j["zoneuse"] = {3, 1, 1, 1};
  j["zonetype"] = {0, 2, 3, 1};
  ASSERT_TRUE(f.FromJson(j.dump()));
  EXPECT_EQ(f.Data().ZoneLine[0], C::kLineResistor);
  EXPECT_EQ(f.Data().ZoneType, (std::array<int, 4>{0, 2, 3, 1}));
  j["zonetype"] = {3, 2, 3, 1};
  ASSERT_TRUE(f.FromJson(j.dump()));
  EXPECT_EQ(f.Data().ZoneLine[0], -1);
  EXPECT_EQ(f.Data().ZoneType, (std::array<int, 4>{3, -1, -1, 1}));
}

TEST(KX21, ServerAddressesAndPorts) {
  struct TCase {
    const char* Ip;
    const char* Port;
    std::string Bytes;  // the address's four bytes and the port's two; empty: refused
  };
  const TCase cases[] = {
      {"192.168.0.1", "80", "\xC0\xA8\x00\x01\x50\x00"s},
      {"10.0.300.1", "3030", "\x0A\x00\x2C\x01\xD6\x0B"s},
      {"", "", "\x00\x00\x00\x00\xD6\x0B"s},
      {"1.2", "abc", "\x01\x02\x00\x00\xD6\x0B"s},
      // A number that names no port is not sent as its low 16 bits.
      {"1.2.3.4", "70000", ""},
      {"1.2.3.4", "65535", "\x01\x02\x03\x04\xFF\xFF"s},
      {"1.2.3.4", "2147483647", ""},
      {"1.2.3.4", "2147483648", ""},
      {"1.2.3.4", "-1", ""},
      {"1.2.3.4", " 80", "\x01\x02\x03\x04\xD6\x0B"s},
  };
  for (const auto& c : cases) {
    TKX21Config m = Fresh();
    m.Data().Ip[1] = c.Ip;
    m.Data().Port[1] = c.Port;
    if (c.Bytes.empty()) {
      EXPECT_THROW(m.ToDevice(), TFieldOutOfRange) << c.Port;
    } else {
      EXPECT_EQ(m.ToDevice().substr(110, 6), c.Bytes) << c.Ip << ":" << c.Port;
    }
  }

  std::string image = Fresh().ToDevice();
  image.replace(104, 6, "\xC0\xA8\x00\x01\xFF\xFF"s);
  image.replace(110, 6, "\x00\x00\x00\x00\x00\x00"s);
  const TKX21Data d = Loaded(image).Data();
  EXPECT_EQ(d.Ip, (std::array<std::string, 2>{"192.168.0.1", "0.0.0.0"}));
  EXPECT_EQ(d.Port, (std::array<std::string, 2>{"65535", "0"}));
}

TEST(KX21, EventCodeBytes) {
  TKX21Config c = Fresh();
  c.Data().Codes[0].Code = "3E";   // power on, byte 96
  c.Data().Codes[1].Code = "12C";  // periodic test, byte 98: only the low byte fits
  const std::string image = c.ToDevice();
  EXPECT_EQ(Byte(image, 96), 62u);
  EXPECT_EQ(Byte(image, 98), 0x2Cu);

  std::string read = image;
  read[80] = '\xFF';
  read[97] = '\x7F';
  read[99] = '\x00';
  TKX21Config back = Loaded(read);
  EXPECT_EQ(back.Data().Codes[4].Code, "FF");
  EXPECT_EQ(back.Data().Codes[19].Code, "7F");
  EXPECT_EQ(back.Data().Codes[18].Code, "00");
  EXPECT_EQ(back.Data().Codes[1].Code, "2C");
  EXPECT_EQ(back.ToDevice().substr(80, 20), read.substr(80, 20))
      << "codes outside the offered list are kept";
}

TEST(KX21, ImageLengths) {
  const std::string image = FullImage();
  TKX21Config c = Loaded(image);
  const std::string before = c.ToJson();
  for (std::size_t len : {0, 1, 100, 185}) {
    EXPECT_THROW(c.FromDevice(image.substr(0, len)), TImageTooShort) << len;
    EXPECT_EQ(c.ToJson(), before) << "nothing changed after a " << len << "-byte image";
  }

  // Bytes a device sends past the image count only towards the checksum.
  TKX21Config fresh = Fresh();
  const std::string longer = image + "\x07\x07 and whatever follows";
  fresh.FromDevice(longer + static_cast<char>(Crc8(longer)));
  EXPECT_EQ(fresh.ToDevice(), image);
  fresh.Init(0);
  fresh.FromDevice(image + static_cast<char>(Crc8(image)));
  EXPECT_EQ(fresh.ToDevice(), image) << "with its checksum";
}

TEST(KX21, OverlongTextsAreRefusedWithFieldAndLimit) {
  struct TCase {
    void (*set)(TKX21Data&);
    std::string field;
    std::size_t limit;
  };
  const TCase cases[] = {
      {[](TKX21Data& d) { d.Pin = "12345"; }, "PIN", 4},
      {[](TKX21Data& d) { d.Phone[3] = std::string(14, '1'); }, "Телефон ПЦН 4", 13},
      {[](TKX21Data& d) {
         d.Apn = {std::string(50, 'a'), "u", "pppppp"};
       },
       "APN, пользователь и пароль", 63},
  };
  for (const auto& c : cases) {
    TKX21Config m = Fresh();
    c.set(m.Data());
    ExpectTooLong(m, c.field, c.limit);
  }
  TKX21Config m = Fresh();
  m.Data().Pin = "1234";
  m.Data().Phone[3] = std::string(13, '1');
  m.Data().Apn = {std::string(50, 'a'), "u", "pppp"};  // 63 with quotes and commas
  EXPECT_NO_THROW(m.ToDevice());
}

// The GPRS switch has a byte of its own: the APN is kept and written whether
// GPRS is on or off.
TEST(KX21, ApnTravelsWithGprsOff) {
  TKX21Config c = Fresh();
  c.Data().Apn = {"internet", "user", "pass"};
  const std::string image = c.ToDevice();
  EXPECT_EQ(image.substr(122, 25), "\"internet\",\"user\",\"pass\"\0"s);
  EXPECT_EQ(Byte(image, 8), 0u);
  TKX21Config back = Loaded(image);
  EXPECT_FALSE(back.Data().Gprs);
  EXPECT_EQ(back.Data().Apn, c.Data().Apn);

  TKX21Config fromFile = Fresh();
  ASSERT_TRUE(fromFile.FromJson(c.ToJson()));
  EXPECT_FALSE(fromFile.Data().Gprs);
  EXPECT_EQ(fromFile.Data().Apn, c.Data().Apn);
}

TEST(KX21, ZoneRules) {
  // Zone 3's line unused: its type is around the clock and locked; used
  // again, the type opens and stays.
  TKX21Config c = Fresh();
  c.Data().ZoneType[2] = 1;
  c.Data().ZoneLine[2] = C::kLineUnused;
  c.LineRule(2);
  EXPECT_EQ(c.Data().ZoneType[2], 0);
  EXPECT_FALSE(c.ZoneTypeEnabled(2));
  c.Data().ZoneLine[2] = 1;
  c.LineRule(2);
  EXPECT_EQ(c.Data().ZoneType[2], 0);
  EXPECT_TRUE(c.ZoneTypeEnabled(2));

  // Around the clock with a resistor and a walk-through zone 2, then
  // communicator arming: the short lists take what they can.
  c.Data().ZoneType = {C::kAroundTheClock, 2, 1, -1};
  c.Data().ZoneLine[0] = C::kLineResistor;
  c.Zone1TypeRule();
  EXPECT_EQ(c.Data().ZoneLine[0], C::kLineResistor);
  EXPECT_EQ(c.TypeCount(1), 4);
  c.Data().ZoneType[0] = C::kArmCommunicator;
  c.Zone1TypeRule();
  EXPECT_EQ(c.Data().ZoneLine[0], C::kLineOpen);
  EXPECT_EQ(c.Data().ZoneType, (std::array<int, 4>{C::kArmCommunicator, 0, 1, -1}));
  EXPECT_EQ(c.TypeCount(1), 2);
  EXPECT_EQ(c.LineCount(0), 3);
  EXPECT_FALSE(c.MemoryEnabled());
  EXPECT_FALSE(c.DelaysEnabled());

  // Pulse arming: a resistor, locked; delays and memory open. Back to around
  // the clock: the line opens and keeps the resistor, the delays close.
  c.Data().ZoneType[0] = C::kArmPulse;
  c.Zone1TypeRule();
  EXPECT_EQ(c.Data().ZoneLine[0], C::kLineResistor);
  EXPECT_FALSE(c.ZoneLine1Enabled());
  EXPECT_TRUE(c.DelaysEnabled() && c.MemoryEnabled());
  c.Data().ZoneType[0] = C::kAroundTheClock;
  c.Zone1TypeRule();
  EXPECT_EQ(c.Data().ZoneLine[0], C::kLineResistor);
  EXPECT_TRUE(c.ZoneLine1Enabled() && c.MemoryEnabled());
  EXPECT_FALSE(c.DelaysEnabled());

  // Zone 1's own line unused: zone 1 becomes around the clock, and the lists
  // follow.
  c.Data().ZoneType[0] = C::kArmCommunicator;
  c.Zone1TypeRule();
  c.Data().ZoneLine[0] = C::kLineUnused;
  c.LineRule(0);
  EXPECT_EQ(c.Data().ZoneType[0], C::kAroundTheClock);
  EXPECT_FALSE(c.ShortLists());
  EXPECT_EQ(c.TypeCount(2), 4);
}

// A device's image runs every rule; a file only the zone 1 type rule.
TEST(KX21, AnUnusedLineLocksItsZoneFromAnImageButNotFromAFile) {
  TKX21Config c = Fresh();
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(c.ToJson());
  j["zoneuse"] = {1, 0, 1, 1};
  j["zonetype"] = {1, 2, 0, 0};  // zone 1 arms by level, zone 2 walk-through
  ASSERT_TRUE(c.FromJson(j.dump()));
  EXPECT_EQ(c.Data().ZoneType[1], 2);
  EXPECT_EQ(c.Data().ZoneLine[0], C::kLineResistor) << "the zone 1 type rule ran";

  TKX21Config fromImage = Loaded(c.ToDevice());
  EXPECT_EQ(fromImage.Data().ZoneType[1], 0);
}

TEST(KX21, FileServers) {
  struct TCase {
    std::string Element;
    const char* Ip;
    std::string Port;
  };
  const TCase cases[] = {
      {"10.0.0.1", "10.0.0.1", "3030"},
      {"10.0.0.1:80", "10.0.0.1", "80"},
      {":", "", ""},
      {"a:b:c", "a", "b:c"},
      // A port that is no number is cut (a number past 65535 is refused:
      // test_editors_hostile.cpp).
      {"1.2.3.4:" + std::string(120, 'x'), "1.2.3.4", std::string(100, 'x')},
  };
  for (const auto& c : cases) {
    TKX21Config m = Fresh();
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(m.ToJson());
    j["ip"] = {c.Element};
    ASSERT_TRUE(m.FromJson(j.dump())) << c.Element;
    EXPECT_EQ(m.Data().Ip[0], c.Ip) << c.Element;
    EXPECT_EQ(m.Data().Port[0], c.Port) << c.Element;
    EXPECT_EQ(m.Data().Ip[1], "") << "a missing element is an empty text";
    EXPECT_EQ(m.Data().Port[1], "3030");
  }
  TKX21Config m = Fresh();
  m.Data().Ip = {" 10.0.0.1 ", ""};
  m.Data().Port = {" 80\t", ""};
  EXPECT_EQ(nlohmann::ordered_json::parse(m.ToJson())["ip"],
            nlohmann::ordered_json::parse(R"(["10.0.0.1:80", ":"])"));
}

TEST(KX21, FileCodes) {
  TKX21Config c = Fresh();
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(c.ToJson());
  j["kods"] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 300};
  ASSERT_TRUE(c.FromJson(j.dump())) << c.JsonError();
  const std::vector<std::string> codes = CodesOf(c);
  EXPECT_EQ(codes[0], "01");
  EXPECT_EQ(codes[9], "12C");
  for (std::size_t row = 10; row < 20; ++row) EXPECT_EQ(codes[row], "00") << row + 1;
  EXPECT_EQ(Byte(c.ToDevice(), 90), 0x2Cu) << "row 10 in its byte";
  EXPECT_EQ(nlohmann::ordered_json::parse(c.ToJson())["kods"][9], 300);
}

TEST(KX21, FileDefaultsForMissingMembers) {
  TKX21Config c = Loaded(FullImage());
  ASSERT_TRUE(c.FromJson(R"({"phone": [], "ip": [], "kods": [], "zoneuse": [], "zonetype": []})"))
      << c.JsonError();
  const TKX21Data& d = c.Data();
  EXPECT_FALSE(d.GuardError || d.Gprs || d.Beep || d.Power || d.Bat || d.SmsAdmin || d.SimAdmin);
  EXPECT_EQ(d.Pin, "");
  EXPECT_EQ(d.Apn, TApnTriple{});
  EXPECT_EQ(std::tie(d.Period, d.GprsPeriod, d.Memory, d.DelayIn, d.DelayOut, d.GprsTry, d.Try),
            std::make_tuple(1, 0, 0, 0, 0, 1, 2));
  EXPECT_EQ(d.ZoneLine, (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(d.ZoneType, (std::array<int, 4>{0, 0, 0, 0}));
  for (const auto& code : CodesOf(c)) EXPECT_EQ(code, "00");
  EXPECT_TRUE(c.JsonError().empty());
}

TEST(KX21, FileValuesOutsideTheirRanges) {
  TKX21Config c = Fresh();
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(c.ToJson());
  j["zoneuse"] = {4, -2, -1, 3};
  j["zonetype"] = {9, 1, 18446744073709551615u, 2};
  j["delayin"] = 500;
  j["try"] = -3;
  ASSERT_TRUE(c.FromJson(j.dump())) << c.JsonError();
  EXPECT_EQ(c.Data().ZoneLine, (std::array<int, 4>{-1, -1, -1, 3}));
  EXPECT_EQ(c.Data().ZoneType, (std::array<int, 4>{-1, 1, -1, 2}));
  EXPECT_EQ(c.Data().DelayIn, 180);
  EXPECT_EQ(c.Data().Try, 2);
}

// Every failure returns false, says why naming the member, and changes nothing.
TEST(KX21, FileFailuresChangeNothing) {
  struct TCase {
    const char* Key;
    nlohmann::ordered_json Value;  // null: the member is removed
  };
  const TCase cases[] = {
      {"kods", nullptr},    {"phone", nullptr},    {"ip", nullptr},
      {"zoneuse", nullptr}, {"zonetype", nullptr}, {"kods", {1, -1}},
      {"kods", {1, "1A"}},  {"kods", {1.5}},       {"kods", {4294967296LL}},
      {"kods", 15},         {"ip", {7}},           {"zoneuse", {1, "2"}},
      {"zonetype", {true}}, {"pin", "XYZ1"},       {"apn", "\"a,b\",\"u\",\"p\""},
  };
  TKX21Config c = Loaded(FullImage());
  const std::string before = c.ToJson();
  for (const auto& k : cases) {
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(before);
    j["phone"] = {"1", "2", "3", "4"};  // applied before the member that fails
    if (k.Value.is_null())
      j.erase(k.Key);
    else
      j[k.Key] = k.Value;
    EXPECT_FALSE(c.FromJson(j.dump())) << k.Key << " " << k.Value;
    EXPECT_NE(c.JsonError().find(std::string("«") + k.Key + "»"), std::string::npos)
        << c.JsonError();
    EXPECT_EQ(c.ToJson(), before) << k.Key << " " << k.Value;
  }
  EXPECT_FALSE(c.FromJson("{\"kods\": [1,"));
  EXPECT_FALSE(c.JsonError().empty());
  EXPECT_EQ(c.ToJson(), before);
}

TEST(KX21, ToJsonIsStableReadsBackAndKeepsItsKeyOrder) {
  TKX21Config c = Loaded(FullImage());
  c.Data().Codes[3].Code = "12C";
  const std::string once = c.ToJson();
  EXPECT_EQ(c.ToJson(), once);

  TKX21Config back = Fresh();
  ASSERT_TRUE(back.FromJson(once)) << back.JsonError();
  EXPECT_EQ(back.ToJson(), once);
  EXPECT_EQ(back.Data(), c.Data());

  EXPECT_EQ(KeysOf(once),
            "pin apn guse beep guarderroruse phone ip period gperiod memory delayin delayout gtry "
            "try poweruse simadmin smsadmin batuse kods zoneuse zonetype ");
}
