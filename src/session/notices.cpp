#include "session/notices.h"

#include "app/game_app.h"
#include "engine/core/key_value_store.h"
#include "record/player_record.h"
#include "session/device.h"

namespace tl::session {

// A player who never reads the log still sees that progress is not kept; the game goes on.
void Notices::afterTick(Device& device) {
  const engine::KeyValueStore& store = PlayerStore();
  std::string notice;
  if (!store.savingBlockedBecause().empty())
    notice = "not saving: " + store.savingBlockedBecause();
  else if (!store.flushProblem().empty())
    notice = "cannot save: " + store.flushProblem();
  if (notice == shown_) return;
  shown_ = notice;
  const std::string name = GameApp::kViewName;
  device.setTitle(notice.empty() ? name : name + " (" + notice + ")");
  device.showNotice(notice.empty() ? "" : name + " " + notice);
}

}  // namespace tl::session
