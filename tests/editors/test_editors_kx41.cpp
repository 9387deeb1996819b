// The KX-41 model: its 194-byte image, its file members and its rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "editors/cp1251.h"
#include "editors/field_helpers.h"
#include "editors/kx4x/kx41_config.h"
#include "link/codec.h"
#include "model_test_support.h"

using namespace std::string_literals;

namespace {

// Init comes first so that FromDevice works on a fully set model. A short or damaged image makes
// FromDevice throw, so a bad fixture shows up as an exception in the calling test.
TKX41Config Loaded(const std::string& image) {
  TKX41Config c;
  c.Init(0);
  c.FromDevice(image);
  return c;
}

// A valid image with every field away from its default.
std::string FullImage() {
  // Tests patch copies of this image at fixed offsets and count on parts of its content: phone 1's
  // NUL lies before offset 21, phone 2 is 9161234567, and the reserved bytes are 0. A replacement
  // fixture has to keep these.
  return Fixture("kx41_full.bin");
}

}  // namespace

// Each control at its own offset, checked against the documented layout
// rather than against the table that produces it.
TEST(KX41, ImageLayoutIsPinned) {
  TKX41Config c;
  c.Init(0);
  TKX41Data& d = c.Data();
  d.Pin = "12345";
  // Each text has its own length and its own digit, so two fields swapped in the image, or one
  // shifted by a byte, cannot compare equal. The addresses continue the same series.
  d.Channels.Phone = {"1", "22", "333", "4444"};
  d.Channels.Ip = {"5", "66", "777"};
  d.Channels.Apn = {"ap", "us", "pw"};
  d.Gprs = true;
  d.Channels.Try = 5;
  d.Channels.Period = 3;
  d.Channels.GprsPeriod = 119;
  d.Channels.GprsTry = 4;
  d.Channels.E000 = true;
  d.Power = true;
  d.Line1 = false;
  d.Line2 = true;
  d.Channels.VUser = false;
  d.Remote = true;
  const std::string image = c.ToDevice();
  ASSERT_EQ(image.size(), 194u);

  // The s suffix keeps the embedded NUL, so the terminator is compared too. A plain literal would
  // end at the NUL and the lengths would differ.
  EXPECT_EQ(image.substr(0, 6), "12345\0"s);
  EXPECT_EQ(Byte(image, 6), 5u);
  EXPECT_EQ(image.substr(7, 2), "1\0"s);
  EXPECT_EQ(image.substr(23, 3), "22\0"s);
  EXPECT_EQ(image.substr(39, 4), "333\0"s);
  EXPECT_EQ(image.substr(55, 5), "4444\0"s);
  // The voice period takes two bytes, low byte first: 3 is written as 03 00 at 72 and 73. The GPRS
  // period at 174 and 175 has the same form.
  EXPECT_EQ(Byte(image, 72), 3u);
  EXPECT_EQ(Byte(image, 73), 0u);
  EXPECT_EQ(Byte(image, 74), 1u);
  // The three APN texts share one 50-byte field, each in quotes and joined by commas. Here that is
  // 4 + 1 + 4 + 1 + 4 = 14 characters and the NUL, hence 15 bytes.
  EXPECT_EQ(image.substr(75, 15), "\"ap\",\"us\",\"pw\"\0"s);
  EXPECT_EQ(image.substr(125, 2), "5\0"s);
  EXPECT_EQ(image.substr(141, 3), "66\0"s);
  EXPECT_EQ(image.substr(157, 4), "777\0"s);
  EXPECT_EQ(Byte(image, 173), 4u);
  EXPECT_EQ(Byte(image, 174), 119u);
  EXPECT_EQ(Byte(image, 175), 0u);
  const unsigned flags[] = {1, 0, 1, 0, 1};  // power, loop 1, loop 2, user's number, remote
  // Addition binds tighter than the stream operator, so a failure prints the image offset, 177 to
  // 181, and not the index.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(Byte(image, 177 + i), flags[i]) << 177 + i;
  for (std::size_t i : {71, 176}) EXPECT_EQ(Byte(image, i), 0u);
  EXPECT_EQ(image.substr(182), std::string(12, '\0'));

  // Both periods at the top of their ranges: 24 is 0x18 and 120 is 0x78, so the high byte is still
  // written and stays 0.
  d.Channels.Period = 24;
  d.Channels.GprsPeriod = 120;
  EXPECT_EQ(c.ToDevice().substr(72, 2), "\x18\x00"s);
  EXPECT_EQ(c.ToDevice().substr(174, 2), "\x78\x00"s);
}

