#include "shared/heart_hud.h"

namespace tl {

void HeartHud::MakeHeartIconModule(engine::Node* scene) {
  (void)scene;
}
void HeartHud::UpdateHeartLabel() {}
void HeartHud::CheckHeartCountRestore() {}

}  // namespace tl
