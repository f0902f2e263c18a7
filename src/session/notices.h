// What the player must be told without reading the log, shown through the device (the title, a
// message line): that the game does not save (another copy holds the folder...) or that its
// saves fail (a full disk), until a save succeeds again.
#pragma once

#include <string>

namespace tl::session {

class Device;

class Notices {
 public:
  /// After each tick: says once what changed since the last look.
  void afterTick(Device& device);

 private:
  std::string shown_;  // the notice the device shows now, empty for none
};

}  // namespace tl::session
