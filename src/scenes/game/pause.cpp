/*
 * Freezes and unfreezes a run through isPaused, swapping the pause button for a mark and three
 * screen buttons. The Back key and the pause button both end in PauseGame; the resume button leads
 * to ResumeGame, which takes down what PauseGame put up. The sound button flips g_sfx while the
 * pause lasts.
 */
#include "record/player_record.h"
#include "host/host_bridge.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/screen_buttons.h"
#include "shared/sound_effect.h"

namespace tl {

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
  // Before a start, after an end or during a pause this does nothing, so a repeated Back key
  // cannot stack a second mark.
  if (!isGameStarted || isGameOver || isPaused) return;
  isPaused = true;
  pauseMenu->setVisible(false);
  if (g_sfx) engine::AudioEngine::getInstance().pauseBackgroundMusic();

  engine::Sprite* mark = engine::Sprite::create("image/pauseMark.png");
  mark->setPosition(winSize.width * 3 / 4, winSize.height * 2 / 3);
  mark->setAnchorPoint({0.5f, 0.5f});
  addChild(mark, kZHud, kTagPauseMark);

  callJavaShowAds();
  // OnMenuHomeCallback reports no score itself, so a run left from this menu gets its report here.
  SubmitScoreToLeaderBoard();

  homeMenu = AddScreenButton(*this, "image/menu_home.png", kTagHomeMenu, -1,
                             [this](engine::Node* sender) { OnMenuHomeCallback(sender); });
  ShowMenuSoundOnOff();
  rightMenu = AddScreenButton(*this, "image/menu_resume.png", kTagRightMenu, 1,
                              [this](engine::Node* sender) { OnMenuResumeCallback(sender); });
}

void SceneGame::ShowMenuSoundOnOff() {
  // The image is chosen at creation, so each flip of g_sfx replaces the button; on the first call
  // there is none to remove.
  removeChildByTag(kTagMiddleMenu, true);
  middleMenu = AddScreenButton(
      *this, g_sfx ? "image/menu_sound_on.png" : "image/menu_sound_off.png", kTagMiddleMenu, 0,
      [this](engine::Node* sender) { OnMenuOptionCallback(sender); });
}

void SceneGame::OnMenuOptionCallback(engine::Node* sender) {
  (void)sender;
  g_sfx = !g_sfx;
  // Only the flag and the button change here; paused music waits for ResumeGame to read g_sfx.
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
  // A touch begun before the pause no longer counts as held.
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
