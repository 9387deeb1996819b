// The KX-43 model and its KX-44 flavour: image shapes by variant, the
// switchable counts, the entry-zone table, addresses with ports, the file
// members and the rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "editors/kx4x/kx43_config.h"
#include "model_test_support.h"

using namespace std::string_literals;

namespace {

using TFl = TKX43Flavour;
using TCt = TKX43Control;

// The flavour is fixed at construction and the variant comes with Init. Both are needed to know
// the image length and the rows shown.
TKX43Config Made(TFl flavour, int variant) {
  TKX43Config c(flavour);
  c.Init(variant);
  return c;
}

// Every setting away from its default (and inside its range).
void Fill(TKX43Data& d) {
  d.Pin = "1234";
  d.Remote = d.Gprs = true;
  // Variants without a voice switch force this on, so true is the value that fits them as well as
  // those with a switch.
  d.Voice = true;
  d.AutoRestore = true;
  d.AutoRestoreTime = 7;
  d.HideOut = true;
  d.HideOutTime = 45;
  d.DscAddress = true;
  d.DscAddressValue = 6;
  d.OpenDoorGroup1 = 12;
  d.OpenDoorGroup2 = 64;
  d.Line1 = false;
  d.Tamper = d.Power = true;
  d.Channels.Period = 9;
  d.Channels.Try = 5;
  d.Channels.VUser = d.Channels.E000 = false;
  d.Channels.Phone = {"+380501234567", "0501234567", "", "1"};
  d.Channels.GprsPeriod = 77;
  d.Channels.GprsTry = 4;
  d.GprsPublicTCP = true;
  d.GprsObjectId = "654321";
  d.Channels.Ip = {"10.0.0.1", "192.168.1.254"};
  d.Channels.Port = {"5000", "65535"};
  d.Channels.Apn = {"internet", "user", "pass"};
}

// The members text has to begin with a comma, because it follows the last required array. An empty
// text gives the smallest valid file.
std::string FileWith(const std::string& members) {
  return R"({"phone": [], "ip": [], "shleif": [])" + members + "}";
}

struct TShape {
  TFl Flavour;
  int Variant;
  std::size_t Size;
  bool VoiceAfterInit;  // ticked by Init (forced, or the KX-43's default)
};

// The length tells which options an image can hold: 170 bytes end before the DSC address at 171,
// 190 bytes reach the end of the entry-zone table, and 192 bytes add the voice byte at 190.
constexpr TShape kShapes[] = {
    {TFl::KX43, 0, 170, true}, {TFl::KX43, 1, 190, true},  {TFl::KX43, 2, 190, true},
    {TFl::KX43, 3, 192, true}, {TFl::KX43, 20, 190, true}, {TFl::KX43, 21, 192, true},
    {TFl::KX44, 2, 190, true}, {TFl::KX44, 3, 192, false},
};

std::string Name(const TShape& s) {
  return (s.Flavour == TFl::KX43 ? "KX-43 v"s : "KX-44 v"s) + std::to_string(s.Variant);
}

}  // namespace

TEST(KX43, EachVariantHasItsImageLengthAndRoundTrips) {
  for (const TShape& s : kShapes) {
    SCOPED_TRACE(Name(s));
    TKX43Config c = Made(s.Flavour, s.Variant);
    EXPECT_EQ(c.ImageSize(), s.Size);
    EXPECT_EQ(c.Data().Voice, s.VoiceAfterInit);
    EXPECT_EQ(c.ToDevice().size(), s.Size);

    Fill(c.Data());
    const std::string image = c.ToDevice();
    const std::string json = c.ToJson();
    EXPECT_EQ(c.ToJson(), json);

    TKX43Config fromImage = Made(s.Flavour, s.Variant);
    fromImage.FromDevice(image);
    // Images are compared here instead of Data, because a 170-byte image has no room for the DSC,
    // hide-out and entry-zone settings and they do not come back from it.
    EXPECT_EQ(fromImage.ToDevice(), image);

    TKX43Config fromFile = Made(s.Flavour, s.Variant);
    if (s.Variant < 1 || s.Variant > 3) {  // files do not set the DSC row here
      fromFile.Data().DscAddress = c.Data().DscAddress;
      fromFile.Data().DscAddressValue = c.Data().DscAddressValue;
    }
    ASSERT_TRUE(fromFile.FromJson(json)) << fromFile.JsonError();
    // A file carries every setting Fill changes, even those the variant's image lacks, so here the
    // whole Data can be compared once the DSC row is preset.
    EXPECT_EQ(fromFile.Data(), c.Data());
    EXPECT_EQ(fromFile.ToJson(), json);
    EXPECT_EQ(fromFile.ToDevice(), image);

    EXPECT_THROW(fromImage.FromDevice(image.substr(0, s.Size - 1)), TImageTooShort);
  }
}