TEST(KX41, InitRestoresCreationState) {
  // Starting from a loaded image makes Init undo real values. On a fresh object these checks would
  // pass even if Init did nothing.
  TKX41Config c = Loaded(FullImage());
  // Any variant would do here: variant 3 has to give the same file text as a default-constructed
  // model, which the last check compares.
  c.Init(3);
  const TKX41Data def;
  const TKX41Data& d = c.Data();
  EXPECT_EQ(d.Pin, "9072");
  EXPECT_EQ(d.Channels.Phone, def.Channels.Phone);
  EXPECT_FALSE(d.Gprs);
  EXPECT_FALSE(c.GprsControlsEnabled());
  EXPECT_TRUE(d.Line1 && d.Line2 && d.Channels.VUser && d.Channels.E000);
  EXPECT_FALSE(d.Power || d.Remote);
  const auto& ch = d.Channels;
  EXPECT_EQ(std::tie(ch.Period, ch.Try, ch.GprsPeriod, ch.GprsTry), std::make_tuple(4, 3, 2, 2));
  EXPECT_EQ(c.ToJson(), TKX41Config().ToJson());
}

// Bytes the model does not keep come back normalised: reserved bytes and what
// follows a text's NUL as 0, flags as 1, numbers clamped to their spin boxes.
TEST(KX41, ReadingNormalisesWhatTheModelDoesNotKeep) {
  std::string image = FullImage();
  image[71] = '\x55';
  image[176] = '\x66';
  image[190] = '\x77';
  image[7 + 14] = 'Z';  // after phone 1's NUL
  image[74] = '\x07';   // E000
  image[72] = 0;        // voice period 0
  image[73] = 0;
  // 200 does not fit a signed char, so the cast spells out the conversion. The byte has to be read
  // back as unsigned: taken as -56 it would clamp to the low end instead of 120.
  image[174] = static_cast<char>(200);  // GPRS period 200
  image[175] = 0;
  image[173] = 9;  // GPRS attempts 9
  image[6] = 0;    // voice attempts 0

  TKX41Config c = Loaded(image);
  EXPECT_EQ(c.Data().Channels.Period, 1);
  EXPECT_EQ(c.Data().Channels.GprsPeriod, 120);
  EXPECT_EQ(c.Data().Channels.GprsTry, 5);
  EXPECT_EQ(c.Data().Channels.Try, 2);
  EXPECT_TRUE(c.Data().Channels.E000);

  // The expected image differs from the fixture only in the clamped numbers and the E000 flag.
  // Offsets 71, 176, 190 and 21 are left alone on purpose: equality then shows that the junk put
  // there was dropped.
  std::string want = FullImage();
  want[74] = 1;
  want[72] = 1;
  want[174] = 120;
  want[173] = 5;
  want[6] = 2;
  EXPECT_EQ(c.ToDevice(), want);

  // A 16-bit count above 255 is read whole before clamping.
  image[72] = 0x01;
  // With the low byte first this is 0x0101. Reading the low byte alone would give 1, which is
  // inside the range, so only a result of 24 shows that both bytes were combined before the clamp.
  image[73] = 0x01;  // 257 hours
  EXPECT_EQ(Loaded(image).Data().Channels.Period, 24);
}

