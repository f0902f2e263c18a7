/*
 * Formats a printf-style message, puts the UTC time before it and writes both to standard error as
 * one line, unless the shared quiet flag is set.
 */
#include "board/server_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace tl::board {

namespace {
std::atomic<bool> gQuiet{false};
}

void setServerLogQuiet(bool quiet) {
  gQuiet = quiet;
}

void serverLog(const char* fmt, ...) {
  if (gQuiet) return;
  char text[1024];
  va_list args;
  va_start(args, fmt);
  // Text beyond 1023 characters is cut off.
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::fprintf(stderr, "%s tidelark-board: %s\n", stamp, text);
}

}  // namespace tl::board
