#include "web/page_script.h"

#include "script/state_dump.h"

namespace tl::web {

std::string scriptResultJson(const script::ScriptResult& result) {
  script::Json out = script::Json::object();
  out["status"] = result.status == 0 ? "passed" : "failed";
  script::Json dumps = script::Json::array();
  for (const std::string& line : result.dumps)
    dumps.push_back(script::Json::parse(line, nullptr, false));
  out["dumps"] = std::move(dumps);
  out["errors"] = result.errors;
  return out.dump(-1, ' ', false, script::Json::error_handler_t::replace);
}

}  // namespace tl::web
