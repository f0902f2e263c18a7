// The hook the platform glue calls once per process, when the rendering surface first exists.
#pragma once

namespace tl {

class GameApp;

/// Creates the one GameApp (loading the record). The native environment and the activity are
/// passed through by the glue and not needed. A second call returns the existing application.
GameApp* libraryEntryHook(void* nativeEnv, void* activity);

}  // namespace tl
