#include "desktop/recording_host.h"

namespace tl::desktop {

namespace {
constexpr size_t kMaxKept = 4096;  // a script that never dumps must not grow without end
}

void RecordingHost::upCall(const char* name, bool hasArg, int arg) {
  if (calls_.size() >= kMaxKept) calls_.erase(calls_.begin());
  calls_.push_back({name ? name : "", hasArg, arg});
  if (inner_) inner_->upCall(name, hasArg, arg);
}

std::vector<HostCall> RecordingHost::takeCalls() {
  std::vector<HostCall> out;
  out.swap(calls_);
  return out;
}

}  // namespace tl::desktop
