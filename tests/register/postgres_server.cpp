#include "postgres_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr const char* kServerUser = "postgres";

TPostgresServer* gServer = nullptr;

// initdb and pg_ctl from PATH, else from Debian's versioned folder.
std::string FindBinDir() {
  if (const char* path = std::getenv("PATH")) {
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
      if (!folder.empty() && access((folder + "/initdb").c_str(), X_OK) == 0 &&
          access((folder + "/pg_ctl").c_str(), X_OK) == 0) {
        return folder;
      }
    }
  }
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    const fs::path bin = entry.path() / "bin";
    if (access((bin / "initdb").c_str(), X_OK) == 0) return bin.string();
  }
  throw std::runtime_error(
      "PostgreSQL server programs (initdb, pg_ctl) were not found in PATH or "
      "/usr/lib/postgresql/*/bin: install Debian's postgresql package (script/bootstrap)");
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no free TCP port on 127.0.0.1");
  }
  close(fd);
  return ntohs(address.sin_port);
}

std::string Tail(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

}  // namespace

TPostgresServer& TPostgresServer::Get() {
  if (!gServer) {
    auto server = std::make_unique<TPostgresServer>();
    server->Start();
    gServer = server.release();
  }
  return *gServer;
}

void TPostgresServer::Shutdown() {
  delete gServer;
  gServer = nullptr;
}

TPostgresServer::TPostgresServer() : FBinDir(FindBinDir()) {
  char root[] = "/tmp/tw-register-pg-XXXXXX";
  if (!mkdtemp(root)) throw std::runtime_error("cannot make a temporary folder");
  FRoot = root;
  const std::string pwfile = FRoot + "/password";
  std::ofstream(pwfile) << kPassword << '\n';
  if (geteuid() == 0) {
    const passwd* user = getpwnam(kServerUser);
    if (!user) {
      throw std::runtime_error(std::string("running as root, and there is no \"") + kServerUser +
                               "\" user to run the PostgreSQL server as");
    }
    for (const std::string& path : {FRoot, pwfile}) {
      if (chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
        throw std::runtime_error("cannot hand " + path + " to the postgres user");
      }
    }
  }
  FPort = FreePort();
  Run({FBinDir + "/initdb", "-D", FRoot + "/data", "-U", kUser, "--pwfile=" + pwfile,
       "--auth-local=trust", "--auth-host=scram-sha-256", "--no-locale", "-E", "UTF8",
       "--no-sync"});
}

TPostgresServer::~TPostgresServer() {
  if (FRunning) Stop();
  std::error_code error;
  fs::remove_all(FRoot, error);
}

void TPostgresServer::Run(const std::vector<std::string>& command) const {
  std::vector<std::string> argv;
  if (geteuid() == 0) {
    argv = {"setpriv", std::string("--reuid=") + kServerUser, std::string("--regid=") + kServerUser,
            "--init-groups"};
  }
  argv.insert(argv.end(), command.begin(), command.end());
  const std::string log = FRoot + "/commands.log";
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(command.front() + " failed:\n" + Tail(log) +
                             Tail(FRoot + "/server.log"));
  }
}

void TPostgresServer::Start() {
  // fsync off: the tests' data need not survive a power cut, and the shared
  // machine's disk is slow enough.
  Run({FBinDir + "/pg_ctl", "-D", FRoot + "/data", "-l", FRoot + "/server.log", "-w", "-o",
       "-p " + std::to_string(FPort) + " -k " + FRoot +
           " -c listen_addresses=127.0.0.1 -c fsync=off",
       "start"});
  FRunning = true;
}

void TPostgresServer::Stop() {
  Run({FBinDir + "/pg_ctl", "-D", FRoot + "/data", "-m", "fast", "-w", "stop"});
  FRunning = false;
}

std::string TPostgresServer::Url(const std::string& database, const std::string& password) const {
  return std::string("postgresql://") + kUser + ":" + password +
         "@127.0.0.1:" + std::to_string(FPort) + "/" + database;
}

std::string TPostgresServer::NewDatabase() {
  const std::string name =
      "register_" + std::to_string(getpid()) + "_" + std::to_string(++FDatabases);
  Query(Url("postgres"), "CREATE DATABASE " + name);
  return Url(name);
}

std::vector<std::string> TPostgresServer::Query(const std::string& url, const std::string& sql) {
  PGconn* conn = PQconnectdb(url.c_str());
  PGresult* result = PQexec(conn, sql.c_str());
  const bool ok =
      PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
  const std::string why = PQerrorMessage(conn);
  std::vector<std::string> column;
  for (int row = 0; ok && row < PQntuples(result); ++row)
    column.push_back(PQgetvalue(result, row, 0));
  PQclear(result);
  PQfinish(conn);
  if (!ok) throw std::runtime_error(sql + ": " + why);
  return column;
}
