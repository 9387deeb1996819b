// The register on both engines: what goes in comes back field for field, in
// order, filtered, counted; and what happens when the file or the server fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "postgres_server.h"
#include "register/local_register.h"
#include "register/push.h"
#include "register/register.h"
#include "register/shared_register.h"

namespace fs = std::filesystem;

namespace {

// Stops the server when the program ends, if a test started it.
class TServerEnvironment : public testing::Environment {
 public:
  // googletest calls this once, after the last test has finished, so the tests share one server
  // and a single test's end does not stop it.
  void TearDown() override { TPostgresServer::Shutdown(); }
};
// Registered while static objects are initialised, before the tests run. googletest owns the
// environment from then on and deletes it itself, so nothing here may delete it.
testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new TServerEnvironment);

// A temporary folder removed with the test.
class TTempDir {
 public:
  TTempDir() {
    // mkdtemp writes the chosen name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/tw-register-XXXXXX";
    if (!mkdtemp(path)) throw std::runtime_error("mkdtemp");
    FPath = path;
  }
  ~TTempDir() {
    // With an error_code, remove_all reports a failure instead of throwing, and an exception
    // leaving a destructor would end the program.
    std::error_code error;
    fs::remove_all(FPath, error);
  }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

// Builds a record that passes the register's checks, with Detail and Config left as they are by
// default. Each call takes a new id, so two calls with the same arguments give two different
// records; a test that needs the same record twice must copy it.
TRegisterRecord Record(const std::string& time, const std::string& model, const std::string& sw,
                       const std::string& gid, const std::string& object,
                       const std::string& operation = "read", const std::string& outcome = "ok") {
  TRegisterRecord record;
  record.Id = NewRecordId();
  record.Time = time;
  record.Technician = "Иванов П. С.";
  record.Computer = "service-07";
  record.Port = "/dev/ttyUSB0";
  record.Model = model;
  record.Hw = "3";
  record.Sw = sw;
  record.Gid = gid;
  record.Object = object;
  record.Operation = operation;
  record.Outcome = outcome;
  return record;
}

enum class TEngine { Sqlite, Postgres };
// googletest finds this by argument type and uses it to show the parameter in its messages, which
// would otherwise give only a number or raw bytes.
void PrintTo(TEngine engine, std::ostream* out) {
  *out << (engine == TEngine::Sqlite ? "SQLite" : "PostgreSQL");
}

// Reads the table's columns through a connection of its own, past the register's interface, so the
// answer is what the file holds and not what the register says of it.
std::vector<std::string> SqliteColumns(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('records')", -1, &stmt, nullptr);
  std::vector<std::string> names;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return names;
}

// The table tests run on both engines, each on a fresh, empty register: a
// file in a folder that does not exist yet, or a new database on the server.
class RegisterTest : public testing::TestWithParam<TEngine> {
 protected:
  // FAIL records a fatal failure and returns from SetUp. googletest then skips the test's body, so
  // no test goes on to use an FRegister that is still null.
  void SetUp() override {
    if (GetParam() == TEngine::Sqlite) {
      FTarget = FDir.Path() + "/data/tunewell/register.sqlite";
    } else {
      try {
        FTarget = TPostgresServer::Get().NewDatabase();
      } catch (const std::runtime_error& error) {
        FAIL() << error.what();
      }
    }
    FRegister = OpenRegister(FTarget);
  }

  // Adds the records one by one in the order given and hands them back, so a test can build them
  // in place and still know the ids they were given. The position in the list is also the order of
  // adding, which decides between records of the same second.
  std::vector<TRegisterRecord> AddAll(std::vector<TRegisterRecord> records) {
    for (const TRegisterRecord& record : records) FRegister->Add(record);
    return records;
  }

  std::vector<std::string> Columns() const {
    if (GetParam() == TEngine::Sqlite) return SqliteColumns(FTarget);
    return TPostgresServer::Query(
        FTarget, "SELECT column_name FROM information_schema.columns WHERE table_name = 'records'");
  }

  // Declared before FRegister on purpose: members are destroyed in reverse order, so the register
  // is closed before its folder is removed.
  TTempDir FDir;
  std::string FTarget;
  std::unique_ptr<IRegister> FRegister;
};

// The last argument names each instance, as in Engines/RegisterTest.FindTakesAUniquePrefix/Sqlite.
// googletest accepts only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(Engines, RegisterTest, testing::Values(TEngine::Sqlite, TEngine::Postgres),
                         [](const testing::TestParamInfo<TEngine>& info) {
                           return info.param == TEngine::Sqlite ? "Sqlite" : "Postgres";
                         });

