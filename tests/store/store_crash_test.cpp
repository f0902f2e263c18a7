// A process killed (SIGKILL) in the middle of saving must leave a loadable record that holds at
// least the last save it acknowledged, and nothing it never wrote.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/core/key_value_store.h"
#include "engine/core/log.h"
#include "tests/store/store_test_support.h"

namespace tl::engine {
namespace {

constexpr int kRounds = 1000;

// The child: picks up where the last run left off and saves records n, n+1, ... for ever,
// writing each number to the pipe once its flush has returned true.
[[noreturn]] void saveForever(const std::string& dir, int ackFd) {
  setLogToStderr(false);
  setLogCapture(false);
  KeyValueStore store{test::recordConfig()};
  store.setDirectory(dir);
  for (int32_t n = store.getIntegerForKey("RECORD", 0) + 1;; ++n) {
    store.setIntegerForKey("RECORD", n);
    store.setIntegerForKey("COIN", n * 3);
    store.setBoolForKey("SFX", n % 2 == 1);
    if (store.flush() && ::write(ackFd, &n, sizeof n) != sizeof n) ::_exit(2);
  }
}

TEST(StoreCrashSafety, KilledMidSaveKeepsEveryAcknowledgedRecord) {
  test::LogCapture logs;
  test::ScratchDir dir;
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> delayMicros(0, 2500);
  int32_t floor = 0;  // every record up to here was acknowledged or loaded
  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      saveForever(dir.path(), fds[1]);
    }
    ::close(fds[1]);
    ::usleep(static_cast<useconds_t>(delayMicros(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status))
        << "round " << round << ": child ended by itself, status " << status;
    int32_t ack = 0, lastAck = 0;
    while (::read(fds[0], &ack, sizeof ack) == sizeof ack) lastAck = ack;
    ::close(fds[0]);
    if (lastAck > floor) floor = lastAck;

    logs.take();
    KeyValueStore store{test::recordConfig()};
    store.setDirectory(dir.path());
    const int32_t record = store.getIntegerForKey("RECORD", 0);
    ASSERT_GE(record, floor) << "round " << round << ": acknowledged record " << floor
                             << " lost; log:\n"
                             << test::joinLines(logs.take());
    // Past the floor only the one flush in flight at the kill can have landed.
    ASSERT_LE(record, floor + 1) << "round " << round;
    if (record == 0) {
      ASSERT_TRUE(store.entries().empty()) << "round " << round << ": a record without RECORD";
    } else {
      ASSERT_EQ(store.getIntegerForKey("COIN", -1), record * 3) << "round " << round;
      ASSERT_EQ(store.getBoolForKey("SFX", record % 2 == 0), record % 2 == 1) << "round " << round;
    }
    if (floor > 0) {
      ASSERT_FALSE(test::anyLineHas(logs.take(), {"starting empty"})) << "round " << round;
    }
    floor = record;
  }
  EXPECT_GT(floor, kRounds / 4) << "the children hardly ever got to save; the test proves little";
}

}  // namespace
}  // namespace tl::engine
