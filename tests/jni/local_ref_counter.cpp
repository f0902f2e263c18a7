/*
 * Counts local references by putting wrapper functions in front of a JNI function table. The
 * constructor copies the table of env, writes the wrappers into the copy and points env at it; the
 * destructor undoes this. A wrapper calls on through the saved original table with a per-thread
 * depth raised, and the ones that hand out or delete references move a shared total. The table,
 * the copy and the total are globals because JNI entries are plain functions with no room for an
 * object.
 */
#include "tests/jni/local_ref_counter.h"

#include <atomic>
#include <cstdarg>

namespace tl::test {

namespace {

// One counter at a time; the table being counted is kept for the wrappers to call through.
const JNINativeInterface_* gOriginal = nullptr;
JNINativeInterface_ gCounting;
std::atomic<long> gLive{0};
// Checked JNI may itself call through the table while it validates a call; only references
// the code under test makes directly (depth 0) count.
thread_local int tDepth = 0;

// A wrapper that counts reads tDepth before it builds one of these, so a direct call sees 0 while
// calls nested in it see 1 or more. The destructor lowers the depth on return.
struct Inside {
  Inside() { ++tDepth; }
  ~Inside() { --tDepth; }
};

// The caller passes direct in because its Inside has already raised tDepth by the time this runs.
// A null ref, such as ExceptionOccurred gives with nothing pending, adds nothing.
template <class T>
T made(T ref, bool direct) {
  if (ref && direct) ++gLive;
  return ref;
}

// Wraps an entry that makes a local reference.
#define TL_MAKER(Ret, Name, Params, Args)      \
  Ret Name Params {                            \
    const bool direct = tDepth == 0;           \
    Inside inside;                             \
    return made(gOriginal->Name Args, direct); \
  }
// Wraps an entry that makes none, so what it calls inside is not counted.
#define TL_PLAIN(Ret, Name, Params, Args) \
  Ret Name Params {                       \
    Inside inside;                        \
    return gOriginal->Name Args;          \
  }

TL_MAKER(jclass, FindClass, (JNIEnv * e, const char* n), (e, n))
TL_MAKER(jclass, GetObjectClass, (JNIEnv * e, jobject o), (e, o))
TL_MAKER(jstring, NewStringUTF, (JNIEnv * e, const char* s), (e, s))
TL_MAKER(jthrowable, ExceptionOccurred, (JNIEnv * e), (e))
TL_MAKER(jobject, NewLocalRef, (JNIEnv * e, jobject o), (e, o))
TL_MAKER(jobject, CallObjectMethodV, (JNIEnv * e, jobject o, jmethodID m, va_list a), (e, o, m, a))
TL_MAKER(jobject, CallObjectMethodA, (JNIEnv * e, jobject o, jmethodID m, const jvalue* a),
         (e, o, m, a))
TL_MAKER(jobject, CallStaticObjectMethodV, (JNIEnv * e, jclass c, jmethodID m, va_list a),
         (e, c, m, a))
TL_MAKER(jobject, CallStaticObjectMethodA, (JNIEnv * e, jclass c, jmethodID m, const jvalue* a),
         (e, c, m, a))
TL_PLAIN(jboolean, IsInstanceOf, (JNIEnv * e, jobject o, jclass c), (e, o, c))
TL_PLAIN(jmethodID, GetMethodID, (JNIEnv * e, jclass c, const char* n, const char* s), (e, c, n, s))
TL_PLAIN(jmethodID, GetStaticMethodID, (JNIEnv * e, jclass c, const char* n, const char* s),
         (e, c, n, s))
TL_PLAIN(jboolean, ExceptionCheck, (JNIEnv * e), (e))
TL_PLAIN(void, CallVoidMethodV, (JNIEnv * e, jobject o, jmethodID m, va_list a), (e, o, m, a))
TL_PLAIN(void, CallVoidMethodA, (JNIEnv * e, jobject o, jmethodID m, const jvalue* a), (e, o, m, a))
#undef TL_MAKER
#undef TL_PLAIN

jobject CallObjectMethod(JNIEnv* e, jobject o, jmethodID m, ...) {
  // The macros cannot forward "...", so the variadic entries are written by hand. They go to the V
  // wrapper without an Inside of their own: raising the depth here would make that wrapper see 1
  // and skip the count.
  va_list args;
  va_start(args, m);
  jobject r = CallObjectMethodV(e, o, m, args);
  va_end(args);
  return r;
}
jobject CallStaticObjectMethod(JNIEnv* e, jclass c, jmethodID m, ...) {
  va_list args;
  va_start(args, m);
  jobject r = CallStaticObjectMethodV(e, c, m, args);
  va_end(args);
  return r;
}
void CallVoidMethod(JNIEnv* e, jobject o, jmethodID m, ...) {
  va_list args;
  va_start(args, m);
  CallVoidMethodV(e, o, m, args);
  va_end(args);
}
void DeleteLocalRef(JNIEnv* e, jobject o) {
  // Tested before Inside raises the depth. Null subtracts nothing, just as made() adds nothing for
  // it.
  if (o && tDepth == 0) --gLive;
  Inside inside;
  gOriginal->DeleteLocalRef(e, o);
}

}  // namespace

LocalRefCounter::LocalRefCounter(JNIEnv* env) : env_(env), original_(env->functions) {
  gOriginal = original_;
  gLive = 0;
  // Entries not replaced below stay the original functions: they work as before and are not
  // counted.
  gCounting = *original_;
  gCounting.FindClass = FindClass;
  gCounting.GetObjectClass = GetObjectClass;
  gCounting.NewStringUTF = NewStringUTF;
  gCounting.ExceptionOccurred = ExceptionOccurred;
  gCounting.NewLocalRef = NewLocalRef;
  gCounting.CallObjectMethod = CallObjectMethod;
  gCounting.CallObjectMethodV = CallObjectMethodV;
  gCounting.CallObjectMethodA = CallObjectMethodA;
  gCounting.CallStaticObjectMethod = CallStaticObjectMethod;
  gCounting.CallStaticObjectMethodV = CallStaticObjectMethodV;
  gCounting.CallStaticObjectMethodA = CallStaticObjectMethodA;
  gCounting.IsInstanceOf = IsInstanceOf;
  gCounting.GetMethodID = GetMethodID;
  gCounting.GetStaticMethodID = GetStaticMethodID;
  gCounting.ExceptionCheck = ExceptionCheck;
  gCounting.CallVoidMethod = CallVoidMethod;
  gCounting.CallVoidMethodV = CallVoidMethodV;
  gCounting.CallVoidMethodA = CallVoidMethodA;
  gCounting.DeleteLocalRef = DeleteLocalRef;
  // Comes last, when the copy is complete, since calls through env reach the wrappers from here
  // on.
  env_->functions = &gCounting;
}

LocalRefCounter::~LocalRefCounter() {
  // Restored before gOriginal is cleared; the other way round, a wrapper reached through env would
  // follow a null table.
  env_->functions = original_;
  gOriginal = nullptr;
}

long LocalRefCounter::live() const {
  return gLive;
}

}  // namespace tl::test
