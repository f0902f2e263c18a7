#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::GenerateMagnetSampleItem() {}
void SceneGame::GenerateGunSampleItem() {}
void SceneGame::GenerateShieldSampleItem() {}
void SceneGame::EquipMagnet() {}
void SceneGame::EquipGun() {}
void SceneGame::EquipShield() {}
void SceneGame::GenerateBullet() {}
void SceneGame::CountDownItems() {}

}  // namespace tl
