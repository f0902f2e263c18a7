// What the game asks of its host: one method per host activity method, spelled from the one list
// of up-calls (host_call_list.h). The Java host, the local host and the recording hosts implement
// it; the bridge's free functions pick one.
#pragma once

// The parameters, arguments, int-taking flag and recorded value of each argument kind of the
// list: None takes nothing (and records 0), Int one int named value.
#define TL_HOST_PARAMS_None
#define TL_HOST_PARAMS_Int int value
#define TL_HOST_ARGS_None
#define TL_HOST_ARGS_Int value
#define TL_HOST_TAKES_INT_None false
#define TL_HOST_TAKES_INT_Int true
#define TL_HOST_VALUE_None 0
#define TL_HOST_VALUE_Int value

namespace tl {

class HostServices {
 public:
  virtual ~HostServices() = default;
#define TL_HOST_CALL(method, name, arg) virtual void name(TL_HOST_PARAMS_##arg) = 0;
#include "host/host_call_list.h"
#undef TL_HOST_CALL
};

}  // namespace tl
