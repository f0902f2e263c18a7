/*
 * Keeps a bounded log of host up-calls and forwards each to the wrapped services, except a
 * purchase made while the store is closed. A forwarded purchase also queues the answer the store
 * will give. The two take calls hand over their list and leave it empty.
 */
#include "script/recording_host.h"

#include "engine/core/log.h"

namespace tl::script {

namespace {
constexpr size_t kMaxKept = 4096;  // a script that never dumps must not grow without end
}  // namespace

int purchasePack(HostMethod method) {
  switch (method) {
    case HostMethod::InAppPurchase1:
      return 1;
    case HostMethod::InAppPurchase2:
      return 2;
    case HostMethod::InAppPurchase3:
      return 3;
    default:
      return 0;
  }
}

void RecordingHost::onHostCall(HostMethod method, int arg) {
  const HostMethodInfo& info = hostMethodInfo(method);
  // The oldest call makes room for the newest: after 4097 calls the list holds calls 2 to 4097.
  if (calls_.size() >= kMaxKept) calls_.erase(calls_.begin());
  calls_.push_back({info.name, info.takesInt, info.takesInt ? arg : 0});
  if (int pack = purchasePack(method)) {
    if (!storeOpen_) {
      engine::log("desktop host: purchase of coin pack %d requested, left to the script", pack);
      return;
    }
    if (inner_) storeAnswers_.push_back(storeGrants_ ? pack : 0);
  }
  if (inner_) callHost(*inner_, method, arg);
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

}  // namespace tl::script
