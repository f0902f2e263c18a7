#include "app/game_app.h"

#include <memory>
#include <thread>

#include "app/scene_makers.h"
#include "engine/core/director.h"
#include "host/game_thread.h"
#include "record/player_record.h"
#include "scenes/title/scene_title.h"

namespace tl {

GameApp::GameApp() {
  registerGameScenes();
  LoadData();
}

GameApp::~GameApp() = default;

bool GameApp::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::getInstance();
  // A recreated activity keeps the view it already has.
  if (!director->getView()) {
    director->setView(std::make_unique<engine::View>(kViewName));
  }
  director->getView()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                               engine::ResolutionPolicy::ExactFit);
  director->setAnimationInterval(kFrameInterval);
  // The launch runs on the game thread; host answers from any other wait for a tick's start.
  setGameThread(std::this_thread::get_id());
  director->setTickStartHook(runQueuedWork);
  // The title draws no backdrop of its own: open water behind it keeps its black labels legible.
  director->setClearColor(kOpenWater);
  director->runWithScene(SceneTitle::createScene());
  return true;
}

void GameApp::applicationDidEnterBackground() {
  engine::Director::getInstance()->stopAnimation();
  // The process may be killed at any moment from here on.
  SaveData(true);
}

void GameApp::applicationWillEnterForeground() {
  engine::Director::getInstance()->startAnimation();
}

void GameApp::SaveData(bool flush) {
  SavePlayerRecord(flush);
}

void GameApp::LoadData() {
  LoadPlayerRecord();
}

}  // namespace tl
