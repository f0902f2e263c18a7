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
  engine::Label* heartLabel = nullptr;
  engine::ProgressTimer* heartRestoreProgressBar = nullptr;

  /// Builds the heart icon with its label and restore bar on the scene layer.
  void MakeHeartIconModule(engine::Node* scene);
  void UpdateHeartLabel();
  void CheckHeartCountRestore();
};

}  // namespace tl
