#include "editors/config_file.h"

#ifndef _WIN32  // Windows: config_file_win.cpp reads and saves files.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "editors/cp1251.h"
#include "editors/file_json.h"
#include "link/codec.h"
#include "link/file_kind.h"
#include "link/system_error.h"

namespace {

// As many links as the kernel itself follows before it reports a loop.
constexpr int kMaxLinkHops = 40;

// Every line ends with CR LF, the last one included; existing CR LF pairs stay.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  if (!out.empty() && out.back() != '\n') out += "\r\n";
  return out;
}

#ifndef _WIN32
std::string CannotWrite(const std::string& path, const std::string& why) {
  return "Не удалось записать файл «" + path + "»: " + why;
}

std::string CannotWrite(const std::string& path, int err) {
  return CannotWrite(path, SystemErrorText(err));
}

std::string NotWritable(const std::string& path) {
  return "Нет прав на запись в файл «" + path + "».";
}

// Writes all of `content`, retrying short writes and interruptions.
bool WriteAll(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows `path` through symbolic links to the name the data lives under, so
// that saving through a link updates its target and keeps the link. A name
// that does not exist (yet) ends the chain: that is where the file is made.
bool ResolveLinks(const std::string& path, std::string& target, int& err) {
  target = path;
  std::vector<char> link(PATH_MAX + 1);
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<std::size_t>(n) == link.size()) {
      err = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    const std::string next(link.data(), static_cast<std::size_t>(n));
    // A relative link is relative to the directory holding the link.
    target = next.starts_with('/') ? next : DirectoryOf(target) + "/" + next;
  }
  err = ELOOP;
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes into the regular file a name leads to when it cannot be replaced by
// name (a link whose text is not where it leads, as "/proc/self/fd/1" of a
// file since deleted). Whatever else it turns out to be is refused.
bool WriteInPlace(const std::string& path, const std::string& content, std::string& error) {
  std::string why;
  const int fd = OpenFileOnly(path, O_WRONLY | O_NOCTTY, why);
  if (fd < 0) {
    error = CannotWrite(path, why);
    return false;
  }
  int err = 0;
  if (!WriteAll(fd, content)) err = errno;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err != 0) {
    error = CannotWrite(path, err);
    return false;
  }
  return true;
}

// Writes a temporary file beside `target`, then renames it over `target`;
// `shown` names the file in messages.
bool ReplaceFile(const std::string& target, const std::string& shown, const std::string& content,
                 std::string& error) {
  static std::atomic<unsigned> counter{0};
  // O_EXCL with a name of our own keeps the umask's permissions, which a
  // mkstemp file (always 0600) would not.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = CannotWrite(shown, errno);
    return false;
  }
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);

  int err = 0;
  if (!WriteAll(fd, content) || ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    error = CannotWrite(shown, err);
    return false;
  }
  // The new name is durable only once the directory itself is on disk.
  const int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}
#endif

}  // namespace

std::string RenderConfigFile(const std::string& editorJson, const TVersions& versions) {
  TFileJson j;
  if (ParseFileJson(editorJson, j) && j.is_object()) {
    try {
      j["versionsw"] = versions.Sw;
      j["versionhw"] = versions.Hw;
      return WithCrLf(j.dump(2, ' ', true));
    } catch (const std::exception&) {
      // Versions that are not UTF-8 cannot be rendered.
    }
  }
  // Not a JSON object, or versions the writer refuses: the editor's text is written as it is.
  return WithCrLf(editorJson);
}

