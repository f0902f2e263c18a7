/*
 * Installs a captureless log sink that forwards each line to tlweb_console with its level as an
 * integer.
 */
#include "engine/backends/web/console_log.h"

#include "engine/backends/web/web_calls.h"
#include "engine/core/log.h"

namespace tl::engine {

void logToBrowserConsole() {
  setLogSink([](LogLevel level, const char* line) { tlweb_console(int(level), line); });
}

}  // namespace tl::engine
