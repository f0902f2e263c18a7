// Score tick, progress and best-distance HUD, lifetime distance, EXP and level.
#include <climits>
#include <cstdint>
#include <string>

#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "shared/sound_effect.h"

namespace tl {

namespace {

constexpr int kShopNpcEvery = 30;
constexpr int kShopNpcFromStage = 7;
constexpr int kSampleItemEvery = 300;
constexpr int kMagnetFirstScore = 100;
constexpr int kGunFirstScore = 200;
constexpr int kShieldFirstScore = 300;
constexpr int kLevelUpCoinsPerLevel = 50;
constexpr float kEndLineAhead = 300;

// Coins for beating the best distance, by the new best distance.
int NewRecordBonus(int highscore) {
  // Tiers are tested from the highest down and the first match wins: 250 fails the first test and
  // pays 50, while 49 pays nothing.
  if (highscore >= 300) return 100;
  if (highscore >= 200) return 50;
  if (highscore >= 50) return 5;
  return 0;
}

}  // namespace

// Adds one to the distance and does what hangs on the new value: stage end, record, labels, speed,
// shop keeper and sample items.
void SceneGame::ScoreTick() {
  if (coinMarkSprite) coinMarkSprite->setScale(1);
  if (shellMarkSprite) shellMarkSprite->setScale(1);
  if (progressLabel) {
    progressLabel->setScale(1);
    progressLabel->setColor(engine::Color3B::blue());
  }

  // Takes down the picture that LevelUp put up, so it stays no longer than until the next tick.
  removeChildByTag(kTagLevelUp);

  // Tested before the increment: with a target of 100 the line is added in the tick that goes from
  // 98 to 99.
  if (score == stageTargetScore - 2) {
    endLineSprite = engine::Sprite::create("image/end_line1.png");
    endLineSprite->setAnchorPoint({0, 0});
    endLineSprite->setPosition(winSize.width + kEndLineAhead, 0);
    addChild(endLineSprite, kZLines, kTagEndLine);
  }

  ++score;
  // The stage ends on the tick after the target is reached: at a target of 100, the next tick
  // makes 101, puts it back to 100 and ends the run. The rest of this tick still runs.
  if (score > stageTargetScore) {
    score = stageTargetScore;
    EndGameByMaxScore();
  }

  IncreaseTotalDistance();

  if (score > g_highscore) {
    g_highscore = score;
    if (highScoreLabel) highScoreLabel->setColor(engine::Color3B::red());
    // The amount depends on where the old best is first passed: going from 219 to 220 pays 50.
    // While the flag stays set, further metres raise the record without paying again.
    if (!newRecordBonusGiven) {
      newRecordBonusGiven = true;
      const int bonus = NewRecordBonus(g_highscore);
      if (bonus > 0) {
        AddCoin(bonus);
        PlaySoundEffect("sound/getitem.wav");
      }
    }
  }

  scoreTickCounter = 0;
  UpdateScoreLabel();
  AdjustEnemySpeedUp();

  if (g_iStageNumber >= kShopNpcFromStage) {
    if (score % kShopNpcEvery == 0) {
      GenerateShopNpc(false);
    } else if (score == stageStartScore + 1) {
      GenerateShopNpc(true);
    }
  }

  // The three series are offset by 100, so a tick makes at most one item: magnet at 100 and 400,
  // gun at 200 and 500, shield at 300 and 600.
  if (score >= kShieldFirstScore && score % kSampleItemEvery == 0) {
    GenerateShieldSampleItem();
  } else if (score >= kGunFirstScore && (score - kGunFirstScore) % kSampleItemEvery == 0) {
    GenerateGunSampleItem();
  } else if (score >= kMagnetFirstScore && (score - kMagnetFirstScore) % kSampleItemEvery == 0) {
    GenerateMagnetSampleItem();
  }
}

void SceneGame::UpdateScoreLabel() {
  // Widened to 64 bits before subtracting, so neither the difference nor the multiplication by 100
  // can overflow. With start 100, target 300 and score 150 this gives 50 * 100 / 200 = 25.
  const int64_t span = static_cast<int64_t>(stageTargetScore) - stageStartScore;
  // A stage whose target was capped below its start has no span: show it as done.
  const int64_t percent =
      span > 0 ? (static_cast<int64_t>(score) - stageStartScore) * 100 / span : 100;
  if (progressBar) progressBar->setPercentage(static_cast<float>(percent));
  if (progressLabel) progressLabel->setString(std::to_string(percent) + "%");
  if (highScoreLabel) highScoreLabel->setString(std::to_string(g_highscore) + "m");
}

void SceneGame::IncreaseTotalDistance() {
  if (g_totalDistance < INT_MAX) ++g_totalDistance;
}

void SceneGame::IncreaseExp(int amount) {
  if (g_exp >= INT_MAX) return;
  // Saturates instead of overflowing near the top.
  const int64_t sum = static_cast<int64_t>(g_exp) + amount;
  g_exp = static_cast<int>(sum > INT_MAX ? INT_MAX : sum);
  const double level = g_level;
  // At level 3 the threshold is 300 + 9 = 309. EXP restarts from 0, so any surplus is dropped and
  // one call raises at most one level.
  if (static_cast<double>(g_exp) >= level * 100 + level * level) {
    g_exp = 0;
    LevelUp();
  }
}

void SceneGame::LevelUp() {
  if (g_level >= INT_MAX) return;
  ++g_level;

  removeChildByTag(kTagLevelUp);
  engine::Sprite* picture = engine::Sprite::create("image/levelup.png");
  picture->setAnchorPoint({0.5f, 0.5f});
  picture->setPosition(winSize.width / 2, winSize.height * 3 / 4);
  addChild(picture, kZHud, kTagLevelUp);

  // Uses the level just reached, so arriving at level 4 pays 200 coins. The product is made in 64
  // bits and capped to fit an int.
  const int64_t reward = static_cast<int64_t>(g_level) * kLevelUpCoinsPerLevel;
  AddCoin(static_cast<int>(reward > INT_MAX ? INT_MAX : reward));
  PlaySoundEffect("sound/getitem.wav");
}

}  // namespace tl
