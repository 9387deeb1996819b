// The KX-81 model and its firmware 1.4 flavour (KX-82): the 416-byte image,
// the file keys and the keypad rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "editors/config_file.h"
#include "editors/cp1251.h"
#include "editors/editor_select.h"
#include "editors/kx8x/kx81_config.h"
#include "link/codec.h"
#include "model_test_support.h"

using namespace std::string_literals;

namespace {

using C = TKX81Config;
using Fl = TKX81Flavour;
using TJson = nlohmann::ordered_json;

// Joins two bytes with the low one first: D6 followed by 0B reads as 0x0BD6, which is 3030.
unsigned Word(const std::string& image, std::size_t offset) {
  return Byte(image, offset) | (Byte(image, offset + 1) << 8);
}

// Init runs after the constructor, so tests start from the state that InitGivesTheDefaults
// compares with a default-built TKX81Data.
TKX81Config Fresh(Fl flavour = Fl::KX81) {
  TKX81Config c(flavour);
  c.Init(0);
  return c;
}

// Reads the image over an initialised model. What FromDevice throws passes straight through, so
// tests of bad images call FromDevice themselves on a model they can still inspect afterwards.
TKX81Config Loaded(const std::string& image, Fl flavour = Fl::KX81) {
  TKX81Config c = Fresh(flavour);
  c.FromDevice(image);
  return c;
}

// Every field away from its default: zones 5 and 6 in use (KX-81 with
// "SATEL CA6"), ID BEEF, the APN with an empty password, a hidden row holding
// 7F and codes 00 and FF. The KX-82 one has "SATEL CA4", so zones 5 and 6
// are unused, and "Квак" off.
std::string FullImage(Fl flavour) {
  // The image must suit the flavour of the model that reads it, because the two number the keypad
  // byte differently and only the KX-82 reads "Квак".
  return Fixture(flavour == Fl::KX81 ? "kx81_full.bin" : "kx82_full.bin");
}

const char* Name(Fl flavour) {
  return flavour == Fl::KX81 ? "KX-81" : "KX-82";
}

// Parses into ordered_json so that the keys stay in the order the model wrote them. Tests change
// single keys of the result and feed its dump back to FromJson.
TJson JsonOf(TKX81Config& c) {
  return TJson::parse(c.ToJson());
}

// Row indexes of the event-code list that are hidden.
constexpr std::size_t kHiddenRows[] = {13, 14, 15, 16, 17, 18, 19, 20, 36};

}  // namespace

