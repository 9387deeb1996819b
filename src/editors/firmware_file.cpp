/*
 * Turns the text of a firmware file into ready frames in one pass over its lines, stopping at the
 * first fault, and then weighs the result against a device. Content cuts the text out of a
 * recognised line, and BlockFault or SplitVersion judges it before anything is kept. Faults travel
 * as text in Problem, which FirmwareFileRefusal later passes on beside its own checks of hardware
 * and queue room.
 */
#include "editors/firmware_file.h"

#include "link/codec.h"

namespace {

constexpr std::string_view kVersionStart = "<version";
constexpr std::string_view kFirmwareStart = "<fw<";
// The version text starts after "<version<", the block after "<fw<".
constexpr std::size_t kVersionTextAt = 9;
constexpr std::size_t kBlockTextAt = 4;
constexpr std::string_view kEnd = ">>";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::string AtLine(std::size_t number, const std::string& what) {
  return "Строка " + std::to_string(number) + " файла прошивки: " + what;
}

// The text between `at` and the first ">>" from there; false when the line
// has no ">>" (a file cut short).
bool Content(std::string_view line, std::size_t at, std::string_view& content) {
  // A line of just "<version" passes the caller's prefix test with 8 characters, one short of
  // where its text would start, and counts as unfinished.
  if (line.size() < at) return false;
  const std::size_t end = line.find(kEnd, at);
  if (end == std::string_view::npos) return false;
  content = line.substr(at, end - at);
  return true;
}

// "9.3.2.6" -> hardware "9.3", firmware "2.6": each of the four parts one
// or more digits.
bool SplitVersion(std::string_view text, std::string& hw, std::string& sw) {
  std::size_t dots[3];
  std::size_t found = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.') {
      // A fourth dot is refused before it could be stored past the end of the array.
      if (found == 3) return false;
      dots[found++] = i;
    } else if (text[i] < '0' || text[i] > '9') {
      return false;
    }
  }
  // Entries of dots are unset until three were found, so this test must come before those that
  // read them.
  if (found != 3) return false;
  if (dots[0] == 0 || dots[1] == dots[0] + 1 || dots[2] == dots[1] + 1 ||
      dots[2] + 1 == text.size())
    return false;
  hw = std::string(text.substr(0, dots[1]));
  sw = std::string(text.substr(dots[1] + 1));
  return true;
}

// The fault of one firmware line's block text, or empty.
std::string BlockFault(std::string_view hex) {
  if (hex.empty()) return "в строке нет ни одного байта прошивки.";
  for (std::size_t i = 0; i < hex.size(); ++i)
    if (!IsHexDigit(hex[i]))
      return "символ " + std::to_string(i + 1) + " блока не является шестнадцатеричной цифрой.";
  if (hex.size() % 2 != 0) return "нечётное число шестнадцатеричных цифр.";
  // The added 1 is the Crc8 byte that follows the block in its frame.
  if (hex.size() / 2 + 1 > kMaxPayloadLength)
    return "блок длиннее " + std::to_string(kMaxPayloadLength - 1) + " байт.";
  return {};
}

}  // namespace

TFirmwareFile ReadFirmwareFile(std::string_view text) {
  TFirmwareFile file;
  std::size_t number = 0;
  std::size_t start = 0;
  // Drops the frames gathered so far but keeps a version already read, so the hardware can still
  // be compared.
  auto refuse = [&file](std::string problem) {
    file.Problem = std::move(problem);
    file.Frames.clear();
    return file;
  };
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its LF; start then passes the end of the text and the loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string_view content;
    if (line.starts_with(kFirmwareStart)) {
      if (!Content(line, kBlockTextAt, content))
        return refuse(AtLine(number, "строка блока не закончена (нет \">>\")."));
      if (const std::string fault = BlockFault(content); !fault.empty())
        return refuse(AtLine(number, fault));
      file.Frames.push_back(BinaryFrame("fw", HexDecode(content)));
    } else if (line.starts_with(kVersionStart)) {
      std::string hw, sw;
      if (!Content(line, kVersionTextAt, content) || !SplitVersion(content, hw, sw))
        return refuse(AtLine(number, "строка версии неверна (нужно \"<version<A.B.C.D>>\")."));
      // A repeated version line is accepted as long as it names the same version.
      if (file.HasVersion && (hw != file.Hw || sw != file.Sw))
        return refuse(AtLine(number, "вторая строка версии называет другую версию."));
      file.HasVersion = true;
      file.Hw = hw;
      file.Sw = sw;
    }
  }
  if (file.Frames.empty())
    return refuse("В файле прошивки нет ни одной строки с блоком прошивки (\"<fw<...>>\").");
  return file;
}

std::string FirmwareFileRefusal(const TFirmwareFile& file, const std::string& deviceHw,
                                std::size_t freeSlots, std::size_t reserved) {
  // Without a version line there is no hardware to compare, and the file goes on to the other
  // checks.
  if (file.HasVersion && file.Hw != deviceHw) return kFirmwareOtherDevice;
  if (!file.Problem.empty()) return file.Problem;
  // The sizes are unsigned: 2 free and 3 reserved must give 0, not a huge wrapped number.
  const std::size_t room = freeSlots > reserved ? freeSlots - reserved : 0;
  if (file.Frames.size() > room)
    return "Файл прошивки содержит " + std::to_string(file.Frames.size()) +
           " блоков, а в очереди команд есть место только для " + std::to_string(room) + ".";
  return {};
}

std::string FirmwareChangeQuestion(const std::string& from, const std::string& to) {
  return "Смена прошивки с версии " + from + " на " + to;
}
