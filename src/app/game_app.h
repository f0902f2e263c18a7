// The application object: loads the record at construction, starts the title scene at launch
// and saves the record whenever the application leaves the screen.
#pragma once

#include "engine/core/application.h"
#include "engine/core/color.h"

namespace tl {

class GameApp : public engine::Application {
 public:
  /// Loads the player record before anything else runs.
  GameApp();
  ~GameApp() override;
  /// Sets up the view, the design screen and the frame interval, then runs the title scene.
  bool applicationDidFinishLaunching() override;
  /// Freezes the frame loop and writes the record to storage at once.
  void applicationDidEnterBackground() override;
  /// Restarts the frame loop; nothing else changes.
  void applicationWillEnterForeground() override;

  /// Writes the whole record; flush writes it to storage now.
  void SaveData(bool flush);
  /// Reads the whole record from the store.
  void LoadData();

  static constexpr const char* kViewName = "Tidelark";
  static constexpr float kDesignWidth = 1024;
  static constexpr float kDesignHeight = 640;
  static constexpr double kFrameInterval = 1.0 / 60.0;
  static constexpr engine::Color4B kOpenWater{52, 140, 196, 255};
};

}  // namespace tl
