/*
 * Makes one call into the Java activity in two lookups: first the static getter that yields the
 * activity object, then the named method on it. Nothing is cached between calls, so each one uses
 * the activity that is current at that moment.
 */
#include "host/jni/java_host.h"

#include "engine/core/log.h"
#include "host/jni/java_env.h"

namespace tl::jni {

bool callHostMethod(const char* classPath, const char* name, bool hasArg, int arg) {
  JavaMethod getter;
  if (!findStaticMethod(&getter, classPath, "getActivityObject", "()Ljava/lang/Object;")) {
    return false;
  }
  JNIEnv* env = getter.env;
  jobject activity = env->CallStaticObjectMethod(getter.cls, getter.id);
  // Checked before anything else, because releaseClass() and the next lookup must not run into a
  // pending exception.
  const bool getterThrew = clearPendingException(env, "getActivityObject");
  releaseClass(&getter);
  if (getterThrew || !activity) {
    if (activity) env->DeleteLocalRef(activity);
    if (!getterThrew) engine::log("host bridge: no host activity, %s dropped", name);
    return false;
  }

  JavaMethod method;
  if (!findMethod(&method, classPath, name, hasArg ? "(I)V" : "()V")) {
    env->DeleteLocalRef(activity);
    return false;
  }
  // A method of this class called on an object of another class would be undefined.
  bool called = false;
  if (env->IsInstanceOf(activity, method.cls)) {
    if (hasArg) {
      env->CallVoidMethod(activity, method.id, static_cast<jint>(arg));
    } else {
      env->CallVoidMethod(activity, method.id);
    }
    // An exception thrown by the Java method counts as a failed call, even though the method did
    // start.
    called = !clearPendingException(env, name);
  } else {
    engine::log("host bridge: getActivityObject gave no %s, %s dropped", classPath, name);
  }
  releaseClass(&method);
  env->DeleteLocalRef(activity);
  return called;
}

}  // namespace tl::jni
