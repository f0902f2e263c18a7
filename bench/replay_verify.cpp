// What the board pays to verify a run: tidelark-replay playing a 10-minute recording, each time
// in a fresh process, its CPU time (user + system, process start included) and wall time, and
// how many such replays one core gets through in a second, back to back (by wall time and by the
// CPU time they used, which leaves out the waits for a core on a loaded machine).
// Usage: bench_replay_verify [RECORDING] [replays]
//   Without RECORDING, one is made first: a 10-minute session the game plays itself (seed 7),
//   recorded by the desktop program, which holds far more input lines than a person's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Sample {
  double cpuMs = 0, wallMs = 0;
  bool ok = false;
};

// Runs argv to its end with standard output and error thrown away.
Sample runChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
      _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Sample s;
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return s;
  s.wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  s.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
  s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return s;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

size_t lineCount(const std::string& path) {
  std::ifstream in(path);
  return size_t(
      std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path scratch =
      fs::temp_directory_path() / ("tidelark-bench-replay-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  std::string recording = argc > 1 ? argv[1] : "";
  const int replays = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
  if (recording.empty()) {
    const std::string session = (scratch / "session.txt").string();
    std::ofstream(session) << "clock 1800000000\nset FIRSTGIFT true\nautoplay on\nframes 36000\n";
    recording = (scratch / "recording.txt").string();
    const Sample made =
        runChild({TIDELARK_PROGRAM, "--headless", "--no-render", "--seed", "7", "--save-dir",
                  (scratch / "save").string(), "--script", session, "--record", recording});
    if (!made.ok) {
      std::fprintf(stderr, "bench_replay_verify: the desktop program could not record\n");
      return 1;
    }
  }
  const std::vector<std::string> replay = {TIDELARK_REPLAY, recording};
  if (!runChild(replay).ok) {  // also warms the page cache
    std::fprintf(stderr, "bench_replay_verify: the recording was refused\n");
    return 1;
  }
  std::vector<double> cpu, wall;
  for (int i = 0; i < replays; ++i) {
    const Sample s = runChild(replay);
    if (!s.ok) return 1;
    cpu.push_back(s.cpuMs);
    wall.push_back(s.wallMs);
  }
  // Back to back on one core for about three seconds.
  int done = 0;
  double cpuSpent = 0;  // the replays' own CPU ms: on a loaded machine wall time is not one core
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  while (elapsed < 3.0) {
    const Sample s = runChild(replay);
    if (!s.ok) return 1;
    ++done;
    cpuSpent += s.cpuMs;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::printf("recording: %zu lines, %ju bytes\n", lineCount(recording),
              std::uintmax_t(fs::file_size(recording)));
  std::printf("%-34s %9s %9s %9s\n", "replay of a 10-minute run", "median", "min", "max");
  std::printf("%-34s %9.1f %9.1f %9.1f\n", "CPU ms (user + system)", median(cpu),
              *std::min_element(cpu.begin(), cpu.end()), *std::max_element(cpu.begin(), cpu.end()));
  std::printf("%-34s %9.1f %9.1f %9.1f\n", "wall ms", median(wall),
              *std::min_element(wall.begin(), wall.end()),
              *std::max_element(wall.begin(), wall.end()));
  std::printf(
      "replays a second, one core, back to back: %.1f of wall time (%d in %.2f s), %.1f a second "
      "of their CPU time (%.0f ms); from the median CPU: %.1f\n",
      done / elapsed, done, elapsed, done * 1000.0 / cpuSpent, cpuSpent, 1000.0 / median(cpu));
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return 0;
}
