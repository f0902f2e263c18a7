/*
 * Keeps the Java VM and the host's class loader for the process, and turns class and method names
 * into callable JNI ids on whichever thread asks. A lookup takes the thread's environment from
 * currentEnv(), resolves the class through FindClass or else the remembered loader, and then asks
 * for the method id. Exceptions raised on the way are cleared, so a caller sees a plain false.
 * setJavaVM() has to come first, because without a VM there is no environment and lookups fail.
 */
#include "host/jni/java_env.h"

#include <string>

#include "engine/core/log.h"

namespace tl::jni {

namespace {

JavaVM* gVm = nullptr;
jobject gClassLoader = nullptr;  // global reference
// Set and cleared together with gClassLoader, so findClass() tests the loader alone before it uses
// both.
jmethodID gLoadClass = nullptr;

// Detaches a thread that currentEnv() attached, when the thread ends.
struct AttachedThread {
  // Stays null unless currentEnv() itself attached this thread, so a thread that was already
  // attached is not detached here.
  JavaVM* vm = nullptr;
  ~AttachedThread() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local AttachedThread tAttached;

// Call with no exception pending, since the JNI calls below are not allowed otherwise. If
// toString() itself throws, the fallback text is returned and that second exception is cleared
// too.
std::string describe(JNIEnv* env, jthrowable error) {
  std::string text = "an unknown exception";
  jclass cls = env->GetObjectClass(error);
  jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
  if (toString) {
    auto str = static_cast<jstring>(env->CallObjectMethod(error, toString));
    if (!env->ExceptionCheck() && str) {
      if (const char* chars = env->GetStringUTFChars(str, nullptr)) {
        text = chars;
        env->ReleaseStringUTFChars(str, chars);
      }
    }
    if (str) env->DeleteLocalRef(str);
  }
  env->ExceptionClear();
  if (cls) env->DeleteLocalRef(cls);
  return text;
}

jclass findClass(JNIEnv* env, const char* classPath) {
  jclass cls = env->FindClass(classPath);
  if (cls) return cls;
  if (!gClassLoader) {
    clearPendingException(env, classPath);
    return nullptr;
  }
  env->ExceptionClear();  // the loader below gets the final word
  std::string dotted = classPath;
  // loadClass wants the dotted name where FindClass wants slashes:
  // "org/tidelark/app/TidelarkActivity" becomes "org.tidelark.app.TidelarkActivity".
  for (char& c : dotted) {
    if (c == '/') c = '.';
  }
  jstring name = env->NewStringUTF(dotted.c_str());
  if (!name) {
    clearPendingException(env, classPath);
    return nullptr;
  }
  cls = static_cast<jclass>(env->CallObjectMethod(gClassLoader, gLoadClass, name));
  env->DeleteLocalRef(name);
  if (clearPendingException(env, classPath)) {
    if (cls) env->DeleteLocalRef(cls);
    return nullptr;
  }
  return cls;
}

// Resets out first, so a false return leaves it all null. On success the local class reference
// passes to the caller, and the result belongs to this thread, as its env does.
bool find(JavaMethod* out, const char* classPath, const char* name, const char* sig,
          bool isStatic) {
  *out = JavaMethod{};
  JNIEnv* env = currentEnv();
  if (!env) return false;
  jclass cls = findClass(env, classPath);
  if (!cls) return false;
  jmethodID id =
      isStatic ? env->GetStaticMethodID(cls, name, sig) : env->GetMethodID(cls, name, sig);
  if (clearPendingException(env, name) || !id) {
    env->DeleteLocalRef(cls);
    return false;
  }
  *out = JavaMethod{env, cls, id};
  return true;
}

}  // namespace

void setJavaVM(JavaVM* vm) {
  gVm = vm;
}
JavaVM* javaVM() {
  return gVm;
}

JNIEnv* currentEnv() {
  if (!gVm) return nullptr;
  JNIEnv* env = nullptr;
  const jint state = gVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (state == JNI_OK) return env;
  if (state == JNI_EDETACHED &&
      gVm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK) {
    // Marks the thread for detaching at its end; later calls on it get JNI_OK above and do not
    // attach again.
    tAttached.vm = gVm;
    return env;
  }
  engine::log("host bridge: no Java environment for this thread (state %d)",
              static_cast<int>(state));
  return nullptr;
}

// Drops the earlier loader first, so a repeated call does not leak its global reference. If a step
// below fails, no loader is kept and findClass() relies on FindClass alone.
void rememberClassLoaderOf(JNIEnv* env, jclass cls) {
  forgetClassLoader(env);
  jclass classClass = env->GetObjectClass(cls);
  jmethodID getLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
  jobject loader = getLoader ? env->CallObjectMethod(cls, getLoader) : nullptr;
  env->DeleteLocalRef(classClass);
  if (clearPendingException(env, "getClassLoader") || !loader) return;
  jclass loaderClass = env->GetObjectClass(loader);
  gLoadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
  env->DeleteLocalRef(loaderClass);
  if (clearPendingException(env, "loadClass") || !gLoadClass) {
    gLoadClass = nullptr;
    env->DeleteLocalRef(loader);
    return;
  }
  // A local reference is valid only on this thread and until the native call returns; other
  // threads need a global one.
  gClassLoader = env->NewGlobalRef(loader);
  env->DeleteLocalRef(loader);
}

// With a null env only the pointers are cleared, as deleting the reference takes an environment.
void forgetClassLoader(JNIEnv* env) {
  if (gClassLoader && env) env->DeleteGlobalRef(gClassLoader);
  gClassLoader = nullptr;
  gLoadClass = nullptr;
}

bool findStaticMethod(JavaMethod* out, const char* classPath, const char* name, const char* sig) {
  return find(out, classPath, name, sig, true);
}

bool findMethod(JavaMethod* out, const char* classPath, const char* name, const char* sig) {
  return find(out, classPath, name, sig, false);
}

void releaseClass(JavaMethod* method) {
  if (method->env && method->cls) method->env->DeleteLocalRef(method->cls);
  method->cls = nullptr;
}

bool clearPendingException(JNIEnv* env, const char* what) {
  jthrowable error = env->ExceptionOccurred();
  if (!error) return false;
  // Cleared before describe(), which makes JNI calls of its own; the local reference in error
  // stays usable afterwards.
  env->ExceptionClear();
  const std::string text = describe(env, error);
  env->DeleteLocalRef(error);
  engine::log("host bridge: %s raised %s", what, text.c_str());
  return true;
}

}  // namespace tl::jni
