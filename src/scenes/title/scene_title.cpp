/*
 * Builds the title layer and turns taps on its buttons into actions: play, ranking, the particle
 * and sound toggles, and close. init creates the nodes and starts a half-second schedule, while
 * onEnter refreshes the texts and toggles from the player record. Play does not change the scene
 * itself: its callback raises isStartRequested, and the scheduled update clears that flag and then
 * moves to stage select. The toggles flip g_fx or g_sfx and rebuild their own button, found by its
 * tag.
 */
#include "scenes/title/scene_title.h"

#include <cmath>
#include <limits>

#include "host/host_bridge.h"
#include "record/player_record.h"
#include "scenes/scene_navigation.h"
#include "shared/sound_effect.h"

namespace tl {

namespace {

constexpr const char* kFont = "Gurmukhi MN";
constexpr float kLabelSize = 30;
// Also bounds the delay after a tap on play, as the request waits for the next scheduled update.
constexpr float kUpdateInterval = 0.5f;
constexpr float kSlideSeconds = 0.3f;

// Row columns, counted from the centre column in steps of (button width + 20).
constexpr int kParticleColumn = -2;
constexpr int kRankingColumn = -1;
constexpr int kSoundColumn = 0;
constexpr int kPlayColumn = 1;

}  // namespace

SceneTitle::~SceneTitle() = default;

bool SceneTitle::init() {
  if (!engine::Layer::init()) return false;

  engine::Director* director = engine::Director::getInstance();
  isStartRequested = false;
  visibleSize = director->getVisibleSize();
  visibleOrigin = director->getVisibleOrigin();
  // Measured from the bottom of the visible area; MakeRowButton adds visibleOrigin.y. It must be
  // set before the first row button is made. A visible height of 640 gives 160 - 20 = 140.
  buttonRowY = visibleSize.height / 4 - 20;

  enableSingleTouch(true);

  const float right = visibleOrigin.x + visibleSize.width;
  const float top = visibleOrigin.y + visibleSize.height;
  const float centreX = visibleOrigin.x + visibleSize.width / 2;
  const float centreY = visibleOrigin.y + visibleSize.height / 2;

  auto* close = engine::MenuItemImage::create("image/close2.png", "image/close2.png",
                                              [this](engine::Node* s) { menuCloseCallback(s); });
  close->setScale(0.5f);
  close->setAnchorPoint({1, 1});
  engine::Menu* closeMenu = engine::Menu::create(close);
  // With the menu at 0,0 the button's own position works as a layer position, and its top right
  // anchor puts that corner exactly in the visible corner.
  closeMenu->setPosition(0, 0);
  close->setPosition(right, top);
  addChild(closeMenu, 1);

  totalLabel = engine::Label::createWithSystemFont("Total", kFont, kLabelSize);
  totalLabel->setColor(engine::Color3B::black());
  totalLabel->setAnchorPoint({0, 1});
  totalLabel->setPosition(visibleOrigin.x, top);
  addChild(totalLabel, 2);

  levelLabel = engine::Label::createWithSystemFont("Level", kFont, kLabelSize);
  levelLabel->setColor(engine::Color3B::black());
  levelLabel->setAnchorPoint({0, 1});
  levelLabel->setPosition(visibleOrigin.x, top - 40);
  addChild(levelLabel, 2);

  loadingLabel = engine::Label::createWithSystemFont("LOADING...", kFont, kLabelSize);
  loadingLabel->setColor(engine::Color3B::white());
  loadingLabel->setAnchorPoint({0.5f, 0.5f});
  loadingLabel->setPosition(centreX, centreY - 130);
  loadingLabel->setVisible(false);
  addChild(loadingLabel, 2);

  engine::Sprite* logo = engine::Sprite::create("image/logo.png");
  logo->setAnchorPoint({0.5f, 0.5f});
  logo->setPosition(centreX, centreY);
  addChild(logo, 0);

  rankingMenu = MakeRowButton("image/menu_ranking.png", kRankingColumn, kTitleTagRankingMenu,
                              [this](engine::Node* s) { menuRankingCallback(s); });
  ShowMenuParticleOnOff();
  ShowMenuSoundOnOff();
  playMenu = MakeRowButton("image/menu_play.png", kPlayColumn, kTitleTagPlayMenu,
                           [this](engine::Node* s) { menuStartCallback(s); });

  schedule([this](float dt) { update(dt); }, kUpdateInterval, kUpdateKey);
  return true;
}

// The offset uses this button's own width, so the row is evenly spaced only while the images are
// equally wide. With a width of 100, column -2 lies 240 left of the centre. The top centre anchor
// makes the button hang below the row line.
engine::Menu* SceneTitle::MakeRowButton(const std::string& image, int column, int tag,
                                        engine::MenuItem::Callback cb) {
  auto* item = engine::MenuItemImage::create(image, image, std::move(cb));
  item->setAnchorPoint({0.5f, 1});
  const float width = item->getBoundingBox().size.width;
  engine::Menu* menu = engine::Menu::create(item);
  menu->setPosition(visibleOrigin.x + visibleSize.width / 2 + column * (width + 20),
                    visibleOrigin.y + buttonRowY);
  addChild(menu, 1, tag);
  return menu;
}

// Distance, level and the two option flags live outside the scene, so they are read again on each
// entry. The toggles are rebuilt through their tags, which replaces those made in init.
void SceneTitle::onEnter() {
  engine::Layer::onEnter();
  loadingLabel->setVisible(false);
  ShowMenuParticleOnOff();
  ShowMenuSoundOnOff();
  totalLabel->setString("Total : " + std::to_string(g_totalDistance));
  levelLabel->setString(LevelText(g_level, g_exp));
}

void SceneTitle::onExit() {
  loadingLabel->setVisible(false);
  engine::Layer::onExit();
}

// Level L needs L * 100 + L * L EXP. At level 10 that is 1100, so 550 EXP gives 50. The fraction
// is cut off, not rounded, and EXP beyond the requirement gives more than 100.
int SceneTitle::LevelPercent(int level, int exp) {
  // A damaged record's level of 0 or less has no next level to go toward (and, from -100 down,
  // a positive requirement that would show a meaningless percentage).
  if (level <= 0) return 0;
  // Each factor is widened to double first, because level * level in int could overflow for a
  // large level.
  const double needed = double(level) * 100 + double(level) * double(level);
  const double percent = double(float(exp) * 100.0f) / needed;
  if (!std::isfinite(percent)) return 0;
  // Converting a double outside the range of int is undefined in C++, so the bounds come before
  // the cast.
  if (percent >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (percent <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(percent);
}

std::string SceneTitle::LevelText(int level, int exp) {
  return "Lv : " + std::to_string(level) + " (" + std::to_string(LevelPercent(level, exp)) + "%)";
}

// The old button goes first so that the tag stays unique. Both toggles store their menu in
// optionMenu, which therefore points to the one rebuilt last; use the tag to reach a particular
// toggle.
void SceneTitle::ShowMenuParticleOnOff() {
  removeChildByTag(kTitleTagParticleMenu);
  optionMenu = MakeRowButton(g_fx ? "image/menu_particle_on.png" : "image/menu_particle_off.png",
                             kParticleColumn, kTitleTagParticleMenu,
                             [this](engine::Node* s) { menuParticleOptionCallback(s); });
}

void SceneTitle::ShowMenuSoundOnOff() {
  removeChildByTag(kTitleTagSoundMenu);
  optionMenu =
      MakeRowButton(g_sfx ? "image/menu_sound_on.png" : "image/menu_sound_off.png", kSoundColumn,
                    kTitleTagSoundMenu, [this](engine::Node* s) { menuOptionCallback(s); });
}

void SceneTitle::update(float dt) {
  (void)dt;
  if (!isStartRequested) return;
  // Cleared before the scene change, so a further update during the slide does not ask for it a
  // second time.
  isStartRequested = false;
  goToScene(SceneName::StageSelect, engine::Transition::slideInFromRight(kSlideSeconds));
}

bool SceneTitle::onTouchBegan(engine::Touch* touch) {
  (void)touch;
  return true;
}

void SceneTitle::onTouchEnded(engine::Touch* touch) {
  (void)touch;
}

// Shows the loading label at once and leaves the scene change to update. Tapping again before then
// just sets the same flag.
void SceneTitle::menuStartCallback(engine::Node* sender) {
  (void)sender;
  loadingLabel->setVisible(true);
  engine::log("menuStartCallback....");
  isStartRequested = true;
}

void SceneTitle::menuRankingCallback(engine::Node* sender) {
  (void)sender;
  engine::log("menuRankingCallback....");
  callJavaLeaderBoardDisplay();
}

void SceneTitle::menuParticleOptionCallback(engine::Node* sender) {
  (void)sender;
  engine::log("menuParticleOptionCallback....");
  g_fx = !g_fx;
  ShowMenuParticleOnOff();
}

void SceneTitle::menuOptionCallback(engine::Node* sender) {
  (void)sender;
  engine::log("menuOptionCallback....");
  g_sfx = !g_sfx;
  ShowMenuSoundOnOff();
}

void SceneTitle::menuCloseCallback(engine::Node* sender) {
  (void)sender;
  PlaySoundEffect("sound/button_click.wav");
  engine::Director::getInstance()->end();
}

// The full qualification picks the free function; the bare name would find this method and call
// itself without end.
void SceneTitle::callJavaLeaderBoardDisplay() {
  ::tl::callJavaLeaderBoardDisplay();
}

void SceneTitle::describeFields(std::vector<Field>& out) const {
  out.push_back({"isStartRequested", isStartRequested ? 1.0 : 0.0, true});
  out.push_back({"buttonRowY", buttonRowY, false});
}

}  // namespace tl
