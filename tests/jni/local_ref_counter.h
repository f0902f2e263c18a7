// Counts the local references made and deleted through one thread's JNIEnv, by swapping that
// environment's function table for a copy whose reference-making entries count. It does not
// depend on what a JDK's checked JNI chooses to report.
#pragma once

#include <jni.h>

namespace tl::test {

class LocalRefCounter {
 public:
  /// Starts counting on env (the calling thread's environment).
  explicit LocalRefCounter(JNIEnv* env);
  /// Puts the original table back.
  ~LocalRefCounter();
  LocalRefCounter(const LocalRefCounter&) = delete;
  LocalRefCounter& operator=(const LocalRefCounter&) = delete;
  /// Local references made and not yet deleted since counting began.
  long live() const;

 private:
  JNIEnv* env_;
  const JNINativeInterface_* original_;
};

}  // namespace tl::test