TEST(KX41, ImageLengthAndExtraBytes) {
  const std::string image = FullImage();
  TKX41Config c = Loaded(image);
  const std::string before = c.ToJson();

  // 193 is one byte short of a full image. The length has to be checked before the first field is
  // assigned, or the comparison with the earlier file text would find a half-loaded model.
  for (std::size_t len : {0, 1, 100, 193}) {
    EXPECT_THROW(c.FromDevice(image.substr(0, len)), TImageTooShort) << len;
    EXPECT_EQ(c.ToJson(), before) << "nothing changed after a " << len << "-byte image";
  }
  TKX41Config fresh;
  fresh.Init(0);
  EXPECT_THROW(fresh.FromDevice(image.substr(0, 193)), TImageTooShort);
  EXPECT_EQ(fresh.Data().Pin, "9072");

  c.Init(0);
  const std::string longer = image + "\xFF\xFF trailing bytes";
  // When more than 194 bytes arrive, the last one is taken as the checksum of everything before
  // it, extra bytes included. That is why Crc8 runs over the longer string and not over the image
  // alone.
  c.FromDevice(longer + static_cast<char>(Crc8(longer)));
  EXPECT_EQ(c.ToDevice(), image);
}

TEST(KX41, ShortImageSaysHowMuchCameAndHowMuchIsNeeded) {
  // The Russian noun changes with the number: 2, 104 and 193 take one form, 1 another. 12 ends in
  // 2 but is a teen, so it must not follow the rule for 2.
  const std::pair<std::size_t, std::string> cases[] = {
      {0, "0 байт, а нужно 194."},      {1, "1 байт, а нужно 194."},
      {2, "2 байта, а нужно 194."},     {12, "12 байт, а нужно 194."},
      {104, "104 байта, а нужно 194."}, {193, "193 байта, а нужно 194."},
  };
  TKX41Config c;
  c.Init(0);
  for (const auto& [length, text] : cases) {
    try {
      c.FromDevice(FullImage().substr(0, length));
      // Without this line a call that throws nothing would pass the test silently, because the
      // message is only checked inside the handler.
      ADD_FAILURE() << length << ": no TImageTooShort";
    } catch (const TImageTooShort& e) {
      EXPECT_EQ(std::string(e.what()), "Образ конфигурации слишком короткий: " + text);
    }
  }
}

// The device sends its image followed by the image's checksum; a transfer
// damaged on the way is refused instead of loaded.
TEST(KX41, ImageWithItsChecksumByteIsChecked) {
  const std::string image = FullImage();
  const auto crc = static_cast<char>(Crc8(image));
  TKX41Config c;
  c.Init(0);
  // The checksum byte is optional: Loaded passes the bare 194 bytes, and this call passes 195.
  // Only with the extra byte is there anything to compare.
  c.FromDevice(image + crc);
  EXPECT_EQ(c.ToDevice(), image);
  const std::string before = c.ToJson();

  std::string damaged = image;
  // One bit flips inside phone 1, which spans offsets 7 to 22. The text would still load as a
  // plausible number, so only the checksum can reveal the damage.
  damaged[10] = static_cast<char>(damaged[10] ^ 0x01);
  // The two strings cover both sides of a mismatch: an intact image with an altered checksum, then
  // an altered image with the original checksum. XOR with a non-zero value cannot give the same
  // byte back.
  for (const std::string& bad : {image + static_cast<char>(crc ^ 0x5A), damaged + crc}) {
    EXPECT_THROW(c.FromDevice(bad), TImageChecksum);
    EXPECT_EQ(c.ToJson(), before) << "nothing changed after a damaged image";
  }
  // Picks a byte that differs from the real checksum whatever the fixture holds, so the test
  // survives a change of fixture.
  const char wrong = crc == '\x12' ? '\x13' : '\x12';
  try {
    c.FromDevice(image + wrong);
    ADD_FAILURE() << "no TImageChecksum";
  } catch (const TImageChecksum& e) {
    EXPECT_EQ(std::string(e.what()), "Контрольная сумма конфигурации не совпадает: получено 0x" +
                                         HexEncode(std::string(1, wrong)) + ", вычислено 0x" +
                                         HexEncode(std::string(1, crc)) + ".");
  }
}

