#include "cli/cli_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "link/system_error.h"

#ifdef _WIN32
#include <io.h>

#include "link/win_text.h"
#else
#include <unistd.h>
#endif

namespace {

constexpr const char* kHeader = "time,port,editor,hardware,firmware,gid,object,exit,message\n";

// A CSV field: quoted when it holds a separator or a quote, line breaks
// folded so that the record stays one line.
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
  if (folded.find_first_of(",\"") == std::string::npos) return folded;
  std::string quoted = "\"";
  for (const char c : folded) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

std::string ObjectNumber(const std::string& json) {
  const nlohmann::ordered_json object = nlohmann::ordered_json::parse(json, nullptr, false);
  if (!object.is_object()) return {};
  for (const char* key : kObjectKeys) {
    const auto found = object.find(key);
    if (found == object.end()) continue;
    return found->is_string() ? found->get<std::string>() : found->dump();
  }
  return {};
}

std::string IsoTime(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{floor<seconds>(time - day)};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

std::string JournalLine(const TJournalEntry& e) {
  std::string line = IsoTime(e.Time);
  for (const std::string* field : {&e.Port, &e.Editor, &e.Hw, &e.Sw, &e.Gid, &e.Object})
    line.append(",").append(Field(*field));
  line.append(",").append(std::to_string(e.Exit));
  line.append(",").append(Field(e.Message)).append("\n");
  return line;
}

TWriteJournal::TWriteJournal(const std::string& path) : FPath(path) {
  // Read and write: the last byte tells whether the file ends a line.
  auto open = [&path](int create) {
#ifdef _WIN32
    // The path is UTF-8; the narrow open would read it in the ANSI code page.
    return _wopen(Widen(path).c_str(), _O_RDWR | _O_APPEND | _O_BINARY | create,
                  _S_IREAD | _S_IWRITE);
#else
    return ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | create, 0666);
#endif
  };
  // Only the command that makes the file writes the header: of a series
  // started on several ports at once, the others find the file there, header
  // or not yet, and add none of their own.
  FFile = open(O_CREAT | O_EXCL);
  const bool made = FFile >= 0;
  if (!made && errno == EEXIST) FFile = open(O_CREAT);
  if (FFile < 0) {
    FError = "Не удалось открыть журнал записей «" + path + "»: " + SystemErrorText(errno);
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
  return WriteWhole((FBreakFirst ? "\n" : "") + JournalLine(entry));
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
