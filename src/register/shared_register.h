// A team's shared register: a PostgreSQL database named by a URL. Its table
// is made on first use; records are added once by their id, so pushing the
// same record again changes nothing.
#pragma once

#include <string>
#include <vector>

#include "register/register.h"

struct pg_conn;
struct pg_result;
struct TRegisterQuery;

class TSharedRegister : public IRegister {
 public:
  // Connects at once: an unreachable server or a refused login is known here.
  explicit TSharedRegister(std::string url);
  ~TSharedRegister() override;
  TSharedRegister(const TSharedRegister&) = delete;
  TSharedRegister& operator=(const TSharedRegister&) = delete;

  using IRegister::Add;
  void AddMany(const std::vector<TRegisterRecord>& records) override;
  std::vector<TRegisterRecord> List(const TRegisterFilter& filter) override;
  TRegisterRecord Find(const std::string& idPrefix) override;
  std::vector<TCensusRow> Census() override;
  std::vector<std::string> ObjectsWritten() override;
  std::vector<std::string> GidsKnown() override;

 private:
  // The first column of every row `sql` selects.
  std::vector<std::string> Texts(const char* sql);
  void Connect();
  void Migrate();
  // Runs one statement, reconnecting first when the last connection was lost.
  pg_result* Run(const TRegisterQuery& query);
  std::vector<TRegisterRecord> Select(const TRegisterQuery& query);

  std::string FUrl;
  pg_conn* FConn = nullptr;
};

// The URL as messages show it: without its password.
std::string ShownRegisterUrl(const std::string& url);
