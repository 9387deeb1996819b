// Reading and saving files on Windows; see config_file.h (the rest of it is in
// config_file.cpp). Paths are UTF-8 and go through the wide API, so names in
// Cyrillic work whatever the system's ANSI code page is; data is never
// translated (no CR LF conversion, no end at Ctrl-Z).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

#include "editors/config_file.h"
#include "link/file_kind.h"
#include "link/system_error.h"
#include "link/win_text.h"

namespace {

// One ReadFile or WriteFile call moves at most this much.
constexpr std::size_t kChunk = 1 << 20;

std::string CannotWrite(const std::string& path, DWORD error) {
  return "Не удалось записать файл «" + path + "»: " + WindowsErrorText(error);
}

class THandle {
 public:
  explicit THandle(HANDLE h) : FHandle(h) {}
  ~THandle() { Close(); }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;

  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return FHandle; }
  // False when closing failed (a delayed write error shows up here).
  bool Close() {
    if (!Valid()) return true;
    const bool closed = CloseHandle(FHandle) != 0;
    FHandle = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE FHandle;
};

bool WriteAll(HANDLE h, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min(content.size() - done, kChunk));
    DWORD written = 0;
    if (!WriteFile(h, content.data() + done, chunk, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    done += written;
  }
  return true;
}

// The file `path` leads to when it is reached through symbolic links (a
// "\\?\" path), else `path` itself; saving through a link then replaces the
// file it points at and keeps the link. A link to a file not made yet is
// replaced itself: Windows gives no final name for what does not exist.
std::wstring FinalPath(const std::wstring& path) {
  THandle h(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.Valid()) return path;
  std::wstring final(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h.Get(), final.data(), static_cast<DWORD>(final.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n >= final.size()) {
    final.resize(n + 1);
    n = GetFinalPathNameByHandleW(h.Get(), final.data(), static_cast<DWORD>(final.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  if (n == 0 || n >= final.size()) return path;
  final.resize(n);
  return final;
}

// What a console, a pipe or a device (what "CON" or "\\.\pipe\..." name) is,
// as SpecialFileProblem says it; empty for a disk file or nothing there. They
// are neither read nor written: a console waits for keys, a pipe for its
// other end, and none of them keeps a file.
std::string StreamProblem(const std::wstring& path) {
  THandle h(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.Valid()) return {};
  return SpecialFileTypeText(GetFileType(h.Get()));
}

// Writes a temporary file beside `target`, flushes it to disk and moves it
// over `target` in one step; `shown` names the file in messages.
bool ReplaceFile(const std::wstring& target, const std::string& shown, const std::string& content,
                 std::string& error) {
  static std::atomic<unsigned> counter{0};
  std::wstring temp;
  HANDLE made = INVALID_HANDLE_VALUE;
  DWORD err = 0;
  for (int attempt = 0; attempt < 100 && made == INVALID_HANDLE_VALUE; ++attempt) {
    temp = target + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(counter++);
    // Not shared while it is being written: nothing else should read half a file.
    made = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    err = made != INVALID_HANDLE_VALUE ? 0 : GetLastError();
    if (err != 0 && err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
  }
  THandle file(made);
  if (!file.Valid()) {
    error = CannotWrite(shown, err);
    return false;
  }
  if (!WriteAll(file.Get(), content) || !FlushFileBuffers(file.Get())) err = GetLastError();
  if (!file.Close() && err == 0) err = GetLastError();
  if (err == 0 && !MoveFileExW(temp.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    err = GetLastError();
  if (err != 0) {
    DeleteFileW(temp.c_str());
    error = CannotWrite(shown, err);
    return false;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& content, std::string& error,
                   const TFileLimit& limit) {
  THandle h(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.Valid()) {
    const DWORD err = GetLastError();
    // Windows refuses to open a folder as a file; said as elsewhere.
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      error = "Не удалось прочитать файл «" + path + "»: " + SystemErrorText(EISDIR);
    else
      error = "Не удалось открыть файл «" + path + "»: " + WindowsErrorText(err);
    return false;
  }
  if (const std::string why = SpecialFileTypeText(GetFileType(h.Get())); !why.empty()) {
    error = "Не удалось открыть файл «" + path + "»: " + why;
    return false;
  }
  std::string data;
  std::string buffer(65536, '\0');
  for (;;) {
    // Checked as it grows: a file may grow while it is read.
    if (data.size() > limit.Bytes) {
      error = FileTooLargeText(path, limit);
      return false;
    }
    DWORD n = 0;
    if (!ReadFile(h.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
      const DWORD err = GetLastError();
      error = "Не удалось прочитать файл «" + path + "»: " + WindowsErrorText(err);
      return false;
    }
    if (n == 0) break;
    data.append(buffer.data(), n);
  }
  content = std::move(data);
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error) {
  const std::wstring wide = Widen(path);
  if (const std::string why = StreamProblem(wide); !why.empty()) {
    error = "Не удалось записать файл «" + path + "»: " + why;
    return false;
  }
  return ReplaceFile(FinalPath(wide), path, content, error);
}
