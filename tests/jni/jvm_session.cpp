/*
 * Starts one Java VM for the whole test process, loads the native library through the Java host
 * class and gives the tests plain functions to drive that host. Google Test runs the environment's
 * SetUp before the first test; it fills the VM, env and class globals that the helpers read, so
 * none of them works earlier. Helpers that call Java go through Check, which ends the process on a
 * failed lookup or a Java exception. The stored env belongs to the thread that made the VM, so
 * they must be called there; other threads attach through Vm().
 */
#include "tests/jni/jvm_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "host/host_bridge.h"

namespace tl::test {

namespace {

JavaVM* gVm = nullptr;
JNIEnv* gEnv = nullptr;
jclass gHost = nullptr;

// A pending Java exception counts as failure whatever ok says, which is why callers write
// Check(true, ...) after a call that has no result to test. The env is null until the VM exists,
// hence the guard.
void Check(bool ok, const char* what) {
  if (gEnv && gEnv->ExceptionCheck()) {
    gEnv->ExceptionDescribe();
    ok = false;
  }
  if (!ok) {
    std::fprintf(stderr, "JVM session: %s failed\n", what);
    std::abort();
  }
}

class JvmEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The options hold bare pointers into these two strings, so both must stay alive and unchanged
    // until JNI_CreateJavaVM returns.
    std::string classPath = std::string("-Djava.class.path=") + TIDELARK_HOST_CLASSPATH;
    std::string library = std::string("-Dtidelark.library=") + TIDELARK_NATIVE_LIBRARY;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>(library.c_str()), nullptr},
        // Checked JNI aborts on a call made with an exception pending and reports local
        // reference growth, so both faults show up in these tests.
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof(options) / sizeof(options[0]);
    args.options = options;
    // An option the VM does not know makes creation fail, instead of quietly running without it.
    args.ignoreUnrecognized = JNI_FALSE;
    Check(JNI_CreateJavaVM(&gVm, reinterpret_cast<void**>(&gEnv), &args) == JNI_OK,
          "JNI_CreateJavaVM");
    jclass host = gEnv->FindClass(kHostActivityClassPath);
    Check(host != nullptr, "finding the host class");
    // A local reference belongs to one thread and frame; the global one stays valid for every
    // later helper call and also keeps the class loaded.
    gHost = static_cast<jclass>(gEnv->NewGlobalRef(host));
    gEnv->DeleteLocalRef(host);
    // Needs gHost, so it follows the lookup. Loading from Java makes the VM run the library's
    // JNI_OnLoad, whose effect the next line checks.
    CallHostStatic("loadNativeLibrary");
    Check(javaHost() != nullptr, "JNI_OnLoad installing the Java host");
  }
  // The VM is left to the process's exit: destroying it waits for its own threads.
};

// Registered during static initialisation, before main. Google Test owns the object and deletes
// it, so nothing here may.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

// The id is looked up on the host class, so it may only be used on an activity of that class, not
// while a stranger is installed.
jmethodID ActivityMethod(const char* name, const char* sig) {
  jmethodID id = gEnv->GetMethodID(gHost, name, sig);
  Check(id != nullptr, name);
  return id;
}

}  // namespace

JNIEnv* Env() {
  return gEnv;
}
JavaVM* Vm() {
  return gVm;
}
jclass HostClass() {
  return gHost;
}

void CallHostStatic(const char* name) {
  jmethodID id = gEnv->GetStaticMethodID(gHost, name, "()V");
  Check(id != nullptr, name);
  gEnv->CallStaticVoidMethod(gHost, id);
  Check(true, name);
}

void FailOn(const char* name) {
  jmethodID id = gEnv->GetStaticMethodID(gHost, "failOn", "(Ljava/lang/String;)V");
  Check(id != nullptr, "failOn");
  // A null name goes to Java as null, which switches the failure off.
  jstring text = name ? gEnv->NewStringUTF(name) : nullptr;
  gEnv->CallStaticVoidMethod(gHost, id, text);
  // This thread never returns to Java, so local references are freed by hand. Deleting one is
  // allowed while an exception is pending, so Check can wait.
  if (text) gEnv->DeleteLocalRef(text);
  Check(true, "failOn");
}