std::vector<std::string> Ids(const std::vector<TRegisterRecord>& records) {
  std::vector<std::string> ids;
  for (const TRegisterRecord& record : records) ids.push_back(record.Id);
  return ids;
}

TEST_P(RegisterTest, EveryOperationAndOutcomeComesBackFieldForField) {
  std::vector<TRegisterRecord> added;
  int second = 0;
  for (const char* operation : {"read", "write", "flash", "password", "gid"}) {
    for (const char* outcome : {"ok", "refused", "no-answer", "lost"}) {
      char time[32];
      // Five operations with four outcomes make twenty records, one second apart, from 04:00:00 to
      // 04:00:19. Since no two share a time, the order expected below follows from the times
      // alone.
      std::snprintf(time, sizeof time, "2026-12-14T04:%02d:%02dZ", second / 60, second % 60);
      ++second;
      TRegisterRecord record = Record(time, "KX-41", "2.6", "00A1F3", "1234", operation, outcome);
      record.Detail = std::string(outcome) == "refused" ? "<error>7 «отказ»" : "";
      if (std::string(operation) == "read" || std::string(operation) == "write") {
        record.Config =
            "{\n  \"object\": \"1234\",\n  \"name\": \"\\u0421\\u043a\\u043b\\u0430\\u0434\"\n}\n";
      }
      added.push_back(record);
    }
  }
  AddAll(added);
  // List gives the newest first, the opposite of the order of adding.
  std::reverse(added.begin(), added.end());
  EXPECT_EQ(FRegister->List({}), added);
}

TEST_P(RegisterTest, FiltersKeepTheNewestFirst) {
  const auto records = AddAll({
      Record("2026-12-10T08:00:00Z", "KX-41", "2.5", "00A1F3", "1234"),  // 0
      Record("2026-12-12T00:00:00Z", "KX-41", "2.6", "", "1234"),        // 1
      Record("2026-12-13T10:15:00Z", "KX-22", "1.4", "00A1F3", ""),      // 2
      Record("2026-12-13T10:15:00Z", "KX-22", "1.4", "", "77"),  // 3: same second, added later
      Record("2026-12-11T23:59:59Z", "KX-81", "3.0", "", ""),    // 4
  });
  // Expected holds positions in the list of records above, not ids, because the ids are random and
  // known only at run time.
  struct TCase {
    const char* Name;
    TRegisterFilter Filter;
    std::vector<int> Expected;
  };
  // Without a filter, 3 comes before 2: both are of 10:15:00 on the 13th and 3 was added later.
  // Then follow 1, 4 and 0 by time. Since 2026-12-12 keeps 1, which falls exactly on midnight, and
  // drops 4, one second earlier. In the case of three filters, 0 has the right object and model
  // but is of the 10th, so only 1 is left.
  const TCase cases[] = {
      {"all", {}, {3, 2, 1, 4, 0}},
      {"object", {.Object = "1234"}, {1, 0}},
      {"gid", {.Gid = "00A1F3"}, {2, 0}},
      {"model", {.Model = "KX-22"}, {3, 2}},
      {"since a date takes its whole day", {.Since = "2026-12-12"}, {3, 2, 1}},
      {"since a time takes that second", {.Since = "2026-12-11T23:59:59Z"}, {3, 2, 1, 4}},
      {"together", {.Object = "1234", .Model = "KX-41", .Since = "2026-12-11"}, {1}},
      {"nothing matches", {.Model = "KX-99"}, {}},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> expected;
    for (int i : c.Expected) expected.push_back(records[i].Id);
    EXPECT_EQ(Ids(FRegister->List(c.Filter)), expected) << c.Name;
  }
  // A date in another form is an error. Compared as text it would quietly give a wrong list, which
  // a user could take for an empty register.
  EXPECT_THROW(FRegister->List({.Since = "14.12.2026"}), TRegisterError);
}