// Ties three forms of one configuration together for each flavour: the image read and written must
// give the same bytes, its file must match the stored one, and that file must lead back to the
// same image and data.
TEST(KX81, FixturesRoundTripThroughImageAndFile) {
  const struct {
    Fl Flavour;
    const char* Cfg;
    TVersions Versions;
  } rows[] = {{Fl::KX81, "kx81_full.cfg", {"7.5", "2.4"}},
              {Fl::KX82, "kx82_full.cfg", {"7.5", "1.4"}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(Name(row.Flavour));
    const std::string image = FullImage(row.Flavour);
    const std::string cfg = Fixture(row.Cfg);
    ASSERT_EQ(image.size(), C::kImageSize);

    TKX81Config c = Loaded(image, row.Flavour);
    EXPECT_EQ(c.ToDevice(), image);
    EXPECT_EQ(RenderConfigFile(c.ToJson(), row.Versions), cfg);

    // A second model that has not seen the image, so a key that FromJson failed to read would
    // leave a default behind and show up in the comparison.
    TKX81Config fromFile = Fresh(row.Flavour);
    ASSERT_TRUE(fromFile.FromJson(cfg)) << fromFile.JsonError();
    EXPECT_EQ(fromFile.ToDevice(), image);
    EXPECT_EQ(fromFile.Data(), c.Data());
  }
}

TEST(KX81, FixtureDataAsTheTechnicianSeesIt) {
  const TKX81Data d = Loaded(FullImage(Fl::KX81)).Data();
  // A TKX81Zone lists type, re-arming, siren and wiring, while the four image bytes run wiring,
  // re-arming, siren, type. This zone has type 2, re-arming 2, the siren flag set and wiring 1.
  EXPECT_EQ(d.Zones[0], (TKX81Zone{2, 2, 1, 1}));
  // The last value is 0 because zones 5 and 6 have no wiring to choose; only the first three
  // values come from their records.
  EXPECT_EQ(d.Zones[4], (TKX81Zone{3, 1, 1, 0}));
  EXPECT_EQ(d.Zones[5], (TKX81Zone{4, 2, 0, 0}));
  // std::tie compares the four numbers at once; the order here is exit delay first, which is also
  // their order in the image from 0x040 on.
  EXPECT_EQ(std::tie(d.GuardDelayOut, d.GuardDelayIn, d.ShleifMemory, d.ShleifJingle),
            std::make_tuple(120, 15, 1800, 250));
  EXPECT_EQ(d.ID, "BEEF");
  EXPECT_EQ(d.KeyType, 1);
  EXPECT_EQ(d.Protocol, 0);
  EXPECT_EQ(d.Apn, (TApnTriple{"internet.beeline.ru", "beeline", ""}));
  EXPECT_EQ(d.PortServer, (std::array<int, 2>{5050, 65000}));
  EXPECT_EQ(d.Pin, "1357");
  EXPECT_FALSE(d.SilentKey);
  EXPECT_EQ(d.Codes[0].Code, "3E");
  EXPECT_EQ(d.Codes[17].Code, "7F");
  EXPECT_EQ(d.Codes[70].Code, "FF");

  // The KX-82 list opens with an entry for no keypad, so stored 2 is index 1 here, while on the
  // KX-81 the same byte is index 0.
  const TKX81Data d82 = Loaded(FullImage(Fl::KX82), Fl::KX82).Data();
  EXPECT_EQ(d82.KeyType, 1) << "byte 2 is the KX-82's second keypad";
  EXPECT_FALSE(d82.Squawk);
}

TEST(KX81, InitGivesTheDefaults) {
  for (const Fl flavour : {Fl::KX81, Fl::KX82}) {
    SCOPED_TRACE(Name(flavour));
    // Starts from an image with non-default fields, so that Init has to reset them and cannot pass
    // by leaving constructor values alone.
    TKX81Config c = Loaded(FullImage(flavour), flavour);
    c.Init(0);
    EXPECT_EQ(c.Data(), TKX81Data{});
    EXPECT_EQ(c.Data().Codes.size(), 71u);
    for (const std::size_t row : kHiddenRows) EXPECT_TRUE(c.Data().Codes[row].Hidden) << row;
    // The default keypad index is 0, and in both flavours that index keeps zones 5 and 6 closed.
    EXPECT_FALSE(c.ZoneListsEnabled(4) || c.ZoneListsEnabled(5));
    EXPECT_TRUE(c.ZoneListsEnabled(3));
    EXPECT_FALSE(c.GprsPageVisible());
    // Index 0 means no keypad on the KX-82 and raises the warning; on the KX-81 it is a real
    // keypad, so there is nothing to warn about.
    EXPECT_EQ(c.KeyTypeWarning(), flavour == Fl::KX82);
    EXPECT_EQ(c.SquawkVisible(), flavour == Fl::KX82);
    EXPECT_EQ(c.KeyTypeItems().size(), flavour == Fl::KX82 ? 3u : 2u);

    const std::string image = c.ToDevice();
    ASSERT_EQ(image.size(), 416u);
    // Covers the ten 4-byte records from 0x000 to 0x027 and the reserved bytes after them up to
    // 0x03F.
    EXPECT_EQ(image.substr(0, 0x40), std::string(0x40, '\0'));
    // The last two rows depend on the flavour. Keypad index 0 is stored as 0 + 2 = 2 on the KX-81
    // but as 0 on the KX-82, and the "Квак" byte is written only by the KX-82, where the default
    // is on.
    const struct {
      std::size_t Offset;
      unsigned Value;
    } bytes[] = {
        {0x04A, 0},
        {0x04B, 8},
        {0x04C, 0},
        {0x04D, 3},
        {0x04E, 0},
        {0x04F, 1},
        {0x050, 1},
        {0x051, 0},
        {0x052, 0},
        {0x053, 1},
        {0x054, 1},
        {0x055, 1},
        {0x056, 1},
        {0x057, 3},
        {0x058, 0},
        {0x068, 0},
        {0x13B, 1},
        {0x13C, 2},
        {0x13A, flavour == Fl::KX81 ? 2u : 0u},
        {0x19F, flavour == Fl::KX81 ? 0u : 1u},
    };
    for (const auto& b : bytes) EXPECT_EQ(Byte(image, b.Offset), b.Value) << "byte " << b.Offset;
    const struct {
      std::size_t Offset;
      unsigned Value;
    } words[] = {{0x040, 30}, {0x042, 30},   {0x044, 30},  {0x046, 60},
                 {0x048, 0},  {0x144, 3030}, {0x146, 3030}};
    for (const auto& w : words) EXPECT_EQ(Word(image, w.Offset), w.Value) << "word " << w.Offset;
    // The s suffix keeps the NUL inside the literal, so the terminator is compared too. An empty
    // APN triple leaves just its two commas.
    EXPECT_EQ(image.substr(0x078, 3), ",,\0"s);
    // Seven bytes are compared: the field holds up to six characters and a NUL, and a shorter PIN
    // must be padded with zeros.
    EXPECT_EQ(image.substr(0x13D, 7), "9072\0\0\0"s);
    EXPECT_EQ(image.substr(0x148, 16), std::string(16, '\0'));
    // A list code of "-1" marks a row without a code of its own and is expected as byte 0. The
    // other texts are hexadecimal, so "3E" would be byte 0x3E.
    for (std::size_t row = 0; row < 71; ++row) {
      const std::string code = KX81EventCodes()[row].Code;
      EXPECT_EQ(Byte(image, 0x158 + row), code == "-1" ? 0u : CodeValue(code)) << "row " << row;
    }
  }
}

TEST(KX81, ZeroImageReadsAsTheDeviceBlankState) {
  // A zero byte is not the default of most fields. Numbers are raised to the lower limit of their
  // range, for example the exit delay to 5 and the jingle time to 60, and not to the values that
  // Init gives.
  TKX81Config c = Loaded(std::string(416, '\0'));
  const TKX81Data& d = c.Data();
  for (const TKX81Zone& z : d.Zones) EXPECT_EQ(z, (TKX81Zone{0, 0, 0, 0}));
  EXPECT_EQ(std::tie(d.GuardDelayIn, d.GuardDelayOut, d.ShleifMemory, d.ShleifJingle),
            std::make_tuple(0, 5, 10, 60));
  EXPECT_EQ(d.ID, "0000");
  EXPECT_EQ(std::tie(d.GprsPeriod, d.GsmPeriod, d.ZoneRes, d.NumCalls, d.MinSiren),
            std::make_tuple(0, 1, 0, 3, 2));
  EXPECT_FALSE(d.GprsUse || d.PowerUse || d.BattUse || d.TamperKey || d.AlarmKey || d.AlarmGSM ||
               d.AlarmTamper);
  EXPECT_TRUE(d.SilentKey) << "inverted: byte 0 announces faults";
  EXPECT_EQ(d.KeyType, -1) << "byte 0 is below the keypads numbered from 2";
  // The KX-81 closes these lists only for index 0. An unknown keypad, index -1, leaves them open.
  EXPECT_TRUE(c.ZoneListsEnabled(4) && c.ZoneListsEnabled(5));
  EXPECT_EQ(d.Protocol, 0);
  EXPECT_EQ(d.ProtocolGPRS, C::kProtocolGprsUdp);
  EXPECT_EQ(d.Pin, "");
  // Port 0 lies below the range and is raised to 1; the default port is not put in its place.
  EXPECT_EQ(d.PortServer, (std::array<int, 2>{1, 1}));
  for (const auto& row : d.Codes) EXPECT_EQ(row.Code, "00");
  EXPECT_EQ(Byte(c.ToDevice(), 0x13A), 1u) << "no keypad is written as index -1 + 2";
}

// One byte of an otherwise default image read, shown and written back. The
// base image has "SATEL CA6", so zone 5 and 6 types stay as read.
TEST(KX81, SingleBytesReadAndWriteBack) {
  // Shown is what the model holds after reading the byte and Written is what it stores again. They
  // differ where a stored value is replaced, moved by an offset or inverted.
  struct TCase {
    Fl Flavour;
    std::size_t Offset;
    unsigned Stored;
    int Shown;  // a selection, or a flag as 0/1
    unsigned Written;
  };
  const TCase cases[] = {
      // Index bytes: beyond the list is none, none is 0xFF.
      {Fl::KX81, 0x04C, 1, 1, 1},
      {Fl::KX81, 0x04C, 2, -1, 0xFF},
      {Fl::KX81, 0x04C, 0xFF, -1, 0xFF},
      {Fl::KX81, 0x13B, 0, 0, 0},
      {Fl::KX81, 0x13B, 2, -1, 0xFF},
      // Zone records: wiring, re-arming, siren, type.
      {Fl::KX81, 0x004, 2, 2, 2},
      {Fl::KX81, 0x004, 3, -1, 0xFF},
      {Fl::KX81, 0x005, 3, -1, 0xFF},
      {Fl::KX81, 0x006, 1, 1, 1},
      {Fl::KX81, 0x006, 2, -1, 0xFF},
      {Fl::KX81, 0x00F, 4, 4, 4},
      {Fl::KX81, 0x00F, 5, -1, 0xFF},
      {Fl::KX81, 0x023, 4, 4, 4},
      {Fl::KX81, 0x026, 1, 1, 1},
      {Fl::KX81, 0x020, 2, 0, 0},  // zone 5 wiring: never read, always 0
      {Fl::KX81, 0x024, 1, 0, 0},  // zone 6 wiring
      {Fl::KX82, 0x020, 2, 0, 0},
      // Keypad: KX-81 from 2, none as 1.
      {Fl::KX81, 0x13A, 0, -1, 1},
      {Fl::KX81, 0x13A, 1, -1, 1},
      {Fl::KX81, 0x13A, 2, 0, 2},
      {Fl::KX81, 0x13A, 3, 1, 3},
      {Fl::KX81, 0x13A, 4, -1, 1},
      {Fl::KX81, 0x13A, 0xFF, -1, 1},
      // KX-82: 0 and 1 "Отсутствует", then from 2; none as 0.
      {Fl::KX82, 0x13A, 0, 0, 0},
      {Fl::KX82, 0x13A, 1, 0, 0},
      {Fl::KX82, 0x13A, 2, 1, 2},
      {Fl::KX82, 0x13A, 3, 2, 3},
      {Fl::KX82, 0x13A, 4, -1, kNotChosen},  // none would be written as "Отсутствует"
      // GPRS protocol: whatever was stored, "ЗЕНОР UDP" (2).
      {Fl::KX81, 0x13C, 1, 1, 2},
      {Fl::KX81, 0x13C, 3, 1, 2},
      {Fl::KX81, 0x13C, 0, 1, 2},
      // Flags: exactly 1 is on.
      {Fl::KX81, 0x04E, 1, 1, 1},
      {Fl::KX81, 0x04E, 2, 0, 0},
      {Fl::KX81, 0x056, 0xFF, 0, 0},
      {Fl::KX81, 0x056, 0, 0, 0},
      // The inverted flag: anything but 1 announces faults.
      {Fl::KX81, 0x052, 0, 1, 0},
      {Fl::KX81, 0x052, 1, 0, 1},
      {Fl::KX81, 0x052, 2, 1, 0},
      // "Квак": reserved on the KX-81, exactly 1 on the KX-82.
      {Fl::KX81, 0x19F, 1, 1, 0},  // Squawk keeps its default, unwritten
      {Fl::KX82, 0x19F, 1, 1, 1},
      {Fl::KX82, 0x19F, 2, 0, 0},
      {Fl::KX82, 0x19F, 0, 0, 0},
      // Reserved bytes are not kept.
      {Fl::KX81, 0x010, 7, 0, 0},
      {Fl::KX81, 0x03F, 7, 0, 0},
      {Fl::KX81, 0x051, 7, 0, 0},
      {Fl::KX81, 0x150, 7, 0, 0},
  };
  // Maps an image offset to the field that shows it, as an int so that flags and list indexes fit
  // one table. An offset added to the table needs a case here if it has a field, or it is compared
  // with 0.
  auto shown = [](const TKX81Data& d, std::size_t offset) -> int {
    // Ten records of four bytes end at 0x028. Offset 0x023 is 35, so record 8 and column 3: the
    // type of zone 5.
    if (offset < 0x028) {
      const std::size_t record = offset / 4;
      // Records 0 to 3 are zones 1 to 4 and records 8 and 9 are zones 5 and 6. Records 4 to 7
      // belong to no zone; subtracting 4 merely keeps their index within the array, and the return
      // below answers 0 for them.
      const TKX81Zone& z = d.Zones[record < 4 ? record : record - 4];
      const int columns[] = {z.Line, z.Mem, z.Silent, z.Type};
      return record >= 4 && record < 8 ? 0 : columns[offset % 4];
    }
    switch (offset) {
      case 0x04C:
        return d.ZoneRes;
      case 0x13B:
        return d.Protocol;
      case 0x13A:
        return d.KeyType;
      case 0x13C:
        return d.ProtocolGPRS;
      case 0x04E:
        return d.GprsUse;
      case 0x056:
        return d.AlarmTamper;
      case 0x052:
        return d.SilentKey;
      case 0x19F:
        return d.Squawk;
      default:
        // Reserved bytes have no field, so their rows expect 0 here and the real check is the byte
        // written back.
        return 0;
    }
  };
  for (const auto& c : cases) {
    std::string image = Fresh(c.Flavour).ToDevice();
    // Byte 3 is index 1 on the KX-81 and index 2 on the KX-82. With the default keypad, loading
    // would reset the types of zones 5 and 6 and hide what was read from their records.
    if (c.Offset != 0x13A) image[0x13A] = 3;  // "SATEL CA6" in either
    image[c.Offset] = static_cast<char>(c.Stored);
    TKX81Config m = Loaded(image, c.Flavour);
    SCOPED_TRACE(std::string(Name(c.Flavour)) + " byte " + std::to_string(c.Offset) + " = " +
                 std::to_string(c.Stored));
    EXPECT_EQ(shown(m.Data(), c.Offset), c.Shown);
    EXPECT_EQ(WrittenByte(m, c.Offset), c.Written);
  }
}

TEST(KX81, NumbersAreLimitedToTheirSpinRanges) {
  struct TCase {
    std::size_t Offset;
    unsigned Stored;  // a word at the 16-bit fields
    unsigned Written;
  };
  // Values on a limit must stay and values outside must move to the nearest limit: at 0x044 a
  // stored 9 becomes 10, 3600 stays, and 0xFFFF becomes 3600.
  const TCase cases[] = {
      {0x040, 0, 5},     {0x040, 180, 180},   {0x040, 181, 180},     {0x042, 46, 45},
      {0x044, 9, 10},    {0x044, 3600, 3600}, {0x044, 0xFFFF, 3600}, {0x046, 59, 60},
      {0x046, 401, 400}, {0x144, 0, 1},       {0x144, 65000, 65000}, {0x146, 65535, 65000},
      {0x04A, 121, 120}, {0x04B, 0, 1},       {0x04B, 25, 24},       {0x04D, 2, 3},
      {0x04D, 11, 10},   {0x057, 1, 2},       {0x057, 16, 15},
  };
  const std::string base = Fresh().ToDevice();
  for (const auto& c : cases) {
    // The 16-bit fields tested are the four times at 0x040 to 0x046 and the two ports from 0x144
    // on; the offsets between are single bytes. A new byte case above 0x144 would need this
    // condition changed.
    const bool word = c.Offset < 0x048 || c.Offset >= 0x144;
    std::string image = base;
    image[c.Offset] = static_cast<char>(c.Stored & 0xFF);
    // The high byte is written only for words. For a byte field the next offset belongs to another
    // setting and must keep its default.
    if (word) image[c.Offset + 1] = static_cast<char>(c.Stored >> 8);
    const std::string written = Loaded(image).ToDevice();
    EXPECT_EQ(word ? Word(written, c.Offset) : Byte(written, c.Offset), c.Written)
        << "offset " << c.Offset << " stored " << c.Stored;
  }
}

TEST(KX81, IdentifierAsHexadecimal) {
  // The ID is shown as four upper-case hexadecimal digits padded with zeros, so 0xAB reads as
  // "00AB".
  const struct {
    unsigned Word;
    const char* Shown;
  } reads[] = {{0, "0000"}, {0xAB, "00AB"}, {0x1234, "1234"}, {0xFFFF, "FFFF"}};
  std::string image = Fresh().ToDevice();
  for (const auto& r : reads) {
    // Both bytes are set on each pass because the image is reused; setting the low one alone would
    // leave the high byte of the previous row.
    image[0x48] = static_cast<char>(r.Word & 0xFF);
    image[0x49] = static_cast<char>(r.Word >> 8);
    EXPECT_EQ(Loaded(image).Data().ID, r.Shown);
  }

  // Small letters are accepted, an empty text is stored as 0, and leading zeros do not count
  // towards the four digits: "000001234" has nine characters yet stores 0x1234.
  const struct {
    const char* Text;
    unsigned Word;
  } writes[] = {{"", 0}, {"1234", 0x1234}, {"beef", 0xBEEF}, {"000001234", 0x1234}, {"7", 7}};
  for (const auto& w : writes) {
    TKX81Config c = Fresh();
    c.Data().ID = w.Text;
    EXPECT_EQ(Word(c.ToDevice(), 0x48), w.Word) << w.Text;
  }
  TKX81Config c = Fresh();
  // Five digits without a leading zero do not fit the 16-bit word, so they are refused and not cut
  // to four.
  c.Data().ID = "12345";
  ExpectTooLong(c, "ID устройства", 4);
  c.Data().ID = "12G4";
  // A character that is no hexadecimal digit is a different error from a text that is too long,
  // and must not be stored as a partly read number.
  EXPECT_THROW(c.ToDevice(), std::invalid_argument);
}

TEST(KX81, ApnTripleDropsEmptyQuotePairsInTheImage) {
  const struct {
    // Only parts with text get quotes, while both commas stay so that a part keeps its position: a
    // user alone is stored with one comma before it and one after.
    TApnTriple Apn;
    std::string Stored;
  } cases[] = {
      {{"internet", "", ""}, "\"internet\",,"},
      {{"", "", ""}, ",,"},
      {{"internet", "user", "pass"}, "\"internet\",\"user\",\"pass\""},
      {{"", "user", ""}, ",\"user\","},
      {{"", "", "pass"}, ",,\"pass\""},
  };
  for (const auto& c : cases) {
    TKX81Config m = Fresh();
    m.Data().Apn = c.Apn;
    m.Data().GprsUse = false;  // written either way
    const std::string image = m.ToDevice();
    // The extra byte compares the terminating NUL, which proves that the text ends there and
    // nothing follows it in the string.
    EXPECT_EQ(image.substr(0x78, c.Stored.size() + 1), c.Stored + '\0') << c.Stored;
    EXPECT_EQ(Loaded(image).Data().Apn, c.Apn) << c.Stored;
  }

  // As the device may hold it: bare parts, missing parts, quotes anywhere.
  const struct {
    // The text is split at commas first and quotes are dropped afterwards. A comma inside quotes
    // therefore shifts the parts: "a,b","u","p" gives a, b and u, and the fourth part is lost.
    std::string Stored;
    TApnTriple Apn;
  } reads[] = {
      {"internet,user,", {"internet", "user", ""}},
      {"internet", {"internet", "", ""}},
      {"\"a,b\",\"u\",\"p\"", {"a", "b", "u"}},
      {"in\"ter\"net,,", {"internet", "", ""}},
  };
  for (const auto& r : reads) {
    std::string image = Fresh().ToDevice();
    // Replaces exactly as many bytes as it inserts, so the image keeps its length and the later
    // fields their offsets.
    image.replace(0x78, r.Stored.size() + 1, r.Stored + '\0');
    EXPECT_EQ(Loaded(image).Data().Apn, r.Apn) << r.Stored;
  }
}

TEST(KX81, EventCodesFollowTheListFrom0x158) {
  TKX81Config c = Fresh();
  c.Data().Codes[0].Code = "3E";
  // 0x12C is 300, which does not fit a byte; 0x2C is what remains of it in the image.
  c.Data().Codes[70].Code = "12C";  // only from a file of another editor: the low byte
  std::string image = c.ToDevice();
  EXPECT_EQ(Byte(image, 0x158), 0x3Eu);
  EXPECT_EQ(Byte(image, 0x158 + 70), 0x2Cu);
  for (const std::size_t row : kHiddenRows) EXPECT_EQ(Byte(image, 0x158 + row), 0u) << row;

  // Gives each row its own value, from 0x40 for row 0 to 0x86 for row 70, so that two swapped or
  // shifted rows cannot go unnoticed.
  for (std::size_t row = 0; row < 71; ++row) image[0x158 + row] = static_cast<char>(row + 0x40);
  TKX81Config back = Loaded(image);
  for (std::size_t row = 0; row < 71; ++row) {
    EXPECT_EQ(back.Data().Codes[row].Code, CodeText(unsigned(row + 0x40))) << row;
    // Hidden belongs to the row in the list, not to the image: bytes read into a hidden row change
    // its code but do not make it visible.
    EXPECT_EQ(back.Data().Codes[row].Hidden, c.Data().Codes[row].Hidden) << row;
  }
  // Hidden rows write back what they read. The zeros seen above come from their default code, not
  // from a rule that blanks hidden rows.
  EXPECT_EQ(back.ToDevice().substr(0x158, 71), image.substr(0x158, 71));
}

TEST(KX81, OverlongTextsAreRefusedWithFieldAndLimit) {
  struct TCase {
    // A plain function pointer, so the lambdas may capture nothing; the length is passed in so
    // that one setter serves both the longest text that fits and one character more.
    void (*Set)(TKX81Data&, std::size_t length);
    std::string Field;
    std::size_t Limit;
  };
  const TCase cases[] = {
      {[](TKX81Data& d, std::size_t n) { d.IP[0] = std::string(n, '1'); }, "Основной IP адрес", 15},
      {[](TKX81Data& d, std::size_t n) { d.IP[1] = std::string(n, '1'); }, "Резервный IP адрес",
       15},
      {[](TKX81Data& d, std::size_t n) { d.Phone[3] = std::string(n, '1'); }, "Телефон ПЦН 4", 15},
      {[](TKX81Data& d, std::size_t n) { d.AdminPhone[1] = std::string(n, '1'); },
       "Телефон администратора 2", 15},
      {[](TKX81Data& d, std::size_t n) { d.AdminLock = std::string(n, '1'); }, "Блокирование", 7},
      {[](TKX81Data& d, std::size_t n) { d.AdminGuard = std::string(n, '1'); },
       "Постановка в охрану", 7},
      {[](TKX81Data& d, std::size_t n) { d.AdminMemoryFix = std::string(n, '1'); },
       "Восстановление", 15},
      {[](TKX81Data& d, std::size_t n) { d.Pin = std::string(n, '1'); }, "PIN", 6},
      // n characters in all: the parts and their six quotes and two commas.
      {[](TKX81Data& d, std::size_t n) {
         // Ten characters are fixed: six quotes, two commas, "u" and "p". At the limit of 49 the
         // APN has 39 letters, and with its NUL the text fills the 50 bytes from 0x078 up to the
         // first phone at 0x0AA.
         d.Apn = {std::string(n - 10, 'a'), "u", "p"};
       },
       "APN, пользователь и пароль", 49},
  };
  for (const auto& c : cases) {
    TKX81Config fits = Fresh();
    c.Set(fits.Data(), c.Limit);
    EXPECT_NO_THROW(fits.ToDevice()) << c.Field;
    // A new model for the overlong text, so that the refusal does not depend on the text that was
    // accepted before.
    TKX81Config m = Fresh();
    c.Set(m.Data(), c.Limit + 1);
    ExpectTooLong(m, c.Field, c.Limit);
  }

  // A text without its NUL is read whole and refused when written back,
  // rather than cut without the technician knowing.
  std::string image = Fresh().ToDevice();
  // Sixteen digits take up the whole field and leave no room for the NUL, so reading has to stop
  // at the end of the field and not run into the next phone.
  image.replace(0x0AA, 16, "1234567890123456");
  TKX81Config m = Loaded(image);
  EXPECT_EQ(m.Data().Phone[0], "1234567890123456");
  ExpectTooLong(m, "Телефон ПЦН 1", 15);
}

TEST(KX81, ImageLengths) {
  const std::string image = FullImage(Fl::KX81);
  TKX81Config c = Loaded(image);
  const TKX81Data before = c.Data();
  // A short image must be rejected before a field is changed; the comparison below catches a model
  // that was partly overwritten. 415 is one byte less than needed.
  for (const std::size_t len : {0, 1, 415}) {
    EXPECT_THROW(c.FromDevice(image.substr(0, len)), TImageTooShort) << len;
    EXPECT_EQ(c.Data(), before) << len;
  }
  // Whatever follows the 416 bytes has the checksum as its last byte. Flipping one bit makes it
  // wrong; the bare image, without a checksum, is accepted at the start of this test.
  std::string damaged = image + static_cast<char>(Crc8(image) ^ 1);
  EXPECT_THROW(c.FromDevice(damaged), TImageChecksum);
  EXPECT_EQ(c.Data(), before);

  TKX81Config fresh = Fresh();
  fresh.FromDevice(image + static_cast<char>(Crc8(image)));
  EXPECT_EQ(fresh.Data(), before);
  // Resets the model between the two loads, otherwise the data of the first would satisfy the last
  // comparison even if the second read nothing.
  fresh.Init(0);
  // Extra bytes between the image and the checksum are ignored as settings but still count in the
  // checksum, which is taken over everything before the last byte.
  const std::string longer = image + "\x01\x02 trailing";
  fresh.FromDevice(longer + static_cast<char>(Crc8(longer)));
  EXPECT_EQ(fresh.Data(), before);
}

TEST(KX81, KeypadRuleOfEachFlavour) {
  struct TCase {
    Fl Flavour;
    int KeyType;
    bool Zones56;  // zone 5 and 6 lists enabled, types kept
    bool Warning;  // "Клавиатура" in red
  };
  // The flavours treat an unknown keypad in opposite ways: the KX-81 closes zones 5 and 6 only for
  // index 0, the KX-82 opens them only for index 2. So -1 opens them on the one and closes them on
  // the other.
  const TCase cases[] = {
      {Fl::KX81, 0, false, false},  {Fl::KX81, 1, true, false},  {Fl::KX81, -1, true, false},
      {Fl::KX82, 0, false, true},   {Fl::KX82, 1, false, false}, {Fl::KX82, 2, true, false},
      {Fl::KX82, -1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(Name(c.Flavour)) + " keypad " + std::to_string(c.KeyType));
    TKX81Config m = Fresh(c.Flavour);
    // Type 3 differs from the unused type, and the other values are mostly non-zero, so a reset of
    // more than the type would be noticed.
    for (auto& z : m.Data().Zones) z = {3, 2, 1, 0};
    m.Data().KeyType = c.KeyType;
    // Assigning KeyType through Data() just sets the field. This call applies the keypad rule to
    // the zone types, so it has to come after the assignment.
    m.KeyTypeChange();
    EXPECT_EQ(m.ZoneListsEnabled(4), c.Zones56);
    EXPECT_EQ(m.ZoneListsEnabled(5), c.Zones56);
    EXPECT_TRUE(m.ZoneListsEnabled(0) && m.ZoneListsEnabled(3));
    EXPECT_EQ(m.KeyTypeWarning(), c.Warning);
    // A closed zone loses its type only; its re-arming, siren and wiring values must come through
    // unchanged.
    const int type56 = c.Zones56 ? 3 : C::kZoneUnused;
    EXPECT_EQ(m.Data().Zones[4], (TKX81Zone{type56, 2, 1, 0}));
    EXPECT_EQ(m.Data().Zones[5], (TKX81Zone{type56, 2, 1, 0}));
    EXPECT_EQ(m.Data().Zones[3], (TKX81Zone{3, 2, 1, 0})) << "zones 1-4 do not hang on the keypad";
  }
  TKX81Config m = Fresh();
  // The wiring lists of zones 5 and 6 stay closed, in line with their wiring byte being read and
  // written as 0.
  for (int zone = 0; zone < 6; ++zone) EXPECT_EQ(m.ZoneLineEnabled(zone), zone < 4) << zone;
}

TEST(KX81, ProtocolAndGprsRules) {
  TKX81Config c = Fresh();
  // Sets a protocol other than the UDP one, so the check below proves that ProtocolChange puts it
  // back.
  c.Data().ProtocolGPRS = 2;
  c.Data().Protocol = 0;
  c.ProtocolChange();
  EXPECT_EQ(c.Data().ProtocolGPRS, C::kProtocolGprsUdp);
  // The frame keeps edtID and cbxProtocolGPRS closed and the codes page
  // shown whatever the protocol (KX81Frame.AfterInit, ProtocolChangeKeepsIdClosed).

  // The GPRS page follows the box; its values travel either way.
  c.Data().IP = {"10.0.0.1", "10.0.0.2"};
  c.Data().PortServer = {80, 81};
  c.Data().Apn = {"internet", "", ""};
  // The pass with the box off matters most: a hidden GPRS page must not cost the technician the
  // addresses, ports and APN when an image or file is written.
  for (const bool use : {false, true}) {
    c.Data().GprsUse = use;
    EXPECT_EQ(c.GprsPageVisible(), use);
    TKX81Config back = Loaded(c.ToDevice());
    EXPECT_EQ(back.Data().IP, c.Data().IP);
    EXPECT_EQ(back.Data().PortServer, c.Data().PortServer);
    EXPECT_EQ(back.Data().Apn, c.Data().Apn);
    TKX81Config fromFile = Fresh();
    ASSERT_TRUE(fromFile.FromJson(c.ToJson()));
    EXPECT_EQ(fromFile.ToJson(), c.ToJson());  // hidden rows' "0" comes back as "00"
  }

  EXPECT_TRUE(C::AdminCodeValid("1234"));
  EXPECT_TRUE(C::AdminCodeValid(""));
  EXPECT_FALSE(C::AdminCodeValid("12345"));
}

// --- files ------------------------------------------------------------------

TEST(KX81, FileKeysInOrder) {
  TKX81Config c81 = Fresh(Fl::KX81);
  TKX81Config c82 = Fresh(Fl::KX82);
  // Split where the flavours differ: "isSquawk" goes between the two parts on the KX-82 and is
  // absent on the KX-81.
  const std::string common =
      "zone secGuardDelayOn secGuardDelayOff secShleifMemory msecShleifJingle portServer id "
      "hourGsmPeriod minGprsPeriod zoneRes numCalls isGprsUse isPowerUse isBattUse isSilenceKey "
      "isTamperKey isAlarmKey isAlarmGsm isAlarmTamper ";
  const std::string tail =
      "minSiren ipserver apn phoneCall phoneAdmin passAdmin kbdType protocol protocolGPRS pin "
      "kods ";
  EXPECT_EQ(KeysOf(c81.ToJson()), common + tail);
  EXPECT_EQ(KeysOf(c82.ToJson()), common + "isSquawk " + tail);

  const TJson j = JsonOf(c81);
  // Ports are written as texts although the ID beside them is a number. FromJson depends on this:
  // a numeric port is refused, and so is an ID given as text.
  EXPECT_EQ(j["portServer"], TJson::parse(R"(["3030", "3030"])"));
  EXPECT_EQ(j["id"], 0);
  // The file keeps the empty quote pairs that the image drops, so the same empty triple is just
  // two commas in the image.
  EXPECT_EQ(j["apn"], "\"\",\"\",\"\"");
  EXPECT_EQ(j["kods"].size(), 71u);
  EXPECT_EQ(j["kods"][13], 0) << "a hidden row";
  // The file mirrors the ten records of the image: entries 0 to 3 are zones 1 to 4, 8 and 9 are
  // zones 5 and 6, and the four between are null.
  EXPECT_EQ(j["zone"].size(), 10u);
  for (const std::size_t i : {4, 5, 6, 7}) EXPECT_TRUE(j["zone"][i].is_null()) << i;
  EXPECT_EQ(KeysOf(j["zone"][0].dump()), "typeShelif typeMemory isSilent typ ");
  EXPECT_EQ(KeysOf(j["zone"][9].dump()), "typeShelif typeMemory isSilent typ ");
}

TEST(KX81, ToJsonIsStableAndReadsBack) {
  for (const Fl flavour : {Fl::KX81, Fl::KX82}) {
    SCOPED_TRACE(Name(flavour));
    TKX81Config c = Loaded(FullImage(flavour), flavour);
    // The model is given cp1251 text, so the letters must survive the conversion to the file and
    // back, and the quotes must be escaped in the JSON.
    c.Data().Phone[3] = Utf8ToCp1251("Ёлка \"1\"");  // Cyrillic and a quote
    const std::string once = c.ToJson();
    // Writing a file must not alter the model, or the second text would differ from the first.
    EXPECT_EQ(c.ToJson(), once);

    TKX81Config back = Fresh(flavour);
    ASSERT_TRUE(back.FromJson(once)) << back.JsonError();
    EXPECT_EQ(back.ToJson(), once);
    EXPECT_EQ(back.Data(), c.Data());
  }
}

TEST(KX81, FileValues) {
  struct TCase {
    const char* Key;
    TJson Value;
    // Receives the model after a successful read; it is const, so a check that needs an image
    // makes its own copy.
    void (*Check)(const TKX81Config&);
  };
  const TCase cases[] = {
      // Ports are clamped to the spin box's range; one that is no port at
      // all is refused (test_editors_hostile.cpp).
      {"portServer",
       {"65535", "0"},
       [](const TKX81Config& c) {
         // The limits are the same as for the image: 65535 is lowered to 65000 and 0 is raised to
         // 1.
         EXPECT_EQ(c.Data().PortServer, (std::array<int, 2>{65000, 1}));
       }},
      {"portServer",
       {"00080", "-0"},
       [](const TKX81Config& c) {
         // Leading zeros do not make the number octal, and "-0" counts as zero, which is then
         // raised to 1.
         EXPECT_EQ(c.Data().PortServer, (std::array<int, 2>{80, 1}));
       }},
      {"id", 0, [](const TKX81Config& c) { EXPECT_EQ(c.Data().ID, ""); }},
      {"id", 4660, [](const TKX81Config& c) { EXPECT_EQ(c.Data().ID, "1234"); }},
      {"id", 171, [](const TKX81Config& c) { EXPECT_EQ(c.Data().ID, "00AB"); }},
      {"id", 65535, [](const TKX81Config& c) { EXPECT_EQ(c.Data().ID, "FFFF"); }},
      {"zoneRes", 5, [](const TKX81Config& c) { EXPECT_EQ(c.Data().ZoneRes, -1); }},
      {"zoneRes", -1, [](const TKX81Config& c) { EXPECT_EQ(c.Data().ZoneRes, -1); }},
      {"protocol", 0, [](const TKX81Config& c) { EXPECT_EQ(c.Data().Protocol, 0); }},
      {"protocolGPRS", 2,
       [](const TKX81Config& c) { EXPECT_EQ(c.Data().ProtocolGPRS, C::kProtocolGprsUdp); }},
      {"isSilenceKey", true,
       [](const TKX81Config& c) {
         EXPECT_TRUE(c.Data().SilentKey);
         // The file stores the flag as the technician sees it and only the image inverts it: true
         // becomes byte 0.
         EXPECT_EQ(Byte(TKX81Config(c).ToDevice(), 0x52), 0u);
       }},
      {"secShleifMemory", 99999,
       [](const TKX81Config& c) { EXPECT_EQ(c.Data().ShleifMemory, 3600); }},
      {"apn", "internet,user,",
       [](const TKX81Config& c) {
         EXPECT_EQ(c.Data().Apn, (TApnTriple{"internet", "user", ""}));
       }},
      {"apn", "\"internet\",,",
       [](const TKX81Config& c) {
         EXPECT_EQ(c.Data().Apn, (TApnTriple{"internet", "", ""}));
       }},
      {"kods", TJson::array({1, 2, 255}),
       [](const TKX81Config& c) {
         EXPECT_EQ(c.Data().Codes[2].Code, "FF");
         // A list shorter than 71 is accepted, and the rows beyond its end read as "00" and do not
         // keep their earlier codes.
         for (std::size_t row = 3; row < 71; ++row) EXPECT_EQ(c.Data().Codes[row].Code, "00");
       }},
      {"zone", TJson::parse(R"([{"typ": 4, "typeShelif": 2, "typeMemory": 9}, {}, {}, {},
                         7, "x", [1], {"typ": 1}, {"typeShelif": 2, "typ": 1}, {"typ": -1}])"),
       [](const TKX81Config& c) {
         // Re-arming 9 is beyond its list and reads as none, the missing siren flag as 0, and
         // wiring 2 is taken as given.
         EXPECT_EQ(c.Data().Zones[0], (TKX81Zone{4, -1, 0, 2}));
         EXPECT_EQ(c.Data().Zones[1], (TKX81Zone{0, 0, 0, 0}));
         // Comes from entry 8. Entries 4 to 7 hold a number, a text, an array and an object here,
         // and none of them may disturb the reading.
         EXPECT_EQ(c.Data().Zones[4], (TKX81Zone{1, 0, 0, 0})) << "its wiring is not read";
         EXPECT_EQ(c.Data().Zones[5], (TKX81Zone{-1, 0, 0, 0}));
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.Key) + " " + k.Value.dump());
    TKX81Config c = Fresh();
    TJson j = JsonOf(c);
    // Index 1 is the KX-81 keypad that uses these zones. With the default index 0 their types
    // would be reset after reading and the zone case could not see them.
    j["kbdType"] = 1;  // zones 5 and 6 kept
    j[k.Key] = k.Value;
    ASSERT_TRUE(c.FromJson(j.dump())) << c.JsonError();
    EXPECT_TRUE(c.JsonError().empty());
    k.Check(c);
    EXPECT_EQ(JsonOf(c)["zoneRes"], c.Data().ZoneRes) << "none is written as -1";
  }
}

