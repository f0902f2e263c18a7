#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::GenerateShopNpc(bool big) {
  (void)big;
}
void SceneGame::ShopOpen() {}
void SceneGame::ShopClose() {}
void SceneGame::OnMenuShopButtonCallback1(engine::Node* sender) {
  (void)sender;
}
void SceneGame::OnMenuShopButtonCallback2(engine::Node* sender) {
  (void)sender;
}
void SceneGame::OnMenuShopButtonCallback3(engine::Node* sender) {
  (void)sender;
}
void SceneGame::OnMenuShopCloseButtonCallback(engine::Node* sender) {
  (void)sender;
}
void SceneGame::OnMenuCoinShopOpenButtonCallback(engine::Node* sender) {
  (void)sender;
}

}  // namespace tl
