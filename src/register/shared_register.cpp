#include "register/shared_register.h"

#include <libpq-fe.h>

#include <memory>

#include "register/query.h"

namespace {

// Applied in order under an advisory lock; tunewell_schema holds how many the
// database has. A step is never changed once released: a new one is appended.
// Times and ids compare byte for byte ("C"), as in SQLite, whatever the
// database's locale: text order is then time order, and prefixes match.
constexpr const char* kMigrations[] = {
    "CREATE TABLE records ("
    " seq BIGSERIAL NOT NULL,"
    " id TEXT COLLATE \"C\" PRIMARY KEY,"
    " time TEXT COLLATE \"C\" NOT NULL, technician TEXT NOT NULL, computer TEXT NOT NULL,"
    " port TEXT NOT NULL, model TEXT NOT NULL, hw TEXT NOT NULL, sw TEXT NOT NULL,"
    " gid TEXT NOT NULL, object TEXT NOT NULL, operation TEXT NOT NULL,"
    " outcome TEXT NOT NULL, detail TEXT NOT NULL, config TEXT NOT NULL)",
    "CREATE INDEX records_time ON records (time);"
    "CREATE INDEX records_object ON records (object);"
    "CREATE INDEX records_gid ON records (gid)",
};
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));
// Any fixed number: the lock that keeps two programs from migrating at once.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(58230741)";

struct TResultFree {
  void operator()(PGresult* result) const { PQclear(result); }
};
using TResult = std::unique_ptr<PGresult, TResultFree>;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

void IgnoreNotice(void*, const char*) {}

}  // namespace

std::string ShownRegisterUrl(const std::string& url) {
  std::string shown = url;
  // scheme://user:password@host...: the password lies between the first ':'
  // after the scheme and the last '@' before the path.
  const std::size_t start = shown.find("://");
  if (start == std::string::npos) return shown;
  const std::size_t authorityEnd = shown.find_first_of("/?", start + 3);
  const std::size_t at = shown.rfind('@', authorityEnd);
  const std::size_t colon = shown.find(':', start + 3);
  if (at != std::string::npos && at > start + 3 && colon < at) {
    shown = shown.substr(0, colon + 1) + "***" + shown.substr(at);
  }
  // ...?password=... among the parameters.
  for (std::size_t key = shown.find("password=", start); key != std::string::npos;
       key = shown.find("password=", key + 1)) {
    if (shown[key - 1] != '?' && shown[key - 1] != '&') continue;
    const std::size_t value = key + 9;
    const std::size_t end = shown.find('&', value);
    shown.replace(value, end == std::string::npos ? std::string::npos : end - value, "***");
  }
  return shown;
}

TSharedRegister::TSharedRegister(std::string url) : FUrl(std::move(url)) {
  Connect();
  Migrate();
}

TSharedRegister::~TSharedRegister() {
  PQfinish(FConn);
}

void TSharedRegister::Connect() {
  PQfinish(FConn);
  // A timeout of our own unless the URL names one (its value comes later and wins).
  const char* keywords[] = {"connect_timeout", "dbname", "client_encoding", nullptr};
  const char* values[] = {"10", FUrl.c_str(), "UTF8", nullptr};
  FConn = PQconnectdbParams(keywords, values, 1);
  if (FConn && PQstatus(FConn) == CONNECTION_OK) {
    PQsetNoticeProcessor(FConn, IgnoreNotice, nullptr);
    return;
  }
  const std::string why = FConn ? Trimmed(PQerrorMessage(FConn)) : "нет памяти";
  const bool askedPassword = FConn && PQconnectionNeedsPassword(FConn);
  const bool sentPassword = FConn && PQconnectionUsedPassword(FConn);
  PQfinish(FConn);
  FConn = nullptr;
  const std::string where = "Общий реестр " + ShownRegisterUrl(FUrl) + ": ";
  // A server that answers a ping is there, and then it refused us; one that
  // does not is out of reach, and the records wait in the local register.
  const PGPing ping = PQpingParams(keywords, values, 1);
  if (ping == PQPING_NO_RESPONSE) {
    throw TRegisterError(where + "сервер недоступен (" + why + ").",
                         TRegisterError::TKind::Unreachable);
  }
  if (ping == PQPING_NO_ATTEMPT) throw TRegisterError(where + "неверный адрес (" + why + ").");
  if (askedPassword) {
    throw TRegisterError(where + "сервер требует пароль, а в адресе его нет (" + why + ").");
  }
  // The server tells a wrong password from an unknown user to nobody.
  throw TRegisterError(where + "сервер отказал в подключении: " +
                       (sentPassword ? "неверный пользователь или пароль, либо нет такой базы"
                                     : "нет такого пользователя или базы, либо вход запрещён") +
                       " (" + why + ").");
}

