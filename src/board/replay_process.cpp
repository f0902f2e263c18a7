/*
 * Runs one replay in a child process and turns its output, exit status and running time into a
 * verdict. The parent writes the recording to a private folder and builds the arguments and
 * environment before the fork. The child then puts limits on itself and executes the replayer. The
 * parent reads the pipe until it ends, the deadline passes or too much is printed, then reaps the
 * child before it looks at the status. Limits it hit itself are judged first, then signals, then
 * the exit code together with the last line printed.
 */
#include "board/replay_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace tl::board {

namespace {

using Kind = ReplayVerdict::Kind;

ReplayVerdict failed(std::string why) {
  ReplayVerdict v;
  v.kind = Kind::Failed;
  v.reason = std::move(why);
  return v;
}

// Reads NAME=DIGITS, as in "score=633", and leaves *out alone when it returns false. At most 18
// digits are taken, so the value fits int64_t and stoll cannot throw; a sign is refused.
bool readNumber(const std::string& word, const char* name, int64_t* out) {
  const std::string prefix = std::string(name) + "=";
  if (word.rfind(prefix, 0) != 0) return false;
  const std::string digits = word.substr(prefix.size());
  if (digits.empty() || digits.size() > 18) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  *out = std::stoll(digits);
  return true;
}

std::string lastLine(const std::string& output) {
  size_t end = output.size();
  while (end > 0 && (output[end - 1] == '\n' || output[end - 1] == '\r')) --end;
  // For "a\nb\n" end is 3 and the search from index 2 finds the newline at 1, so the line is "b".
  const size_t start = output.rfind('\n', end == 0 ? 0 : end - 1);
  return output.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1));
}

// A reason travels back to the player: printable ASCII only, and short.
std::string cleanReason(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (out.size() >= 300) break;
    out += (c >= 32 && c < 127) ? c : '?';
  }
  return out;
}

// Everything the child needs is made before fork: after it, only async-signal-safe calls.
struct ChildPlan {
  std::vector<std::string> argStorage, envStorage;
  // These point into the strings above, which must not be added to or moved once the pointers are
  // taken.
  std::vector<char*> argv, envp;
  std::string dir;
  std::string errors;  // where its standard error goes
};

// The last line the replayer wrote to standard error: the detail behind a refusal.
std::string lastErrorLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // Reads at most the last 4096 bytes: a file of 10000 is read from 5904. A file that cannot be
  // opened gives an empty line.
  in.seekg(size > 4096 ? size - 4096 : 0);
  std::string tail(std::istreambuf_iterator<char>(in), {});
  return lastLine(tail);
}

// Runs in the child and never returns. The process group it makes for itself is what lets the
// parent kill the replayer with its descendants in that group.
[[noreturn]] void runChild(const ChildPlan& plan, int outFd, const ReplayLimits& limits) {
  ::setpgid(0, 0);
  const int devNull = ::open("/dev/null", O_RDWR);
  // Close-on-exec applies to this descriptor only; the dup2 copy at 2 stays open in the replayer.
  const int errFd = ::open(plan.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (devNull < 0 || errFd < 0) ::_exit(126);
  ::dup2(devNull, 0);
  ::dup2(outFd, 1);
  ::dup2(errFd, 2);
  ::closefrom(3);
  if (::chdir(plan.dir.c_str()) != 0) ::_exit(126);
  // The soft limit raises SIGXCPU and the hard one, a second later, SIGKILL; replay() reads both
  // as the CPU limit.
  rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds + 1)};
  ::setrlimit(RLIMIT_CPU, &cpu);
  if (limits.memoryMiB > 0) {
    rlimit mem{rlim_t(limits.memoryMiB) << 20, rlim_t(limits.memoryMiB) << 20};
    ::setrlimit(RLIMIT_AS, &mem);
  }
  // 16 MiB for each file the replayer writes, its errors file included.
  rlimit fsize{rlim_t(16) << 20, rlim_t(16) << 20};
  ::setrlimit(RLIMIT_FSIZE, &fsize);
  rlimit core{0, 0};
  ::setrlimit(RLIMIT_CORE, &core);
  ::execve(plan.argv[0], plan.argv.data(), plan.envp.data());
  ::_exit(127);
}

}  // namespace

