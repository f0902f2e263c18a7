// Every up-call to the host, once, in the order of HostMethod. A line is
//   TL_HOST_CALL(HostMethod's name, the host activity's method, None or Int)
// None is a "()V" method; Int a "(I)V" method taking one int. The interface (HostServices), the
// enum and its count, the JNI table, callHost, HostCallSink and the bridge's free functions are
// all spelled from this list: a file defines TL_HOST_CALL, includes this list, and undefines it.
// A new call is one line here, and its handling in each host that implements it.
//
// The achievements: 900 shells, high score 300, items bought (1 per item), high score 600, high
// score 1000. The purchases start coin pack 1, 2 or 3; the answer comes back as a down-call.
TL_HOST_CALL(ShowAds, callJavaShowAds, None)
TL_HOST_CALL(HideAds, callJavaHideAds, None)
TL_HOST_CALL(LeaderBoardSubmitScore, callJavaLeaderBoardSubmitScore, Int)
TL_HOST_CALL(LeaderBoardDisplay, callJavaLeaderBoardDisplay, None)
TL_HOST_CALL(AchievementUpdate1, callJavaAchievementUpdate1, Int)
TL_HOST_CALL(AchievementUpdate2, callJavaAchievementUpdate2, Int)
TL_HOST_CALL(AchievementUpdate3, callJavaAchievementUpdate3, Int)
TL_HOST_CALL(AchievementUpdate4, callJavaAchievementUpdate4, Int)
TL_HOST_CALL(AchievementUpdate5, callJavaAchievementUpdate5, Int)
TL_HOST_CALL(InAppPurchase1, callJavaInAppPurchase1, None)
TL_HOST_CALL(InAppPurchase2, callJavaInAppPurchase2, None)
TL_HOST_CALL(InAppPurchase3, callJavaInAppPurchase3, None)
