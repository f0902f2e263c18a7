// The server's log: one line a call on standard error, safe from any thread. Player ids never
// go here (they are what a client posts with); their tags do.
#pragma once

namespace tl::board {

void serverLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
/// Drops every line from now on (`--quiet`, tests).
void setServerLogQuiet(bool quiet);

}  // namespace tl::board
