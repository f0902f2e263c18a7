#include "tests/board/postgres_server.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace tl::test {

namespace {

// Found at configure time: Debian keeps the server programs out of PATH.
const std::string kBinDir = TIDELARK_PG_BINDIR;

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

bool PostgresServer::run(const std::string& program, const std::vector<std::string>& args,
                         std::string* output) {
  const std::string log = scratch_.file(program + ".log");
  std::vector<std::string> words = {kBinDir + "/" + program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const bool wait = output != nullptr;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (dropPrivileges_ && (setgid(gid_) != 0 || setuid(uid_) != 0)) _exit(126);
    // The server goes when the test does, even one that crashed.
    if (!wait) prctl(PR_SET_PDEATHSIG, SIGINT);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (!wait) {
    pid_ = pid;
    return true;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  *output = readFile(log);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

PostgresServer::PostgresServer() {
  namespace fs = std::filesystem;
  if (geteuid() == 0) {
    const passwd* pw = getpwnam("postgres");
    if (!pw) {
      error_ = "running as root and there is no postgres user to run PostgreSQL as";
      return;
    }
    uid_ = pw->pw_uid;
    gid_ = pw->pw_gid;
    dropPrivileges_ = true;
    if (chown(scratch_.path().c_str(), uid_, gid_) != 0) {
      error_ = "cannot hand the scratch folder to the postgres user";
      return;
    }
  }
  const std::string data = scratch_.file("data");
  socketDir_ = scratch_.path();
  std::string out;
  if (!run("initdb",
           {"-D", data, "-U", "tidelark", "--auth=trust", "-N", "-E", "UTF8", "--locale=C"},
           &out)) {
    error_ = "initdb failed: " + out;
    return;
  }
  // Only the socket: no TCP port to collide with anything else on the machine.
  run("postgres",
      {"-D", data, "-k", socketDir_, "-c", "listen_addresses=", "-c", "fsync=off", "-c",
       "max_connections=60"},
      nullptr);
  const std::string conninfo = url("postgres");
  for (int i = 0; i < 600; ++i) {
    if (PQping(conninfo.c_str()) == PQPING_OK) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "postgres exited: " + readFile(scratch_.file("postgres.log"));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  error_ = "postgres did not answer: " + readFile(scratch_.file("postgres.log"));
}

PostgresServer::~PostgresServer() {
  if (pid_ > 0) {
    kill(pid_, SIGINT);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

std::string PostgresServer::url(const std::string& db) const {
  return "postgresql:///" + db + "?host=" + socketDir_ + "&user=tidelark";
}

std::string PostgresServer::createDatabase() {
  if (!error_.empty()) return "";
  const std::string name = "board_" + std::to_string(++databases_);
  PGconn* c = PQconnectdb(url("postgres").c_str());
  PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (!ok) error_ = std::string("CREATE DATABASE failed: ") + PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
  return ok ? url(name) : "";
}

}  // namespace tl::test
