// The application's side of scene navigation: which class makes each named scene.
#pragma once

namespace tl {

/// Registers the title, stage select and run scenes' makers (again, if already done).
void registerGameScenes();

}  // namespace tl
