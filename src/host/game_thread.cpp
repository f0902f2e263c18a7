#include "host/game_thread.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace tl {

namespace {

std::atomic<std::thread::id> gGameThread{std::thread::id()};

std::mutex& queueMutex() {
  static std::mutex m;
  return m;
}
std::deque<std::function<void()>>& queue() {
  static auto* q = new std::deque<std::function<void()>>();  // lives as long as any thread
  return *q;
}

}  // namespace

void setGameThread(std::thread::id id) {
  gGameThread.store(id);
}

bool onGameThread() {
  const std::thread::id game = gGameThread.load();
  return game == std::thread::id() || game == std::this_thread::get_id();
}

void runOnGameThread(std::function<void()> work) {
  if (!onGameThread()) {
    std::lock_guard<std::mutex> lock(queueMutex());
    queue().push_back(std::move(work));
    return;
  }
  runQueuedWork();
  work();
}

void runQueuedWork() {
  if (!onGameThread()) return;
  {
    // Nearly every tick finds nothing: a deque allocates even when made empty.
    std::lock_guard<std::mutex> lock(queueMutex());
    if (queue().empty()) return;
  }
  std::deque<std::function<void()>> due;
  {
    std::lock_guard<std::mutex> lock(queueMutex());
    due.swap(queue());
  }
  // Run unlocked: the work may bring more work (which then waits for the next tick).
  for (auto& work : due) work();
}

}  // namespace tl
