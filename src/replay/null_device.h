// The replayer's device: no window, no pixels, no sound and no events of its own; a recording
// drives the session alone.
#pragma once

#include <string>

#include "session/device.h"

namespace tl::replay {

class NullDevice : public session::Device {
 public:
  bool pollEvents(bool) override { return true; }
  bool showsFrames() const override { return false; }
  bool prepareScreenshot(const std::string&, std::string* why) override {
    *why = "a replay has no pixels";
    return false;
  }
  bool saveScreenshot(const std::string&, std::string* why) override {
    *why = "a replay has no pixels";
    return false;
  }
  void setTitle(const std::string&) override {}
};

}  // namespace tl::replay
