// Application base: remembers the one instance and forwards settings to the director.
#include "engine/core/application.h"

#include "engine/core/director.h"

namespace tl::engine {

Application* Application::instance_ = nullptr;

Application::Application() {
  instance_ = this;
}

Application::~Application() {
  if (instance_ == this) instance_ = nullptr;
}

void Application::setAnimationInterval(double seconds) {
  Director::getInstance()->setAnimationInterval(seconds);
}

void Application::applicationScreenSizeChanged(int width, int height) {
  if (View* view = Director::getInstance()->getView()) {
    view->setFrameSize(float(width), float(height));
  }
}

Application* Application::getInstance() {
  return instance_;
}

}  // namespace tl::engine
