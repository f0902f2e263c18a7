// Up-calls into the host activity over JNI.
#pragma once

#include "host/host_bridge.h"
#include "host/host_methods.h"

namespace tl::jni {

/// Calls the void method `name` ("()V", or "(I)V" with arg when hasArg) on the object that the
/// static getActivityObject() of classPath returns. The activity is looked up afresh each time
/// and every local reference is released; a missing class, method or activity, or a Java
/// exception, drops the call (exceptions are logged and cleared). True when the call was made
/// and returned normally.
bool callHostMethod(const char* classPath, const char* name, bool hasArg, int arg);

/// The host activity as the game's HostServices: each up-call becomes the activity method of
/// the same name, "()V" or "(I)V" with its argument.
class JavaHost : public HostCallSink {
 protected:
  void onHostCall(HostMethod method, int arg) override {
    const HostMethodInfo& info = hostMethodInfo(method);
    callHostMethod(kHostActivityClassPath, info.name, info.takesInt, arg);
  }
};

}  // namespace tl::jni