TEST(KX43, ImageLayoutIsPinned) {
  // Variant 3 has the longest image, so the voice byte can be checked as well.
  TKX43Config c = Made(TFl::KX43, 3);
  Fill(c.Data());
  c.Data().Channels.Ip[1] = "";
  // A port that is not a number is written as the default 3030, which is 0x0BD6 and so D6 0B in
  // the image.
  c.Data().Channels.Port[1] = "no";
  const std::string image = c.ToDevice();

  EXPECT_EQ(image.substr(0, 5), "1234\0"s);
  EXPECT_EQ(Byte(image, 6), 5u);
  EXPECT_EQ(image.substr(7, 14), "+380501234567\0"s);
  EXPECT_EQ(Byte(image, 72), 9u);
  EXPECT_EQ(image.substr(74, 25), "\"internet\",\"user\",\"pass\"\0"s);
  EXPECT_EQ(image.substr(124, 6), "\x0A\x00\x00\x01\x88\x13"s);
  EXPECT_EQ(image.substr(130, 6), "\x00\x00\x00\x00\xD6\x0B"s);  // empty address, port 3030
  // The KX-42 has its third server in these six bytes. This model has two servers and writes
  // zeros.
  EXPECT_EQ(image.substr(136, 6), std::string(6, '\0'));
  // The byte at 143 is the GPRS attempts, 144 and 145 the GPRS period with the low byte first, and
  // 152 the auto-restore time.
  const unsigned flags[] = {0, 4, 77, 0, 1, 1, 0, 0, 1, 1, 7, 1};  // 142 to 153
  for (std::size_t i = 0; i < std::size(flags); ++i) EXPECT_EQ(Byte(image, 142 + i), flags[i]) << i;
  EXPECT_EQ(image.substr(154, 7), "654321\0"s);
  EXPECT_EQ(Byte(image, 171), 6u);
  EXPECT_EQ(image.substr(172, 2), "\x2D\x00"s);
  // The table is made of pairs, group number then delay: group 1 with 12, group 2 with 64, which
  // is 0x40.
  EXPECT_EQ(image.substr(174, 4), "\x01\x0C\x02\x40"s);
  EXPECT_EQ(Byte(image, 190), 1u);
}

TEST(KX43, EntryZoneTableIsWrittenFreshWhateverWasRead) {
  for (const TShape& s : kShapes) {
    if (s.Size == 170) continue;
    SCOPED_TRACE(Name(s));
    std::string image(s.Size, '\0');
    // Every byte of the table is 9, the group numbers included, so the delays must be taken by
    // position: no pair is marked as group 1 or 2.
    for (std::size_t i = 174; i < 190; ++i) image[i] = '\x09';
    TKX43Config c = Made(s.Flavour, s.Variant);
    c.FromDevice(image);
    EXPECT_EQ(c.Data().OpenDoorGroup1, 9);
    EXPECT_EQ(c.Data().OpenDoorGroup2, 9);
    const std::string out = c.ToDevice();
    EXPECT_EQ(out.substr(174, 4), "\x01\x09\x02\x09"s);
    // The rest of the table is cleared, so entries for further groups stored in a device do not
    // survive a read and a write.
    EXPECT_EQ(out.substr(178, 12), std::string(12, '\0'));
  }
}

