// Firmware files: what is read from them, how each block is framed, and what
// stands against sending them to a device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/firmware_file.h"
#include "link/codec.h"

using namespace std::string_literals;

namespace {

// "<fw<#" + length of block and checksum + block + checksum + ">>", for
// blocks short enough for a one-byte length.
std::string ShortFrame(const std::string& block) {
  // The length counts the checksum as well as the block, so the block 01 02 gets the length byte
  // 3. The largest block this serves is 126 bytes, whose length 127 is the last that fits one
  // byte. The s suffix makes the first operand a std::string; a plain literal plus a char would be
  // pointer arithmetic.
  return "<fw<#"s + static_cast<char>(block.size() + 1) + block + static_cast<char>(Crc8(block)) +
         ">>";
}

TEST(FirmwareFile, ReadsVersionsAndBlocksOrNamesTheFirstFault) {
  struct TRow {
    const char* Name;
    std::string Text;
    bool HasVersion;
    std::string Hw, Sw;
    std::vector<std::string> Blocks;
    // When this is set, the loop checks only the problem and that no frame is left; the row's
    // version and blocks are then not compared.
    std::string Problem;  // a part of the expected problem; empty: none
  };
  // Two digits make one byte, so this text decodes to kMaxPayloadLength bytes, which leaves no
  // room for the checksum that the length also counts.
  const std::string tooLong = "<fw<" + std::string(2 * kMaxPayloadLength, 'A') + ">>";
  const std::vector<TRow> rows = {
      {"versions split after the second part, CR LF, other lines ignored",
       "<version<9.10.2.6>>\r\nжурнал\r\n<fwx<00>>\r\n\r\n<fw<0102>>\r\n<fw<aBcD>>",
       true,
       "9.10",
       "2.6",
       {"\x01\x02"s, "\xAB\xCD"s},
       ""},
      {"version after the blocks, and repeated",
       "<fw<00>>\n<version<7.5.12.40>>\n"
       "<version<7.5.12.40>>\n",
       true,
       "7.5",
       "12.40",
       {"\x00"s},
       ""},
      {"no version line", "<fw<FF>>\n", false, "", "", {"\xFF"s}, ""},
      {"text after the end mark", "<fw<10>> trailing\n", false, "", "", {"\x10"s}, ""},
      {"not a hexadecimal digit",
       "<version<9.3.2.6>>\n<fw<0102>>\n<fw<01G2>>\n",
       true,
       "9.3",
       "2.6",
       {},
       "Строка 3 файла прошивки: символ 3 блока"},
      {"odd number of digits",
       "\n<fw<012>>\n",
       false,
       "",
       "",
       {},
       "Строка 2 файла прошивки: нечётное"},
      {"block line without its end",
       "<fw<0102>>\n<fw<0304>\n",
       false,
       "",
       "",
       {},
       "Строка 2 файла прошивки: строка блока не закончена"},
      {"version line without its end",
       "<version<9.3.2.6>\n<fw<00>>\n",
       false,
       "",
       "",
       {},
       "Строка 1 файла прошивки: строка версии неверна"},
      {"version of three parts",
       "<version<9.3.2>>\n<fw<00>>\n",
       false,
       "",
       "",
       {},
       "строка версии неверна"},
      {"version with an empty part",
       "<version<9..2.6>>\n<fw<00>>\n",
       false,
       "",
       "",
       {},
       "строка версии неверна"},
      {"versions that disagree",
       "<version<9.3.2.6>>\n<fw<00>>\n<version<9.3.2.7>>\n",
       false,
       "",
       "",
       {},
       "Строка 3 файла прошивки: вторая строка версии"},
      {"empty block", "<fw<>>\n", false, "", "", {}, "нет ни одного байта"},
      {"block too long for a frame", tooLong, false, "", "", {}, "блок длиннее 16382 байт"},
      {"empty file", "", false, "", "", {}, "нет ни одной строки с блоком"},
      {"no block lines",
       "<version<9.3.2.6>>\nfw<00>>\n <fw<00>>\n",
       false,
       "",
       "",
       {},
       "нет ни одной строки с блоком"},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const TFirmwareFile file = ReadFirmwareFile(row.Text);
    if (!row.Problem.empty()) {
      EXPECT_NE(file.Problem.find(row.Problem), std::string::npos) << file.Problem;
      EXPECT_TRUE(file.Frames.empty());  // nothing of a faulty file is ever sent
      continue;
    }
    EXPECT_EQ(file.Problem, "");
    EXPECT_EQ(file.HasVersion, row.HasVersion);
    EXPECT_EQ(file.Hw, row.Hw);
    EXPECT_EQ(file.Sw, row.Sw);
    std::vector<std::string> frames;
    for (const std::string& block : row.Blocks) frames.push_back(ShortFrame(block));
    // Comparing the whole lists checks the number and the order of the frames as well as their
    // bytes.
    EXPECT_EQ(file.Frames, frames);
  }
}

// Blocks of 127 bytes and more need the two-byte length: 200 bytes give
// 201 = C9 01. The longest block the format carries is taken.
TEST(FirmwareFile, LongBlocksCarryTheTwoByteLength) {
  struct TRow {
    std::size_t Bytes;
    std::string Prefix;
  };
  // The length is the block size plus one, written seven bits at a time, lowest first, with the
  // high bit set while another byte follows. 126 gives 127 = 7F; 127 gives 128, whose low seven
  // bits are 0, hence 80 01; 16382 gives 16383 = FF 7F, the largest two such bytes can hold.
  const TRow rows[] = {{126, "\x7F"}, {127, "\x80\x01"}, {200, "\xC9\x01"}, {16382, "\xFF\x7F"}};
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Bytes);
    std::string block;
    // The cast keeps the low eight bits. As 7 is odd, the pattern runs through all 256 byte values
    // before it repeats, so a lost or shifted byte changes the frame.
    for (std::size_t i = 0; i < row.Bytes; ++i) block.push_back(static_cast<char>(i * 7 + 3));
    const TFirmwareFile file = ReadFirmwareFile("<fw<" + HexEncode(block) + ">>\n");
    ASSERT_EQ(file.Problem, "");
    // Stops the row here, since the next line indexes the first frame.
    ASSERT_EQ(file.Frames.size(), 1u);
    EXPECT_EQ(file.Frames[0], "<fw<#" + row.Prefix + block + static_cast<char>(Crc8(block)) + ">>");
  }
}

