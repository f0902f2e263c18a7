// Scripts in the page: the desktop's script language run against the page's platform, with the
// result as one JSON text: {"status", "dumps", "errors"} (each dump the desktop's dump object).
#pragma once

#include <string>

#include "script/script_runner.h"
#include "script/state_dump.h"

namespace tl::web {

/// Parses and runs text; status is "passed", "failed" (a command failed) or "invalid" (a line
/// did not parse, nothing ran).
std::string runPageScript(const std::string& text, desktop::ScriptTarget& target,
                          desktop::EventLog& events);

}  // namespace tl::web
