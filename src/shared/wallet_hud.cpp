/*
 * Changes the global coin and shell counts and keeps their labels in step. Adding and subtracting
 * first refuse a negative amount, then test the limit or the balance, then write the count and
 * refresh the labels. Null nodes are skipped, so counts may change before BuildWalletHud. Saving
 * is left to the caller, except when AddShell earns the achievement.
 */
#include "shared/wallet_hud.h"

#include <string>

#include "engine/core/engine.h"
#include "host/host_bridge.h"
#include "record/player_record.h"

namespace tl {

namespace {

constexpr int kHudZ = 19;
constexpr float kMarkX = 30;
constexpr float kLabelX = 70;
constexpr float kHudFontSize = 35;
constexpr float kGainedMarkScale = 1.2f;
constexpr int kShellAchievementCount = 900;
const char* const kHudFont = "Gurmukhi MN";

engine::Label* MakeCounterLabel(const char* text, float y) {
  engine::Label* label = engine::Label::createWithSystemFont(text, kHudFont, kHudFontSize);
  label->setColor(engine::Color3B::orange());
  label->setOutline(engine::kPlateOutlineWidth);
  label->setPlate();
  label->setAnchorPoint({0, 0.5f});
  label->setPosition(kLabelX, y);
  return label;
}

engine::Sprite* MakeMark(const char* image, float y) {
  engine::Sprite* mark = engine::Sprite::create(image);
  mark->setAnchorPoint({0.5f, 0.5f});
  mark->setPosition(kMarkX, y);
  return mark;
}

// 64-bit so neither a large amount nor a stored count outside the range can overflow.
bool FitsUnderLimit(int count, int amount) {
  // The limit itself still fits: 999,999,990 plus 9 passes, plus 10 does not.
  return static_cast<long long>(count) + amount <= kWalletLimit;
}

// Returns true when the amount is refused. A negative one would turn an add into a loss and a
// subtraction into a gain; zero passes.
bool RefuseNegative(int amount) {
  if (amount >= 0) return false;
  engine::log("value is minus.");
  return true;
}

}  // namespace

void WalletHud::BuildWalletHud(engine::Node* scene) {
  const engine::Size win = engine::Director::getInstance()->getWinSize();
  const float coinY = static_cast<float>(static_cast<int>(win.height - 25));
  const float shellY = static_cast<float>(static_cast<int>(win.height - 65));

  coinMarkSprite = MakeMark("image/coinmark.png", coinY);
  scene->addChild(coinMarkSprite, kHudZ);
  coinLabel = MakeCounterLabel("COIN", coinY);
  scene->addChild(coinLabel, kHudZ);
  shellMarkSprite = MakeMark("image/shellmark.png", shellY);
  scene->addChild(shellMarkSprite, kHudZ);
  shellLabel = MakeCounterLabel("SHELL", shellY);
  scene->addChild(shellLabel, kHudZ);
}

bool WalletHud::AddCoin(int amount) {
  if (RefuseNegative(amount)) return false;
  // Sets a fixed scale instead of multiplying, so repeated gains do not keep enlarging the mark.
  if (coinMarkSprite) coinMarkSprite->setScale(kGainedMarkScale);
  if (FitsUnderLimit(g_coinCount, amount)) {
    g_coinCount += amount;
    UpdateCoinCountLabel();
    return true;
  }
  // False here means the gain was cut short, not that nothing changed: 999,999,950 plus 100 leaves
  // 999,999,999.
  g_coinCount = kWalletLimit;
  UpdateCoinCountLabel();
  return false;
}

bool WalletHud::SubCoin(int amount) {
  if (RefuseNegative(amount)) return false;
  // All or nothing: a balance that is too small stays untouched, so the count cannot go below zero
  // here.
  if (g_coinCount < amount) return false;
  g_coinCount -= amount;
  UpdateCoinCountLabel();
  return true;
}

bool WalletHud::CheckCanAddCoin(int amount) {
  if (RefuseNegative(amount)) return false;
  return FitsUnderLimit(g_coinCount, amount);
}

bool WalletHud::SubShell(int amount) {
  if (RefuseNegative(amount)) return false;
  if (g_shellCount < amount) return false;
  g_shellCount -= amount;
  UpdateCoinCountLabel();
  return true;
}

bool WalletHud::AddShell(int amount) {
  if (RefuseNegative(amount)) return false;
  if (shellMarkSprite) shellMarkSprite->setScale(kGainedMarkScale);
  if (!FitsUnderLimit(g_shellCount, amount)) {
    g_shellCount = kWalletLimit;
    UpdateCoinCountLabel();
    return false;
  }
  g_shellCount += amount;
  UpdateCoinCountLabel();
  // Compared with >= because one gain can jump past the mark, as 890 plus 25 does; the flag keeps
  // later gains from reporting it again.
  if (g_shellCount >= kShellAchievementCount && !g_achievement900Shells) {
    callJavaAchievementUpdate1(0);
    // Set before the save, so the record written next already holds it.
    g_achievement900Shells = true;
    SaveData(true);
  }
  return true;
}

void WalletHud::UpdateCoinCountLabel() {
  if (coinLabel) coinLabel->setString(std::to_string(g_coinCount));
  if (shellLabel) shellLabel->setString(std::to_string(g_shellCount));
}

}  // namespace tl
