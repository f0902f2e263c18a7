// Up-calls into the host activity over JNI.
#pragma once

#include "host/host_bridge.h"

namespace tl::jni {

/// Calls the void method `name` ("()V", or "(I)V" with arg when hasArg) on the object that the
/// static getActivityObject() of classPath returns. The activity is looked up afresh each time
/// and every local reference is released; a missing class, method or activity, or a Java
/// exception, drops the call (exceptions are logged and cleared). True when the call was made
/// and returned normally.
bool callHostMethod(const char* classPath, const char* name, bool hasArg, int arg);

/// The host activity as the game's HostServices.
class JavaHost : public HostServices {
 public:
  void upCall(const char* name, bool hasArg, int arg) override {
    callHostMethod(kHostActivityClassPath, name, hasArg, arg);
  }
};

}  // namespace tl::jni
