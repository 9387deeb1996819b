// What the register costs with a long history: N records (1 000 000 unless
// given) added, one object's history listed, the census counted, and the
// whole history pushed to a PostgreSQL server started here. Every figure is
// a ratio to the same rows inserted by one plain prepared statement in one
// transaction on the same engine and schema, measured in the same run.
//
//   bench_register [RECORDS]
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "postgres_server.h"
#include "register/local_register.h"
#include "register/push.h"
#include "register/query.h"
#include "register/register.h"
#include "register/shared_register.h"

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

// Wall time on the steady clock, so a change of the system clock doesn't skew it. An exception
// from `work` passes straight through and no figure is returned.
double Seconds(const std::function<void()>& work) {
  const TClock::time_point start = TClock::now();
  work();
  return std::chrono::duration<double>(TClock::now() - start).count();
}

// Read in binary, so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, not an error.
std::string Fixture(const char* name) {
  std::ifstream file(fs::path(TW_FIXTURES_DIR) / name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The history: a technician's reads and writes over years, one object in 1 000
// among them (the one listed), one record in ten with its configuration.
constexpr int kObjects = 1000;
// History() names objects by i % kObjects, so this one has records 7, 1007, 2007 and so on: 1 000
// of the default 1 000 000, and none when fewer than 8 are made.
const char* const kListed = "obj-7";

// Apart from the ids, every field follows from the index, so two runs of the same size work on the
// same mix of rows.
std::vector<TRegisterRecord> History(std::size_t count) {
  const std::string config = Fixture("kx22_full.cfg");
  std::vector<TRegisterRecord> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    TRegisterRecord r;
    r.Id = NewRecordId();
    // One record a minute, from 2020 on.
    const std::time_t t = 1577836800 + static_cast<std::time_t>(i) * 60;
    // gmtime matches the literal Z, and the 20 characters plus the terminator fit the buffer.
    // Record 61 gets 2020-01-01T01:01:00Z.
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
    r.Time = time;
    r.Technician = "Иванов";
    r.Computer = "service-07";
    r.Port = "/dev/ttyACM0";
    // Model and Hw use the same test, so KX-22 always comes with 6.1 and KX-41 with 9.3. Sw varies
    // on its own: record 3 is a KX-22, 6.1, 2.6.
    r.Model = i % 3 == 0 ? "KX-22" : "KX-41";
    r.Hw = i % 3 == 0 ? "6.1" : "9.3";
    r.Sw = i % 2 == 0 ? "2.5" : "2.6";
    r.Object = "obj-" + std::to_string(i % kObjects);
    r.Operation = i % 4 == 0 ? "write" : "read";
    r.Outcome = i % 50 == 0 ? "refused" : "ok";
    if (i % 10 == 0) r.Config = config;
    records.push_back(std::move(r));
  }
  return records;
}

// The plain way: one prepared statement, one transaction.
double PlainSqlite(const std::string& path, const std::vector<TRegisterRecord>& records) {
  { TLocalRegister schema(path); }
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // The first record shapes the statement for all of them, so `records` must not be empty and
  // InsertQuery must give each record the same parameters in the same order.
  const TRegisterQuery shape = InsertQuery(records.front(), '?');
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, shape.Sql.c_str(), -1, &insert, nullptr);
  // Opening the file and preparing stay outside the timing; building each record's parameters and
  // the COMMIT are inside it.
  const double seconds = Seconds([&] {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const TRegisterRecord& record : records) {
      // SQLite refuses new bindings on a statement that has been stepped and not reset. A reset
      // keeps the old bindings, so every parameter is bound again below.
      sqlite3_reset(insert);
      const TRegisterQuery query = InsertQuery(record, '?');
      // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy the text, since `query`
      // dies at the end of each pass while the binding stays.
      for (std::size_t i = 0; i < query.Params.size(); ++i)
        sqlite3_bind_text(insert, static_cast<int>(i + 1), query.Params[i].c_str(), -1,
                          SQLITE_TRANSIENT);
      if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  });
  // The statement goes first: sqlite3_close refuses to close a connection that still has one.
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return seconds;
}

