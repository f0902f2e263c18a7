#include "board/rate_limiter.h"

#include <algorithm>

namespace tl::board {

namespace {
// Past this many keys, buckets that have filled up again are dropped: they hold nothing a new
// bucket would not, and an address scan must not grow the map without end.
constexpr size_t kKeysBeforeSweep = 100000;
}  // namespace

bool RateLimiter::take(const std::string& key, double now, double* retryAfter) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (buckets_.size() >= kKeysBeforeSweep) forgetFullBuckets(now);
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  if (!fresh) {
    const double rate = perMinute_ / 60.0;
    b.tokens = std::min(burst_, b.tokens + std::max(0.0, now - b.at) * rate);
    b.at = std::max(b.at, now);
  }
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return true;
  }
  if (retryAfter) *retryAfter = perMinute_ > 0 ? (1.0 - b.tokens) * 60.0 / perMinute_ : 3600.0;
  return false;
}

void RateLimiter::forgetFullBuckets(double now) {
  const double rate = perMinute_ / 60.0;
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    if (it->second.tokens + std::max(0.0, now - it->second.at) * rate >= burst_)
      it = buckets_.erase(it);
    else
      ++it;
  }
}

}  // namespace tl::board
