// `expect PATH OP VALUE`: one check against the state `dump` prints.
#pragma once

#include <string>

#include "script/state_dump.h"

namespace tl::script {

/// Finds the value at a dotted path ("record.COIN", "node[tag=58].box.2"); node[K=V] picks the
/// first node anywhere in the tree whose K equals V. nullptr when there is no such value.
const Json* resolvePath(const Json& state, const std::string& path, std::string* error);

/// True when the check holds; otherwise *why says what was found.
bool checkExpect(const Json& state, const std::string& path, const std::string& op,
                 const std::string& value, std::string* why);

}  // namespace tl::script
