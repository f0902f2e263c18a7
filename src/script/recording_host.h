// Host services with a record of every up-call, for `dump` and `expect`.
#pragma once

#include <string>
#include <vector>

#include "host/host_bridge.h"
#include "host/host_methods.h"

namespace tl::script {

struct HostCall {
  std::string name;
  bool hasArg = false;
  int arg = 0;
};

/// Records each up-call, then passes it on to the wrapped services (not owned; may be null).
///
/// The wrapped services are the desktop store: it answers a purchase request on a later frame
/// with a cancellation, or in grant mode with the pack asked for. This class notes those
/// answers as the requests pass, so a session recorder can write down what the game was told.
class RecordingHost : public HostCallSink {
 public:
  explicit RecordingHost(HostServices* inner, bool storeGrants = false)
      : inner_(inner), storeGrants_(storeGrants) {}
  /// Calls since the last take.
  std::vector<HostCall> takeCalls();

  /// Off: purchase requests stop here and only a script's `host` lines answer them (replays,
  /// which carry the answers of the recorded session).
  void setStoreOpen(bool open) { storeOpen_ = open; }
  bool storeOpen() const { return storeOpen_; }
  /// The answers the store queued since the last take, in order: 0 a cancellation, 1..3 the pack
  /// completed.
  std::vector<int> takeStoreAnswers();

 protected:
  void onHostCall(HostMethod method, int arg) override;

 private:
  HostServices* inner_;
  bool storeGrants_;
  bool storeOpen_ = true;
  std::vector<HostCall> calls_;
  std::vector<int> storeAnswers_;
};

/// The coin pack (1..3) a purchase up-call asks for, or 0 for any other up-call.
int purchasePack(HostMethod method);

}  // namespace tl::script
