#include "web/page_script.h"

#include "script/state_dump.h"

namespace tl::web {

std::string scriptResultJson(const desktop::ScriptResult& result) {
  desktop::Json out = desktop::Json::object();
  out["status"] = result.status == 0 ? "passed" : "failed";
  desktop::Json dumps = desktop::Json::array();
  for (const std::string& line : result.dumps)
    dumps.push_back(desktop::Json::parse(line, nullptr, false));
  out["dumps"] = std::move(dumps);
  out["errors"] = result.errors;
  return out.dump(-1, ' ', false, desktop::Json::error_handler_t::replace);
}

}  // namespace tl::web
