// Coins and shells, kept within 0..999,999,999, and the two HUD counters that show them.
// Written once here; the run scene and the stage select scene inherit it, so the operations are
// members of both scenes and act on each scene's own HUD nodes.
#pragma once

#include "record/player_record.h"

namespace tl::engine {
class Node;
class Sprite;
class Label;
}  // namespace tl::engine

namespace tl {

constexpr int kWalletLimit = kWalletMax;

class WalletHud {
 public:
  virtual ~WalletHud() = default;

  // HUD nodes: children of the scene layer, owned by it.
  engine::Sprite* coinMarkSprite = nullptr;
  engine::Sprite* shellMarkSprite = nullptr;
  engine::Label* coinLabel = nullptr;
  engine::Label* shellLabel = nullptr;

  /// Adds the four counter nodes to the scene layer (top left), labelled "COIN" and "SHELL"
  /// until the scene shows the counts with UpdateCoinCountLabel.
  void BuildWalletHud(engine::Node* scene);

  // Both scenes carry all six; the stage select simply never calls SubCoin or AddShell.
  bool AddCoin(int amount);
  bool SubCoin(int amount);
  bool CheckCanAddCoin(int amount);
  bool SubShell(int amount);
  bool AddShell(int amount);
  void UpdateCoinCountLabel();

 protected:
  /// Saves the player record (the shell achievement keeps its flag on disk at once).
  virtual void SaveData(bool flush) = 0;
};

}  // namespace tl
