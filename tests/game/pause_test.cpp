// The pause screen: what opens it, what it shows, the music, and the resume.
#include "record/player_record.h"
#include "game_fixture.h"

namespace tl::test {
namespace {

using PauseTest = GameTest;

// Gives the first item of the menu with the tag, or null when the menu is missing or empty.
// Callers that use the result directly rely on the pause screen being up.
engine::Node* ItemOf(SceneGame* g, int tag) {
  engine::Node* menu = g->getChildByTag(tag);
  return menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr;
}

TEST_F(PauseTest, BackKeyPausesOnceAndResumeClearsTheTouch) {
  Launch();
  harness->key(engine::KeyCode::Back);
  EXPECT_FALSE(game->isPaused) << "no pause before the run starts";

  Begin();
  TakeMusicOps();
  // Stands for a finger still down when the pause comes. If the resume kept this flag, the fish
  // would go on rising, which the last check of the test rules out.
  game->isTouching = true;
  harness->key(engine::KeyCode::Back);
  EXPECT_TRUE(game->isPaused);
  EXPECT_FALSE(game->pauseMenu->isVisible());
  EXPECT_EQ(TakeMusicOps(), std::vector<std::string>{"pauseMusic"});
  // A second press while paused must not build a second set of marks and menus, hence the counts
  // of one below.
  harness->key(engine::KeyCode::Back);
  for (int tag : {kTagPauseMark, kTagHomeMenu, kTagMiddleMenu, kTagRightMenu}) {
    EXPECT_EQ(CountTag(tag), 1) << "tag " << tag;
  }
  engine::Node* mark = game->getChildByTag(kTagPauseMark);
  EXPECT_FLOAT_EQ(mark->getPositionX(), 768);
  engine::Node* home = game->getChildByTag(kTagHomeMenu);
  // The button stands one item width and 20 more to the left of 512, the middle of 1024: an item
  // 100 wide gives 392.
  EXPECT_FLOAT_EQ(home->getPositionX(),
                  512 - ItemOf(game, kTagHomeMenu)->getBoundingBox().size.width - 20);
  EXPECT_FLOAT_EQ(home->getPositionY(), 320);

  // Empties the waiting effects so that the list read after the tap holds the tap's own click.
  // Music calls stay queued for the later check.
  TakeEffects();
  ASSERT_TRUE(harness->tapNode(ItemOf(game, kTagRightMenu)));
  EXPECT_FALSE(game->isPaused);
  EXPECT_FALSE(game->isTouching);
  EXPECT_TRUE(game->pauseMenu->isVisible());
  EXPECT_EQ(TakeEffects(), std::vector<std::string>{"sound/button_click.wav"});
  EXPECT_EQ(TakeMusicOps(), std::vector<std::string>{"resumeMusic"});
  for (int tag : {kTagPauseMark, kTagHomeMenu, kTagMiddleMenu, kTagRightMenu}) {
    EXPECT_EQ(CountTag(tag), 0) << "tag " << tag;
  }
  const float y = game->fishSprite->getPositionY();
  Tick();
  EXPECT_LT(game->fishSprite->getPositionY(), y) << "the fish sinks until a new touch";
}

TEST_F(PauseTest, SoundToggleDecidesWhetherTheMusicResumes) {
  Launch();
  Begin();
  game->PauseGame();
  // Takes out the pauseMusic of this pause, so the empty list after the resume proves that no
  // music call was made.
  TakeMusicOps();
  ASSERT_TRUE(harness->tapNode(ItemOf(game, kTagMiddleMenu)));
  EXPECT_FALSE(g_sfx);
  // The toggle must leave one menu behind, not a second one on top of the first. The item is
  // looked up again below instead of being kept from before the tap.
  EXPECT_EQ(CountTag(kTagMiddleMenu), 1);
  auto* toggle = dynamic_cast<engine::MenuItemImage*>(ItemOf(game, kTagMiddleMenu));
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->getNormalImage(), "image/menu_sound_off.png");
  EXPECT_TRUE(TakeEffects().empty()) << "no click once sound is off";
  game->ResumeGame();
  EXPECT_TRUE(TakeMusicOps().empty()) << "sound off: the music stays paused";

  // Sound off when paused (music never paused), sound on before resuming: resume is asked.
  game->PauseGame();
  EXPECT_TRUE(TakeMusicOps().empty());
  // Called without a tap and with a null sender, so the callback has to work without looking at
  // its sender. It turns g_sfx from false back to true.
  game->OnMenuOptionCallback(nullptr);
  EXPECT_TRUE(g_sfx);
  game->ResumeGame();
  EXPECT_EQ(TakeMusicOps(), std::vector<std::string>{"resumeMusic"});
}

TEST_F(PauseTest, RunStartPlaysStartAndMusicAndShowsTheGuideForFourBlinks) {
  Launch();
  // Begin is not used here because it discards the start sound and the music call that this test
  // reads.
  game->isGameStarted = true;
  TakeMusicOps();
  game->StartGame();
  EXPECT_EQ(TakeEffects(), std::vector<std::string>{"sound/start.wav"});
  EXPECT_EQ(TakeMusicOps(), std::vector<std::string>{"playMusic"});
  EXPECT_EQ(game->highScoreLabel->getColor(), engine::Color3B::magenta());
  ASSERT_NE(game->getChildByTag(kTagTouchGuide), nullptr);
  game->isPaused = true;  // the guide runs in engine time
  // At 60 frames a second 2.8 s is 168 frames, so the guide is checked two frames before its end
  // and, after three more, one frame past it.
  Tick(166);
  EXPECT_NE(game->getChildByTag(kTagTouchGuide), nullptr);
  Tick(3);
  EXPECT_EQ(game->getChildByTag(kTagTouchGuide), nullptr) << "gone after 2.8 s";
}

}  // namespace
}  // namespace tl::test
