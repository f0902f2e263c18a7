#include "script/recording_host.h"

#include <cstring>

#include "engine/core/log.h"

namespace tl::desktop {

namespace {
constexpr size_t kMaxKept = 4096;  // a script that never dumps must not grow without end
constexpr const char* kPurchasePrefix = "callJavaInAppPurchase";
}  // namespace

int purchasePack(const char* name, bool hasArg) {
  const size_t n = std::strlen(kPurchasePrefix);
  if (!name || hasArg || std::strncmp(name, kPurchasePrefix, n) != 0 || std::strlen(name) != n + 1)
    return 0;
  const int pack = name[n] - '0';
  return pack >= 1 && pack <= 3 ? pack : 0;
}

void RecordingHost::upCall(const char* name, bool hasArg, int arg) {
  if (calls_.size() >= kMaxKept) calls_.erase(calls_.begin());
  calls_.push_back({name ? name : "", hasArg, arg});
  if (int pack = purchasePack(name, hasArg)) {
    if (!storeOpen_) {
      engine::log("desktop host: purchase of coin pack %d requested, left to the script", pack);
      return;
    }
    if (inner_) storeAnswers_.push_back(storeGrants_ ? pack : 0);
  }
  if (inner_) inner_->upCall(name, hasArg, arg);
}

std::vector<HostCall> RecordingHost::takeCalls() {
  std::vector<HostCall> out;
  out.swap(calls_);
  return out;
}

std::vector<int> RecordingHost::takeStoreAnswers() {
  std::vector<int> out;
  out.swap(storeAnswers_);
  return out;
}

}  // namespace tl::desktop
