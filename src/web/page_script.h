// Scripts in the page: the result of the desktop's script runner as the JSON text that
// window.tidelark.runScript resolves to: {"status", "dumps", "errors"}, each dump the desktop's
// dump object, status "passed" or "failed".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/script_runner.h"

namespace tl::web {

/// hashes, when given, become "hashes": one 16-digit hex text a frame, as tidelark-replay's
/// --hash-log writes them.
std::string scriptResultJson(const script::ScriptResult& result,
                             const std::vector<uint64_t>* hashes = nullptr);

}  // namespace tl::web