std::vector<std::string> TakeHostCalls() {
  jmethodID id = gEnv->GetStaticMethodID(gHost, "takeCalls", "()Ljava/lang/String;");
  Check(id != nullptr, "takeCalls");
  auto text = static_cast<jstring>(gEnv->CallStaticObjectMethod(gHost, id));
  Check(text != nullptr, "takeCalls");
  const char* chars = gEnv->GetStringUTFChars(text, nullptr);
  std::vector<std::string> calls;
  // The host returns its calls as one text, a line for each. The stream copies it, so the
  // characters can be released afterwards; an empty text gives an empty vector.
  std::istringstream lines(chars);
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  gEnv->ReleaseStringUTFChars(text, chars);
  gEnv->DeleteLocalRef(text);
  return calls;
}

int HostCallCount() {
  jmethodID id = gEnv->GetStaticMethodID(gHost, "callCount", "()I");
  Check(id != nullptr, "callCount");
  const int n = gEnv->CallStaticIntMethod(gHost, id);
  Check(true, "callCount");
  return n;
}

// Returns a local reference the caller must delete, or null when no activity is installed.
jobject Activity() {
  jmethodID id = gEnv->GetStaticMethodID(gHost, "getActivityObject", "()Ljava/lang/Object;");
  Check(id != nullptr, "getActivityObject");
  jobject activity = gEnv->CallStaticObjectMethod(gHost, id);
  Check(true, "getActivityObject");
  return activity;
}

void CallActivity(const char* name, const char* sig, ...) {
  jobject activity = Activity();
  Check(activity != nullptr, "an installed activity");
  jmethodID id = ActivityMethod(name, sig);
  va_list args;
  va_start(args, sig);
  gEnv->CallVoidMethodV(activity, id, args);
  va_end(args);
  gEnv->DeleteLocalRef(activity);
  Check(true, name);
}

int CallActivityInt(const char* name, const char* sig, ...) {
  jobject activity = Activity();
  Check(activity != nullptr, "an installed activity");
  jmethodID id = ActivityMethod(name, sig);
  va_list args;
  va_start(args, sig);
  const int result = gEnv->CallIntMethodV(activity, id, args);
  va_end(args);
  gEnv->DeleteLocalRef(activity);
  Check(true, name);
  return result;
}

std::string CaptureStdout(void (*fn)(void*), void* data) {
  char path[] = "/tmp/tidelark-jni-stdout-XXXXXX";
  const int file = mkstemp(path);
  Check(file >= 0, "a capture file");
  // Checked JNI writes its warnings to the VM's console, which some JDK builds put on stdout
  // and others on stderr: take both.
  std::fflush(stdout);
  // Text already buffered is flushed to the old targets first, so that it does not end up in the
  // capture.
  std::fflush(stderr);
  const int savedOut = dup(1);
  const int savedErr = dup(2);
  // Redirects the descriptors themselves, because the VM writes to them without going through this
  // program's streams.
  dup2(file, 1);
  dup2(file, 2);
  fn(data);
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  std::string text;
  // Descriptors 1 and 2 shared their file position with this one, so after the writes it stands at
  // the end and must go back to the start.
  lseek(file, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(file);
  unlink(path);
  return text;
}

}  // namespace tl::test

// Read by the sanitizer runtime at start-up; unused in other builds. The VM takes SIGSEGV for
// its own null checks and safepoints, and keeps its allocations until the process ends.
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:allow_user_segv_handler=1";
}
extern "C" const char* __lsan_default_suppressions() {
  // One pattern per line; a leak is ignored when a library of that name appears in its allocation
  // stack.
  return "leak:libjvm.so\nleak:libjli.so\nleak:libjava.so\nleak:libzip.so\nleak:libz.so\n";
}

// RUN_ALL_TESTS runs the environment's SetUp, and so starts the VM, before the first test.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  (void)tl::test::kEnvironment;
  return RUN_ALL_TESTS();
}
