// A series' numbers: which member numbers the devices, how it counts, and
// that a number given before is never proposed again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "session/series.h"

namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(TW_FIXTURES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const TSeriesNumber kText{"id", false};
const TSeriesNumber kHex{"id", true};

TEST(SeriesNumbers, TheMemberIsFoundAndShownAsTheWindowShowsIt) {
  struct TRow {
    const char* File;
    const char* Key;  // none: the model's file has no number
    bool Hex;
    const char* Shown;
  };
  const TRow rows[] = {
      {"kx21_full.cfg", nullptr, false, ""},    {"kx41_full.cfg", nullptr, false, ""},
      {"kx22_full.cfg", "objectid", false, ""},  // "Объект7": a text, no number to count from
      {"kx44_full.cfg", "id", false, "654321"}, {"kx81_full.cfg", "id", true, "BEEF"},  // 48879
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.File);
    const std::string text = Fixture(row.File);
    ASSERT_FALSE(text.empty());
    const std::optional<TSeriesNumber> number = SeriesNumberOf(text);
    ASSERT_EQ(number.has_value(), row.Key != nullptr);
    if (!number) continue;
    EXPECT_EQ(number->Key, row.Key);
    EXPECT_EQ(number->Hex, row.Hex);
    EXPECT_EQ(SeriesShownValue(text, *number), row.Shown);
  }
}

TEST(SeriesNumbers, CountKeepingTheirDigitsAndSkipNumbersGivenBefore) {
  struct TRow {
    TSeriesNumber Number;
    const char* Shown;
    const char* Next;
    const char* File;  // the member's value in the file
  };
  const TRow rows[] = {
      {kText, "000101", "000102", "000101"}, {kText, "0099", "0100", "0099"},
      {kText, "999", "1000", "999"},         {kHex, "00FF", "0100", "255"},
      {kHex, "1234", "1235", "4660"},        {kHex, "BEEF", "BEF0", "48879"},
      {kHex, "FFFF", "10000", "65535"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Shown);
    EXPECT_TRUE(IsSeriesNumber(row.Shown, row.Number));
    EXPECT_EQ(NextSeriesNumber(row.Shown, row.Number), row.Next);
    EXPECT_EQ(SeriesFileValue(row.Shown, row.Number), row.File);
  }
  for (const char* bad : {"", "12a", "1 2", "-1", "1234567890123456"})
    EXPECT_FALSE(IsSeriesNumber(bad, kText)) << bad;
  EXPECT_FALSE(IsSeriesNumber("12G4", kHex));
  EXPECT_TRUE(IsSeriesNumber("12ab", kHex));

  // The register keeps file values: a hexadecimal 1235 is 4661 there.
  const std::set<std::string> used = {"000102", "000103", "000105", "4661"};
  EXPECT_EQ(UnusedSeriesNumber("000101", kText, used), "000101");
  EXPECT_EQ(UnusedSeriesNumber("000102", kText, used), "000104");
  EXPECT_EQ(UnusedSeriesNumber("1235", kHex, used), "1236");
  // GIDs: twelve hexadecimal digits, never all zero, counted the same way.
  EXPECT_TRUE(IsSeriesGid("030B00000001"));
  for (const char* bad : {"000000000000", "030B0000001", "030B000000010", "030G00000001"})
    EXPECT_FALSE(IsSeriesGid(bad)) << bad;
  EXPECT_EQ(UnusedSeriesGid("030b0000000f", {"030B0000000F", "030B00000010"}), "030B00000011");
  EXPECT_EQ(UnusedSeriesGid("FFFFFFFFFFFF", {"FFFFFFFFFFFF"}), "");  // run out

  TSeriesPlan plan;
  plan.Number = kText;
  plan.First = "000102";
  TSeries series(plan, used);
  EXPECT_EQ(series.NextNumber(), "000104");
  EXPECT_TRUE(series.SetNext("000105"));
  EXPECT_EQ(series.NextNumber(), "000106");
  EXPECT_FALSE(series.SetNext("abc"));
}

}  // namespace
