// Debug log: stderr above a threshold, and a bounded in-memory capture for tests.
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <deque>

namespace tl::engine {

namespace {
// The capture's cap in lines, whatever their length; past it the oldest line makes way for the
// newest.
constexpr size_t kCaptureLimit = 10000;

LogLevel gLevel = LogLevel::Debug;
bool gCapture = false;
bool gToStderr = true;
LogSink gSink = nullptr;
// The deque is allocated once and never deleted, so a line logged while static objects are being
// destroyed still finds a live buffer.
std::deque<std::string>& captured() {
  static auto* lines = new std::deque<std::string>();
  return *lines;
}

void writeLine(LogLevel level, const char* fmt, va_list args) {
  // The Off test is needed because a line logged at level Off would itself pass level >= gLevel.
  // With the threshold at Warn (2), Info (1) fails and Error (3) passes.
  const bool print = gToStderr && level >= gLevel && gLevel != LogLevel::Off;
  if (!print && !gCapture) return;
  // Lines that fit the stack buffer cost no allocation unless they are captured, so a game
  // logging on a quiet frame stays allocation-free.
  char small[512];
  va_list copy;
  // Formatting consumes a va_list, so the measuring pass runs on a copy and args stays fresh for
  // the second pass into big.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return;
  std::string big;
  const char* text = small;
  // n excludes the terminator: 511 characters fit the 512 bytes, while 512 need a 513-byte string
  // that is then cut back to 512.
  if (size_t(n) >= sizeof small) {
    big.resize(size_t(n) + 1);
    std::vsnprintf(&big[0], big.size(), fmt, args);
    big.resize(size_t(n));
    text = big.c_str();
  }
  if (print && gSink) gSink(level, text);
  if (print && !gSink) std::fprintf(stderr, "%s\n", text);
  if (gCapture) {
    auto& lines = captured();
    if (lines.size() >= kCaptureLimit) lines.pop_front();
    lines.emplace_back(text, size_t(n));
  }
}
}  // namespace

void log(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  writeLine(LogLevel::Debug, fmt, args);
  va_end(args);
}

void logAt(LogLevel level, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  writeLine(level, fmt, args);
  va_end(args);
}

void setLogSink(LogSink sink) {
  gSink = sink;
}

void setLogLevel(LogLevel level) {
  gLevel = level;
}
LogLevel logLevel() {
  return gLevel;
}

// The match is exact and case-sensitive; on false, *out keeps its old value.
bool parseLogLevel(const std::string& text, LogLevel* out) {
  static const struct {
    const char* name;
    LogLevel level;
  } kNames[] = {{"debug", LogLevel::Debug},
                {"info", LogLevel::Info},
                {"warn", LogLevel::Warn},
                {"error", LogLevel::Error},
                {"off", LogLevel::Off}};
  for (const auto& n : kNames) {
    if (text == n.name) {
      *out = n.level;
      return true;
    }
  }
  return false;
}

void setLogCapture(bool on) {
  gCapture = on;
  // Switching capture off discards what it held, so call takeCapturedLog first to keep the lines.
  if (!on) captured().clear();
}
bool logCapture() {
  return gCapture;
}

std::vector<std::string> takeCapturedLog() {
  auto& lines = captured();
  std::vector<std::string> out(lines.begin(), lines.end());
  lines.clear();
  return out;
}

void setLogToStderr(bool on) {
  gToStderr = on;
}
bool logToStderr() {
  return gToStderr;
}

}  // namespace tl::engine
