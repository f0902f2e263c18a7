// The game's one thread. The host's down-calls that arrive on another thread wait here for the
// start of the next tick: the game touches its record and its scenes from that thread only,
// and a host is not always careful about which thread answers a purchase.
#pragma once

#include <functional>
#include <thread>

namespace tl {

/// Recorded by the app at launch. Until then (and after a default id) work runs at once on
/// whichever thread brings it.
void setGameThread(std::thread::id id);
/// True on the game thread, and everywhere while no game thread is recorded.
bool onGameThread();

/// On the game thread: runs the work still queued, then this, so arrival order holds.
/// Elsewhere: queues it for the next runQueuedWork() and returns at once.
void runOnGameThread(std::function<void()> work);
/// Runs the queued work in arrival order; work queued meanwhile waits for the next call. The
/// app calls it at the start of each tick, on the game thread.
void runQueuedWork();

}  // namespace tl