TEST(KX43, ShortImageReadsTheLaterOptionsAsOff) {
  TKX43Config c = Made(TFl::KX43, 0);
  // The model is filled first so that values left over from before the read would show. Hide-out
  // time must go from 45 to 30 and the entry delays to 0.
  Fill(c.Data());
  // Cleared by hand to show that reading an image in this variant puts the forced voice tick back.
  c.Data().Voice = false;
  c.FromDevice(std::string(170, '\0'));
  EXPECT_FALSE(c.Data().DscAddress);
  EXPECT_FALSE(c.Data().HideOut);
  EXPECT_EQ(c.Data().HideOutTime, 30);
  EXPECT_EQ(c.Data().OpenDoorGroup1, 0);
  EXPECT_EQ(c.Data().OpenDoorGroup2, 0);
  EXPECT_TRUE(c.Data().Voice);
}

TEST(KX43, SwitchableCountsReadFromImageAndFile) {
  std::string image(190, '\0');
  image[152] = 5;
  // 600 is 0x0258, stored low byte first as 58 02. It is also the upper limit, to which the 1000
  // in the file below is clamped.
  image[172] = '\x58';  // 600
  image[173] = '\x02';
  TKX43Config c = Made(TFl::KX43, 2);
  c.FromDevice(image);
  EXPECT_TRUE(c.Data().AutoRestore);
  EXPECT_EQ(c.Data().AutoRestoreTime, 5);
  EXPECT_TRUE(c.Data().HideOut);
  EXPECT_EQ(c.Data().HideOutTime, 600);
  EXPECT_FALSE(c.Data().DscAddress);
  EXPECT_EQ(c.Data().DscAddressValue, 1);  // 0 shows as the minimum
  EXPECT_TRUE(c.Enabled(TCt::AutoRestoreTime));
  EXPECT_FALSE(c.Enabled(TCt::DscAddressValue));

  ASSERT_TRUE(c.FromJson(FileWith(R"(, "autorestore": 0, "hideout": 1000)")));
  EXPECT_FALSE(c.Data().AutoRestore);
  // A 0 from a file takes the count down to 2 here, while the KX-42 keeps the count it had.
  EXPECT_EQ(c.Data().AutoRestoreTime, 2);
  EXPECT_FALSE(c.Enabled(TCt::AutoRestoreTime));
  EXPECT_TRUE(c.Data().HideOut);
  EXPECT_EQ(c.Data().HideOutTime, 600);
  const auto j = nlohmann::json::parse(c.ToJson());
  EXPECT_EQ(j["autorestore"], 0);
  EXPECT_EQ(j["hideout"], 600);
}

TEST(KX43, DscAddressIsReadFromFilesOnlyInVariantsWithTheRow) {
  struct TCase {
    TFl Flavour;
    int Variant;
    bool Read;
  };
  // Outside variants 1 to 3 the member is skipped without an error, and the values stay as Init
  // set them: clear, with 1.
  const TCase cases[] = {{TFl::KX43, 0, false}, {TFl::KX43, 1, true},   {TFl::KX43, 2, true},
                         {TFl::KX43, 3, true},  {TFl::KX43, 20, false}, {TFl::KX43, 21, false},
                         {TFl::KX44, 2, true},  {TFl::KX44, 3, true}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Variant);
    TKX43Config c = Made(k.Flavour, k.Variant);
    ASSERT_TRUE(c.FromJson(FileWith(R"(, "dscaddress": 5)")));
    EXPECT_EQ(c.Data().DscAddress, k.Read);
    EXPECT_EQ(c.Data().DscAddressValue, k.Read ? 5 : 1);
    // Written in every variant, so a file keeps it.
    EXPECT_EQ(nlohmann::json::parse(c.ToJson())["dscaddress"], k.Read ? 5 : 0);
  }
  TKX43Config c = Made(TFl::KX43, 2);
  c.Data().DscAddressValue = 7;
  ASSERT_TRUE(c.FromJson(FileWith(R"(, "dscaddress": 0)")));
  EXPECT_FALSE(c.Data().DscAddress);
  // A 0 in a file clears the tick but keeps the 7. A 0 in an image is different: there the value
  // falls to 1.
  EXPECT_EQ(c.Data().DscAddressValue, 7);
}