TEST(KX41, TextFieldWithoutNulStopsAtItsEnd) {
  std::string image = FullImage();
  // All 16 bytes of the field are used and no NUL is left. A read that looked for the NUL alone
  // would run on into phone 2 at offset 23 and join the two numbers.
  image.replace(7, 16, std::string(16, '7'));  // phone 1 fills its field; phone 2 follows
  TKX41Config c = Loaded(image);
  EXPECT_EQ(c.Data().Channels.Phone[0], std::string(16, '7'));
  EXPECT_EQ(c.Data().Channels.Phone[1], "9161234567");
  // Such a text cannot go back unchanged: the technician is told the limit.
  EXPECT_THROW(c.ToDevice(), TFieldTooLong);

  image.replace(182, 12, std::string(12, 'R'));
  image.replace(157, 16, std::string(16, '3'));  // address 3 runs into GPRS attempts
  // This image is only read. Writing it back would be refused, since a 16-byte field takes 15
  // characters and the NUL.
  EXPECT_EQ(Loaded(image).Data().Channels.Ip[2], std::string(16, '3'));
}

TEST(KX41, OverlongTextsAreRefusedWithFieldAndLimit) {
  struct TCase {
    // A plain function pointer is enough because the lambdas below capture nothing. Each one
    // spoils a single field of a fresh model, so the exception can only be about that field.
    void (*set)(TKX41Data&);
    std::string field;
    std::size_t limit;
  };
  const TCase cases[] = {
      {[](TKX41Data& d) { d.Pin = "123456"; }, "PIN", 5},
      {[](TKX41Data& d) { d.Channels.Phone[1] = std::string(16, '1'); }, "Телефон ПЦН 2", 15},
      {[](TKX41Data& d) { d.Channels.Ip[2] = "192.168.100.1001"; }, "IP 3", 15},
      {[](TKX41Data& d) {
         // The tick is needed: with Gprs clear the image gets an empty APN field, and the long
         // text would not be written at all.
         d.Gprs = true;
         d.Channels.Apn = {std::string(41, 'a'), "", ""};  // 41 + 8 = 49 fits
         // The quotes and commas count towards the limit: six quotes and two commas make 8, so 42
         // letters need 50 characters, one more than the field can hold beside its NUL.
         d.Channels.Apn.Apn += "b";
       },
       "APN, пользователь и пароль", 49},
  };
  for (const auto& c : cases) {
    TKX41Config m;
    m.Init(0);
    c.set(m.Data());
    ExpectTooLong(m, c.field, c.limit);
  }
  // The other side of the limit: the longest APN and the longest phone number that fit are
  // accepted together, so the check is not off by one.
  TKX41Config m;
  m.Init(0);
  m.Data().Gprs = true;
  m.Data().Channels.Apn = {std::string(41, 'a'), "", ""};
  EXPECT_EQ(BufToStr(m.ToDevice().substr(75, 50)).size(), 49u);
  m.Data().Channels.Phone[0] = std::string(15, '1');
  EXPECT_NO_THROW(m.ToDevice());
}

