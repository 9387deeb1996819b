#include "link/file_kind.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "link/system_error.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "link/win_text.h"
#else
#include <unistd.h>
#endif

namespace {

constexpr const char* kPipe = "это канал (FIFO), а не обычный файл";
constexpr const char* kDevice = "это устройство, а не обычный файл";
constexpr const char* kSocket = "это сокет, а не обычный файл";

std::string KindProblem(unsigned mode) {
#ifdef _WIN32
  if ((mode & _S_IFMT) == _S_IFIFO) return kPipe;
  if ((mode & _S_IFMT) == _S_IFCHR) return kDevice;
  return {};
#else
  if (S_ISFIFO(mode)) return kPipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return kDevice;
  if (S_ISSOCK(mode)) return kSocket;
  return {};
#endif
}

}  // namespace

#ifdef _WIN32

std::string SpecialFileProblem(const std::string& path) {
  struct _stat64 st {};
  if (_wstat64(Widen(path).c_str(), &st) != 0) return {};
  return KindProblem(st.st_mode);
}

int OpenFileOnly(const std::string& path, int flags, std::string& why) {
  // Opening does not wait on Windows: a pipe with no server is refused at
  // once; only what the handle turns out to be matters.
  const int fd = _wopen(Widen(path).c_str(), flags, _S_IREAD | _S_IWRITE);
  if (fd < 0) {
    const int err = errno;  // kept for the caller, as _wopen leaves it
    why = SystemErrorText(err);
    errno = err;
    return -1;
  }
  why = SpecialFileTypeText(GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))));
  if (why.empty()) return fd;
  _close(fd);
  return -1;
}

std::string SpecialFileTypeText(unsigned long type) {
  if (type == FILE_TYPE_PIPE) return kPipe;
  if (type == FILE_TYPE_CHAR) return kDevice;
  return {};
}

#else

std::string SpecialFileProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return KindProblem(st.st_mode);
}

int OpenFileOnly(const std::string& path, int flags, std::string& why) {
  // Asked first, so that a pipe nobody reads is named as a pipe rather than
  // failing to open for want of a reader.
  why = SpecialFileProblem(path);
  if (!why.empty()) return -1;
  // Non-blocking, and judged by what was opened: the name may have been
  // swapped for a pipe since it was asked.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int err = errno;  // kept for the caller, as open(2) leaves it
    why = err == ENXIO ? kPipe : SystemErrorText(err);
    errno = err;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    why = SystemErrorText(errno);
  } else {
    why = KindProblem(st.st_mode);
  }
  if (why.empty() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) return fd;
  if (why.empty()) why = SystemErrorText(errno);
  ::close(fd);
  return -1;
}

#endif
