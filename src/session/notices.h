// What the player must be told without reading the log, shown through the device (the title):
// for now, that the game cannot save.
#pragma once

#include <string>

namespace tl::session {

class Device;

class Notices {
 public:
  /// After each tick: says once what changed since the last look.
  void afterTick(Device& device);

 private:
  bool notSavingShown_ = false;
};

}  // namespace tl::session
