/*
 * Builds the stage select layer and runs its life from entry to exit. init puts up the labels,
 * HUDs, menu, background and stage buttons, then schedules update every half second. onEnter
 * claims the current scene for host callbacks; onExit saves the player record and gives the claim
 * up. A stage launch goes through isStageLaunchRequested, which update turns into the change to
 * the run scene, whereas the pause button and the back key go to the title at once.
 */
#include "scenes/stage_select/scene_stage_select.h"

#include "host/host_bridge.h"
#include "record/player_record.h"
#include "scenes/scene_navigation.h"
#include "shared/sound_effect.h"

namespace tl {

namespace {

constexpr const char* kFont = "Gurmukhi MN";
constexpr float kUpdateInterval = 0.5f;
constexpr float kSlideSeconds = 0.3f;

}  // namespace

SceneStageSelect::SceneStageSelect() {
  engine::log("SceneStageSelect::SceneStageSelect()");
}

SceneStageSelect::~SceneStageSelect() {
  engine::log("SceneStageSelect::~SceneStageSelect()");
  // Host callbacks must never reach a destroyed scene.
  ForgetCurrentScene(this);
}

bool SceneStageSelect::init() {
  // Nothing is built when the base layer fails, and the false result makes create() return null.
  if (!engine::Layer::init()) return false;

  engine::log("SceneStageSelect init.");
  engine::Director* director = engine::Director::getInstance();
  winSize = director->getWinSize();
  visibleSize = director->getVisibleSize();
  visibleOrigin = director->getVisibleOrigin();
  engine::log("winsize : (%d, %d)  visiblesize : (%d, %d)", int(winSize.width), int(winSize.height),
              int(visibleSize.width), int(visibleSize.height));

  loadingLabel = engine::Label::createWithSystemFont("LOADING...", kFont, 30);
  loadingLabel->setAnchorPoint({0.5f, 0.5f});
  loadingLabel->setColor(engine::Color3B::white());
  loadingLabel->setPosition(visibleOrigin.x + visibleSize.width / 2,
                            visibleOrigin.y + visibleSize.height / 2 - 130);
  loadingLabel->setVisible(false);
  addChild(loadingLabel, 2);

  BuildWalletHud(this);
  UpdateCoinCountLabel();

  MakeHeartIconModule(this);
  UpdateHeartLabel();
  CheckHeartCountRestore();

  auto* back = engine::MenuItemImage::create("image/btn_pause.png", "image/btn_pause.png",
                                             [this](engine::Node* s) { OnMenuPauseCallback(s); });
  // Anchored at its top right corner, so the offsets of 10 below are the margins to the window's
  // edges.
  back->setAnchorPoint({1, 1});
  pauseMenu = engine::Menu::create(back);
  pauseMenu->setPosition(winSize.width - 10, winSize.height - 10);
  addChild(pauseMenu, 18, kStageSelectTagBackMenu);

  setKeypadEnabled(true);

  // The holder, not the sprite, carries the tag. Although added late, it lies at layer 0, below
  // the loading label at 2 and the pause menu at 18.
  engine::Node* backgroundHolder = engine::Node::create();
  engine::Sprite* background = engine::Sprite::create("image/back_stageselect.png");
  background->setAnchorPoint({0, 0});
  background->setPosition(0, 0);
  backgroundHolder->addChild(background);
  addChild(backgroundHolder, 0, kStageSelectTagBackground);

  PreloadResource();
  AttachButtons();

  // The interval also bounds the response to a stage button: a requested launch is noticed at the
  // next run, up to half a second later.
  schedule([this](float dt) { update(dt); }, kUpdateInterval, kUpdateKey);
  return true;
}

void SceneStageSelect::PreloadResource() {
  engine::TextureCache::getInstance().addImage("image/back_stageselect.png");
}

void SceneStageSelect::onEnter() {
  engine::Layer::onEnter();
  SetCurrentScene(kSceneIndexStageSelect, this, this);
  // Hidden again on entry as well as on exit, so the label never carries over from an earlier
  // visit.
  loadingLabel->setVisible(false);
}

void SceneStageSelect::onExit() {
  engine::log("onExit");
  loadingLabel->setVisible(false);
  if (g_sfx) engine::AudioEngine::getInstance().stopBackgroundMusic();
  // Runs on every exit, whichever way the player leaves, and before the claim on the current scene
  // is dropped.
  SaveData(true);
  // A successor that already entered owns the globals; only an unclaimed pointer is cleared.
  ForgetCurrentScene(this);
  engine::Layer::onExit();
}

void SceneStageSelect::update(float dt) {
  (void)dt;
  // Comes before the early returns, so hearts are checked on every run, even while a launch is
  // waiting for a transition.
  CheckHeartCountRestore();
  if (!isStageLaunchRequested) return;
  // Another scene change is already under way (back pressed in the same half second); the
  // launch waits, and dies with this scene if the change takes it away.
  engine::Director* director = engine::Director::getInstance();
  if (director->isInTransition()) return;
  // Cleared before the change, so one request starts one launch. If no maker is registered for the
  // run scene, this scene stays and the request is dropped instead of being repeated every half
  // second.
  isStageLaunchRequested = false;
  goToScene(SceneName::Game, engine::Transition::slideInFromRight(kSlideSeconds));
}

void SceneStageSelect::onKeyReleased(engine::KeyCode code) {
  // No menu item is involved, hence the null sender, which the callback ignores.
  if (code == engine::KeyCode::Back) OnMenuBackCallback(nullptr);
}

// Leads to the same place as the back key, but with a click sound. The slide comes from the left,
// opposite to the launch of a run.
void SceneStageSelect::OnMenuPauseCallback(engine::Node* sender) {
  (void)sender;
  PlaySoundEffect("sound/button_click.wav");
  goToScene(SceneName::Title, engine::Transition::slideInFromLeft(kSlideSeconds));
}

void SceneStageSelect::OnMenuBackCallback(engine::Node* sender) {
  (void)sender;
  goToScene(SceneName::Title, engine::Transition::slideInFromLeft(kSlideSeconds));
}

void SceneStageSelect::SaveData(bool flush) {
  SavePlayerRecord(flush);
}

void SceneStageSelect::describeFields(std::vector<Field>& out) const {
  // Flags are reported as the numbers 1 and 0.
  out.push_back({"isStageLaunchRequested", isStageLaunchRequested ? 1.0 : 0.0, true});
  out.push_back({"isCoinShopOpen", isCoinShopOpen ? 1.0 : 0.0, true});
  out.push_back({"isPurchasePending", isPurchasePending ? 1.0 : 0.0, true});
}

}  // namespace tl
