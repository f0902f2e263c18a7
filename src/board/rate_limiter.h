// Submissions allowed per key (a player, an address) over time: a bucket that holds `burst`
// submissions and refills at `perMinute`. The clock is given by the caller, so tests own it.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace tl::board {

class RateLimiter {
 public:
  RateLimiter(double perMinute, double burst) : perMinute_(perMinute), burst_(burst) {}
  /// Takes one submission from key's bucket at time now (seconds, any steady origin); false
  /// when the bucket is empty, with *retryAfter the seconds until one is back.
  bool take(const std::string& key, double now, double* retryAfter);

 private:
  struct Bucket {
    double tokens;
    double at;
  };
  void forgetFullBuckets(double now);

  double perMinute_;
  double burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace tl::board
