package org.tidelark.app;

import java.util.ArrayList;
import java.util.List;

/**
 * Stand-in for the host activity, for tests on a desktop JVM: it honours the host contract,
 * records every up-call with its argument, and makes each down-call on request.
 */
public class TidelarkActivity {
  private static Object activity;
  private static final List<String> calls = new ArrayList<>();
  private static String failingCall;

  /** The running activity; the native side looks it up for every up-call. */
  public static Object getActivityObject() {
    return activity;
  }

  /** Makes a new activity the running one. */
  public static void install() {
    activity = new TidelarkActivity();
  }

  /** No running activity: getActivityObject() answers null. */
  public static void uninstall() {
    activity = null;
  }

  /** getActivityObject() answers an object that is not an activity. */
  public static void installStranger() {
    activity = new Object();
  }

  /** Loads the native library named by the tidelark.library system property. */
  public static void loadNativeLibrary() {
    System.load(System.getProperty("tidelark.library"));
  }

  /** The up-call of that name throws from now on (null: none does). */
  public static synchronized void failOn(String name) {
    failingCall = name;
  }

  /** The recorded up-calls, one per line ("callJavaAchievementUpdate3 1"), and forgets them. */
  public static synchronized String takeCalls() {
    String text = String.join("\n", calls);
    calls.clear();
    return text;
  }

  public static synchronized int callCount() {
    return calls.size();
  }

  private static synchronized void record(String name, String call) {
    calls.add(call);
    if (name.equals(failingCall)) {
      throw new IllegalStateException("host refuses " + name);
    }
  }

  public void callJavaShowAds() {
    record("callJavaShowAds", "callJavaShowAds");
  }

  public void callJavaHideAds() {
    record("callJavaHideAds", "callJavaHideAds");
  }

  public void callJavaLeaderBoardSubmitScore(int score) {
    record("callJavaLeaderBoardSubmitScore", "callJavaLeaderBoardSubmitScore " + score);
  }

  public void callJavaLeaderBoardDisplay() {
    record("callJavaLeaderBoardDisplay", "callJavaLeaderBoardDisplay");
  }

  public void callJavaAchievementUpdate1(int value) {
    record("callJavaAchievementUpdate1", "callJavaAchievementUpdate1 " + value);
  }

  public void callJavaAchievementUpdate2(int value) {
    record("callJavaAchievementUpdate2", "callJavaAchievementUpdate2 " + value);
  }

  public void callJavaAchievementUpdate3(int value) {
    record("callJavaAchievementUpdate3", "callJavaAchievementUpdate3 " + value);
  }

  public void callJavaAchievementUpdate4(int value) {
    record("callJavaAchievementUpdate4", "callJavaAchievementUpdate4 " + value);
  }

  public void callJavaAchievementUpdate5(int value) {
    record("callJavaAchievementUpdate5", "callJavaAchievementUpdate5 " + value);
  }

  public void callJavaInAppPurchase1() {
    record("callJavaInAppPurchase1", "callJavaInAppPurchase1");
  }

  public void callJavaInAppPurchase2() {
    record("callJavaInAppPurchase2", "callJavaInAppPurchase2");
  }

  public void callJavaInAppPurchase3() {
    record("callJavaInAppPurchase3", "callJavaInAppPurchase3");
  }

  public native int nativeSetContentType(int value);

  public native void nativeCompleteInAppPurchaseCoin1();

  public native void nativeCompleteInAppPurchaseCoin2();

  public native void nativeCompleteInAppPurchaseCoin3();

  public native void nativeCancelInAppPurchase();

  /** Down-calls, as the store would make them. */
  public int setContentType(int value) {
    return nativeSetContentType(value);
  }

  public void completePurchase(int pack) {
    switch (pack) {
      case 1:
        nativeCompleteInAppPurchaseCoin1();
        break;
      case 2:
        nativeCompleteInAppPurchaseCoin2();
        break;
      case 3:
        nativeCompleteInAppPurchaseCoin3();
        break;
      default:
        throw new IllegalArgumentException("no coin pack " + pack);
    }
  }

  public void cancelPurchase() {
    nativeCancelInAppPurchase();
  }

  /** completePurchase from a thread of the host's own, as a careless store might answer. */
  public void completePurchaseOnThread(int pack) throws InterruptedException {
    Thread store = new Thread(() -> completePurchase(pack));
    store.start();
    store.join();
  }
}
