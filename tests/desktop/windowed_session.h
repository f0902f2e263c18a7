// The desktop device under a session of its own, made and closed as the program does.
#pragma once

#include <string>

#include "desktop/desktop_device.h"
#include "desktop/options.h"
#include "session/session.h"

namespace tl::desktop {

struct WindowedSession {
  explicit WindowedSession(const Options& options)
      : device(options), session(device, config(options)) {}
  ~WindowedSession() { device.close(); }
  WindowedSession(const WindowedSession&) = delete;
  WindowedSession& operator=(const WindowedSession&) = delete;

  /// Opens the window; false with *error where the display cannot give one.
  bool open(std::string* error) { return device.open(&session, error); }

  static session::Config config(const Options& options) {
    session::Config c;
    c.saveDir = options.saveDir;
    return c;
  }

  DesktopDevice device;
  session::Session session;
};

}  // namespace tl::desktop
