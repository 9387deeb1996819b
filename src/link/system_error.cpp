/*
 * Looks up a Russian phrase for an errno value in one switch, where codes with the same meaning
 * for the user share a phrase.
 */
#include "link/system_error.h"

#include <cerrno>
#include <cstring>

std::string SystemErrorText(int error) {
  switch (error) {
    case ENOENT:
      return "нет такого файла или папки";
    case ENOTDIR:
      return "часть пути не является папкой";
    case EACCES:
    case EPERM:
      return "нет прав доступа";
    case ENOSPC:
      return "на диске нет места";
#ifdef EDQUOT
    // Not every platform defines this code.
    case EDQUOT:
      return "превышена дисковая квота";
#endif
    case EROFS:
      return "файловая система доступна только для чтения";
    case EISDIR:
      return "это папка, а не файл";
    default:
      // Whatever the C library says; messages are not translated further.
      return std::strerror(error);
  }
}
