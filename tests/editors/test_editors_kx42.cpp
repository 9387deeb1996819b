// The KX-42 model: its 154-byte image, the auto-restore byte by variant, the
// third server, the file members and the rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "editors/kx4x/kx42_config.h"
#include "model_test_support.h"

using namespace std::string_literals;

namespace {

// The variant is given to Init, not to the constructor, and decides what the auto-restore byte and
// the file member mean.
TKX42Config Made(int variant) {
  TKX42Config c;
  c.Init(variant);
  return c;
}

void Fill(TKX42Data& d) {
  d.Pin = "4321";
  d.Remote = d.Gprs = true;
  d.Line1 = false;
  d.Tamper = d.Power = true;
  d.AutoRestore = true;
  d.AutoRestoreTime = 15;
  d.Channels.Period = 24;
  d.Channels.Try = 2;
  d.Channels.VUser = d.Channels.E000 = false;
  // The empty second number shows that a gap keeps its place and the later phones do not move up.
  d.Channels.Phone = {"+380501234567", "", "0501234567", "7"};
  d.Channels.GprsPeriod = 0;
  d.Channels.GprsTry = 5;
  d.Channels.Apn = {"apn", "", "secret"};
  // Addresses and ports are stored as binary, so only texts in their plain form, without spaces or
  // leading zeros, come back the same.
  d.Channels.Ip = {"10.0.0.1", "1.2.3.4", "8.8.4.4"};
  d.Channels.Port = {"5000", "1", "65535"};
}

}  // namespace

TEST(KX42, EveryVariantRoundTrips) {
  for (const int variant : {0, 1, 2, 3}) {
    SCOPED_TRACE(variant);
    TKX42Config c = Made(variant);
    EXPECT_EQ(c.ToDevice().size(), 154u);
    Fill(c.Data());
    if (variant == 0) {  // the device has no such option: its image keeps neither
      c.Data().AutoRestore = false;
      // 10 is the value Init gives. The whole Data is compared below, so a count the image cannot
      // carry has to match the fresh model.
      c.Data().AutoRestoreTime = 10;
    }
    const std::string image = c.ToDevice();
    const std::string json = c.ToJson();
    EXPECT_EQ(c.ToJson(), json);

    TKX42Config fromImage = Made(variant);
    fromImage.FromDevice(image);
    EXPECT_EQ(fromImage.Data(), c.Data());
    EXPECT_EQ(fromImage.ToDevice(), image);

    TKX42Config fromFile = Made(variant);
    fromFile.Data().AutoRestore = c.Data().AutoRestore;  // files set it in variant 1 only
    fromFile.Data().AutoRestoreTime = c.Data().AutoRestoreTime;
    ASSERT_TRUE(fromFile.FromJson(json)) << fromFile.JsonError();
    EXPECT_EQ(fromFile.Data(), c.Data());
    EXPECT_EQ(fromFile.ToJson(), json);
  }
}

TEST(KX42, ImageLayoutIsPinned) {
  TKX42Config c = Made(1);
  Fill(c.Data());
  const std::string image = c.ToDevice();
  EXPECT_EQ(image.substr(0, 5), "4321\0"s);
  EXPECT_EQ(Byte(image, 6), 2u);
  EXPECT_EQ(image.substr(39, 11), "0501234567\0"s);
  EXPECT_EQ(Byte(image, 72), 24u);
  // The APN field starts at 74 here, one byte earlier than in the KX-41. The empty user keeps its
  // pair of quotes, so the password stays third.
  EXPECT_EQ(image.substr(74, 18), "\"apn\",\"\",\"secret\"\0"s);
  // Each server takes six bytes: four address bytes in reading order, then the port with its low
  // byte first. Port 5000 is 0x1388 and appears as 88 13.
  EXPECT_EQ(image.substr(124, 18),
            "\x0A\x00\x00\x01\x88\x13\x01\x02\x03\x04\x01\x00\x08\x08\x04\x04\xFF\xFF"s);
  const unsigned tail[] = {0, 5, 0, 0, 1, 1, 0, 1, 0, 1, 1, 15};  // 142 to 153
  for (std::size_t i = 0; i < std::size(tail); ++i) EXPECT_EQ(Byte(image, 142 + i), tail[i]) << i;
}

