// The harness and the inspection API on a tiny app of two scenes.
#include "harness.h"

#include <filesystem>

#include "engine/core/inspect.h"
#include "engine_fixture.h"
#include "record/player_record.h"

namespace tl::engine::test {
namespace {

// Runs a small app through launch, tap, key, background and foreground, and checks what the
// harness and the inspection calls report. DemoApp puts a DemoLayer in its first scene, and that
// layer's button replaces the scene with one that holds only a STAGE label. HarnessTest writes the
// button's images to a temporary folder and passes it to the harness as the asset root. The tests
// reach the menu and the title through their tags or their text, so the strings and tags in
// DemoLayer must match those in the tests.
enum DemoTag { kPlayMenu = 1, kTitleLabel = 2, kCover = 3 };

class DemoLayer : public Layer {
 public:
  static DemoLayer* create() { return makeNode(new DemoLayer()); }
  bool init() override {
    Layer::init();
    setKeypadEnabled(true);
    auto* item = MenuItemImage::create("image/button.png", "image/button_push.png", [](Node*) {
      Scene* next = Scene::create();
      next->addChild(Label::createWithSystemFont("STAGE", "Gurmukhi MN", 30));
      // The 0.3 s slide sets how many frames the tap test has to step.
      Director::getInstance()->replaceScene(next, Transition::slideInFromRight(0.3f));
    });
    Menu* menu = Menu::create(item);
    menu->setPosition(512, 100);
    addChild(menu, 1, kPlayMenu);
    Label* title = Label::createWithSystemFont("TIDELARK", "Gurmukhi MN", 40);
    title->setPosition(512, 500);
    addChild(title, 0, kTitleLabel);
    return true;
  }
  void onKeyReleased(KeyCode code) override {
    if (code == KeyCode::Back) log("back pressed");
  }
};

class DemoApp : public Application {
 public:
  bool applicationDidFinishLaunching() override {
    auto* d = Director::getInstance();
    // A view that is already set is kept, and only its design size is set again.
    if (d->getView() == nullptr) d->setView(std::make_unique<View>("Demo"));
    d->getView()->setDesignResolutionSize(1024, 640, ResolutionPolicy::ExactFit);
    setAnimationInterval(1.0 / 60);
    Scene* s = Scene::create();
    s->addChild(DemoLayer::create());
    d->runWithScene(s);
    AudioEngine::getInstance().playBackgroundMusic("sound/bgm.wav", true);
    return true;
  }
  void applicationDidEnterBackground() override {
    Director::getInstance()->stopAnimation();
    // The lifecycle test reads this value back through the harness's store, so both have to reach
    // the same saved data.
    tl::PlayerStore().setIntegerForKey("SEEN", 1);
    tl::PlayerStore().flush();
  }
  void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
};

class HarnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    assets_ = (std::filesystem::temp_directory_path() / "tl-harness-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so assets_ holds the real folder name from here on.
    ASSERT_NE(mkdtemp(assets_.data()), nullptr);
    writePng(assets_ + "/image/button.png", 100, 50);
    writePng(assets_ + "/image/button_push.png", 100, 50);
  }
  // Each harness is a local of its test body, so it is gone before the folder it reads from is
  // deleted.
  void TearDown() override { std::filesystem::remove_all(assets_); }
  testing::HarnessOptions options() {
    testing::HarnessOptions o;
    o.assetRoot = assets_;
    return o;
  }
  std::string assets_;
};

TEST_F(HarnessTest, LaunchTapAndSlideToTheNextScene) {
  tl::testing::Harness h([] { return new DemoApp(); }, options());
  ASSERT_TRUE(h.launch());
  EXPECT_EQ(Application::getInstance(), h.app());
  Scene* first = h.scene();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(h.findText("TIDELARK"), nullptr);
  // The menu's first child is the button item, so finding by image and finding by tag must lead to
  // the same node.
  EXPECT_EQ(h.findImage("image/button.png"), h.findTag(kPlayMenu)->getChildren()[0]);
  Rect r = inspect::drawnRect(h.findTag(kPlayMenu));
  EXPECT_FLOAT_EQ(r.getMidX(), 512) << "a menu's rect is its items'";
  EXPECT_FLOAT_EQ(r.size.width, 100);
  EXPECT_TRUE(h.tapTag(kPlayMenu));
  // At 60 ticks a second the 0.3 s slide takes 18 frames. The 20 frames counted below leave 2 for
  // the launch and the tap together.
  h.step(18);
  EXPECT_NE(h.scene(), first);
  EXPECT_NE(h.findText("STAGE"), nullptr);
  EXPECT_FALSE(h.tapLabel("TIDELARK")) << "the old scene is gone";
  EXPECT_EQ(h.renderer().frames(), 20);
  EXPECT_EQ(h.takeAudio().size(), 1u);
}

TEST_F(HarnessTest, KeysLogAndLifecycle) {
  // Declared outside the block because the path is checked again after the harness has been
  // destroyed.
  std::string saveDir;
  {
    tl::testing::Harness h([] { return new DemoApp(); }, options());
    h.launch();
    saveDir = h.saveDir();
    h.key(KeyCode::Back);
    EXPECT_TRUE(h.logContains("back pressed"));
    EXPECT_EQ(h.logCount("back pressed"), 1);
    EXPECT_FALSE(h.takeLog().empty());
    EXPECT_FALSE(h.logContains("back pressed")) << "taken lines are gone";
    std::time_t before = wallTime();
    h.step(60);
    EXPECT_EQ(wallTime(), before + 1) << "sixty frames move the set clock by one second";
    h.background();
    // Read after the app has gone to the background, so the ten steps that follow must add nothing
    // to it.
    uint64_t frames = Director::getInstance()->getTotalFrames();
    h.step(10);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames) << "stopped while hidden";
    h.foreground();
    h.step(1);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames + 1);
    EXPECT_EQ(h.store().getIntegerForKey("SEEN", 0), 1);
    EXPECT_TRUE(std::filesystem::exists(saveDir));
  }
  EXPECT_FALSE(std::filesystem::exists(saveDir)) << "the temporary save folder is removed";
  EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
  EXPECT_EQ(Application::getInstance(), nullptr);
}

TEST_F(HarnessTest, FindsTheFrontMostVisibleMatch) {
  tl::testing::Harness h([] { return new DemoApp(); }, options());
  h.launch();
  Node* layer = h.scene()->getChildren()[0];
  Label* cover = Label::createWithSystemFont("TIDELARK", "Gurmukhi MN", 10);
  // Same text as the title but z 5 against the title's 0, so the cover is in front.
  layer->addChild(cover, 5, kCover);
  EXPECT_EQ(h.findText("TIDELARK"), cover) << "drawn last, found first";
  cover->setVisible(false);
  EXPECT_EQ(h.findText("TIDELARK"), layer->getChildByTag(kTitleLabel));
  EXPECT_EQ(h.findTag(kCover), nullptr) << "hidden nodes are not found";
  // The inspection calls still read a hidden node when given it directly; only the searches skip
  // it.
  EXPECT_EQ(inspect::textOf(cover), "TIDELARK");
  EXPECT_EQ(inspect::imageOf(cover), "");
  EXPECT_NE(inspect::dumpTree(h.scene()).find("MenuItemImage"), std::string::npos);
}

}  // namespace
}  // namespace tl::engine::test
