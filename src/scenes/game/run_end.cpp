// The two ends of a run (death and stage clear), their end screens and the leaderboard report.
#include "engine/core/engine.h"
#include "host/host_bridge.h"
#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/screen_buttons.h"
#include "scenes/scene_navigation.h"
#include "shared/sound_effect.h"

namespace tl {

namespace {

constexpr int kLastStage = 96;
// Multiplied by the stage number: clearing stage 3 earns 3 * 50 = 150.
constexpr int kExpPerStage = 50;
constexpr float kHomeSlideSeconds = 0.3f;

// Both ends share these two buttons, and the caller decides what goes in the right-hand place. The
// tags are those of the pause menu, so one loop in StartGame clears either set.
void AddHomeAndRanking(SceneGame& scene) {
  scene.homeMenu = AddScreenButton(scene, "image/menu_home.png", kTagHomeMenu, -1,
                                   [&scene](engine::Node* s) { scene.OnMenuHomeCallback(s); });
  scene.middleMenu = AddScreenButton(scene, "image/menu_ranking.png", kTagMiddleMenu, 0,
                                     [&scene](engine::Node* s) { scene.OnMenuRankingCallback(s); });
}

}  // namespace

void SceneGame::EndGameByFail() {
  // A run ends once: a second deadly contact in the same frame changes nothing.
  if (isGameOver) return;
  engine::log("End Game...");
  // Set before the steps below, so a repeated call stops at the check above and the end screen is
  // built once.
  isGameOver = true;
  if (g_sfx) engine::AudioEngine::getInstance().pauseBackgroundMusic();
  FishDead();
  EndBlackout();
  PlaySoundEffect("sound/death.wav");
  if (centerLabel) centerLabel->setString("");
  if (pauseMenu) pauseMenu->setVisible(false);

  AddHomeAndRanking(*this);
  // StartGame spends a heart without checking, and so does OnMenuStartCallback, so with none left
  // the play button is not offered.
  if (g_heartCount > 0) {
    rightMenu = AddScreenButton(*this, "image/menu_play.png", kTagRightMenu, 1,
                                [this](engine::Node* s) { OnMenuStartCallback(s); });
  }

  SaveData(true);
  SubmitScoreToLeaderBoard();
  callJavaShowAds();
}

void SceneGame::EndGameByMaxScore() {
  // Also keeps a fish that died earlier in this frame from clearing the stage.
  if (isGameOver) return;
  engine::log("End Game By MaxScore...");
  isGameOver = true;

  // Only clearing the newest unlocked stage opens another: with 5 unlocked, clearing 5 gives 6,
  // while clearing 3 again changes nothing. At 96 the number stays.
  if (g_lastUnlockStageNumber < kLastStage && g_lastUnlockStageNumber == g_iStageNumber) {
    g_lastUnlockStageNumber = g_iStageNumber + 1;
  }

  if (g_sfx) engine::AudioEngine::getInstance().pauseBackgroundMusic();
  EndBlackout();
  PlaySoundEffect("sound/congratulations.wav");
  if (centerLabel) {
    centerLabel->setString(g_iStageNumber < kLastStage ? "STAGE CLEAR!" : "CONGRATULATIONS!");
    centerLabel->setOutline();
  }
  if (pauseMenu) pauseMenu->setVisible(false);

  IncreaseExp(g_iStageNumber * kExpPerStage);

  AddHomeAndRanking(*this);
  // Offered even with no hearts left; OnMenuNextStageCallback checks them when it is pressed.
  rightMenu = AddScreenButton(*this, "image/menu_nextplay.png", kTagRightMenu, 1,
                              [this](engine::Node* s) { OnMenuNextStageCallback(s); });

  // Comes after the unlock and the experience, so that the save is made with both already changed.
  SaveData(true);

  engine::Sprite* ending = engine::Sprite::create("image/ending1.png");
  ending->setAnchorPoint({0.5f, 0.5f});
  ending->setPosition(winSize.width / 2, winSize.height / 2);
  addChild(ending, kZCutscene, kTagEnding);
}

void SceneGame::SubmitScoreToLeaderBoard() {
  // Only a run that holds the best distance reports it.
  if (score != g_highscore || g_highscore <= 0) return;
  callJavaLeaderBoardSubmitScore(g_highscore);
  // The thresholds are tested separately, so a first best of 700 reports the 300 and 600
  // achievements in one call. Each flag keeps later calls, such as one from the next pause, from
  // reporting the same achievement again.
  if (g_highscore >= 300 && !g_achievement300Highscore) {
    callJavaAchievementUpdate2(0);
    g_achievement300Highscore = true;
    SaveData(true);
  }
  if (g_highscore >= 600 && !g_achievement600Highscore) {
    callJavaAchievementUpdate4(0);
    g_achievement600Highscore = true;
    SaveData(true);
  }
  if (g_highscore >= 1000 && !g_achievement1000Highscore) {
    callJavaAchievementUpdate5(0);
    g_achievement1000Highscore = true;
    SaveData(true);
  }
}

void SceneGame::OnMenuHomeCallback(engine::Node* sender) {
  (void)sender;
  // Stops the scene's timers, the frame update among them, so the world does not move on during
  // the slide to the next scene.
  unscheduleAllCallbacks();
  PlaySoundEffect("sound/button_click.wav");
  goToScene(SceneName::StageSelect, engine::Transition::slideInFromLeft(kHomeSlideSeconds));
}

void SceneGame::OnMenuRankingCallback(engine::Node* sender) {
  (void)sender;
  PlaySoundEffect("sound/button_click.wav");
  callJavaLeaderBoardDisplay();
}

void SceneGame::OnMenuStartCallback(engine::Node* sender) {
  (void)sender;
  // StartGame clears isGameOver, so a second press finds it false and cannot spend another heart.
  if (!isGameOver) return;
  PlaySoundEffect("sound/button_click.wav");
  StartGame();
}

void SceneGame::OnMenuNextStageCallback(engine::Node* sender) {
  (void)sender;
  if (!isGameOver) return;
  // A run is never started without a heart to pay for it.
  if (g_heartCount < 1) {
    PlaySoundEffect("sound/button_fail.wav");
    engine::log("Not Enough Heart.");
    return;
  }
  PlaySoundEffect("sound/button_click.wav");
  // Has to precede StartGame, whose ResetVariables reads the stage number: stage 1 has its target
  // at 55, and stage 2 then starts at 55.
  ++g_iStageNumber;
  StartGame();
}

}  // namespace tl
