// Scripts in the page: the result of the desktop's script runner as the JSON text that
// window.tidelark.runScript resolves to: {"status", "dumps", "errors"}, each dump the desktop's
// dump object, status "passed" or "failed".
#pragma once

#include <string>

#include "script/script_runner.h"

namespace tl::web {

std::string scriptResultJson(const script::ScriptResult& result);

}  // namespace tl::web
