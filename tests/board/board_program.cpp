/*
 * Starts the board server as a child process, learns its port from the first line it prints, and
 * ends and reaps it on destruction or on a hard kill. The constructor blocks until that line or
 * the end of the output arrives.
 */
#include "tests/board/board_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>

namespace tl::test {

BoardProgram::BoardProgram(const std::string& url, const std::vector<std::string>& extra) {
  std::vector<std::string> words = {TIDELARK_BOARD_PROGRAM, "--db", url, "--port", "0", "--quiet"};
  words.insert(words.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(fds[1], 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With the parent's write end closed, a child that dies early ends the read loop instead of
  // leaving it waiting.
  close(fds[1]);
  // The first line names the port; reading stops there, and the pipe closes so the server never
  // blocks on a full one.
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') output_ += c;
  close(fds[0]);
  std::smatch m;
  static const std::regex listening(R"(listening on http://[^:]+:(\d+)/)");
  if (std::regex_search(output_, m, listening)) port_ = std::stoi(m[1]);
}

BoardProgram::~BoardProgram() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

void BoardProgram::killHard() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  // Keeps the destructor from signalling a process id that has already been reaped.
  pid_ = -1;
}

}  // namespace tl::test
