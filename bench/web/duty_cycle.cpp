// Slows whole processes the way a slower CPU would, every thread alike, busy or idle: stops them
// (SIGSTOP) for STOP_US of every RUN_US + STOP_US, so each thread in them gets at most RUN_US of
// every period. A CPU quota would not do: it spares short bursts, and it splits one budget
// between the threads instead of slowing each.
//
// Usage: duty_cycle RUN_US STOP_US PID...
// Runs until SIGTERM, SIGINT or its parent's death, then lets the processes run on and prints
// what it achieved: "cycles N run_us R stop_us S signal_us G late L realtime F" (means a cycle
// of the phases and of the signalling; late counts the periods it woke too late for and skipped;
// F whether it got a real-time priority).
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

volatile sig_atomic_t stopRequested = 0;

void onSignal(int) {
  stopRequested = 1;
}

long long nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void sleepUntil(long long ns) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(ns / 1000000000LL);
  t.tv_nsec = static_cast<long>(ns % 1000000000LL);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR && !stopRequested) {
  }
}

// Sends sig to every process still alive; forgets the ones that have gone.
void sendAll(std::vector<pid_t>& pids, int sig) {
  for (size_t i = 0; i < pids.size();) {
    if (kill(pids[i], sig) != 0 && errno == ESRCH) {
      pids.erase(pids.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: duty_cycle RUN_US STOP_US PID...\n");
    return 2;
  }
  const long long runNs = std::atoll(argv[1]) * 1000LL;
  const long long stopNs = std::atoll(argv[2]) * 1000LL;
  if (runNs <= 0 || stopNs < 0) {
    std::fprintf(stderr, "duty_cycle: RUN_US must be positive and STOP_US not negative\n");
    return 2;
  }
  std::vector<pid_t> pids;
  for (int i = 3; i < argc; ++i) pids.push_back(static_cast<pid_t>(std::atol(argv[i])));

  struct sigaction action {};
  action.sa_handler = onSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // Waking on time matters more than anything this helper costs; a loaded machine would
  // otherwise stretch the stopped phases. Without the right to it, it runs as it is.
  sched_param priority{};
  priority.sched_priority = 50;
  const bool realtime = sched_setscheduler(0, SCHED_FIFO, &priority) == 0;

  // Phases are timed from the start of one signalling to the start of the next; signalling a
  // process of many threads takes a while of its own, which the report shows (signal_us).
  long long cycles = 0, late = 0, ranNs = 0, stoppedNs = 0, signalNs = 0;
  long long next = nowNs();
  long long resumedAt = next;
  while (!stopRequested && !pids.empty()) {
    sleepUntil(next + runNs);
    if (stopRequested) break;
    const long long stopAt = nowNs();
    sendAll(pids, SIGSTOP);
    signalNs += nowNs() - stopAt;
    next += runNs + stopNs;
    sleepUntil(next);
    const long long resumeAt = nowNs();
    sendAll(pids, SIGCONT);
    signalNs += nowNs() - resumeAt;
    ranNs += stopAt - resumedAt;
    stoppedNs += resumeAt - stopAt;
    resumedAt = resumeAt;
    ++cycles;
    // Woken a whole period late: start afresh rather than run short phases to catch up.
    if (resumeAt - next > runNs + stopNs) {
      ++late;
      next = resumeAt;
    }
  }
  sendAll(pids, SIGCONT);
  const double perCycleUs = cycles ? 1000.0 * static_cast<double>(cycles) : 1.0;
  std::printf("cycles %lld run_us %.1f stop_us %.1f signal_us %.1f late %lld realtime %d\n", cycles,
              static_cast<double>(ranNs) / perCycleUs, static_cast<double>(stoppedNs) / perCycleUs,
              static_cast<double>(signalNs) / perCycleUs, late, realtime ? 1 : 0);
  return 0;
}
