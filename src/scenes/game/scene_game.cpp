/*
 * Assembles the run scene, resets its run state, and connects it to the host, the music and the
 * saved record as it enters and leaves. init reads the window size, builds the children from
 * back-to-front layers and tags, and schedules the two timers that drive the scene afterwards.
 * ResetVariables and RemoveAllObjects are also used by StartGame, which restarts a run without
 * building a new scene. Other methods find the children again through their tags or through the
 * pointer fields filled in here.
 */
#include "scenes/game/scene_game.h"

#include <algorithm>
#include <climits>

#include "effects/particle_manager.h"
#include "host/host_bridge.h"
#include "record/player_record.h"
#include "scenes/game/run_seed.h"

namespace tl {

namespace {

constexpr const char* kFont = "Gurmukhi MN";
constexpr float kHudFontSize = 35;
constexpr float kCenterFontSize = 70;
constexpr float kFishScale = 0.4f;
// Limits the target score only. Stage 96 has a target of 28080, far below it.
constexpr int kStageTargetCap = 9999999;
constexpr float kFrameUpdateInterval = 0.01f;
constexpr float kParticleUpdateInterval = 1.0f;
constexpr const char* kParticleUpdateKey = "particleUpdate";

engine::RepeatForever* Loop(std::vector<std::string> frames, float delay) {
  return engine::RepeatForever::create(engine::Animate::create(std::move(frames), delay));
}

// A bar background at the top of the screen with an icon and a label inside it.
engine::Label* AddBarContent(engine::Sprite* bar, const char* icon, const char* text,
                             engine::Color3B color) {
  // The icon sits in the bar's bottom left corner and the label starts at the icon's right edge,
  // centred in height, so a wider icon pushes the text to the right.
  engine::Sprite* iconSprite = engine::Sprite::create(icon);
  iconSprite->setAnchorPoint({0, 0});
  iconSprite->setPosition(0, 0);
  bar->addChild(iconSprite, kZHudTop);
  engine::Label* label = engine::Label::createWithSystemFont(text, kFont, kHudFontSize);
  label->setColor(color);
  label->setOutline(engine::kPlateOutlineWidth);
  label->setPlate();
  label->setAnchorPoint({0, 0.5f});
  label->setPosition(iconSprite->getContentSize().width, bar->getContentSize().height / 2);
  bar->addChild(label, kZHudTop);
  return label;
}

int ClampToInt(long long v) {
  // Narrows without wrapping: 3000000000 becomes 2147483647. The template argument is spelled out
  // because the limits are int while v is long long, and std::min and std::max need a single type.
  return static_cast<int>(std::min<long long>(std::max<long long>(v, INT_MIN), INT_MAX));
}

}  // namespace

SceneGame::SceneGame() {
  engine::log("SceneGame::SceneGame()");
}

SceneGame::~SceneGame() {
  engine::log("SceneGame::~SceneGame()");
  // Host callbacks must never reach a destroyed scene.
  ForgetCurrentScene(this);
}

// The order matters. The window size is read before the Build methods, which place their nodes by
// it, and the bars and heart display are built before the Update calls that refresh them. If the
// base layer fails, nothing is built and no timer is scheduled.
bool SceneGame::init() {
  if (!engine::Layer::init()) return false;

  engine::log("SceneGame init. StageNumber : %d", g_iStageNumber);
  engine::Director* director = engine::Director::getInstance();
  winSize = director->getWinSize();
  visibleSize = director->getVisibleSize();
  visibleOrigin = director->getVisibleOrigin();
  engine::log("winsize : (%d, %d)  visiblesize : (%d, %d)", int(winSize.width), int(winSize.height),
              int(visibleSize.width), int(visibleSize.height));

  isTouching = false;
  // Seeded once per scene object. StartGame does not seed again, so a retry carries on with the
  // same random sequence instead of repeating the last run.
  seedRunRandom();

  enableSingleTouch(true);

  isPaused = false;
  isGameStarted = false;
  isShopOpen = false;
  isGameOver = false;
  isCoinShopOpen = false;
  isPurchasePending = false;
  isCutsceneRunning = false;

  // Needs g_iStageNumber to be set already, since the start and target scores come from it.
  // scrollSpeed is not among the fields it resets, hence the separate line after it.
  ResetVariables();
  scrollSpeed = 5;

  BuildWalletHud(this);
  UpdateCoinCountLabel();

  BuildCutsceneShark();
  BuildScoreBar();
  MakeHeartIconModule(this);
  barBackground = heartRestoreBarBg;

  BuildHighScoreBar();

  UpdateScoreLabel();
  UpdateHeartLabel();
  CheckHeartCountRestore();

  BuildCenterLabel();
  BuildStartLine();

  // Stays up until StartGame replaces it with the short guide.
  ViewTouchGuide(true);

  BuildFish();
  BuildPauseButton();

  setKeypadEnabled(true);

  BuildBackground();

  PreloadResource();
  GiveFirstGift();

  // The two timers run under different keys, so either can be addressed without touching the
  // other. Both call into this object and are stopped by unscheduleAllCallbacks when the player
  // goes home.
  schedule([this](float dt) { update(dt); }, kFrameUpdateInterval, engine::Node::kUpdateKey);
  schedule([this](float dt) { particleUpdate(dt); }, kParticleUpdateInterval, kParticleUpdateKey);
  return true;
}

// The opening shark, swimming in place until the first touch.
void SceneGame::BuildCutsceneShark() {
  const float W = winSize.width;
  const float H = winSize.height;
  cutsceneSharkSprite = engine::Sprite::create("image/cutscene_shark1.png");
  // With the anchor on the right edge, the position below places the shark's nose-to-tail box so
  // that it ends 50 units inside the window, whatever the image's width.
  cutsceneSharkSprite->setAnchorPoint({1, 0.5f});
  cutsceneSharkSprite->setPosition(W - 50, H * 2 / 3);
  addChild(cutsceneSharkSprite, kZCutscene, kTagCutsceneShark);
  cutsceneSharkSprite->runAction(
      Loop({"image/cutscene_shark1.png", "image/cutscene_shark2.png"}, 0.35f));
}

// The score bar: its background, the progress bar over it, the run icon and the label.
void SceneGame::BuildScoreBar() {
  const float W = winSize.width;
  const float H = winSize.height;
  barBackground = engine::Sprite::create("image/ui_scorebg.png");
  barBackground->setAnchorPoint({0.5f, 1});
  barBackground->setPosition(W / 2 - 30, H);
  barBackground->setScale(1);
  addChild(barBackground, kZHud);
  progressBar = engine::ProgressTimer::create("image/ui_scorefg.png");
  progressBar->setType(engine::ProgressTimer::Type::Bar);
  // A midpoint at the left and a change rate of 1 across and 0 upwards make the bar fill from left
  // to right at full height.
  progressBar->setMidpoint({0, 0});
  progressBar->setBarChangeRate({1, 0});
  progressBar->setPercentage(0);
  progressBar->setAnchorPoint({0.5f, 1});
  // Same anchor and position as the background, one layer higher, so the fill covers it exactly;
  // move both together.
  progressBar->setPosition(W / 2 - 30, H);
  addChild(progressBar, kZHudTop);
  progressLabel =
      AddBarContent(barBackground, "image/icon_run.png", "SCORE", engine::Color3B::blue());
}

// The high-score bar: its background, the icon and the label.
void SceneGame::BuildHighScoreBar() {
  const float W = winSize.width;
  const float H = winSize.height;
  highscoreBarBg = engine::Sprite::create("image/ui_scorebg.png");
  highscoreBarBg->setAnchorPoint({0.5f, 1});
  highscoreBarBg->setPosition(W / 2 + 250, H);
  highscoreBarBg->setScale(1);
  addChild(highscoreBarBg, kZHud);
  highScoreLabel = AddBarContent(highscoreBarBg, "image/icon_hiscore.png", "HIGHSCORE",
                                 engine::Color3B::magenta());
}

// The large message in the middle, empty until a run says something.
void SceneGame::BuildCenterLabel() {
  const float W = winSize.width;
  const float H = winSize.height;
  centerLabel = engine::Label::createWithSystemFont("GAME", kFont, kCenterFontSize);
  centerLabel->setColor(engine::Color3B::black());
  centerLabel->setAnchorPoint({0.5f, 0.5f});
  centerLabel->setPosition(W / 2, H / 2 + 50);
  centerLabel->setString("");
  addChild(centerLabel, kZHud);
}

// The start line, replacing any left over.
void SceneGame::BuildStartLine() {
  const float H = winSize.height;
  // StartGame builds the line again in the same way, which puts it back at the left edge for each
  // run. A change of image or position belongs in both places.
  removeChildByTag(kTagStartLine);
  startLineSprite = engine::Sprite::create("image/start_line1.png");
  startLineSprite->setPosition(0, H - 100);
  startLineSprite->setAnchorPoint({0, 1});
  addChild(startLineSprite, kZLines, kTagStartLine);
}

// The fish at its start, with the bubble trail as its own child.
void SceneGame::BuildFish() {
  const float H = winSize.height;
  // Kept in a field because StartGame puts the fish back here on every restart.
  fishStartPosition = {180, H / 2};
  fishSprite = engine::Sprite::create("image/fish1.png");
  fishSprite->setPosition(fishStartPosition);
  fishSprite->setAnchorPoint({0.5f, 0.5f});
  fishSprite->setScale(kFishScale);
  addChild(fishSprite, kZFish);
  fishSprite->runAction(Loop({"image/fish1.png", "image/fish2.png"}, 0.15f));

  fishBubbleSprite = engine::Sprite::create("image/fishbubble1.png");
  fishBubbleSprite->setPosition(20, fishSprite->getBoundingBox().size.height / 2);
  fishBubbleSprite->setAnchorPoint({1, 0});
  fishBubbleSprite->setScale(kFishScale);
  fishSprite->addChild(fishBubbleSprite, kZFishBubble);
  fishBubbleSprite->runAction(Loop({"image/fishbubble1.png", "image/fishbubble2.png",
                                    "image/fishbubble3.png", "image/fishbubble4.png"},
                                   0.2f));
}

// The pause button, hidden until the run starts.
void SceneGame::BuildPauseButton() {
  const float W = winSize.width;
  const float H = winSize.height;
  auto* pauseItem =
      engine::MenuItemImage::create("image/btn_pause.png", "image/btn_pause.png",
                                    [this](engine::Node* sender) { OnMenuPauseCallback(sender); });
  // Anchored at its top right corner, so the menu position below leaves a gap of 10 units to both
  // window edges.
  pauseItem->setAnchorPoint({1, 1});
  pauseMenu = engine::Menu::create(pauseItem);
  pauseMenu->setPosition(W - 10, H - 10);
  addChild(pauseMenu, kZHud, kTagPauseMenu);
  // StartGame and ResumeGame show it; PauseGame and both ends of a run hide it.
  pauseMenu->setVisible(false);
}

// The sea, in the parallax holder the frame update scrolls.
void SceneGame::BuildBackground() {
  engine::Sprite* background = engine::Sprite::create("image/background_sea2.png");
  background->setScaleX(1);
  background->setScaleY(1.2f);
  background->setAnchorPoint({0, 0});
  engine::ParallaxNode* holder = engine::ParallaxNode::create();
  // The ratio of 1 across and 0 upwards makes the sea follow the holder's horizontal movement in
  // full and ignore vertical movement.
  holder->addChild(background, kZBackground, {1, 0}, {0, 0});
  addChild(holder, kZBackground, kTagBackground);
}

// Restores the counters, timers and scores of a run. It leaves scrollSpeed and the state flags
// such as isGameOver and isPaused alone, so callers set those themselves.
void SceneGame::ResetVariables() {
  // Widened so that the products below are worked out in long long and cut to int only at the end.
  const long long s = g_iStageNumber;
  // Each stage starts where the one before has its target. Stage 1 gives 0 * 105 / 100 = 0, stage
  // 2 gives 50 * 110 / 100 = 55, and stage 3 gives 100 * 115 / 100 = 115.
  stageStartScore = ClampToInt((s * 50 - 50) * (s * 5 + 100) / 100);
  // Stage 1 gives 50 * 110 / 100 = 55 and stage 2 gives 100 * 115 / 100 = 115, the next stage's
  // start. A change to one formula needs the same change in the other.
  stageTargetScore = ClampToInt(std::min<long long>(s * 50 * (s * 5 + 105) / 100, kStageTargetCap));
  score = stageStartScore;
  scoreTickCounter = 0;
  coinsSinceShell = 0;
  blackoutTimer = 0;
  magnetTimer = 0;
  gunTimer = 0;
  shieldTimer = 0;
  barrierCounter = 0;
  newRecordBonusGiven = false;
  fishBaseScale = kFishScale;
}

// Clears the course but not the pointer fields that name its nodes; ForgetRemovedNodes sets those
// to null later, from the frame update. Items, shop nodes and the end line are not covered, so
// StartGame removes them by tag itself.
void SceneGame::RemoveAllObjects() {
  static constexpr int kCourseTags[] = {kTagCoin,           kTagShrimp,    kTagBlowfish,
                                        kTagOctopus,        kTagShark,     kTagBarrierShark,
                                        kTagSharkCompanion, kTagJellyfish, kTagTree};
  for (int tag : kCourseTags) removeChildByTag(tag, true);
  // Shells carry a run of consecutive tags instead of a shared one, and the last tag is included.
  for (int tag = kTagShellFirst; tag <= kTagShellLast; ++tag) removeChildByTag(tag, true);
}

void SceneGame::onEnter() {
  engine::Layer::onEnter();
  // Makes this scene the target of the host's callbacks; onExit and the destructor withdraw it
  // again.
  SetCurrentScene(kSceneIndexGame, this, this);
  ParticleManager::getInstance()->initTimeTick();
  callJavaHideAds();
}

void SceneGame::onExit() {
  engine::log("onExit");
  if (g_sfx) engine::AudioEngine::getInstance().stopBackgroundMusic();
  // Saves on every way out of the scene, including going home from the pause menu, which does no
  // save of its own.
  SaveData(true);
  // A successor that already entered the stage keeps the host's callbacks.
  ForgetCurrentScene(this);
  engine::Layer::onExit();
}

// Only the flush flag is passed on, so unsaved run fields such as score are not handed over here.
void SceneGame::SaveData(bool flush) {
  SavePlayerRecord(flush);
}

void SceneGame::describeFields(std::vector<Field>& out) const {
  // Both helpers append to the same list. The last member tells a flag from a number, since a flag
  // is also stored as a double: true becomes 1.0 and false 0.0.
  auto number = [&out](const char* name, double v) { out.push_back({name, v, false}); };
  auto flag = [&out](const char* name, bool v) { out.push_back({name, v ? 1.0 : 0.0, true}); };
  number("score", score);
  number("scoreTickCounter", scoreTickCounter);
  number("blackoutTimer", blackoutTimer);
  number("coinsSinceShell", coinsSinceShell);
  number("barrierCounter", barrierCounter);
  number("stageStartScore", stageStartScore);
  number("stageTargetScore", stageTargetScore);
  number("magnetTimer", magnetTimer);
  number("gunTimer", gunTimer);
  number("shieldTimer", shieldTimer);
  number("scrollSpeed", scrollSpeed);
  number("fishBaseScale", fishBaseScale);
  flag("isTouching", isTouching);
  flag("isGameStarted", isGameStarted);
  flag("isPaused", isPaused);
  flag("isGameOver", isGameOver);
  flag("isShopOpen", isShopOpen);
  flag("isCoinShopOpen", isCoinShopOpen);
  flag("isPurchasePending", isPurchasePending);
  flag("newRecordBonusGiven", newRecordBonusGiven);
  flag("isCutsceneRunning", isCutsceneRunning);
}

}  // namespace tl
