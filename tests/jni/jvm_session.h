// The one Java VM of the test process, with the Java test host and libtidelark.so loaded.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace tl::test {

/// The main thread's environment (the thread that made the VM).
JNIEnv* Env();
/// The one VM of the process.
JavaVM* Vm();
/// Global reference to org/tidelark/app/TidelarkActivity.
jclass HostClass();

/// Calls a static void host method taking no arguments ("install", "uninstall"...).
void CallHostStatic(const char* name);
/// TidelarkActivity.failOn(name); nullptr: no up-call throws.
void FailOn(const char* name);
/// The up-calls the host recorded since the last take, as "name" or "name arg".
std::vector<std::string> TakeHostCalls();
int HostCallCount();
/// The running activity as a local reference (release it), or nullptr.
jobject Activity();
/// Calls an instance method of the activity ("cancelPurchase", "()V").
void CallActivity(const char* name, const char* sig, ...);
int CallActivityInt(const char* name, const char* sig, ...);

/// Everything written to standard output and error while fn runs (where the VM warns).
std::string CaptureStdout(void (*fn)(void*), void* data);

}  // namespace tl::test