TEST(KX41, GprsTickedWithEmptyApnReadsBackClear) {
  TKX41Config c;
  c.Init(0);
  c.Data().Gprs = true;
  const std::string image = c.ToDevice();
  // Three empty texts still give eight characters of quotes and commas, so a ticked but empty APN
  // differs from a cleared one, which is all zeros.
  EXPECT_EQ(image.substr(75, 9), "\"\",\"\",\"\"\0"s);
  EXPECT_NE(c.ToJson().find(R"("apn": "\"\",\"\",\"\"")"), std::string::npos) << c.ToJson();

  TKX41Config fromImage = Loaded(image);
  // The image has no separate byte for Gprs. The tick is worked out from the APN texts on reading,
  // so a tick without an APN does not survive either the image or the file.
  EXPECT_FALSE(fromImage.Data().Gprs);
  EXPECT_FALSE(fromImage.GprsControlsEnabled());

  TKX41Config fromFile;
  fromFile.Init(0);
  ASSERT_TRUE(fromFile.FromJson(c.ToJson()));
  EXPECT_FALSE(fromFile.Data().Gprs);
}

TEST(KX41, GprsClearWritesEmptyApn) {
  TKX41Config c;
  c.Init(0);
  c.Data().Channels.Apn = {"internet", "user", "pass"};
  c.Data().Gprs = false;
  // The texts stay in the model but none of them reach the image or the file, so clearing the tick
  // and saving loses them.
  EXPECT_EQ(c.ToDevice().substr(75, 50), std::string(50, '\0'));
  EXPECT_NE(c.ToJson().find(R"("apn": "",)"), std::string::npos);
}

TEST(KX41, ApnFieldForms) {
  struct TCase {
    std::string stored;
    TApnTriple read;
    std::string written;
  };
  // On reading, quotes are dropped and the rest is split at commas. The fourth row becomes
  // a,b,u,p, of which the first three parts are kept and p is lost. Unquoted texts are accepted
  // and come back quoted.
  const TCase cases[] = {
      {"internet,user,pass", {"internet", "user", "pass"}, R"("internet","user","pass")"},
      {R"("internet","","")", {"internet", "", ""}, R"("internet","","")"},
      {"internet", {"internet", "", ""}, R"("internet","","")"},
      {R"("a,b","u","p")", {"a", "b", "u"}, R"("a","b","u")"},    // a comma shifts the rest
      {R"("a"b","u","p")", {"ab", "u", "p"}, R"("ab","u","p")"},  // a quote is lost
  };
  for (const auto& c : cases) {
    std::string image = FullImage();
    // The field is zeroed first because the stored text may be shorter than the fixture's, and the
    // remains would follow it.
    image.replace(75, 50, std::string(50, '\0'));
    image.replace(75, c.stored.size(), c.stored);
    TKX41Config m = Loaded(image);
    EXPECT_EQ(m.Data().Channels.Apn, c.read) << c.stored;
    EXPECT_TRUE(m.Data().Gprs);
    // One byte more than the text is compared, so the NUL must follow at once and a longer result
    // fails.
    EXPECT_EQ(m.ToDevice().substr(75, c.written.size() + 1), c.written + '\0') << c.stored;
  }
}

TEST(KX41, ToJsonIsStableAndReadsBack) {
  TKX41Config c = Loaded(FullImage());
  const std::string once = c.ToJson();
  EXPECT_EQ(c.ToJson(), once);
  EXPECT_EQ(c.ToDevice(), FullImage()) << "ToJson changed nothing";

  TKX41Config back;
  back.Init(0);
  ASSERT_TRUE(back.FromJson(once));
  EXPECT_EQ(back.ToJson(), once);

  // The order of the keys is part of the expected text, so moving a member in the writer breaks
  // this check.
  EXPECT_EQ(KeysOf(once),
            "pin apn phone ip period gperiod gtry try e000 power shleif vuser remote ");
  // The PIN goes into the file as hex digits, two for each character, not as the digits typed.
  EXPECT_EQ(nlohmann::ordered_json::parse(once)["pin"], "655F0466");
}

TEST(KX41, TextsTravelAsUnicodeEscapesAndAreTrimmed) {
  TKX41Config c;
  c.Init(0);
  // The model holds texts in CP1251, one byte a character. The word becomes D2 E5 F1 F2 here,
  // travels as four Unicode escapes, and is the same four bytes after FromJson.
  c.Data().Channels.Phone[0] = Utf8ToCp1251("Тест");
  c.Data().Channels.Phone[1] = " \t+79001234567 ";
  c.Data().Channels.Ip[0] = " 10.0.0.1";
  c.Data().Pin = " 123 ";
  const std::string json = c.ToJson();
  EXPECT_NE(json.find(R"("\u0422\u0435\u0441\u0442")"), std::string::npos) << json;
  for (const char ch : json)
    EXPECT_TRUE(ch == '\n' || (ch >= ' ' && ch <= '~')) << "plain ASCII: " << int(ch);
  // The image keeps texts as typed; the file keeps them trimmed.
  EXPECT_EQ(c.ToDevice().substr(0, 6), " 123 \0"s);
  // Two blanks, 12 characters of number, one blank and the NUL fill the 16-byte field exactly, so
  // the untrimmed text is still within the limit of 15.
  EXPECT_EQ(c.ToDevice().substr(23, 16), " \t+79001234567 \0"s);

  TKX41Config back;
  back.Init(0);
  ASSERT_TRUE(back.FromJson(json));
  EXPECT_EQ(back.Data().Channels.Phone[0], "\xD2\xE5\xF1\xF2");
  EXPECT_EQ(back.Data().Channels.Phone[1], "+79001234567");
  EXPECT_EQ(back.Data().Channels.Ip[0], "10.0.0.1");
  EXPECT_EQ(back.Data().Pin, "123");
}

TEST(KX41, FromJsonOfThreeEmptyArrays) {
  TKX41Config c = Loaded(FullImage());
  // These three arrays are the required keys. Other absent keys neither keep the loaded value nor
  // take the Init default: the PIN becomes empty, not 9072.
  ASSERT_TRUE(c.FromJson(R"({"phone": [], "ip": [], "shleif": []})"));
  const TKX41Data& d = c.Data();
  EXPECT_EQ(d.Pin, "");
  for (const auto& p : d.Channels.Phone) EXPECT_EQ(p, "");
  for (const auto& a : d.Channels.Ip) EXPECT_EQ(a, "");
  EXPECT_EQ(d.Channels.Apn, TApnTriple{});
  EXPECT_FALSE(d.Gprs);
  const auto& ch = d.Channels;
  // An absent number counts as 0 and is then clamped, so these are the lower limits: 1, 2, 0 and
  // 1.
  EXPECT_EQ(std::tie(ch.Period, ch.Try, ch.GprsPeriod, ch.GprsTry), std::make_tuple(1, 2, 0, 1));
  EXPECT_FALSE(d.Channels.E000 || d.Power || d.Line1 || d.Line2 || d.Channels.VUser || d.Remote);
}

TEST(KX41, FromJsonReadsPartsAndClamps) {
  TKX41Config c;
  c.Init(0);
  // The value for gtry is the largest unsigned 64-bit number. Converted to a signed type it would
  // turn into -1 and clamp to 1, so the result 5 shows that it was compared as a large number.
  ASSERT_TRUE(c.FromJson(R"({"phone": ["1", "2"], "ip": ["9.9.9.9"], "shleif": [true],
                             "period": 100, "gperiod": -5, "gtry": 18446744073709551615,
                             "try": 4, "apn": "internet,u", "extra": {"ignored": 1},
                             "versionsw": "2.5", "versionhw": "9.3"})"));
  const TKX41Data& d = c.Data();
  EXPECT_EQ(d.Channels.Phone, (std::array<std::string, 4>{"1", "2", "", ""}));
  EXPECT_EQ(d.Channels.Ip, (std::array<std::string, 3>{"9.9.9.9", "", ""}));
  EXPECT_TRUE(d.Line1);
  EXPECT_FALSE(d.Line2);
  const auto& ch = d.Channels;
  EXPECT_EQ(std::tie(ch.Period, ch.GprsPeriod, ch.GprsTry, ch.Try), std::make_tuple(24, 0, 5, 4));
  EXPECT_EQ(d.Channels.Apn, (TApnTriple{"internet", "u", ""}));
  EXPECT_TRUE(d.Gprs);
}

// Every failure returns false and leaves the configuration as it was.
TEST(KX41, FromJsonFailuresChangeNothing) {
  // The valid part shared by many cases, so that the member added after it is the only reason to
  // refuse the text.
  const std::string arrays = R"("phone": ["5"], "ip": [], "shleif": [])";
  // The last three cases hold a comma or a quote inside a quoted APN text. A device image with
  // such a text is read with losses, as in ApnFieldForms, but a file is refused.
  const std::string cases[] = {
      "",
      "not json",
      "[]",
      "42",
      R"({"ip": [], "shleif": []})",
      R"({"phone": [], "shleif": []})",
      R"({"phone": [], "ip": []})",
      R"({"phone": "123", "ip": [], "shleif": []})",
      R"({"phone": [], "ip": {}, "shleif": []})",
      R"({"phone": [], "ip": [], "shleif": true})",
      "{" + arrays + R"(, "pin": "XYZ1"})",
      "{" + arrays + R"(, "pin": 1234})",
      "{" + arrays + R"(, "period": "4"})",
      "{" + arrays + R"(, "period": 4.5})",
      "{" + arrays + R"(, "e000": 1})",
      "{" + arrays + R"(, "remote": null})",
      "{" + arrays + R"(, "apn": ["internet"]})",
      R"({"phone": [5], "ip": [], "shleif": []})",
      R"({"phone": [], "ip": [], "shleif": [1]})",
      "{" + arrays + ", \"vuser\": true",                     // cut off
      "{\"phone\": [\"\xFF\"], \"ip\": [], \"shleif\": []}",  // not UTF-8
      "{" + arrays + R"(, "pin": "655F046"})",                // an odd digit short of 1234
      "{" + arrays + R"(, "apn": "\"internet\",\"mts,2024\",\"\""})",
      "{" + arrays + R"(, "apn": "\"inter,net\",\"\",\"\""})",
      "{" + arrays + R"(, "apn": "\"internet\",\"u\",\"p\"q\""})",
  };
  TKX41Config c = Loaded(FullImage());
  const std::string before = c.ToJson();
  for (const auto& text : cases) {
    EXPECT_FALSE(c.FromJson(text)) << text;
    EXPECT_EQ(c.ToJson(), before) << text;
  }
  EXPECT_TRUE(c.FromJson("{" + arrays + "}")) << "the base of the cases is itself valid";
}