TEST(KX42, AutoRestoreByteOnlyWhereTheDeviceHasTheOption) {
  struct TCase {
    int Variant;
    unsigned char Byte153;
    bool Ticked;
    int Time;
    unsigned Written;
  };
  // One byte carries both the tick and the count. In variant 1 a 7 means ticked with 7, and a 0
  // means clear, with the count left at the 10 from Init. Writing a clear option gives 0 whatever
  // the count is.
  const TCase cases[] = {
      {0, 7, false, 10, 0},  // whatever the image holds
      {1, 7, true, 7, 7},
      {1, 0, false, 10, 0},  // a 0 keeps the spin box's value
      {2, 9, true, 9, 9},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Variant);
    std::string image(154, '\0');
    image[153] = static_cast<char>(k.Byte153);
    TKX42Config c = Made(k.Variant);
    c.FromDevice(image);
    EXPECT_EQ(c.Data().AutoRestore, k.Ticked);
    EXPECT_EQ(c.Data().AutoRestoreTime, k.Time);
    EXPECT_EQ(c.Enabled(TKX42Control::AutoRestoreTime), k.Ticked);
    EXPECT_EQ(c.Visible(TKX42Control::AutoRestoreRow), k.Variant > 0);
    EXPECT_EQ(Byte(c.ToDevice(), 153), k.Written);
  }
  TKX42Config c = Made(1);
  c.FromDevice(std::string(154, '\0'));
  c.Data().AutoRestore = true;  // ticking it changes nothing else
  EXPECT_EQ(Byte(c.ToDevice(), 153), 10u);
}

TEST(KX42, AutoRestoreIsReadFromFilesInVariant1Only) {
  // The file holds 12, which differs from Init's 10, so the count alone tells whether the member
  // was used or skipped. Skipping it is not an error: FromJson still returns true.
  const std::string file =
      R"({"phone": [], "ip": [], "shleif": [true], "autorestore": 12, "versionhw": "9.3"})";
  for (const int variant : {0, 1, 2, 3}) {
    SCOPED_TRACE(variant);
    TKX42Config c = Made(variant);
    ASSERT_TRUE(c.FromJson(file));
    EXPECT_EQ(c.Data().AutoRestore, variant == 1);
    EXPECT_EQ(c.Data().AutoRestoreTime, variant == 1 ? 12 : 10);
    EXPECT_TRUE(c.Data().Line1);
    EXPECT_FALSE(c.Data().Line2);  // one element leaves loop 2 clear
  }
  TKX42Config c = Made(1);
  c.Data().AutoRestoreTime = 17;
  // A 0 in the file clears the tick and keeps the count, here 17. The count is then missing from
  // the next file, which again holds only 0.
  ASSERT_TRUE(c.FromJson(R"({"phone": [], "ip": [], "shleif": [], "autorestore": 0})"));
  EXPECT_FALSE(c.Data().AutoRestore);
  EXPECT_EQ(c.Data().AutoRestoreTime, 17);
  EXPECT_EQ(nlohmann::json::parse(c.ToJson())["autorestore"], 0);
}

TEST(KX42, ThirdServerPassesThroughButCannotBeTyped) {
  std::string image(154, '\0');
  image.replace(136, 6, "\xC0\xA8\x01\x02\x39\x30"s);
  TKX42Config c = Made(0);
  c.FromDevice(image);
  EXPECT_EQ(c.Data().Channels.Ip[2], "192.168.1.2");
  EXPECT_EQ(c.Data().Channels.Port[2], "12345");
  EXPECT_EQ(c.ToDevice().substr(136, 6), image.substr(136, 6));
  EXPECT_EQ(nlohmann::json::parse(c.ToJson())["ip"][2], "192.168.1.2:12345");
  // Disabling the control does not blank the data: the server must come through both image and
  // file so that saving a configuration does not erase it on the device.
  EXPECT_FALSE(c.Enabled(TKX42Control::Server3));

  TKX42Config fromFile = Made(0);
  ASSERT_TRUE(fromFile.FromJson(c.ToJson()));
  EXPECT_EQ(fromFile.ToDevice().substr(136, 6), image.substr(136, 6));
}

TEST(KX42, GprsRuleAndRefusals) {
  TKX42Config c = Made(1);
  // The file has its own member for the tick, so Gprs can be on with no APN at all, unlike in the
  // KX-41.
  ASSERT_TRUE(c.FromJson(R"({"phone": [], "ip": [], "shleif": [], "guse": true})"));
  EXPECT_TRUE(c.Enabled(TKX42Control::GprsSettings));
  c.Data().Gprs = false;
  EXPECT_FALSE(c.Enabled(TKX42Control::GprsSettings));

  const TKX42Data before = c.Data();
  EXPECT_FALSE(c.FromJson(R"({"phone": [], "ip": []})"));
  EXPECT_EQ(c.Data(), before);
  EXPECT_THROW(c.FromDevice(std::string(153, '\0')), TImageTooShort);

  // Gprs is clear at this point and the length is still checked, so an overlong APN is refused
  // even while its controls are disabled.
  c.Data().Channels.Apn.Apn = std::string(50, 'a');
  ExpectTooLong(c, "APN, пользователь и пароль", 49);
}
