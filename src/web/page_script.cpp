/*
 * Builds the result as one JSON object, parsing each dump line back so that it nests as an object
 * and not as quoted text.
 */
#include "web/page_script.h"

#include <cinttypes>
#include <cstdio>

#include "script/state_dump.h"

namespace tl::web {

std::string scriptResultJson(const script::ScriptResult& result,
                             const std::vector<uint64_t>* hashes) {
  script::Json out = script::Json::object();
  out["status"] = result.status == 0 ? "passed" : "failed";
  script::Json dumps = script::Json::array();
  for (const std::string& line : result.dumps)
    dumps.push_back(script::Json::parse(line, nullptr, false));
  out["dumps"] = std::move(dumps);
  out["errors"] = result.errors;
  if (hashes) {
    script::Json list = script::Json::array();
    // Sixteen digits and the closing zero: a hash of 255 becomes 00000000000000ff.
    char text[17];
    for (uint64_t h : *hashes) {
      std::snprintf(text, sizeof text, "%016" PRIx64, h);
      // Sent as text because a JavaScript number is exact only up to 2^53.
      list.push_back(text);
    }
    out["hashes"] = std::move(list);
  }
  // Bytes that are not valid UTF-8 are replaced; the default handler would throw.
  return out.dump(-1, ' ', false, script::Json::error_handler_t::replace);
}

}  // namespace tl::web