TEST(KX43, AddressesInFilesSplitAtTheColon) {
  TKX43Config c = Made(TFl::KX43, 1);
  // The first address has no colon and gets port 3030. The second has nothing before the colon, so
  // the address is empty and the port is kept. Both are written back with a colon and a port.
  ASSERT_TRUE(c.FromJson(R"({"phone": [], "ip": ["10.0.0.1", ":3030"], "shleif": []})"));
  EXPECT_EQ(c.Data().Channels.Ip[0], "10.0.0.1");
  EXPECT_EQ(c.Data().Channels.Port[0], "3030");
  EXPECT_EQ(c.Data().Channels.Ip[1], "");
  EXPECT_EQ(c.Data().Channels.Port[1], "3030");
  const auto ip = nlohmann::json::parse(c.ToJson())["ip"];
  EXPECT_EQ(ip[0], "10.0.0.1:3030");
  EXPECT_EQ(ip[1], ":3030");
}

TEST(KX43, ObjectNumberKeepsSixCharacters) {
  TKX43Config c = Made(TFl::KX43, 3);
  // An overlong object number is cut to six characters without an error, unlike phone numbers and
  // APN texts, for which ToDevice throws.
  ASSERT_TRUE(c.FromJson(FileWith(R"(, "id": "12345678")")));
  EXPECT_EQ(c.Data().GprsObjectId, "123456");
  EXPECT_EQ(nlohmann::json::parse(c.ToJson())["id"], "123456");

  std::string image(192, '\0');
  // Eight digits are put where only six are kept. The two extra ones are dropped on reading, and
  // the NUL follows the sixth digit when the image is written.
  image.replace(154, 9, "87654321\0"s);
  c.FromDevice(image);
  EXPECT_EQ(c.Data().GprsObjectId, "876543");
  EXPECT_EQ(c.ToDevice().substr(154, 7), "876543\0"s);
  // What the edit takes as typed: KX4xFrames.Kx43Switches.
}

TEST(KX43, OptionSwitchesResetTheirValues) {
  TKX43Config c = Made(TFl::KX43, 2);
  for (const bool on : {true, false}) {
    c.Data().HideOut = on;
    c.Data().HideOutTime = 45;
    // The caller changes the tick itself and then calls the click method, which sets the default
    // whichever way the tick went: 300 for hide-out and 4 for the DSC address. A value typed
    // earlier is lost.
    c.HideOutClick();
    EXPECT_EQ(c.Data().HideOutTime, 300);
    c.Data().DscAddress = on;
    c.Data().DscAddressValue = 8;
    c.DscAddressClick();
    EXPECT_EQ(c.Data().DscAddressValue, 4);
  }
  c.Data().AutoRestoreTime = 9;  // the auto-restore switch resets nothing
  c.Data().AutoRestore = true;
  EXPECT_EQ(c.Data().AutoRestoreTime, 9);
}

TEST(KX43, VoiceIsForcedOnOnlyWhereTheDeviceHasNoSwitch) {
  for (const TShape& s : kShapes) {
    SCOPED_TRACE(Name(s));
    TKX43Config c = Made(s.Flavour, s.Variant);
    // Variants 0, 1, 2 and 20 have no voice switch, so VoiceClick restores the tick there. In 3
    // and 21 the cleared tick stays and the voice settings are disabled with it.
    const bool forced = s.Variant < 3 || s.Variant == 20;
    c.Data().Voice = false;
    c.VoiceClick();
    EXPECT_EQ(c.Data().Voice, forced);
    EXPECT_EQ(c.Enabled(TCt::VoiceSettings), forced);
    EXPECT_EQ(c.Enabled(TCt::VUserE000), forced);
    // Disabled settings are still written.
    c.Data().Channels.Period = 11;
    EXPECT_EQ(Byte(c.ToDevice(), 72), 11u);
  }
}

TEST(KX43, KX44KeepsTheVoiceByteOnlyInVariant3) {
  TKX43Config v3 = Made(TFl::KX44, 3);
  EXPECT_FALSE(v3.Data().Voice);
  EXPECT_EQ(Byte(v3.ToDevice(), 190), 0u);
  std::string image(192, '\0');
  image[190] = 1;
  v3.FromDevice(image);
  EXPECT_TRUE(v3.Data().Voice);
  // The user cannot change the tick in this flavour, yet the byte read from the device is kept and
  // written back, so saving does not switch voice off.
  EXPECT_FALSE(v3.Enabled(TCt::Voice));
  EXPECT_EQ(Byte(v3.ToDevice(), 190), 1u);

  TKX43Config v2 = Made(TFl::KX44, 2);
  // The first 190 bytes stop just before the voice byte, so the tick cannot come from the image;
  // variant 2 forces it on.
  v2.FromDevice(image.substr(0, 190));
  EXPECT_TRUE(v2.Data().Voice);
  EXPECT_EQ(v2.ToDevice().size(), 190u);
}

