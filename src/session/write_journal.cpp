#include "session/write_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <string_view>

#include "editors/file_json.h"
#include "link/file_kind.h"
#include "link/system_error.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr const char* kHeader = "time,port,editor,hardware,firmware,gid,object,exit,message\n";

// What a spreadsheet opening the journal would take for a formula (or, with
// a tab or CR, reshape) when a cell starts with it.
constexpr std::string_view kFormulaStarts = "=+-@\t\r";

// A CSV field: line breaks folded so that the record stays one line, a
// leading formula character made text by an apostrophe (an object number
// "=2+5" from a file is data, not a formula to run), quoted when it holds a
// separator or a quote.
std::string Field(const std::string& text) {
  std::string folded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // A CR LF pair, or a run of breaks, is one fold.
      while (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
      if (i + 1 < text.size() && !folded.empty()) folded += " / ";
      continue;
    }
    folded += text[i];
  }
  if (!folded.empty() && kFormulaStarts.find(folded.front()) != std::string_view::npos)
    folded.insert(0, 1, '\'');
  if (folded.find_first_of(",\"") == std::string::npos) return folded;
  std::string quoted = "\"";
  for (const char c : folded) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

std::string JournalLine(const TJournalEntry& e) {
  // Every cell goes through Field, the ones the program makes itself too.
  std::string line;
  for (const std::string& field : {IsoTime(e.Time), e.Port, e.Editor, e.Hw, e.Sw, e.Gid, e.Object,
                                   std::to_string(e.Exit), e.Message})
    line.append(line.empty() ? "" : ",").append(Field(field));
  return line + "\n";
}

std::string JournalText(const std::vector<TJournalEntry>& entries) {
  std::string text = kHeader;
  for (const TJournalEntry& entry : entries) text += JournalLine(entry);
  return text;
}

TWriteJournal::TWriteJournal(const std::string& path) : FPath(path) {
  // Read and write: the last byte tells whether the file ends a line. A pipe
  // or a device is refused here, before the device is touched: its line
  // would be lost, or the command held until something reads it.
  std::string why;
  auto open = [&path, &why](int create) {
#ifdef _WIN32
    return OpenFileOnly(path, _O_RDWR | _O_APPEND | _O_BINARY | create, why);
#else
    return OpenFileOnly(path, O_RDWR | O_APPEND | create, why);
#endif
  };
  // Only the command that makes the file writes the header: of a series
  // started on several ports at once, the others find the file there, header
  // or not yet, and add none of their own.
  FFile = open(O_CREAT | O_EXCL);
  const bool made = FFile >= 0;
  if (!made && errno == EEXIST) FFile = open(O_CREAT);
  if (FFile < 0) {
    FError = "Не удалось открыть журнал записей «" + path + "»: " + why;
    return;
  }
  if (made) {
    WriteWhole(kHeader);
    return;
  }
  // A line cut short before (a full disk, the file edited by hand) is ended
  // first, so that it spoils no line after it.
  char last = '\n';
  if (lseek(FFile, 0, SEEK_END) > 0 && lseek(FFile, -1, SEEK_END) >= 0 &&
      read(FFile, &last, 1) != 1)
    last = '\n';
  FBreakFirst = last != '\n';
}

TWriteJournal::~TWriteJournal() {
  if (FFile >= 0) close(FFile);
}

bool TWriteJournal::Append(const TJournalEntry& entry) {
  // Appended to a named string rather than "literal" + temporary, which GCC 12
  // at -O2 takes for an overlapping copy (-Wrestrict).
  std::string text = FBreakFirst ? "\n" : "";
  text += JournalLine(entry);
  return WriteWhole(text);
}

bool TWriteJournal::WriteWhole(const std::string& text) {
  if (FFile < 0 || !FError.empty()) return false;
  // One write: lines of other writers of the file never come inside it.
  const auto written = write(FFile, text.data(), static_cast<unsigned>(text.size()));
  int error = written < 0 ? errno : ENOSPC;
  if (written >= 0 && static_cast<std::size_t>(written) == text.size()) {
    FBreakFirst = false;
    // The line records that a device was programmed: it must outlast a power
    // cut that follows. A pipe or a terminal cannot be synced, nor needs it.
#ifdef _WIN32
    if (_commit(FFile) == 0 || errno == EBADF || errno == EINVAL) return true;
#else
    if (fsync(FFile) == 0 || errno == EINVAL || errno == EROFS) return true;
#endif
    error = errno;
  }
  FError = "Журнал записей «" + FPath + "» не дописан: " + SystemErrorText(error);
  return false;
}