TEST_P(RegisterTest, ObjectsWrittenAreThoseEveryWriteCarriedWhateverItsOutcome) {
  // The refused and the lost write count too, since the number may have been given out. The second
  // write of 000101 adds nothing, the read of 000103 does not count, and the write with an empty
  // object gives no entry.
  AddAll({
      Record("2026-12-10T08:00:00Z", "KX-41", "2.5", "", "000101", "write"),
      Record("2026-12-10T08:01:00Z", "KX-41", "2.5", "", "000102", "write", "refused"),
      Record("2026-12-10T08:02:00Z", "KX-41", "2.5", "", "000108", "write", "lost"),
      Record("2026-12-10T08:03:00Z", "KX-41", "2.5", "", "000101", "write"),  // again
      Record("2026-12-10T08:04:00Z", "KX-41", "2.5", "", "000103", "read"),
      Record("2026-12-10T08:05:00Z", "KX-41", "2.5", "", "", "write"),
  });
  std::vector<std::string> objects = FRegister->ObjectsWritten();
  // The test does not rely on the order in which ObjectsWritten returns the numbers, so it sorts
  // them first.
  std::sort(objects.begin(), objects.end());
  EXPECT_EQ(objects, (std::vector<std::string>{"000101", "000102", "000108"}));
}

TEST_P(RegisterTest, FindTakesAUniquePrefix) {
  auto first = Record("2026-12-14T04:31:07Z", "KX-41", "2.6", "", "1");
  // Copies every field, so that the two records differ only in the last digit of the id and in the
  // object.
  auto second = first;
  first.Id = "3f2a0c9e-1b7d-4c1e-9a55-0d4b8e7f6a01";
  second.Id = "3f2a0c9e-1b7d-4c1e-9a55-0d4b8e7f6a02";
  second.Object = "2";
  AddAll({first, second});

  EXPECT_EQ(FRegister->Find("3f2a0c9e-1b7d-4c1e-9a55-0d4b8e7f6a02"), second);
  // Ids are stored in lower case, yet one typed in upper case must find its record.
  EXPECT_EQ(FRegister->Find("3F2A0C9E-1B7D-4C1E-9A55-0D4B8E7F6A01"), first);
  // 3f2a begins both ids and is refused as ambiguous; 3f2b begins neither. An empty prefix finds
  // nothing, though every id begins with it. The percent sign must be taken as a plain character:
  // as a wildcard in an SQL pattern, 3f2a% would match both records and give the other message.
  const std::pair<const char*, const char*> failures[] = {
      {"3f2a", "нескольким"}, {"3f2b", "нет записи"}, {"", "нет записи"}, {"3f2a%", "нет записи"}};
  for (const auto& [prefix, text] : failures) {
    try {
      FRegister->Find(prefix);
      ADD_FAILURE() << "found a record for \"" << prefix << "\"";
    } catch (const TRegisterError& error) {
      EXPECT_NE(std::string(error.what()).find(text), std::string::npos) << error.what();
    }
  }
}

TEST_P(RegisterTest, CensusCountsEachDeviceOnceByItsLatestRecord) {
  AddAll({
      // Known by its GID: flashed from 2.5 to 2.6, the failed read before it is older.
      Record("2026-12-01T09:00:00Z", "KX-41", "2.5", "00A1F3", "1234"),
      Record("2026-12-02T09:00:00Z", "KX-41", "2.6", "00A1F3", "1234", "flash"),
      Record("2026-11-30T09:00:00Z", "KX-41", "2.5", "00A1F3", "", "read", "no-answer"),
      // Known by its object number only; two records in one second: the later added wins.
      Record("2026-12-03T10:00:00Z", "KX-41", "2.5", "", "555"),
      Record("2026-12-03T10:00:00Z", "KX-41", "2.6", "", "555", "flash"),
      Record("2026-12-04T10:00:00Z", "KX-41", "2.5", "0B0B", ""),
      // Nothing to tell them apart by.
      Record("2026-12-05T10:00:00Z", "KX-22", "1.4", "", ""),
      Record("2026-12-05T11:00:00Z", "KX-22", "1.4", "", ""),
  });
  // The third value counts devices and the fourth counts records with neither GID nor object.
  // Device 00A1F3 has three records, the latest with 2.6, and object 555 ends at 2.6 as well,
  // which makes two. Device 0B0B alone is at 2.5. The two KX-22 records cannot be told apart, so
  // they are counted as records and not as devices.
  const std::vector<TCensusRow> expected = {
      {"KX-22", "1.4", 0, 2}, {"KX-41", "2.5", 1, 0}, {"KX-41", "2.6", 2, 0}};
  EXPECT_EQ(FRegister->Census(), expected);
}

