// Start-up: from a fresh process to the first drawn title frame, and building the run scene the
// first time (each repetition a fresh process of bench_startup_probe) and again (in process).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/engine.h"
#include "scenes/game/scene_game.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

/// A fresh save folder for the whole run: the first, untimed start writes the record that the
/// timed starts then load, as a returning player's would be.
const std::string& saveDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/tidelark-startup-XXXXXX";
    return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
  }();
  return dir;
}

struct ProbeRun {
  bool ok = false;
  double firstLineSeconds = 0;  ///< from just before the spawn to the probe's first line
  std::string line;
};

/// Runs the probe in a new process and times it from outside up to its first output line.
ProbeRun runProbe(const char* what, const char* backend) {
  ProbeRun run;
  int out[2];
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string dir = saveDir();
  std::vector<char*> argv = {const_cast<char*>(TIDELARK_STARTUP_PROBE), const_cast<char*>(what),
                             const_cast<char*>(backend), dir.data(), nullptr};
  pid_t pid = 0;
  Clock::time_point start = Clock::now();
  int spawned = posix_spawn(&pid, TIDELARK_STARTUP_PROBE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return run;
  }
  char c;
  while (read(out[0], &c, 1) == 1) {
    if (c == '\n') {
      if (run.firstLineSeconds == 0)
        run.firstLineSeconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
    run.line += c;
  }
  while (read(out[0], &c, 1) == 1) {
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.firstLineSeconds > 0;
  return run;
}

const char* backendName(benchmark::State& state) {
  return state.range(0) ? "sdl" : "null";
}

/// Process start to the first drawn title frame, as seen from outside: loading the program and
/// its libraries, the record load, the launch, the first tick and the first frame drawn.
void BM_StartToFirstTitleFrame(benchmark::State& state) {
  static bool warmed[2] = {false, false};
  if (!warmed[state.range(0)]) {
    warmed[state.range(0)] = true;
    runProbe("title", backendName(state));
  }
  state.SetLabel(backendName(state));
  double inProcess = 0;
  for (auto _ : state) {
    ProbeRun run = runProbe("title", backendName(state));
    if (!run.ok) return state.SkipWithError("the probe did not draw its title frame");
    state.SetIterationTime(run.firstLineSeconds);
    std::sscanf(run.line.c_str(), "drawn %lf", &inProcess);
  }
  state.counters["since_main_ms"] = inProcess;
}

/// The first build of the run scene in a fresh process (the probe times it inside), and the
/// drawing of its first frame, which on SDL decodes every image the scene shows.
void BM_BuildRunSceneFirst(benchmark::State& state) {
  state.SetLabel(backendName(state));
  double drawn = 0;
  for (auto _ : state) {
    ProbeRun run = runProbe("run-scene", backendName(state));
    double built = 0;
    if (!run.ok || std::sscanf(run.line.c_str(), "built %lf drawn %lf", &built, &drawn) != 2)
      return state.SkipWithError("the probe did not build the run scene");
    state.SetIterationTime(built / 1e3);
  }
  state.counters["first_frame_ms"] = drawn;
}

/// Building it again in the same process: textures, sounds and fonts are cached by then.
void BM_BuildRunSceneAgain(benchmark::State& state) {
  tl::bench::Session session;
  session.runScene(7);
  for (auto _ : state) {
    tl::SceneGame* game = session.runScene(7);
    benchmark::DoNotOptimize(game);
  }
}

double minimum(const std::vector<double>& v) {
  double m = v.empty() ? 0 : v[0];
  for (double x : v) m = x < m ? x : m;
  return m;
}
double maximum(const std::vector<double>& v) {
  double m = v.empty() ? 0 : v[0];
  for (double x : v) m = x > m ? x : m;
  return m;
}

void freshProcess(benchmark::internal::Benchmark* b) {
  b->Iterations(1)
      ->Repetitions(15)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->ComputeStatistics("min", minimum)
      ->ComputeStatistics("max", maximum)
      ->ReportAggregatesOnly(true);
}

constexpr int kNullBackend = 0;
#ifdef TIDELARK_BENCH_SDL
constexpr int kSdlBackend = 1;
#endif

BENCHMARK(BM_StartToFirstTitleFrame)->Arg(kNullBackend)->Apply(freshProcess);
BENCHMARK(BM_BuildRunSceneFirst)->Arg(kNullBackend)->Apply(freshProcess);
#ifdef TIDELARK_BENCH_SDL
BENCHMARK(BM_StartToFirstTitleFrame)->Arg(kSdlBackend)->Apply(freshProcess);
BENCHMARK(BM_BuildRunSceneFirst)->Arg(kSdlBackend)->Apply(freshProcess);
#endif
BENCHMARK(BM_BuildRunSceneAgain)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", minimum)
    ->ComputeStatistics("max", maximum)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(saveDir(), ec);
  return 0;
}
