// What a program gives the play session: the few things only its device can do. The session owns
// everything else a program runs (the finger, pacing, comfort settings, the host, lifecycle, the
// order of a tick, scripts); a program translates its own events into the session's calls and
// implements this seam.
#pragma once

#include <string>

namespace tl::session {

class Device {
 public:
  virtual ~Device() = default;
  /// Reads the events the device holds and hands them to the session. While scripted, a script
  /// owns the input and the lifecycle: only the window's own events (a resize) count. False once
  /// the player closed the program.
  virtual bool pollEvents(bool scripted) = 0;
  /// True when the player watches frames as they are played (a window): scripted frames are drawn
  /// as they run.
  virtual bool showsFrames() const = 0;
  /// True when played ticks keep pace with the real time the player lives in, so a played
  /// session's own clock follows the real one (a window; a page, which draws after its ticks).
  virtual bool playsInRealTime() const { return showsFrames(); }
  /// Whether a screenshot can be saved at path, checked before the frame is drawn for it; false
  /// with *why when not.
  virtual bool prepareScreenshot(const std::string& path, std::string* why) = 0;
  /// Saves the frame just drawn as a PNG; false with *why when it cannot.
  virtual bool saveScreenshot(const std::string& path, std::string* why) = 0;
  /// The program's title (a window's title bar); a device without one ignores it.
  virtual void setTitle(const std::string& title) = 0;
  /// A short line the player must see ("Tidelark cannot save: disk full"), or empty once it no
  /// longer holds; a device with a message line of its own shows it there, others need only the
  /// title.
  virtual void showNotice(const std::string& notice) { (void)notice; }
  /// The player asked to watch the recording at path (the last run beside the save): the device
  /// shows it apart from the game in play (a window of its own, the page reloaded to watch it),
  /// so the game's state and save are never touched. False with *why where it cannot.
  virtual bool watchRecording(const std::string& path, std::string* why) {
    (void)path;
    *why = "this program cannot show a recording";
    return false;
  }
};

}  // namespace tl::session
