#include "app/player_record.h"
#include "host/host_bridge.h"
#include "scenes/game/scene_game.h"
#include "shared/sound_effect.h"

namespace tl {

namespace {

constexpr float kButtonGap = 20;

engine::MenuItemImage* MakeButton(const char* image, engine::MenuItem::Callback cb) {
  engine::MenuItemImage* item = engine::MenuItemImage::create(image, image, std::move(cb));
  item->setAnchorPoint({0.5f, 1});
  return item;
}

}  // namespace

void SceneGame::onKeyReleased(engine::KeyCode code) {
  if (code == engine::KeyCode::Back) OnMenuBackCallback(nullptr);
}

void SceneGame::OnMenuPauseCallback(engine::Node* sender) {
  (void)sender;
  PlaySoundEffect("sound/button_click.wav");
  PauseGame();
}

void SceneGame::OnMenuBackCallback(engine::Node* sender) {
  (void)sender;
  PauseGame();
}

void SceneGame::PauseGame() {
  if (!isGameStarted || isGameOver || isPaused) return;
  isPaused = true;
  pauseMenu->setVisible(false);
  if (g_sfx) engine::AudioEngine::getInstance().pauseBackgroundMusic();

  engine::Sprite* mark = engine::Sprite::create("image/pauseMark.png");
  mark->setPosition(winSize.width * 3 / 4, winSize.height * 2 / 3);
  mark->setAnchorPoint({0.5f, 0.5f});
  addChild(mark, kZHud, kTagPauseMark);

  callJavaShowAds();
  SubmitScoreToLeaderBoard();

  const float W = winSize.width;
  const float H = winSize.height;
  engine::MenuItemImage* home = MakeButton(
      "image/menu_home.png", [this](engine::Node* sender) { OnMenuHomeCallback(sender); });
  homeMenu = engine::Menu::create(home);
  homeMenu->setPosition(W / 2 - home->getBoundingBox().size.width - kButtonGap, H / 2);
  addChild(homeMenu, kZHud, kTagHomeMenu);

  ShowMenuSoundOnOff();

  engine::MenuItemImage* resume = MakeButton(
      "image/menu_resume.png", [this](engine::Node* sender) { OnMenuResumeCallback(sender); });
  rightMenu = engine::Menu::create(resume);
  rightMenu->setPosition(W / 2 + resume->getBoundingBox().size.width + kButtonGap, H / 2);
  addChild(rightMenu, kZHud, kTagRightMenu);
}

void SceneGame::ShowMenuSoundOnOff() {
  removeChildByTag(kTagMiddleMenu, true);
  engine::MenuItemImage* toggle =
      MakeButton(g_sfx ? "image/menu_sound_on.png" : "image/menu_sound_off.png",
                 [this](engine::Node* sender) { OnMenuOptionCallback(sender); });
  middleMenu = engine::Menu::create(toggle);
  middleMenu->setPosition(winSize.width / 2, winSize.height / 2);
  addChild(middleMenu, kZHud, kTagMiddleMenu);
}

void SceneGame::OnMenuOptionCallback(engine::Node* sender) {
  (void)sender;
  g_sfx = !g_sfx;
  ShowMenuSoundOnOff();
  PlaySoundEffect("sound/button_click.wav");
}

void SceneGame::OnMenuResumeCallback(engine::Node* sender) {
  (void)sender;
  PlaySoundEffect("sound/button_click.wav");
  ResumeGame();
}

void SceneGame::ResumeGame() {
  if (!isPaused) return;
  engine::log("Resume Game.");
  isPaused = false;
  isTouching = false;
  centerLabel->setString("");
  callJavaHideAds();
  for (int tag : {kTagHomeMenu, kTagMiddleMenu, kTagRightMenu, kTagPauseMark}) {
    removeChildByTag(tag, true);
  }
  pauseMenu->setVisible(true);
  if (!isShopOpen && g_sfx) engine::AudioEngine::getInstance().resumeBackgroundMusic();
}

}  // namespace tl
