/*
 * Expands the shared up-call list twice: into a table of names and int flags, and into a switch
 * that makes the call. The enum comes from the same list, so each value indexes its own row.
 */
#include "host/host_methods.h"

namespace tl {

namespace {

constexpr HostMethodInfo kHostMethods[kHostMethodCount] = {
#define TL_HOST_CALL(method, name, arg) {#name, TL_HOST_TAKES_INT_##arg},
#include "host/host_call_list.h"
#undef TL_HOST_CALL
};

}  // namespace

const HostMethodInfo& hostMethodInfo(HostMethod method) {
  return kHostMethods[static_cast<int>(method)];
}

void callHost(HostServices& host, HostMethod method, int value) {
  (void)value;  // unused when no call of the list takes one
  switch (method) {
#define TL_HOST_CALL(method, name, arg) \
  case HostMethod::method:              \
    return host.name(TL_HOST_ARGS_##arg);
#include "host/host_call_list.h"
#undef TL_HOST_CALL
  }
}

}  // namespace tl