TEST(KX81, FileMissingKeysReadAsZeroFalseAndEmpty) {
  // Starts from non-default data, so a missing key must really overwrite its field and not leave
  // the old value.
  TKX81Config c = Loaded(FullImage(Fl::KX81));
  const TJson z = TJson::object();
  // Holds just the keys whose absence is an error, as FileFailuresChangeNothing shows. The lists
  // may be empty, but the ports need two texts and the six used zone entries must be objects.
  TJson j = {{"zone", {z, z, z, z, nullptr, nullptr, nullptr, nullptr, z, z}},
             {"portServer", {"1", "2"}},
             {"ipserver", TJson::array()},
             {"phoneCall", TJson::array()},
             {"phoneAdmin", TJson::array()},
             {"passAdmin", TJson::array()},
             {"kods", TJson::array()}};
  ASSERT_TRUE(c.FromJson(j.dump())) << c.JsonError();
  const TKX81Data& d = c.Data();
  // A missing number counts as 0 and is then limited to its range, so the results are the lower
  // limits, as with a zero image, and not the defaults of Init.
  EXPECT_EQ(std::tie(d.GuardDelayOut, d.GuardDelayIn, d.ShleifMemory, d.ShleifJingle, d.GsmPeriod,
                     d.GprsPeriod, d.NumCalls, d.MinSiren),
            std::make_tuple(5, 0, 10, 60, 1, 0, 3, 2));
  // The file holds the keypad index itself, so a missing key means index 0. In a zero image the
  // same field is -1, because the KX-81 byte starts from 2.
  EXPECT_EQ(std::tie(d.ZoneRes, d.Protocol, d.KeyType), std::make_tuple(0, 0, 0));
  EXPECT_EQ(d.ProtocolGPRS, C::kProtocolGprsUdp);
  // SilentKey is false here but true for a zero image, since the flag is inverted only in the
  // image.
  EXPECT_FALSE(d.GprsUse || d.PowerUse || d.BattUse || d.SilentKey || d.TamperKey || d.AlarmKey ||
               d.AlarmGSM || d.AlarmTamper);
  EXPECT_EQ(d.ID, "");
  EXPECT_EQ(d.Pin, "");
  EXPECT_EQ(d.Apn, TApnTriple{});
  EXPECT_EQ(d.IP, (std::array<std::string, 2>{}));
  EXPECT_EQ(d.AdminMemoryFix, "");
  for (const auto& z6 : d.Zones) EXPECT_EQ(z6, (TKX81Zone{0, 0, 0, 0}));
  for (const auto& row : d.Codes) EXPECT_EQ(row.Code, "00");
}