TVersions ReadFileVersions(const std::string& text, std::string* problem) {
  TFileJson j;
  if (!ParseFileJson(text, j, problem) || !j.is_object() || j.empty()) return {};
  auto member = [&](const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const TVersions versions{member("versionhw"), member("versionsw")};
  for (const auto& [key, version] :
       {std::pair{"versionhw", versions.Hw}, std::pair{"versionsw", versions.Sw}}) {
    const std::string why = VersionProblem(version);
    if (why.empty()) continue;
    if (problem != nullptr) *problem = std::string("Ключ «") + key + "»: " + why;
    return {};
  }
  return versions;
}

std::string VersionProblem(const std::string& version) {
  // VisibleText changes exactly the controls (and bytes that are no UTF-8).
  const std::string shown = VisibleText(version);
  return shown == version ? std::string() : "в версии «" + shown + "» управляющий символ";
}

std::string ConfigFileName(const std::string& chosen) {
  const std::size_t slash = chosen.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = chosen.rfind('.');
  // A dot that starts the name (".cfg", ".hidden") is part of the name, not an extension.
  if (dot == std::string::npos || dot <= nameStart) return chosen + ".cfg";
  if (chosen.compare(dot, std::string::npos, ".cfg") == 0) return chosen;
  return chosen.substr(0, dot) + ".cfg";
}

std::string SuggestedConfigName(const std::string& model, const std::string& object,
                                const std::string& date) {
  std::string name;
  for (const std::string* part : {&model, &object, &date}) {
    if (part->empty()) continue;
    if (!name.empty()) name += '_';
    for (const char c : *part) {
      const bool unfit = static_cast<unsigned char>(c) < 0x20 || c == 0x7f ||
                         std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
      name += unfit ? '_' : c;
    }
  }
  return name + ".cfg";
}

std::string SpecialFileRefusal(const std::string& path, bool forWriting) {
  const std::string why = SpecialFileProblem(path);
  if (why.empty()) return {};
  return (forWriting ? "Не удалось записать файл «" : "Не удалось открыть файл «") + path +
         "»: " + why;
}

std::string FileTooLargeText(const std::string& name, const TFileLimit& limit) {
  return "Файл «" + name + "» слишком большой для " + limit.What + ": больше " +
         std::to_string(limit.Bytes / 1024) + " КБ.";
}

#ifndef _WIN32
bool ReadWholeFile(const std::string& path, std::string& content, std::string& error,
                   const TFileLimit& limit) {
  std::string why;
  const int fd = OpenFileOnly(path, O_RDONLY, why);
  if (fd < 0) {
    error = "Не удалось открыть файл «" + path + "»: " + why;
    return false;
  }
  std::string data;
  char buffer[65536];
  for (;;) {
    // Checked as it grows: a file may grow while it is read.
    if (data.size() > limit.Bytes) {
      error = FileTooLargeText(path, limit);
      ::close(fd);
      return false;
    }
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "Не удалось прочитать файл «" + path + "»: " + SystemErrorText(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  content = std::move(data);
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error) {
  if (std::string refusal = SpecialFileRefusal(path, true); !refusal.empty()) {
    error = std::move(refusal);
    return false;
  }
  // A name that becomes a pipe from here on is replaced by the new file: the
  // rename below neither opens nor waits on what it replaces.
  struct stat seen {};
  const bool exists = ::stat(path.c_str(), &seen) == 0;
  std::string target;
  int err = 0;
  if (!ResolveLinks(path, target, err)) {
    error = CannotWrite(path, err);
    return false;
  }
  // A link whose text is not where it leads ("/proc/self/fd/1" reads as the
  // name of a file since deleted) cannot be replaced by name.
  struct stat resolved {};
  if (exists && (::stat(target.c_str(), &resolved) != 0 || !SameFile(seen, resolved)))
    return WriteInPlace(path, content, error);
  // The rename below asks only the directory's permission: a file the user
  // may not write (read-only, or another user's) would be replaced all the same.
  if (exists && S_ISREG(seen.st_mode) && ::access(target.c_str(), W_OK) != 0) {
    const int denied = errno;
    error = denied == EACCES ? NotWritable(path) : CannotWrite(path, denied);
    return false;
  }
  return ReplaceFile(target, path, content, error);
}
#endif