// Adding an id that is already there is no error and changes nothing, even when other fields
// differ: the first record stays. Pushing depends on this, as it may send the same record again.
TEST_P(RegisterTest, ARecordIsAddedOnceByItsId) {
  const TRegisterRecord record = Record("2026-12-14T04:31:07Z", "KX-41", "2.6", "00A1F3", "1");
  TRegisterRecord changed = record;
  changed.Outcome = "lost";
  FRegister->Add(record);
  FRegister->Add(record);
  FRegister->Add(changed);
  EXPECT_EQ(FRegister->List({}), std::vector<TRegisterRecord>{record});
}

TEST_P(RegisterTest, MalformedRecordsAreRefusedAlike) {
  const TRegisterRecord good = Record("2026-12-14T04:31:07Z", "KX-41", "2.6", "", "");
  // Each entry spoils one field of a fresh copy of the good record, so a refusal can only come
  // from that field. The NUL case gives the length explicitly, because a string made from the
  // literal alone would end after the first letter.
  const std::vector<std::pair<const char*, std::function<void(TRegisterRecord&)>>> faults = {
      {"id", [](TRegisterRecord& r) { r.Id = "not-a-uuid"; }},
      {"upper-case id", [](TRegisterRecord& r) { r.Id = "3F2A0C9E-1B7D-4C1E-9A55-0D4B8E7F6A01"; }},
      {"local time", [](TRegisterRecord& r) { r.Time = "2026-12-14 07:31:07"; }},
      {"operation", [](TRegisterRecord& r) { r.Operation = "erase"; }},
      {"outcome", [](TRegisterRecord& r) { r.Outcome = "fine"; }},
      // A device's answer still in Windows-1251.
      {"not UTF-8", [](TRegisterRecord& r) { r.Detail = "\xce\xf8\xe8\xe1\xea\xe0"; }},
      {"NUL", [](TRegisterRecord& r) { r.Config = std::string("a\0b", 3); }},
  };
  for (const auto& [name, spoil] : faults) {
    TRegisterRecord record = good;
    spoil(record);
    try {
      FRegister->Add(record);
      ADD_FAILURE() << name << " was taken";
    } catch (const TRegisterError& error) {
      // The kind matters as well as the refusal: both engines must report a bad record as Invalid,
      // not as a failure of the storage.
      EXPECT_EQ(error.Kind(), TRegisterError::TKind::Invalid) << name;
    }
  }
  // A batch with one bad record in it is refused whole.
  TRegisterRecord bad = good;
  bad.Outcome = "fine";
  // The good record goes first, so a register that stored records one at a time would already have
  // kept it when it reached the bad one.
  EXPECT_THROW(FRegister->AddMany({good, bad}), TRegisterError);
  // Covers the single records above as well: no refused record may have left a row behind.
  EXPECT_TRUE(FRegister->List({}).empty());
}

// Two children open the register named by `target` themselves and, once
// both are ready, write twenty records each (object "0" and "1"). True when
// both finished without an error.
bool WriteFromTwoProcessesAtOnce(const std::string& target) {
  // The pipe is a starting gate. Nobody writes to it: each child waits in read until the last
  // write end is closed. The parent closes its own only after both forks, so neither child starts
  // writing before the other exists.
  int go[2];
  if (pipe(go) != 0) return false;
  std::vector<pid_t> children;
  for (int child = 0; child < 2; ++child) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Without this the child would hold a write end of the pipe itself, and its read below would
      // never see the end of the file.
      close(go[1]);
      int code = 0;
      try {
        // Each child opens its own connection. Neither an SQLite connection nor a PostgreSQL one
        // may be carried over a fork, so a register opened by the parent must not be used here.
        auto reg = OpenRegister(target);
        char byte;
        // At the end of the pipe read returns 0. Anything else, a byte or an error, means the gate
        // did not work, and the child reports 3.
        if (read(go[0], &byte, 1) != 0) code = 3;
        for (int i = 0; i < 20; ++i) {
          reg->Add(Record("2026-12-14T05:00:00Z", "KX-41", "2.6", "", std::to_string(child)));
        }
      } catch (const std::exception& error) {
        std::fprintf(stderr, "child %d: %s\n", child, error.what());
        code = 1;
      }
      // Leaves without running the destructors and exit handlers copied from the parent, which
      // would otherwise remove the parent's folder or go on with its tests.
      _exit(code);
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(go[1]);  // both start writing now
  bool ok = true;
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    // waitpid comes before the check, so the second child is waited for even when the first has
    // failed. A child ended by a signal counts as a failure too.
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return ok;
}

