// The desktop's host services with a record of every up-call, for `dump` and `expect`.
#pragma once

#include <string>
#include <vector>

#include "host/host_bridge.h"

namespace tl::desktop {

struct HostCall {
  std::string name;
  bool hasArg = false;
  int arg = 0;
};

/// Records each up-call, then passes it on to the wrapped services (not owned; may be null).
class RecordingHost : public HostServices {
 public:
  explicit RecordingHost(HostServices* inner) : inner_(inner) {}
  void upCall(const char* name, bool hasArg, int arg) override;
  /// Calls since the last take.
  std::vector<HostCall> takeCalls();

 private:
  HostServices* inner_;
  std::vector<HostCall> calls_;
};

}  // namespace tl::desktop