TEST(KX43, VariantsShowTheirRows) {
  struct TCase {
    TFl Flavour;
    int Variant;
    // Visibility and enabling are separate. The KX-44 in variant 3 shows the voice switch but does
    // not let it be changed, so Voice is true there and VoiceEditable false.
    bool Dsc, OpenDoor, HideOut, Voice, Basic, Internet, VoiceEditable;
  };
  const TCase cases[] = {
      {TFl::KX43, 0, false, false, false, false, true, true, true},
      {TFl::KX43, 1, true, true, false, false, true, true, true},
      {TFl::KX43, 2, true, false, true, false, true, true, true},
      {TFl::KX43, 3, true, false, true, true, true, true, true},
      {TFl::KX43, 20, false, false, false, false, false, true, true},
      {TFl::KX43, 21, false, false, false, true, false, true, true},
      {TFl::KX44, 2, true, false, true, false, true, false, false},
      {TFl::KX44, 3, true, false, true, true, true, false, false},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Variant);
    const TKX43Config c = Made(k.Flavour, k.Variant);
    EXPECT_EQ(c.Visible(TCt::DscRow), k.Dsc);
    EXPECT_EQ(c.Visible(TCt::OpenDoorRows), k.OpenDoor);
    EXPECT_EQ(c.Visible(TCt::HideOutRow), k.HideOut);
    EXPECT_EQ(c.Visible(TCt::Voice), k.Voice);
    // One column serves two controls: the user's number with E000 and the auto-restore row are
    // shown or hidden together, and only variants 20 and 21 hide them.
    EXPECT_EQ(c.Visible(TCt::VUserE000), k.Basic);
    EXPECT_EQ(c.Visible(TCt::AutoRestoreRow), k.Basic);
    EXPECT_EQ(c.Visible(TCt::Internet), k.Internet);
    EXPECT_EQ(c.Visible(TCt::ObjectId), k.Internet);
    EXPECT_EQ(c.Enabled(TCt::VoiceGroup), k.VoiceEditable);
    EXPECT_EQ(c.Enabled(TCt::Voice), k.VoiceEditable);
  }
}

TEST(KX43, GprsRuleGovernsInternetAndObjectNumber) {
  TKX43Config c = Made(TFl::KX43, 3);
  // The controls form a chain: Internet needs Gprs, and the object number needs both Gprs and the
  // Internet tick. The file ticks internet while guse is off, so everything below Gprs is disabled
  // but the tick is remembered.
  ASSERT_TRUE(c.FromJson(FileWith(R"(, "internet": true, "guse": false)")));
  EXPECT_FALSE(c.Enabled(TCt::Internet));
  EXPECT_FALSE(c.Enabled(TCt::ObjectId));
  EXPECT_FALSE(c.Enabled(TCt::GprsSettings));
  c.Data().Gprs = true;
  EXPECT_TRUE(c.Enabled(TCt::Internet));
  EXPECT_TRUE(c.Enabled(TCt::ObjectId));
  // With Gprs still on, clearing this tick alone is enough to disable the object number.
  c.Data().GprsPublicTCP = false;
  EXPECT_FALSE(c.Enabled(TCt::ObjectId));
}

TEST(KX43, FilesWithoutTheArraysOrWithOverlongTextsAreRefused) {
  TKX43Config c = Made(TFl::KX43, 2);
  const TKX43Data before = c.Data();
  EXPECT_FALSE(c.FromJson(R"({"phone": [], "ip": []})"));
  EXPECT_FALSE(c.FromJson("not json"));
  // One comparison after both refusals is enough, since a change made by either would still be
  // there.
  EXPECT_EQ(c.Data(), before);
  EXPECT_FALSE(c.JsonError().empty());

  c.Data().Channels.Phone[2] = std::string(16, '1');
  ExpectTooLong(c, "Телефон ПЦН 3", 15);
}