PGresult* TSharedRegister::Run(const TRegisterQuery& query) {
  if (!FConn || PQstatus(FConn) != CONNECTION_OK) Connect();
  std::vector<const char*> params;
  for (const std::string& param : query.Params) params.push_back(param.c_str());
  // Without parameters the text may hold several statements (a migration step).
  PGresult* result = params.empty()
                         ? PQexec(FConn, query.Sql.c_str())
                         : PQexecParams(FConn, query.Sql.c_str(), static_cast<int>(params.size()),
                                        nullptr, params.data(), nullptr, nullptr, 0);
  const ExecStatusType status = PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  const std::string why = Trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(FConn));
  PQclear(result);
  const std::string where = "Общий реестр " + ShownRegisterUrl(FUrl) + ": ";
  if (PQstatus(FConn) != CONNECTION_OK) {
    throw TRegisterError(where + "связь с сервером потеряна (" + why + ").",
                         TRegisterError::TKind::Unreachable);
  }
  throw TRegisterError(where + "сервер не принял запрос (" + why + ").");
}

void TSharedRegister::Migrate() {
  const auto run = [this](std::string sql) { TResult(Run({std::move(sql), {}})); };
  run("BEGIN");
  try {
    run(kMigrationLock);
    run("CREATE TABLE IF NOT EXISTS tunewell_schema (version INTEGER NOT NULL)");
    TResult version(Run({"SELECT version FROM tunewell_schema", {}}));
    int have = 0;
    if (PQntuples(version.get()) == 0) {
      run("INSERT INTO tunewell_schema (version) VALUES (0)");
    } else {
      have = std::stoi(PQgetvalue(version.get(), 0, 0));
    }
    if (have > kSchemaVersion) {
      throw TRegisterError("Общий реестр " + ShownRegisterUrl(FUrl) +
                           " создан более новой версией программы (схема " + std::to_string(have) +
                           ", известна " + std::to_string(kSchemaVersion) + ").");
    }
    for (int i = have; i < kSchemaVersion; ++i) run(kMigrations[i]);
    run("UPDATE tunewell_schema SET version = " + std::to_string(kSchemaVersion));
    run("COMMIT");
  } catch (...) {
    if (FConn && PQstatus(FConn) == CONNECTION_OK) PQclear(PQexec(FConn, "ROLLBACK"));
    throw;
  }
}

void TSharedRegister::AddMany(const std::vector<TRegisterRecord>& records) {
  for (const TRegisterRecord& record : records) CheckRegisterRecord(record);
  if (records.size() == 1) {
    TResult(Run(InsertQuery(records.front(), '$')));
    return;
  }
  // One commit for a push's batch instead of one per record.
  TResult(Run({"BEGIN", {}}));
  try {
    for (const TRegisterRecord& record : records) TResult(Run(InsertQuery(record, '$')));
    TResult(Run({"COMMIT", {}}));
  } catch (...) {
    if (FConn && PQstatus(FConn) == CONNECTION_OK) PQclear(PQexec(FConn, "ROLLBACK"));
    throw;
  }
}

std::vector<TRegisterRecord> TSharedRegister::Select(const TRegisterQuery& query) {
  TResult result(Run(query));
  std::vector<TRegisterRecord> records;
  for (int row = 0; row < PQntuples(result.get()); ++row) {
    TRegisterRecord& record = records.emplace_back();
    int column = 0;
    for (std::string* field : RecordFields(record)) {
      *field = PQgetvalue(result.get(), row, column++);
    }
  }
  return records;
}

std::vector<TRegisterRecord> TSharedRegister::List(const TRegisterFilter& filter) {
  return Select(ListQuery(filter, '$'));
}

TRegisterRecord TSharedRegister::Find(const std::string& idPrefix) {
  return OneFound(Select(FindQuery(idPrefix, '$')), idPrefix);
}

std::vector<TCensusRow> TSharedRegister::Census() {
  TResult result(Run({kCensusSql, {}}));
  std::vector<TCensusRow> rows;
  for (int row = 0; row < PQntuples(result.get()); ++row) {
    rows.push_back({PQgetvalue(result.get(), row, 0), PQgetvalue(result.get(), row, 1),
                    std::stoll(PQgetvalue(result.get(), row, 2)),
                    std::stoll(PQgetvalue(result.get(), row, 3))});
  }
  SortCensus(rows);
  return rows;
}

std::vector<std::string> TSharedRegister::ObjectsWritten() {
  return Texts(kObjectsWrittenSql);
}

std::vector<std::string> TSharedRegister::GidsKnown() {
  return Texts(kGidsKnownSql);
}

std::vector<std::string> TSharedRegister::Texts(const char* sql) {
  TResult result(Run({sql, {}}));
  std::vector<std::string> objects;
  for (int row = 0; row < PQntuples(result.get()); ++row)
    objects.emplace_back(PQgetvalue(result.get(), row, 0));
  return objects;
}
