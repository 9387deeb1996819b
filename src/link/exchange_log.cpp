#include "link/exchange_log.h"

#include <fcntl.h>

#include <cerrno>

#include "link/codec.h"
#include "link/file_kind.h"
#include "link/system_error.h"
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr std::string_view kHiddenFrames[] = {"<login<", "<password<"};
constexpr std::string_view kHidden = "****";

std::string Escaped(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      out += {'\\', 'x', kDigits[b >> 4], kDigits[b & 15]};
    }
  }
  return out;
}

}  // namespace

TExchangeLog::TExchangeLog(const std::string& path) : FPath(path) {
  // A pipe nobody reads would hold the exchange thread at its first line.
  std::string why;
#ifdef _WIN32
  const int fd = OpenFileOnly(path, _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, why);
  if (fd >= 0 && (FFile = _fdopen(fd, "ab")) == nullptr) {
    why = SystemErrorText(errno);
    _close(fd);
  }
#else
  const int fd = OpenFileOnly(path, O_WRONLY | O_APPEND | O_CREAT, why);
  if (fd >= 0 && (FFile = fdopen(fd, "ab")) == nullptr) {
    why = SystemErrorText(errno);
    close(fd);
  }
#endif
  if (FFile == nullptr) FError = "Не удалось открыть журнал обмена «" + path + "»: " + why;
}

TExchangeLog::~TExchangeLog() {
  std::lock_guard lock(FMutex);
  EndRun();
  if (FFile) std::fclose(FFile);
}

std::string TExchangeLog::Error() const {
  std::lock_guard lock(FMutex);
  return FError;
}

std::string TExchangeLog::Shown(std::string_view frame) {
  for (const std::string_view start : kHiddenFrames) {
    if (!frame.starts_with(start)) continue;
    // Up to the frame's end mark when there is one; a frame cut short hides
    // everything after its name.
    const std::size_t end = frame.find(">>", start.size());
    const std::string_view rest = end == std::string_view::npos ? "" : frame.substr(end);
    return Escaped(start) + std::string(kHidden) + Escaped(rest);
  }
  return Escaped(frame);
}

std::string TExchangeLog::Stamp() const {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - FStart)
                      .count();
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return text;
}

void TExchangeLog::Line(char mark, std::string_view text) {
  // After a failure the lines would only fail again; the first error stays.
  if (!FFile || FFailed) return;
  std::string line = Stamp();
  line += ' ';
  line += mark;
  line += ' ';
  line.append(text);
  line += '\n';
  if (std::fwrite(line.data(), 1, line.size(), FFile) != line.size() || std::fflush(FFile) != 0) {
    FError = "Не удалось записать журнал обмена «" + FPath + "»: " + SystemErrorText(errno);
    FFailed = true;
  }
}

void TExchangeLog::EndRun() {
  if (FRepeats > 0)
    Line('#', "the poll above repeated " + std::to_string(FRepeats) + " more times, same answer");
  FRepeats = 0;
  FHaveIdle = false;
}

void TExchangeLog::PortOpened(const std::string& path) {
  std::lock_guard lock(FMutex);
  EndRun();
  FStart = std::chrono::steady_clock::now();
  Line('#', "port opened " + Escaped(path));
}

void TExchangeLog::PortClosed() {
  std::lock_guard lock(FMutex);
  EndRun();
  Line('#', "closed");
}

void TExchangeLog::Exchange(std::string_view sent, std::string_view received, bool idle) {
  std::lock_guard lock(FMutex);
  if (idle && FHaveIdle && sent == FLastIdleSent && received == FLastIdleReceived) {
    ++FRepeats;
    return;
  }
  EndRun();
  Line('>', Shown(sent));
  if (received.empty()) Line('#', "timeout");
  // One line per frame (an answer may bring a key notification behind it);
  // whatever follows the last complete frame gets a line of its own.
  std::size_t from = 0;
  while (from < received.size()) {
    std::size_t position = from;
    ParseReplyFrame(received, position, received.size());
    if (position == from) position = received.size();
    Line('<', Escaped(received.substr(from, position - from)));
    from = position;
  }
  if (idle) {
    FHaveIdle = true;
    FLastIdleSent = sent;
    FLastIdleReceived = received;
  }
}

void TExchangeLog::PortLost() {
  Event("port lost");
}

void TExchangeLog::Event(std::string_view text) {
  std::lock_guard lock(FMutex);
  EndRun();
  Line('#', text);
}
