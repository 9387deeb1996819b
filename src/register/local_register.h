// The register on this computer: a SQLite file in the user's data folder.
// WAL and a busy timeout let the window and the command line write at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "register/register.h"

struct sqlite3;

class TLocalRegister : public IRegister {
 public:
  // Opens the file, creating it and its folder, and brings its schema up to date.
  explicit TLocalRegister(const std::string& path);
  ~TLocalRegister() override;
  TLocalRegister(const TLocalRegister&) = delete;
  TLocalRegister& operator=(const TLocalRegister&) = delete;

  using IRegister::Add;
  void AddMany(const std::vector<TRegisterRecord>& records) override;
  std::vector<TRegisterRecord> List(const TRegisterFilter& filter) override;
  TRegisterRecord Find(const std::string& idPrefix) override;
  std::vector<TCensusRow> Census() override;
  std::vector<std::string> ObjectsWritten() override;
  std::vector<std::string> GidsKnown() override;

  // Records not yet in the shared register, oldest first, at most `limit`.
  std::vector<TRegisterRecord> Unpushed(
      std::size_t limit = std::numeric_limits<std::size_t>::max());
  void MarkPushed(const std::vector<std::string>& ids);

  const std::string& Path() const { return FPath; }

 private:
  // The first column of every row `sql` selects.
  std::vector<std::string> Texts(const char* sql);
  void Exec(const char* sql);
  std::vector<TRegisterRecord> Select(const struct TRegisterQuery& query);
  void UseWal();
  void Migrate();
  [[noreturn]] void Fail(int code, const std::string& doing) const;

  // How long a program waits for another that holds the file.
  static constexpr std::chrono::milliseconds kBusyWait{15000};

  std::string FPath;
  sqlite3* FDb = nullptr;
};

// $XDG_DATA_HOME/tunewell/register.sqlite, else ~/.local/share/tunewell/...;
// %LOCALAPPDATA%\Tunewell\register.sqlite on Windows.
std::string DefaultRegisterPath();
