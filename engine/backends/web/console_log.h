// The engine's log lines in the browser's console, each at its own level (console.debug, info,
// warn, error), rather than all of them as the warnings stderr would make them.
#pragma once

namespace tl::engine {

/// Sends every printed log line to the console from now on.
void logToBrowserConsole();

}  // namespace tl::engine
