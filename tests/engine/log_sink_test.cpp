// A log sink gets the printed lines with their levels (the page's console keeps them apart), the
// threshold still applies, the capture still gets every line, and without a sink nothing reaches
// a stale one.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "tests/harness/log_capture.h"

namespace tl::engine {
namespace {

std::vector<std::pair<LogLevel, std::string>>* gLines = nullptr;

void collect(LogLevel level, const char* line) {
  if (gLines) gLines->emplace_back(level, line);
}

TEST(LogSink, GetsPrintedLinesWithTheirLevelsAboveTheThreshold) {
  std::vector<std::pair<LogLevel, std::string>> lines;
  gLines = &lines;
  tl::test::LogCapture capture(/*alsoPrint=*/true);  // a sink gets printed lines only
  setLogSink(collect);
  setLogLevel(LogLevel::Info);
  log("debug %d", 1);
  logAt(LogLevel::Info, "info %s", "two");
  logAt(LogLevel::Warn, "warn");
  logAt(LogLevel::Error, "error");
  setLogSink(nullptr);
  setLogToStderr(false);
  logAt(LogLevel::Error, "after the sink is gone");
  const std::vector<std::pair<LogLevel, std::string>> expected = {
      {LogLevel::Info, "info two"}, {LogLevel::Warn, "warn"}, {LogLevel::Error, "error"}};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(capture.take().size(), 5u) << "the capture keeps every line, below the threshold too";
  gLines = nullptr;
}

}  // namespace
}  // namespace tl::engine