// Forty records with forty different ids rule out both a loss and a duplicate. Twenty of object 0
// leave exactly twenty for the other child.
void ExpectFortyFromTwo(IRegister& reg) {
  const auto ids = Ids(reg.List({}));
  EXPECT_EQ(ids.size(), 40u);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 40u);
  EXPECT_EQ(reg.List({.Object = "0"}).size(), 20u);
}

TEST_P(RegisterTest, TwoProcessesWritingAtOnceLoseNothing) {
  EXPECT_TRUE(WriteFromTwoProcessesAtOnce(FTarget));
  // FRegister was opened before the children wrote, so this also checks that an open register sees
  // what other processes add.
  ExpectFortyFromTwo(*FRegister);
}

// The tables hold the record's fields and their own bookkeeping, nothing
// that could take a password.
TEST_P(RegisterTest, NoColumnForAPassword) {
  std::vector<std::string> columns = Columns();
  std::sort(columns.begin(), columns.end());
  // The comparison is exact, so any new column fails this test until it is listed here. That makes
  // whoever adds one consider what it could hold.
  std::vector<std::string> expected = {"computer", "config", "detail", "gid",        "hw",
                                       "id",       "model",  "object", "operation",  "outcome",
                                       "port",     "seq",    "sw",     "technician", "time"};
  // Only the local file keeps track of which records have gone to the server. The name is appended
  // at the end, hence the sort that follows.
  if (GetParam() == TEngine::Sqlite) expected.push_back("pushed");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(columns, expected);
}

// ---- The local file

std::string Register(const TTempDir& dir) {
  return dir.Path() + "/register.sqlite";
}

// Passes only when the action throws a TRegisterError whose message contains the text. An
// exception of another type is not caught here and fails the test in googletest.
void ExpectError(const std::function<void()>& action, const std::string& text) {
  try {
    action();
    ADD_FAILURE() << "no error, expected one saying \"" << text << "\"";
  } catch (const TRegisterError& error) {
    EXPECT_NE(std::string(error.what()).find(text), std::string::npos) << error.what();
  }
}

TEST(LocalRegister, AFileThatIsNotSqliteIsRefusedAndKept) {
  TTempDir dir;
  const std::string path = Register(dir);
  const std::string text = "{\n  \"model\": \"KX-41\"\n}\n" + std::string(4096, 'x');
  // The stream is a temporary, closed at the end of this statement, so the whole text is in the
  // file before the register looks at it.
  std::ofstream(path) << text;
  ExpectError([&] { TLocalRegister reg(path); }, "не является реестром");
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

// Run in a child: as root a read-only mode stops nothing, so the child writes
// as an ordinary user.
int InChild(const std::function<bool()>& body, bool unprivileged = false) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The group is changed first: once the user is no longer root, setgid would be refused.
    if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    bool ok = false;
    try {
      ok = body();
    } catch (...) {
    }
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LocalRegister, AReadOnlyFileRefusesTheRecordAndKeepsItsOwn) {
  TTempDir dir;
  const std::string path = Register(dir);
  const TRegisterRecord kept = Record("2026-12-14T04:00:00Z", "KX-41", "2.6", "", "1");
  TLocalRegister(path).Add(kept);
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // mkdtemp makes the folder accessible to its owner only. Others need to read and enter it here,
  // or the unprivileged child would fail at the folder and never reach the read-only file.
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(InChild(
                [&] {
                  // The refusal may come from opening the register or from adding to it; the test
                  // accepts either.
                  try {
                    TLocalRegister reg(path);
                    reg.Add(Record("2026-12-14T05:00:00Z", "KX-41", "2.6", "", "2"));
                  } catch (const TRegisterError& error) {
                    return true;
                  }
                  return false;
                },
                true),
            0);
  // The parent needs write access again to open the register and see that the first record is
  // still there.
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(TLocalRegister(path).List({}), std::vector<TRegisterRecord>{kept});
}

