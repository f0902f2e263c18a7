// Debug log: printf-style lines to stderr, with a capture buffer that tests and scripted runs read.
#pragma once

#include <string>
#include <vector>

namespace tl::engine {

enum class LogLevel { Debug = 0, Info = 1, Warn = 2, Error = 3, Off = 4 };

/// Writes one debug line (a trailing newline is added).
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/// Writes one line at the given level; lines below the threshold reach the capture only.
void logAt(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
/// Lines below this level are not printed to stderr (default Debug).
void setLogLevel(LogLevel level);
LogLevel logLevel();
/// Parses "debug", "info", "warn", "error" or "off"; false on anything else.
bool parseLogLevel(const std::string& text, LogLevel* out);
/// Keeps every line (at any level) in memory until taken; the buffer is bounded (oldest dropped).
void setLogCapture(bool on);
bool logCapture();
/// Returns and clears the captured lines.
std::vector<std::string> takeCapturedLog();
/// Silences stderr entirely (tests that expect noisy input).
void setLogToStderr(bool on);
bool logToStderr();
/// Where printed lines go instead of stderr, with their level (a browser's console keeps
/// levels apart); null: stderr.
using LogSink = void (*)(LogLevel level, const char* line);
void setLogSink(LogSink sink);

}  // namespace tl::engine
