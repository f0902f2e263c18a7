// The engine's log kept in memory for a test to read, off stderr unless asked; header-only, so a
// suite that does not link the harness can use it too.
#pragma once

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace tl::test {

/// Captures the engine's log from construction (lines from before are dropped) and keeps it off
/// stderr unless alsoPrint; on destruction drops what was not taken and puts capture, printing
/// and the level back as they were, so a failed assertion cannot leave them changed. The buffer
/// is the engine's one: one capture at a time.
class LogCapture {
 public:
  explicit LogCapture(bool alsoPrint = false)
      : wasCapturing_(engine::logCapture()),
        wasPrinting_(engine::logToStderr()),
        level_(engine::logLevel()) {
    engine::setLogCapture(true);
    engine::takeCapturedLog();
    engine::setLogToStderr(alsoPrint);
  }
  ~LogCapture() {
    engine::takeCapturedLog();
    engine::setLogCapture(wasCapturing_);
    engine::setLogToStderr(wasPrinting_);
    engine::setLogLevel(level_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// The lines logged since construction or the last take(), oldest first.
  std::vector<std::string> take() { return engine::takeCapturedLog(); }

 private:
  bool wasCapturing_;
  bool wasPrinting_;
  engine::LogLevel level_;
};

}  // namespace tl::test