// A failed FromJson tells the technician why, naming the key to blame; a
// successful one leaves no reason behind.
TEST(KX41, JsonErrorSaysWhyAFileWasRefused) {
  const std::string arrays = R"("phone": ["5"], "ip": [], "shleif": [])";
  const std::pair<std::string, std::string> cases[] = {
      {"not json", "не является JSON"},
      {"[]", "нет объекта JSON"},
      {R"({"ip": [], "shleif": []})", "Обязательный ключ отсутствует (ключ «phone»)"},
      {R"({"phone": [], "ip": {}, "shleif": []})", "Ожидается массив (ключ «ip»)"},
      {"{" + arrays + R"(, "period": "4"})", "Ожидается целое число (ключ «period»)"},
      {"{" + arrays + R"(, "e000": 1})", "Ожидается true или false (ключ «e000»)"},
      {R"({"phone": [5], "ip": [], "shleif": []})", "Ожидается строка (ключ «phone»)"},
      {"{" + arrays + R"(, "pin": "655F046"})", "(ключ «pin»)"},
      {"{" + arrays + R"(, "pin": "XYZ1"})", "'XY' не является шестнадцатеричным числом"},
      {"{" + arrays + R"(, "apn": "\"internet\",\"mts,2024\",\"\""})",
       "Поле «APN пользователь» содержит запятую или кавычку (ключ «apn»)"},
      {"{" + arrays + R"(, "apn": "\"in,ternet\",\"\",\"\""})", "Поле «APN»"},
      {"{" + arrays + R"(, "apn": "\"a\",\"b\",\"c\"\"d\""})", "Поле «APN пароль»"},
  };
  TKX41Config c;
  c.Init(0);
  EXPECT_EQ(c.JsonError(), "");
  for (const auto& [text, reason] : cases) {
    EXPECT_FALSE(c.FromJson(text)) << text;
    // Only a part of the message is looked up, so the wording around it may change, but the reason
    // and any key listed here may not.
    EXPECT_NE(c.JsonError().find(reason), std::string::npos) << text << "\n" << c.JsonError();
  }
  // Runs after a series of failures on the same object, so an old reason would still be there if
  // success did not clear it.
  ASSERT_TRUE(c.FromJson("{" + arrays + R"(, "apn": "\"internet\",\"mts\",\"2024\""})"));
  EXPECT_EQ(c.JsonError(), "");
  EXPECT_EQ(c.Data().Channels.Apn, (TApnTriple{"internet", "mts", "2024"}));
}

// Nesting far beyond any real file is refused before a value is built: a
// recursive copy or destruction of it would run off the stack.
TEST(KX41, DeeplyNestedFileIsRefusedWithoutCrashing) {
  const std::size_t depth = 50000;
  // The brackets are balanced and the rest is valid, so depth is the only ground for refusal. The
  // nesting sits under a key the model does not use, which shows that ignored members are limited
  // too.
  const std::string deep = R"({"phone": [], "ip": [], "shleif": [], "a":)" +
                           std::string(depth, '[') + std::string(depth, ']') + R"(, "b": 0})";
  TKX41Config c = Loaded(FullImage());
  const std::string before = c.ToJson();
  EXPECT_FALSE(c.FromJson(deep));
  EXPECT_NE(c.JsonError().find("Вложенность"), std::string::npos) << c.JsonError();
  EXPECT_EQ(c.ToJson(), before);
}
