// A PostgreSQL server of the tests' own: initdb into a temporary folder, a
// free port on 127.0.0.1, a user with a password. Started on first use,
// stopped when the test program ends. As root (CI) the server runs as the
// unprivileged "postgres" user, since initdb refuses root.
#pragma once

#include <string>
#include <vector>

class TPostgresServer {
 public:
  static constexpr const char* kUser = "tunewell";
  static constexpr const char* kPassword = "s3cret-Reg";

  // The one server of this test program, started on the first call.
  // Raises std::runtime_error saying what is missing when it cannot start.
  static TPostgresServer& Get();
  // Stops the server if Get() ever started it.
  static void Shutdown();

  void Start();
  void Stop();
  bool Running() const { return FRunning; }
  int Port() const { return FPort; }
  // A URL for `database` with the given password.
  std::string Url(const std::string& database, const std::string& password = kPassword) const;
  // A new, empty database's URL.
  std::string NewDatabase();
  // The first column of what one statement returns, run at `url`; raises on failure.
  static std::vector<std::string> Query(const std::string& url, const std::string& sql);

  TPostgresServer();
  ~TPostgresServer();

 private:
  void Run(const std::vector<std::string>& command) const;

  std::string FBinDir;
  std::string FRoot;
  int FPort = 0;
  bool FRunning = false;
  int FDatabases = 0;
};
