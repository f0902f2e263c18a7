// What the Java VM sees of the library: JNI_OnLoad and the host activity's native methods.
// Each native method only forwards to the plain routing in host_bridge.
#include <jni.h>

#include "engine/core/log.h"
#include "host/host_bridge.h"
#include "host/jni/java_env.h"
#include "host/jni/java_host.h"

// The host class path with '/' turned into '_', as JNI export names spell it.
#define TL_HOST_CLASS_MANGLED org_tidelark_app_TidelarkActivity
#define TL_JNI_STRING2(x) #x
#define TL_JNI_STRING(x) TL_JNI_STRING2(x)
#define TL_JNI_EXPORT3(cls, method) Java_##cls##_##method
#define TL_JNI_EXPORT2(cls, method) TL_JNI_EXPORT3(cls, method)
#define TL_HOST_NATIVE(method) TL_JNI_EXPORT2(TL_HOST_CLASS_MANGLED, method)

namespace {

// True when mangled is path in JNI's short-name spelling; paths needing escapes never match.
constexpr bool spellsClassPath(const char* path, const char* mangled) {
  for (; *path && *mangled; ++path, ++mangled) {
    if (*path == '_' || *mangled != (*path == '/' ? '_' : *path)) return false;
  }
  return *path == *mangled;
}
static_assert(spellsClassPath(tl::kHostActivityClassPath, TL_JNI_STRING(TL_HOST_CLASS_MANGLED)),
              "the native method export names must follow the host class path");

tl::jni::JavaHost gJavaHost;

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  tl::jni::setJavaVM(vm);
  // Here the VM still searches with the loader of the class that loads us: keep it for
  // threads of our own.
  if (jclass host = env->FindClass(tl::kHostActivityClassPath)) {
    tl::jni::rememberClassLoaderOf(env, host);
    env->DeleteLocalRef(host);
  } else {
    tl::jni::clearPendingException(env, tl::kHostActivityClassPath);
  }
  tl::setJavaHost(&gJavaHost);
  tl::engine::log("host bridge: loaded into a Java VM, host class %s", tl::kHostActivityClassPath);
  return JNI_VERSION_1_6;
}

JNIEXPORT void JNI_OnUnload(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) env = nullptr;
  tl::setJavaHost(nullptr);
  tl::jni::forgetClassLoader(env);
  tl::jni::setJavaVM(nullptr);
}

JNIEXPORT jint JNICALL TL_HOST_NATIVE(nativeSetContentType)(JNIEnv*, jobject, jint value) {
  return tl::nativeSetContentType(value);
}

JNIEXPORT void JNICALL TL_HOST_NATIVE(nativeCompleteInAppPurchaseCoin1)(JNIEnv*, jobject) {
  tl::nativeCompleteInAppPurchaseCoin1();
}

JNIEXPORT void JNICALL TL_HOST_NATIVE(nativeCompleteInAppPurchaseCoin2)(JNIEnv*, jobject) {
  tl::nativeCompleteInAppPurchaseCoin2();
}

JNIEXPORT void JNICALL TL_HOST_NATIVE(nativeCompleteInAppPurchaseCoin3)(JNIEnv*, jobject) {
  tl::nativeCompleteInAppPurchaseCoin3();
}

JNIEXPORT void JNICALL TL_HOST_NATIVE(nativeCancelInAppPurchase)(JNIEnv*, jobject) {
  tl::nativeCancelInAppPurchase();
}

}  // extern "C"