// Every failure returns false, names the key, and leaves the data as it was.
TEST(KX81, FileFailuresChangeNothing) {
  struct TCase {
    const char* Key;
    TJson Value;  // a discarded value: the key is removed
  };
  // A discarded value cannot come from a parsed file, so it can stand for removing the key, while
  // null remains usable as a value to test.
  const TJson gone = TJson::value_t::discarded;
  const TJson z = TJson::object();
  // The rows show what counts as an error and not as a value to limit: a wrong JSON type, a port
  // that is no decimal number, a list with too few entries, or an ID or code outside its word or
  // byte.
  const TCase cases[] = {
      {"zone", gone},
      {"portServer", gone},
      {"ipserver", gone},
      {"phoneCall", gone},
      {"phoneAdmin", gone},
      {"passAdmin", gone},
      {"kods", gone},
      {"zone", nullptr},
      {"zone", {z, z, z, nullptr, nullptr, nullptr, nullptr, nullptr, z, z}},
      {"zone", {z, z, z, z, nullptr, nullptr, nullptr, nullptr, z}},
      {"zone", {z, z, z, z, nullptr, nullptr, nullptr, nullptr, 5, z}},
      {"zone", {{{"typ", "1"}}, z, z, z, nullptr, nullptr, nullptr, nullptr, z, z}},
      {"portServer", {"3030"}},
      {"portServer", {"3030", ""}},
      {"portServer", {"3030", "30 30"}},
      {"portServer", {"3030", "0x10"}},
      {"portServer", {"3030", 3030}},
      {"id", -1},
      {"id", 65536},
      {"id", "1234"},
      {"id", 1.5},
      {"kods", {1, 256}},
      {"kods", {1, -1}},
      {"kods", {1, "1A"}},
      {"pin", "XYZ1"},
      {"apn", "\"a,b\",\"u\",\"p\""},
      {"kbdType", "1"},
      {"isGprsUse", 1},
  };
  for (const Fl flavour : {Fl::KX81, Fl::KX82}) {
    // One model serves the whole table, so the checks also rely on the failures before having left
    // it unchanged.
    TKX81Config c = Loaded(FullImage(flavour), flavour);
    const TKX81Data before = c.Data();
    const std::string text = c.ToJson();
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(Name(flavour)) + " " + k.Key + " " +
                   (k.Value.is_discarded() ? "removed" : k.Value.dump()));
      TJson j = TJson::parse(text);
      // Makes the file differ from the loaded data in a key that is valid. A reader that stored
      // keys one by one would leave these phones behind when a later key fails.
      j["phoneCall"] = {"1", "2", "3", "4"};  // read before most of the keys that fail
      if (k.Value.is_discarded())
        j.erase(k.Key);
      else
        j[k.Key] = k.Value;
      EXPECT_FALSE(c.FromJson(j.dump()));
      // The key is searched with its quotation marks, so a message naming a longer key that merely
      // contains this one does not pass.
      EXPECT_NE(c.JsonError().find(std::string("«") + k.Key + "»"), std::string::npos)
          << c.JsonError();
      EXPECT_EQ(c.Data(), before);
    }
    // Valid JSON that is not an object and a text cut off in the middle must fail in the same way,
    // without changing the data.
    EXPECT_FALSE(c.FromJson("[1, 2]"));
    EXPECT_FALSE(c.FromJson("{\"zone\": "));
    EXPECT_EQ(c.Data(), before);
  }
}

