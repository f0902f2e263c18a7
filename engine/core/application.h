// Application base: the one object the platform talks to at launch and on lifecycle changes.
#pragma once

namespace tl::engine {

class Application {
 public:
  Application();
  virtual ~Application();
  /// The rendering surface is ready: set up the view and run the first scene.
  virtual bool applicationDidFinishLaunching() = 0;
  /// The application leaves the screen.
  virtual void applicationDidEnterBackground() = 0;
  /// The application comes back.
  virtual void applicationWillEnterForeground() = 0;
  virtual void setAnimationInterval(double seconds);
  virtual void applicationScreenSizeChanged(int width, int height);

  /// The one application object, or nullptr.
  static Application* getInstance();

 private:
  static Application* instance_;
};

}  // namespace tl::engine
