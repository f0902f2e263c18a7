// The host methods as data, from the one list of up-calls: their Java names and whether they
// take an int, for the JNI lookups and for the hosts that keep a record of the calls.
#pragma once

#include "host/host_services.h"

namespace tl {

enum class HostMethod {
#define TL_HOST_CALL(method, name, arg) method,
#include "host/host_call_list.h"
#undef TL_HOST_CALL
};
constexpr int kHostMethodCount = 0
#define TL_HOST_CALL(method, name, arg) +1
#include "host/host_call_list.h"
#undef TL_HOST_CALL
    ;

struct HostMethodInfo {
  const char* name;  // the host activity's method, "callJavaShowAds"
  bool takesInt;     // "(I)V" when true, else "()V"
};
const HostMethodInfo& hostMethodInfo(HostMethod method);

/// Makes the call that (method, value) stands for on host; value is ignored by methods taking
/// none.
void callHost(HostServices& host, HostMethod method, int value);

/// A host that takes every up-call as one (method, value) pair: records and test doubles.
class HostCallSink : public HostServices {
 public:
#define TL_HOST_CALL(method, name, arg)                  \
  void name(TL_HOST_PARAMS_##arg) final {                \
    onHostCall(HostMethod::method, TL_HOST_VALUE_##arg); \
  }
#include "host/host_call_list.h"
#undef TL_HOST_CALL

 protected:
  /// arg is 0 for the methods that take none.
  virtual void onHostCall(HostMethod method, int arg) = 0;
};

}  // namespace tl
