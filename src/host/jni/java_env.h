// The small JNI facility: the process's Java VM, the calling thread's environment (attached on
// demand), and lookups of a class and method by name and signature that never leave a Java
// exception pending.
#pragma once

#include <jni.h>

namespace tl::jni {

/// Keeps the VM the library was loaded into (nullptr forgets it).
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();

/// The calling thread's environment, attaching the thread when it is not attached yet (it is
/// detached again when the thread ends). nullptr without a VM or when attaching fails.
JNIEnv* currentEnv();

/// Remembers the class loader of the given class so that threads the VM did not start can
/// still find the host's classes (their default loader only sees the system classes).
void rememberClassLoaderOf(JNIEnv* env, jclass cls);
void forgetClassLoader(JNIEnv* env);

/// A method found by lookup. cls is a local reference the caller releases with releaseClass.
struct JavaMethod {
  JNIEnv* env = nullptr;
  jclass cls = nullptr;
  jmethodID id = nullptr;
};

/// classPath uses slashes ("org/tidelark/app/TidelarkActivity"). False (nothing to release,
/// no exception pending) when the class or the method cannot be found.
bool findStaticMethod(JavaMethod* out, const char* classPath, const char* name, const char* sig);
bool findMethod(JavaMethod* out, const char* classPath, const char* name, const char* sig);
void releaseClass(JavaMethod* method);

/// When a Java exception is pending: logs it with what was being done, clears it, returns true.
bool clearPendingException(JNIEnv* env, const char* what);

}  // namespace tl::jni
