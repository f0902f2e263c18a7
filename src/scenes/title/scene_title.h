// The title scene: logo, lifetime distance and level, options, ranking and play.
//
// Node pointers are plain, non-owning references to children of the layer.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "scenes/scene_layer.h"
#include "scenes/title/scene_title_tags.h"

namespace tl {

class SceneTitle : public SceneLayer<SceneTitle> {
 public:
  static constexpr const char* kCreateSceneLogLine = nullptr;  // the title's factory is silent

  SceneTitle() = default;
  ~SceneTitle() override;
  bool init() override;
  void onEnter() override;
  void onExit() override;
  /// Runs every 0.5 s: performs the scene change that play asked for.
  void update(float dt) override;
  bool onTouchBegan(engine::Touch* touch) override;
  void onTouchEnded(engine::Touch* touch) override;
  const char* typeName() const override { return "SceneTitle"; }
  void describeFields(std::vector<Field>& out) const override;

  /// (Re)builds the particle toggle from g_fx.
  void ShowMenuParticleOnOff();
  /// (Re)builds the sound toggle from g_sfx.
  void ShowMenuSoundOnOff();

  void menuStartCallback(engine::Node* sender);
  void menuRankingCallback(engine::Node* sender);
  void menuParticleOptionCallback(engine::Node* sender);
  void menuOptionCallback(engine::Node* sender);
  void menuCloseCallback(engine::Node* sender);

  void callJavaLeaderBoardDisplay();

  /// "Lv : <level> (<percent>%)" for the current level and EXP.
  static std::string LevelText(int level, int exp);
  /// Whole percent of the way to the next level (0 when the level is not positive).
  static int LevelPercent(int level, int exp);

  engine::Menu* rankingMenu = nullptr;
  engine::Menu* optionMenu = nullptr;
  engine::Menu* playMenu = nullptr;
  engine::Label* totalLabel = nullptr;
  engine::Label* levelLabel = nullptr;
  engine::Size visibleSize;
  engine::Vec2 visibleOrigin;
  engine::Label* loadingLabel = nullptr;
  bool isStartRequested = false;
  float buttonRowY = 0;

 private:
  /// A button hanging from the button row, `column` steps of (its width + 20) right of the
  /// centre, in a menu of its own added to the layer.
  engine::Menu* MakeRowButton(const std::string& image, int column, int tag,
                              engine::MenuItem::Callback cb);
};

}  // namespace tl
