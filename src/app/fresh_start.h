// Watching a recording again from its start in the same process: the game must stand as a new
// process has it, or the second play-through would not end where the first did.
#pragma once

#include <string>

namespace tl {

/// Ends the scenes and the application and puts the record's globals, the store (empty, in
/// memory, on saveDir), the particles, the sound's preloads and the run seed back as a new
/// process holds them. The director's view and backends go too: the caller sets them again.
void freshStart(const std::string& saveDir);

}  // namespace tl