// The same baseline through libpq, with one exchange with the server per record inside a single
// transaction.
double PlainPostgres(const std::string& url, const std::vector<TRegisterRecord>& records) {
  { TSharedRegister schema(url); }
  PGconn* conn = PQconnectdb(url.c_str());
  const TRegisterQuery shape = InsertQuery(records.front(), '$');
  PQclear(PQprepare(conn, "insert", shape.Sql.c_str(), static_cast<int>(shape.Params.size()),
                    nullptr));
  const double seconds = Seconds([&] {
    PQclear(PQexec(conn, "BEGIN"));
    for (const TRegisterRecord& record : records) {
      const TRegisterQuery query = InsertQuery(record, '$');
      // These pointers lead into query.Params, which must stay unchanged until PQexecPrepared
      // returns. Null lengths and formats mean zero-terminated text.
      std::vector<const char*> values;
      for (const std::string& p : query.Params) values.push_back(p.c_str());
      PGresult* result = PQexecPrepared(conn, "insert", static_cast<int>(values.size()),
                                        values.data(), nullptr, nullptr, 0);
      if (PQresultStatus(result) != PGRES_COMMAND_OK)
        throw std::runtime_error(PQerrorMessage(conn));
      PQclear(result);
    }
    PQclear(PQexec(conn, "COMMIT"));
  });
  PQfinish(conn);
  return seconds;
}

// The last column is time over baseline: 0.5 x took half as long as the plain insert of the whole
// history.
void Row(const char* what, double seconds, double baseline) {
  std::printf("  %-52s %10.4f s   %8.4f x\n", what, seconds, seconds / baseline);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
  // A writable array, because mkdtemp replaces the X's in place.
  char temp[] = "/tmp/tw-bench-register-XXXXXX";
  if (mkdtemp(temp) == nullptr) return 1;
  const fs::path dir = temp;
  std::printf("bench_register: %zu records, %d objects, one in ten with its configuration\n",
              count, kObjects);
  const std::vector<TRegisterRecord> records = History(count);
  constexpr std::size_t kBatch = 10000;

  const double plainSqlite = PlainSqlite((dir / "plain.sqlite").string(), records);
  std::printf("SQLite (baseline: %.2f s for the plain insert)\n", plainSqlite);
  TLocalRegister local((dir / "register.sqlite").string());
  // The last batch is cut at `count`: 25 000 records go in as 10 000, 10 000 and 5 000.
  const double added = Seconds([&] {
    for (std::size_t i = 0; i < records.size(); i += kBatch)
      local.AddMany({records.begin() + static_cast<std::ptrdiff_t>(i),
                     records.begin() + static_cast<std::ptrdiff_t>(std::min(i + kBatch, count))});
  });
  Row("AddMany, 10 000 records a transaction", added, plainSqlite);
  // The command line and the window add one record an operation.
  const std::size_t single = std::min<std::size_t>(2000, count);
  // A file of its own, so these inserts neither meet the same ids in `local` nor add to what is
  // listed and pushed later.
  TLocalRegister one((dir / "one.sqlite").string());
  const double each = Seconds([&] {
    for (std::size_t i = 0; i < single; ++i) one.Add(records[i]);
  });
  // Scaled up to the whole history to compare with the baseline: with 1 000 000 records the time
  // of 2 000 is multiplied by 500.
  Row("Add, one record a transaction (per record, scaled)", each * static_cast<double>(count) /
                                                                static_cast<double>(single),
      plainSqlite);
  std::size_t listed = 0;
  const double list = Seconds([&] { listed = local.List({.Object = kListed}).size(); });
  Row(("List of one object (" + std::to_string(listed) + " records)").c_str(), list, plainSqlite);
  std::size_t rows = 0;
  const double census = Seconds([&] { rows = local.Census().size(); });
  Row(("Census (" + std::to_string(rows) + " rows)").c_str(), census, plainSqlite);

  // An exception here costs only the remaining PostgreSQL figures: the SQLite rows are already
  // printed, and the directory is still removed below.
  try {
    TPostgresServer& server = TPostgresServer::Get();
    const double plainPostgres = PlainPostgres(server.NewDatabase(), records);
    std::printf("PostgreSQL (baseline: %.2f s for the plain insert)\n", plainPostgres);
    TSharedRegister shared(server.NewDatabase());
    std::size_t pushed = 0;
    // `local` holds the full history from AddMany, and `shared` has a database apart from the
    // baseline's, which already contains the same records.
    const double push = Seconds([&] { pushed = PushRecords(local, shared); });
    Row(("Push of the whole history (" + std::to_string(pushed) + " records)").c_str(), push,
        plainPostgres);
    std::printf("  push rate: %.0f records/s\n", static_cast<double>(pushed) / push);
    const double sharedList = Seconds([&] { listed = shared.List({.Object = kListed}).size(); });
    Row("List of one object", sharedList, plainPostgres);
    const double sharedCensus = Seconds([&] { rows = shared.Census().size(); });
    Row("Census", sharedCensus, plainPostgres);
    TPostgresServer::Shutdown();
  } catch (const std::exception& e) {
    std::printf("PostgreSQL: %s\n", e.what());
  }
  // With an error_code, remove_all reports failure without throwing, and the result is ignored.
  // `local` and `one` still exist here; POSIX allows open files to be unlinked.
  std::error_code error;
  fs::remove_all(dir, error);
  return 0;
}
