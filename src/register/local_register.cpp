/*
 * Keeps records in a SQLite file over one connection, which the constructor opens, switches to WAL
 * and migrates, so later methods can assume the current schema. Reads prepare a TStatement and
 * step through its rows; writes run inside a BEGIN IMMEDIATE transaction that is rolled back on an
 * exception. Fail turns SQLite codes into TRegisterError. Unpushed and MarkPushed work as a pair
 * on the pushed column: one reads rows still at 0, the other sets them to 1.
 */
#include "register/local_register.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include "link/win_text.h"
#endif

#include "register/query.h"

namespace {

// A path given in UTF-8 (as SQLite takes it), for the file system calls.
std::filesystem::path PathOf(const std::string& utf8) {
#ifdef _WIN32
  return std::filesystem::path(Widen(utf8));
#else
  return std::filesystem::path(utf8);
#endif
}

}  // namespace

namespace {

// Applied in order; the file's user_version counts those it has. A step is
// never changed once released: a new one is appended.
constexpr const char* kMigrations[] = {
    "CREATE TABLE records ("
    " seq INTEGER PRIMARY KEY,"
    " id TEXT NOT NULL UNIQUE,"
    " time TEXT NOT NULL, technician TEXT NOT NULL, computer TEXT NOT NULL,"
    " port TEXT NOT NULL, model TEXT NOT NULL, hw TEXT NOT NULL, sw TEXT NOT NULL,"
    " gid TEXT NOT NULL, object TEXT NOT NULL, operation TEXT NOT NULL,"
    " outcome TEXT NOT NULL, detail TEXT NOT NULL, config TEXT NOT NULL,"
    " pushed INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX records_time ON records (time);"
    "CREATE INDEX records_object ON records (object);"
    "CREATE INDEX records_gid ON records (gid);"
    "CREATE INDEX records_unpushed ON records (seq) WHERE pushed = 0",
};
constexpr int kSchemaVersion = static_cast<int>(std::size(kMigrations));

// One prepared statement, finalized however the call ends.
class TStatement {
 public:
  // A failed prepare is stored rather than thrown, so users check Prepared() before binding or
  // stepping. FStmt is then null, which sqlite3_finalize accepts.
  TStatement(sqlite3* db, const std::string& sql) {
    FCode = sqlite3_prepare_v2(db, sql.c_str(), -1, &FStmt, nullptr);
  }
  ~TStatement() { sqlite3_finalize(FStmt); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  int Prepared() const { return FCode; }
  int Bind(const std::vector<std::string>& params) {
    for (std::size_t i = 0; i < params.size(); ++i) {
      // SQLite numbers parameters from 1, so params[0] goes to parameter 1. SQLITE_TRANSIENT makes
      // SQLite copy the text, which AddMany needs: its Params belong to a temporary destroyed
      // before Step runs.
      const int rc = sqlite3_bind_text(FStmt, static_cast<int>(i + 1), params[i].data(),
                                       static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
      if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
  }
  int Step() { return sqlite3_step(FStmt); }
  void Reset() { sqlite3_reset(FStmt); }
  std::string Text(int column) const {
    // The text is fetched before its byte count, since the fetch may convert the value and change
    // its size. NULL becomes an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(FStmt, column)))
                : std::string();
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(FStmt, column); }

 private:
  sqlite3_stmt* FStmt = nullptr;
  int FCode = SQLITE_OK;
};

std::string Reason(int code) {
  // The low byte holds the primary code, the higher bits the detail: SQLITE_IOERR_READ is 266, and
  // 266 & 0xff gives 10, SQLITE_IOERR.
  switch (code & 0xff) {
    case SQLITE_NOTADB:
      return "файл не является реестром (это не база SQLite)";
    case SQLITE_CORRUPT:
      return "файл реестра повреждён";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "запись в реестр запрещена (файл только для чтения)";
    case SQLITE_FULL:
      return "на диске нет места";
    case SQLITE_CANTOPEN:
      return "файл реестра не удаётся открыть";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "реестр занят другой программой";
    case SQLITE_IOERR:
      return "ошибка ввода-вывода";
    default:
      return "ошибка базы данных";
  }
}

}  // namespace

TLocalRegister::TLocalRegister(const std::string& path) : FPath(path) {
  const std::filesystem::path folder = PathOf(path).parent_path();
  std::error_code error;
  if (!folder.empty()) std::filesystem::create_directories(folder, error);
  if (error) {
    throw TRegisterError("Реестр «" + path + "»: не удаётся создать папку «" + folder.string() +
                         "» (" + error.message() + ").");
  }
  const int rc =
      sqlite3_open_v2(path.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. Its message must be copied
    // before the close frees it.
    const std::string doing = FDb ? sqlite3_errmsg(FDb) : "";
    sqlite3_close(FDb);
    FDb = nullptr;
    throw TRegisterError("Реестр «" + path + "»: " + Reason(rc) +
                         (doing.empty() ? "" : " (" + doing + ")") + ".");
  }
  try {
    // Two programs writing at once wait for each other instead of failing.
    sqlite3_busy_timeout(FDb, static_cast<int>(kBusyWait.count()));
    UseWal();
    Migrate();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the connection is closed here.
    sqlite3_close(FDb);
    FDb = nullptr;
    throw;
  }
}

TLocalRegister::~TLocalRegister() {
  sqlite3_close(FDb);
}

// sqlite3_errmsg describes the latest call on the connection, so this must run before a rollback
// or close; callers throw first and clean up in their handlers.
void TLocalRegister::Fail(int code, const std::string& doing) const {
  throw TRegisterError("Реестр «" + FPath + "»: " + Reason(code) + " (" + doing + ": " +
                       sqlite3_errmsg(FDb) + ").");
}

void TLocalRegister::Exec(const char* sql) {
  const int rc = sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(rc, sql);
}

void TLocalRegister::UseWal() {
  // Turning a file to WAL needs it alone. A second program opening the same
  // new file at that moment is refused at once rather than made to wait
  // (SQLite will not let two wait for each other), so the change is tried
  // again for as long as a write would wait.
  const auto deadline = std::chrono::steady_clock::now() + kBusyWait;
  for (;;) {
    const int rc = sqlite3_exec(FDb, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return;
    if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || std::chrono::steady_clock::now() >= deadline)
      Fail(rc, "PRAGMA journal_mode = WAL");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void TLocalRegister::Migrate() {
  // The version is read inside the write lock: a second program opening a new
  // file at the same moment finds the schema already made.
  Exec("BEGIN IMMEDIATE");
  try {
    TStatement version(FDb, "PRAGMA user_version");
    if (version.Prepared() != SQLITE_OK) Fail(version.Prepared(), "PRAGMA user_version");
    const int step = version.Step();
    if (step != SQLITE_ROW) Fail(step, "PRAGMA user_version");
    // A new file reports 0, so both steps run and the version becomes 2. A file at 1 gets only the
    // second step, and at 2 just the commit remains. A file at 3 is refused before any change.
    const int have = static_cast<int>(version.Int(0));
    if (have > kSchemaVersion) {
      throw TRegisterError("Реестр «" + FPath + "» создан более новой версией программы (схема " +
                           std::to_string(have) + ", известна " + std::to_string(kSchemaVersion) +
                           ").");
    }
    for (int i = have; i < kSchemaVersion; ++i) Exec(kMigrations[i]);
    if (have < kSchemaVersion) {
      Exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    }
    Exec("COMMIT");
  } catch (...) {
    // Called directly because Exec could throw and hide the first error. SQLite may already have
    // rolled back by itself, so the result is not checked.
    sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void TLocalRegister::AddMany(const std::vector<TRegisterRecord>& records) {
  if (records.empty()) return;
  for (const TRegisterRecord& record : records) CheckRegisterRecord(record);
  // The write lock is taken up front, so waiting for another writer happens here, for up to
  // kBusyWait, rather than halfway through the batch.
  Exec("BEGIN IMMEDIATE");
  try {
    // One statement serves the whole batch: its SQL comes from the first record and the rest
    // supply only Params, so InsertQuery must give the same SQL for each.
    TStatement insert(FDb, InsertQuery(records.front(), '?').Sql);
    if (insert.Prepared() != SQLITE_OK) Fail(insert.Prepared(), "запись");
    for (const TRegisterRecord& record : records) {
      insert.Reset();
      if (const int rc = insert.Bind(InsertQuery(record, '?').Params); rc != SQLITE_OK) {
        Fail(rc, "запись");
      }
      if (const int rc = insert.Step(); rc != SQLITE_DONE) Fail(rc, "запись");
    }
    Exec("COMMIT");
  } catch (...) {
    sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

namespace {

// Every row, or the code that stopped the reading (SQLITE_DONE when none did).
std::vector<TRegisterRecord> Records(TStatement& select, int& rc) {
  std::vector<TRegisterRecord> records;
  while ((rc = select.Step()) == SQLITE_ROW) {
    TRegisterRecord& record = records.emplace_back();
    int column = 0;
    // Columns are matched by position alone: RecordFields must list the fields in the order of the
    // SELECT's columns.
    for (std::string* field : RecordFields(record)) *field = select.Text(column++);
  }
  return records;
}

}  // namespace

std::vector<TRegisterRecord> TLocalRegister::Select(const TRegisterQuery& query) {
  TStatement select(FDb, query.Sql);
  if (select.Prepared() != SQLITE_OK) Fail(select.Prepared(), "чтение");
  if (const int rc = select.Bind(query.Params); rc != SQLITE_OK) Fail(rc, "чтение");
  int rc = SQLITE_DONE;
  std::vector<TRegisterRecord> records = Records(select, rc);
  // Rows read before an error are discarded with the exception, so a caller cannot mistake part of
  // the result for the whole.
  if (rc != SQLITE_DONE) Fail(rc, "чтение");
  return records;
}

std::vector<TRegisterRecord> TLocalRegister::List(const TRegisterFilter& filter) {
  return Select(ListQuery(filter, '?'));
}

TRegisterRecord TLocalRegister::Find(const std::string& idPrefix) {
  return OneFound(Select(FindQuery(idPrefix, '?')), idPrefix);
}

std::vector<TCensusRow> TLocalRegister::Census() {
  TStatement select(FDb, kCensusSql);
  if (select.Prepared() != SQLITE_OK) Fail(select.Prepared(), "чтение");
  std::vector<TCensusRow> rows;
  int rc;
  while ((rc = select.Step()) == SQLITE_ROW) {
    // Filled by position: kCensusSql must yield two texts, then two integers, in the member order
    // of TCensusRow.
    rows.push_back({select.Text(0), select.Text(1), select.Int(2), select.Int(3)});
  }
  if (rc != SQLITE_DONE) Fail(rc, "чтение");
  SortCensus(rows);
  return rows;
}

std::vector<std::string> TLocalRegister::ObjectsWritten() {
  return Texts(kObjectsWrittenSql);
}

std::vector<std::string> TLocalRegister::GidsKnown() {
  return Texts(kGidsKnownSql);
}

std::vector<std::string> TLocalRegister::Texts(const char* sql) {
  TStatement select(FDb, sql);
  if (select.Prepared() != SQLITE_OK) Fail(select.Prepared(), "чтение");
  std::vector<std::string> objects;
  int rc;
  while ((rc = select.Step()) == SQLITE_ROW) objects.push_back(select.Text(0));
  if (rc != SQLITE_DONE) Fail(rc, "чтение");
  return objects;
}

// On a 64-bit system the default limit, 18446744073709551615, exceeds SQLite's signed integers, so
// it is lowered to 9223372036854775807 before it becomes SQL text.
std::vector<TRegisterRecord> TLocalRegister::Unpushed(std::size_t limit) {
  // In the order they were added here.
  const auto most = std::min<std::size_t>(limit, std::numeric_limits<std::int64_t>::max());
  return Select(
      {SelectRecordsSql(" WHERE pushed = 0 ORDER BY seq LIMIT " + std::to_string(most)), {}});
}

// The ids are marked in one transaction, and an unknown id changes no row without being an error.
// PushRecords depends on the committed marks: without them its next Unpushed call would return the
// same batch.
void TLocalRegister::MarkPushed(const std::vector<std::string>& ids) {
  Exec("BEGIN IMMEDIATE");
  try {
    TStatement mark(FDb, "UPDATE records SET pushed = 1 WHERE id = ?1");
    if (mark.Prepared() != SQLITE_OK) Fail(mark.Prepared(), "отметка отправленных");
    for (const std::string& id : ids) {
      mark.Reset();
      mark.Bind({id});
      if (const int rc = mark.Step(); rc != SQLITE_DONE) Fail(rc, "отметка отправленных");
    }
    Exec("COMMIT");
  } catch (...) {
    sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::string DefaultRegisterPath() {
#ifdef _WIN32
  // SQLite takes the name in UTF-8, whatever the system's code page.
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  const std::string base = local && *local ? Narrow(std::wstring(local)) : std::string(".");
  return base + "\\Tunewell\\register.sqlite";
#else
  const char* data = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  // A relative XDG_DATA_HOME is ignored, as the XDG convention asks. With HOME=/srv/app and no
  // XDG_DATA_HOME the result is /srv/app/.local/share/tunewell/register.sqlite.
  if (data && *data == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
  }
  return (base / "tunewell" / "register.sqlite").string();
#endif
}
