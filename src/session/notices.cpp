#include "session/notices.h"

#include "app/game_app.h"
#include "record/player_record.h"
#include "session/device.h"

namespace tl::session {

// A player who never reads the log still sees in the title that progress is not kept.
void Notices::afterTick(Device& device) {
  if (notSavingShown_) return;
  const std::string& reason = PlayerStore().savingBlockedBecause();
  if (reason.empty()) return;
  notSavingShown_ = true;
  device.setTitle(std::string(GameApp::kViewName) + " (not saving: " + reason + ")");
}

}  // namespace tl::session