TEST(KX81, KX82FileDifferences) {
  // "kbdType" is the index in each flavour's own list.
  const struct {
    // The KX-81 list has two entries and the KX-82 list three, so index 2 is unknown on the one
    // and a keypad on the other.
    Fl Flavour;
    int KbdType;
    int KeyType;
    bool Zones56;
  } keypads[] = {
      {Fl::KX81, 0, 0, false},  {Fl::KX81, 1, 1, true},  {Fl::KX81, 2, -1, true},
      {Fl::KX82, 0, 0, false},  {Fl::KX82, 1, 1, false}, {Fl::KX82, 2, 2, true},
      {Fl::KX82, 3, -1, false},
  };
  for (const auto& k : keypads) {
    SCOPED_TRACE(std::string(Name(k.Flavour)) + " kbdType " + std::to_string(k.KbdType));
    TKX81Config c = Fresh(k.Flavour);
    TJson j = JsonOf(c);
    j["kbdType"] = k.KbdType;
    // Entry 8 is zone 5. Type 2 survives only if the keypad read from the same file uses that
    // zone.
    j["zone"][8]["typ"] = 2;
    ASSERT_TRUE(c.FromJson(j.dump())) << c.JsonError();
    EXPECT_EQ(c.Data().KeyType, k.KeyType);
    EXPECT_EQ(c.Data().Zones[4].Type, k.Zones56 ? 2 : C::kZoneUnused);
    // An unknown index is written as -1; the number that was in the file is not kept.
    EXPECT_EQ(JsonOf(c)["kbdType"], k.KeyType);
  }

  // A KX-81 file in the KX-82 editor: the neighbouring keypad, no squawk.
  TKX81Config kx81 = Fresh(Fl::KX81);
  // The file carries only the index. Index 1 is the second of the two KX-81 keypads, but on the
  // KX-82 the first place is taken by the entry for none, so there it means the first keypad.
  kx81.Data().KeyType = 1;  // "SATEL CA6"
  TKX81Config kx82 = Fresh(Fl::KX82);
  ASSERT_TRUE(kx82.FromJson(kx81.ToJson())) << kx82.JsonError();
  EXPECT_EQ(kx82.KeyTypeItems()[std::size_t(kx82.Data().KeyType)], std::string("SATEL CA4"));
  // A KX-81 file has no "isSquawk", and a missing flag reads as false although the KX-82 default
  // is on.
  EXPECT_FALSE(kx82.Data().Squawk);

  // "isSquawk" is the KX-82's alone.
  TJson j = JsonOf(kx82);
  j["isSquawk"] = true;
  TKX81Config back81 = Fresh(Fl::KX81);
  // Set to false so that a true taken from the file would show; the default is already true and
  // would hide it.
  back81.Data().Squawk = false;
  ASSERT_TRUE(back81.FromJson(j.dump()));
  EXPECT_FALSE(back81.Data().Squawk);
  EXPECT_FALSE(JsonOf(back81).contains("isSquawk"));
  // The same text is now read by the KX-82, which proves that the key is valid and was passed over
  // only because of the flavour.
  ASSERT_TRUE(kx82.FromJson(j.dump()));
  EXPECT_TRUE(kx82.Data().Squawk);
  EXPECT_EQ(Byte(kx82.ToDevice(), 0x19F), 1u);
}

TEST(KX81, ModelsComeFromTheEditorChoice) {
  const struct {
    const char* Sw;
    // The first keypad byte tells the two flavours apart through the common interface: 2 for index
    // 0 on the KX-81, 0 on the KX-82.
    unsigned Keypad;  // 0x13A after Init
  } rows[] = {{"2.4", 2}, {"1.4", 0}};
  for (const auto& r : rows) {
    const TEditorChoice choice = ChooseEditor("7.5", r.Sw);
    std::unique_ptr<IKXConfig> model = CreateConfigModel(choice.Kind);
    ASSERT_NE(model, nullptr) << r.Sw;
    // The choice has two parts that must be used together: Kind goes to the factory and Variant to
    // Init, before an image is written.
    model->Init(choice.Variant);
    const std::string image = model->ToDevice();
    EXPECT_EQ(image.size(), 416u);
    EXPECT_EQ(Byte(image, 0x13A), r.Keypad) << r.Sw;
  }
}