TEST(LocalRegister, AFullDiskRefusesTheRecordAndKeepsTheOthers) {
  TTempDir dir;
  const std::string path = Register(dir);
  const TRegisterRecord kept = Record("2026-12-14T04:00:00Z", "KX-41", "2.6", "", "1");
  TLocalRegister(path).Add(kept);
  // A file size limit is a disk that fills after the first few pages
  // (SQLite reports it as a failed write; a full disk proper as SQLITE_FULL).
  EXPECT_EQ(InChild([&] {
              // Opened before the limit is set, so that the failure comes from adding the record
              // and not from opening the file.
              TLocalRegister reg(path);
              // By default this signal kills the process that exceeds the limit. Ignored, it lets
              // the write fail with an error that SQLite can report.
              signal(SIGXFSZ, SIG_IGN);
              // The limit is 65536 bytes and the configuration below has 262144, so the record
              // cannot fit. Limits belong to a process, which is why this is done in a child: the
              // parent keeps its own.
              const rlimit limit{64 * 1024, 64 * 1024};
              setrlimit(RLIMIT_FSIZE, &limit);
              TRegisterRecord big = Record("2026-12-14T05:00:00Z", "KX-41", "2.6", "", "2");
              big.Config = std::string(256 * 1024, 'c');
              try {
                reg.Add(big);
              } catch (const TRegisterError&) {
                return true;
              }
              return false;
            }),
            0);
  EXPECT_EQ(TLocalRegister(path).List({}), std::vector<TRegisterRecord>{kept});
}

