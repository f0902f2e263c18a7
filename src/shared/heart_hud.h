// Hearts: one comes back every 300 s of wall-clock time up to 30; the counter and its restore
// bar. Inherited by both scenes that show hearts.
#pragma once

namespace tl::engine {
class Node;
class Label;
class ProgressTimer;
class Sprite;
}  // namespace tl::engine

namespace tl {

constexpr int kHeartRestoreSeconds = 300;
constexpr int kHeartRestoreCap = 30;

class HeartHud {
 public:
  virtual ~HeartHud() = default;

  engine::Sprite* heartIconSprite = nullptr;
  engine::Sprite* heartRestoreBarBg = nullptr;
  engine::Label* heartLabel = nullptr;
  engine::ProgressTimer* heartRestoreProgressBar = nullptr;

  /// Builds the heart icon (z 19, hanging from the top edge) with its label and restore bar.
  void MakeHeartIconModule(engine::Node* scene);
  /// Shows g_heartCount.
  void UpdateHeartLabel();
  /// Restores one heart per 300 s since g_heartRestoreTime (never above 30) and sets the bar.
  /// Reads the clock through engine::wallTime(); does not save.
  void CheckHeartCountRestore();
};

}  // namespace tl
