// The system's reasons inside the program's Russian messages.
#include "link/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "link/exchange_log.h"
#include "ordinary_user.h"

namespace {

TEST(SystemErrorText, CommonCausesAreRussian) {
  const struct {
    int error;
    const char* says;
  } cases[] = {
      {ENOENT, "нет такого файла или папки"},
      {ENOTDIR, "часть пути не является папкой"},
      {EACCES, "нет прав доступа"},
      {EPERM, "нет прав доступа"},
      {ENOSPC, "на диске нет места"},
      {EDQUOT, "превышена дисковая квота"},
      {EROFS, "файловая система доступна только для чтения"},
      {EISDIR, "это папка, а не файл"},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemErrorText(c.error), c.says) << c.error;
}

TEST(SystemErrorText, RareCausesKeepTheSystemsText) {
  for (const int error : {EBUSY, EIO, EMFILE, ELOOP})
    EXPECT_EQ(SystemErrorText(error), std::strerror(error)) << error;
}

// The texts as the messages carry them, from failures the system really gave.
TEST(SystemErrorText, InTheExchangeLogsMessages) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tw-syserr-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "file") << "x";
  const struct {
    fs::path path;
    const char* says;
  } cases[] = {
      {dir / "missing" / "x.log", "нет такого файла или папки"},
      {dir, "это папка, а не файл"},
      {dir / "file" / "x.log", "часть пути не является папкой"},
  };
  for (const auto& c : cases) {
    const TExchangeLog log(c.path.string());
    EXPECT_EQ(log.Error(), "Не удалось открыть журнал обмена «" + c.path.string() + "»: " + c.says);
  }
  AsOrdinaryUser([] {
    const TExchangeLog log("/root/x.log");
    EXPECT_EQ(log.Error(), "Не удалось открыть журнал обмена «/root/x.log»: нет прав доступа");
  });
  fs::remove_all(dir);
}

}  // namespace