TEST(LocalRegister, AProcessKilledMidRecordLeavesARegisterThatOpens) {
  TTempDir dir;
  const std::string path = Register(dir);
  TLocalRegister(path).Add(Record("2026-12-14T04:00:00Z", "KX-41", "2.6", "", "1"));
  const pid_t pid = fork();
  if (pid == 0) {
    TLocalRegister reg(path);
    // Writes without end, so that the kill is likely to fall in the middle of a record. The child
    // never leaves this loop by itself.
    for (;;) {
      TRegisterRecord record = Record("2026-12-14T05:00:00Z", "KX-41", "2.6", "", "2");
      record.Config = std::string(20000, 'c');
      reg.Add(record);
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  TLocalRegister reg(path);
  const auto records = reg.List({});
  // The record added before the fork and at least one from the child. Without the second, the kill
  // would have proved nothing about interrupted writing.
  ASSERT_GE(records.size(), 2u);
  for (const auto& record : records) {
    // Either the first record, which has no configuration, or a complete one of 20000 characters.
    // Any other length would be a record stored in part.
    EXPECT_TRUE(record.Config.empty() || record.Config.size() == 20000u);
  }
  // The register must also take new records: a lock or an unfinished transaction of the killed
  // process may not stand in the way.
  reg.Add(Record("2026-12-14T06:00:00Z", "KX-41", "2.6", "", "3"));
  EXPECT_EQ(reg.List({.Object = "3"}).size(), 1u);
}

// Neither finds the file: both make it, one makes its tables.
TEST(LocalRegister, TwoProcessesMakingOneFileAtOnceLoseNothing) {
  TTempDir dir;
  // The folder does not exist either, and unlike in the test on both engines the parent has not
  // opened the register beforehand, so the children meet while creating it.
  const std::string path = dir.Path() + "/new/register.sqlite";
  EXPECT_TRUE(WriteFromTwoProcessesAtOnce(path));
  TLocalRegister reg(path);
  ExpectFortyFromTwo(reg);
}

// A file as the first release left it: its records stay, the later steps
// are applied; a file from a newer program is left alone.
TEST(LocalRegister, OpeningBringsTheSchemaUpToDate) {
  TTempDir dir;
  const std::string path = Register(dir);
  TRegisterRecord old = Record("2026-01-05T10:00:00Z", "KX-41", "2.5", "", "9");
  {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // The values written out here repeat those that Record fills in, and the comparison below
    // needs them equal: whoever changes Record must change them too. The column pushed is left to
    // its default of 0, so the record counts as not yet sent.
    const std::string sql =
        "CREATE TABLE records (seq INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE,"
        " time TEXT NOT NULL, technician TEXT NOT NULL, computer TEXT NOT NULL,"
        " port TEXT NOT NULL, model TEXT NOT NULL, hw TEXT NOT NULL, sw TEXT NOT NULL,"
        " gid TEXT NOT NULL, object TEXT NOT NULL, operation TEXT NOT NULL,"
        " outcome TEXT NOT NULL, detail TEXT NOT NULL, config TEXT NOT NULL,"
        " pushed INTEGER NOT NULL DEFAULT 0);"
        "INSERT INTO records (id, time, technician, computer, port, model, hw, sw, gid, object,"
        " operation, outcome, detail, config) VALUES ('" +
        old.Id + "', '" + old.Time + "', '" + old.Technician +
        "', 'service-07', '/dev/ttyUSB0', 'KX-41', '3', '2.5', '',"
        " '9', 'read', 'ok', '', '');"
        "PRAGMA user_version = 1";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  {
    TLocalRegister reg(path);
    EXPECT_EQ(reg.List({}), std::vector<TRegisterRecord>{old});
    EXPECT_EQ(reg.Unpushed().size(), 1u);
  }
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  // The table made above has no such index, so finding it shows that opening the register ran the
  // later steps and did not just accept the file.
  sqlite3_prepare_v2(
      db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'records_time'", -1,
      &stmt, nullptr);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 1);
  sqlite3_finalize(stmt);
  // A schema version far above the one the program knows makes the file look like a newer
  // program's.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ExpectError([&] { TLocalRegister reg(path); }, "более новой версией");
}

TEST(LocalRegister, DefaultPathFollowsXdgDataHome) {
  const char* savedData = std::getenv("XDG_DATA_HOME");
  // Copied at once, because the setenv calls below may invalidate the pointer from getenv.
  // Afterwards the pointer only tells whether the variable was set, so that an unset one is not
  // restored as an empty one.
  const std::string saved = savedData ? savedData : "";
  // Makes sure HOME exists: the next line builds a string from it, which must not be done from a
  // null pointer.
  setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
  const std::string home = std::getenv("HOME");
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(DefaultRegisterPath(), "/srv/data/tunewell/register.sqlite");
  setenv("XDG_DATA_HOME", "", 1);  // empty counts as unset
  EXPECT_EQ(DefaultRegisterPath(), home + "/.local/share/tunewell/register.sqlite");
  if (savedData)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

TEST(Register, RecordIdsAreRandomVersion4Uuids) {
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = NewRecordId();
    // An ASSERT, since the checks below index into the id. The 36 characters are 32 hexadecimal
    // digits and four hyphens; position 14 holds the version and position 19 the variant, whose
    // two top bits 10 allow only 8, 9, a and b.
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos) << id;
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 1000u);
}

TEST(Register, TheTimeNowIsATimeRecordsKeep) {
  TRegisterRecord record = Record(RegisterTimeNow(), "KX-41", "2.6", "", "");
  EXPECT_NO_THROW(CheckRegisterRecord(record)) << record.Time;
}

TEST(Register, SharedRegistersAreNamedByTheirUrl) {
  EXPECT_TRUE(IsSharedRegisterUrl("postgresql://team@db.local/tunewell"));
  EXPECT_TRUE(IsSharedRegisterUrl("postgres://db/tunewell"));
  EXPECT_FALSE(IsSharedRegisterUrl("/home/tech/postgresql://x"));
  EXPECT_FALSE(IsSharedRegisterUrl("register.sqlite"));
  // The password is p@ss, with an @ of its own, so it ends at the last @ before the host. Stopping
  // at the first would show the rest of it.
  EXPECT_EQ(ShownRegisterUrl("postgresql://team:p@ss@db:5432/reg"),
            "postgresql://team:***@db:5432/reg");
  // Without a user part, the colon separates host and port, and nothing may be masked.
  EXPECT_EQ(ShownRegisterUrl("postgresql://db:5432/reg"), "postgresql://db:5432/reg");
  // A password can also be given as a parameter; it is masked up to the next & and the parameters
  // around it stay.
  EXPECT_EQ(ShownRegisterUrl("postgres://db/reg?sslmode=require&password=p1&user=u"),
            "postgres://db/reg?sslmode=require&password=***&user=u");
}

// ---- The shared server

class SharedRegister : public testing::Test {
 protected:
  void SetUp() override {
    try {
      FUrl = TPostgresServer::Get().NewDatabase();
    } catch (const std::runtime_error& error) {
      FAIL() << error.what();
    }
  }
  void TearDown() override {
    // A test that stopped the server leaves it running for the next.
    if (!TPostgresServer::Get().Running()) TPostgresServer::Get().Start();
  }
  std::string FUrl;
  TTempDir FDir;
};

TEST_F(SharedRegister, RecordsWaitWhileTheServerIsDownAndArePushedOnce) {
  TLocalRegister local(Register(FDir));
  TSharedRegister shared(FUrl);
  for (int i = 0; i < 3; ++i)
    local.Add(Record("2026-12-14T04:00:0" + std::to_string(i) + "Z", "KX-41", "2.6", "", "1"));
  EXPECT_EQ(PushRecords(local, shared), 3u);

  TPostgresServer::Get().Stop();
  for (int i = 0; i < 2; ++i)
    local.Add(Record("2026-12-14T05:00:0" + std::to_string(i) + "Z", "KX-41", "2.6", "", "2"));
  try {
    // Here the connection was made while the server was up and breaks in use; the block after this
    // one tries to make a new one. Both have to be reported as unreachable.
    PushRecords(local, shared);
    ADD_FAILURE() << "pushed to a stopped server";
  } catch (const TRegisterError& error) {
    EXPECT_TRUE(error.Unreachable()) << error.what();
  }
  try {
    TSharedRegister again(FUrl);
    ADD_FAILURE() << "opened a stopped server";
  } catch (const TRegisterError& error) {
    EXPECT_TRUE(error.Unreachable()) << error.what();
    EXPECT_NE(std::string(error.what()).find("недоступен"), std::string::npos) << error.what();
  }
  // The failed push has cost nothing: three records from before the stop and two from after it.
  EXPECT_EQ(local.List({}).size(), 5u);

  TPostgresServer::Get().Start();
  // The same shared object works again after the restart, so it has to restore its connection
  // itself. Only the two waiting records go, and the next push finds none.
  EXPECT_EQ(PushRecords(local, shared), 2u);
  EXPECT_EQ(PushRecords(local, shared), 0u);
  EXPECT_EQ(shared.List({}), local.List({}));
}

// The program stopped after the server took the records and before they were
// marked: they go again and are stored once.
TEST_F(SharedRegister, RecordsSentButNotMarkedAreStoredOnce) {
  TLocalRegister local(Register(FDir));
  TSharedRegister shared(FUrl);
  // A backlog of several batches, the first 700 of which reached the server.
  std::vector<TRegisterRecord> backlog;
  // All the records have the same time, so the order of both lists at the end rests only on the
  // order of adding.
  for (int i = 0; i < 1203; ++i) {
    backlog.push_back(Record("2026-12-14T04:00:00Z", "KX-41", "2.6", "", std::to_string(i)));
  }
  local.AddMany(backlog);
  // Sends the first 700 directly, without PushRecords, so the local file still has them as not
  // pushed, just as if the program had stopped in between.
  shared.AddMany(local.Unpushed(700));
  // The count is of records sent and marked, including the 700 the server already had. That these
  // were not stored twice shows in the comparison of the two lists.
  EXPECT_EQ(PushRecords(local, shared), 1203u);
  EXPECT_TRUE(local.Unpushed().empty());
  EXPECT_EQ(shared.List({}), local.List({}));
}

// The server is there and says no: not "unreachable", since nothing will
// come of waiting; and the password given is not repeated.
TEST_F(SharedRegister, ARefusedLoginSaysWhy) {
  const int port = TPostgresServer::Get().Port();
  // The first address has a wrong password, the second none at all, and each needs its own message
  // so that the user knows what to correct.
  const std::pair<std::string, std::string> cases[] = {
      {TPostgresServer::Get().Url("postgres", "wrong-Pw-77"), "неверный пользователь или пароль"},
      {"postgresql://tunewell@127.0.0.1:" + std::to_string(port) + "/postgres", "в адресе его нет"},
  };
  for (const auto& [url, text] : cases) {
    try {
      TSharedRegister shared(url);
      ADD_FAILURE() << "connected to " << url;
    } catch (const TRegisterError& error) {
      const std::string what = error.what();
      EXPECT_FALSE(error.Unreachable()) << what;
      EXPECT_NE(what.find(text), std::string::npos) << what;
      EXPECT_EQ(what.find("wrong-Pw-77"), std::string::npos) << what;
    }
  }
}

// A suite of its own because googletest does not allow TEST and TEST_F under one suite name.
// Without the fixture it also needs no running server.
TEST(SharedRegisterAddress, NoServerOnThePortIsUnreachable) {
  // Port 1 on the loopback: nothing listens there.
  try {
    TSharedRegister shared("postgresql://tunewell:x@127.0.0.1:1/postgres");
    ADD_FAILURE() << "connected to nothing";
  } catch (const TRegisterError& error) {
    EXPECT_TRUE(error.Unreachable()) << error.what();
  }
}

}  // namespace