TEST(FirmwareFile, RefusalNamesWhatStandsAgainstSending) {
  TFirmwareFile forKX41 = ReadFirmwareFile("<version<9.3.2.6>>\n<fw<01>>\n<fw<02>>\n<fw<03>>\n");
  ASSERT_EQ(forKX41.Problem, "");
  TFirmwareFile versionless = forKX41;
  versionless.HasVersion = false;
  versionless.Hw.clear();
  versionless.Sw.clear();
  // A file that is both for another device and faulty.
  TFirmwareFile faultyForOther = ReadFirmwareFile("<version<9.10.2.6>>\n<fw<0>>\n");
  // Without a real fault in this file, its row below would pass on the hardware mismatch alone and
  // prove nothing about which is named first.
  ASSERT_FALSE(faultyForOther.Problem.empty());
  TFirmwareFile faultyForThis = ReadFirmwareFile("<version<9.3.2.6>>\n<fw<0>>\n");
  struct TRow {
    const char* Name;
    // A reference, so the files above must outlive the rows.
    const TFirmwareFile& File;
    std::string DeviceHw;
    // The frames must fit in Free minus Reserved: 5 - 2 = 3 takes the three blocks, 4 - 2 leaves
    // only 2. With 1 free and 2 reserved the answer must be 0, not the huge number an unsigned
    // subtraction would wrap to.
    std::size_t Free, Reserved;
    std::string Refusal;  // a part of it; empty: none
  };
  const std::vector<TRow> rows = {
      {"fits exactly", forKX41, "9.3", 5, 2, ""},
      {"other hardware", forKX41, "9.10", 5, 2, kFirmwareOtherDevice},
      {"other hardware is named before the file's fault", faultyForOther, "9.3", 5, 2,
       kFirmwareOtherDevice},
      {"the fault of a file for this hardware", faultyForThis, "9.3", 5, 2,
       "нечётное число шестнадцатеричных цифр"},
      {"one frame too many", forKX41, "9.3", 4, 2,
       "Файл прошивки содержит 3 блоков, а в очереди команд есть место только для 2."},
      {"reserved beyond the free places", forKX41, "9.3", 1, 2, "место только для 0."},
      {"a file without a version fits any device", versionless, "7.5", 5, 2, ""},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    const std::string refusal = FirmwareFileRefusal(row.File, row.DeviceHw, row.Free, row.Reserved);
    // An empty part needs its own branch, because find matches an empty string in any text and
    // would accept every refusal.
    if (row.Refusal.empty()) {
      EXPECT_EQ(refusal, "");
    } else {
      EXPECT_NE(refusal.find(row.Refusal), std::string::npos) << refusal;
    }
  }
}

}  // namespace
