// A device that shows nothing and asks nothing: a session a test drives by hand.
#pragma once

#include <string>

#include "session/device.h"

namespace tl::test {

class QuietDevice : public session::Device {
 public:
  bool pollEvents(bool) override { return true; }
  bool showsFrames() const override { return false; }
  bool prepareScreenshot(const std::string&, std::string*) override { return true; }
  bool saveScreenshot(const std::string&, std::string*) override { return true; }
  void setTitle(const std::string&) override {}
};

}  // namespace tl::test
