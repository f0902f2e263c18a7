#include "web/page_script.h"

#include <sstream>

#include "script/script.h"

namespace tl::web {

namespace {

desktop::Json linesOf(const std::string& text, bool asJson) {
  desktop::Json out = desktop::Json::array();
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (asJson)
      out.push_back(desktop::Json::parse(line, nullptr, false));
    else
      out.push_back(line);
  }
  return out;
}

}  // namespace

std::string runPageScript(const std::string& text, desktop::ScriptTarget& target,
                          desktop::EventLog& events) {
  std::istringstream in(text);
  std::vector<desktop::ScriptCommand> commands;
  std::string error;
  desktop::Json result = desktop::Json::object();
  if (!desktop::parseScript(in, &commands, &error)) {
    result["status"] = "invalid";
    result["dumps"] = desktop::Json::array();
    result["errors"] = desktop::Json::array({"script " + error});
    return result.dump();
  }
  std::ostringstream out, err;
  desktop::ScriptRunner runner(target, events, out, err);
  const int code = runner.run(commands);
  result["status"] = code == 0 ? "passed" : "failed";
  result["dumps"] = linesOf(out.str(), true);
  result["errors"] = linesOf(err.str(), false);
  return result.dump(-1, ' ', false, desktop::Json::error_handler_t::replace);
}

}  // namespace tl::web