// The word after "result" and the exit code must agree: "ok" with 0, "refused" with 1. Any other
// pair is Failed, so a replayer that prints "ok" and then exits with an error is not believed.
ReplayVerdict parseReplayVerdict(const std::string& output, int exitCode) {
  const std::string line = lastLine(output);
  std::istringstream words(line);
  std::string result, kind;
  words >> result >> kind;
  if (result != "result") return failed("the replayer gave no verdict");
  ReplayVerdict v;
  if (kind == "ok" && exitCode == 0) {
    bool haveScore = false, haveFrames = false, haveVersion = false;
    // The fields may come in any order, and unknown words are passed over.
    for (std::string w; words >> w;) {
      if (readNumber(w, "score", &v.score))
        haveScore = true;
      else if (readNumber(w, "frames", &v.frames))
        haveFrames = true;
      else if (w.rfind("version=", 0) == 0 && w.size() > 8 && w.size() <= 72) {
        // "version=" is 8 characters, so the version itself has 1 to 64.
        v.version = cleanReason(w.substr(8));
        haveVersion = true;
      }
    }
    if (!haveScore || !haveFrames || !haveVersion)
      return failed("the replayer's verdict lacks score, frames or version: " + cleanReason(line));
    v.kind = Kind::Accepted;
    return v;
  }
  if (kind == "refused" && exitCode == 1) {
    // Taken from the whole line, since a reason may hold spaces.
    const size_t at = line.find("reason=");
    v.kind = Kind::Refused;
    v.reason = at == std::string::npos ? "refused" : cleanReason(line.substr(at + 7));
    return v;
  }
  return failed("the replayer's verdict does not match its exit status " +
                std::to_string(exitCode));
}

ReplayVerdict ReplayProcess::replay(const std::string& recording) const {
  namespace fs = std::filesystem;
  std::string tmpl = root_ + "/tidelark-replay-XXXXXX";
  if (!::mkdtemp(tmpl.data())) return failed("cannot make a folder for the replay");
  // Removes the folder on every return below. The child leaves by exec or _exit, so this
  // destructor runs in the parent only.
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup{tmpl};
  const std::string file = tmpl + "/run.txt";
  {
    std::ofstream out(file, std::ios::binary);
    out << recording;
    // Flushed here so that a full disk shows up before a replay is started on half a file.
    if (!out.flush()) return failed("cannot write the recording for the replay");
  }

  ChildPlan plan;
  plan.dir = tmpl;
  plan.errors = tmpl + "/errors.txt";
  plan.argStorage = {program_, file};
  // Its own temporary files go in the folder too, so a replay killed at its limit leaves none.
  plan.envStorage = {"PATH=/usr/bin:/bin", "HOME=" + tmpl, "TMPDIR=" + tmpl,
                     "TIDELARK_SAVE_DIR=" + tmpl + "/save", "LC_ALL=C"};
  // Beyond the fixed list above, only these variables pass from the server's environment to the
  // replayer.
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(keep)) plan.envStorage.push_back(std::string(keep) + "=" + v);
  // Both storage lists are complete by now; a later push_back could move the strings and leave
  // these pointers dangling.
  for (std::string& a : plan.argStorage) plan.argv.push_back(a.data());
  plan.argv.push_back(nullptr);
  for (std::string& e : plan.envStorage) plan.envp.push_back(e.data());
  plan.envp.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return failed("cannot make a pipe for the replay");
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return failed("cannot start the replayer");
  }
  if (pid == 0) runChild(plan, fds[1], limits_);
  ::close(fds[1]);

  // Keeps the start and the end of what it prints: the verdict is the last line.
  std::string output;
  // Counts everything read, because output is trimmed and its size cannot serve for the limit.
  size_t total = 0;
  bool timedOut = false;
  // One deadline covers both the reading and the wait for the exit.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(limits_.wallSeconds);
  char buffer[8192];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // A poll that timed out goes round again, and the check at the top ends the loop.
    if (ready <= 0) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += size_t(n);
    output.append(buffer, size_t(n));
    // Past 8192 bytes only the last 4096 are kept: at 9000, the first 4904 go.
    if (output.size() > 8192) output.erase(0, output.size() - 4096);
    if (total > limits_.maxOutputBytes) break;
  }
  ::close(fds[0]);
  // After its output ends the replayer is exiting; it has until the deadline to be done.
  int status = 0;
  bool reaped = false;
  while (!timedOut && total <= limits_.maxOutputBytes) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      reaped = true;
      break;
    }
    if (r < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      timedOut = true;
      break;
    }
    ::usleep(1000);
  }
  if (!reaped) {
    ::kill(-pid, SIGKILL);  // the replayer's whole group: still ours until it is reaped
    // Waits for the killed child so that no zombie stays behind and status is filled in.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // Must come before the signal check: status may show the SIGKILL sent above, which would read as
  // the CPU limit.
  if (timedOut) {
    ReplayVerdict v;
    v.kind = Kind::Refused;
    v.reason = "the replay ran past its time limit";
    return v;
  }
  if (total > limits_.maxOutputBytes) return failed("the replayer printed too much");
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    if (sig == SIGXCPU || sig == SIGKILL) {
      ReplayVerdict v;
      v.kind = Kind::Refused;
      v.reason = "the replay ran past its CPU limit";
      return v;
    }
    return failed("the replayer died of signal " + std::to_string(sig));
  }
  const int code = WEXITSTATUS(status);
  if (code == 127) return failed("the replayer could not be started: " + program_);
  ReplayVerdict v = parseReplayVerdict(output, code);
  if (v.kind == Kind::Refused) {
    // The errors file is read here, while the folder still exists.
    const std::string detail = cleanReason(lastErrorLine(plan.errors));
    if (!detail.empty() && detail != v.reason) v.reason += ": " + detail;
  }
  return v;
}

}  // namespace tl::board
