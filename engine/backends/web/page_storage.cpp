/*
 * Implements KeyStorage on the page's storage calls, turning their C strings, buffers and integer
 * results into C++ values. Buffers the page hands back are copied and then freed here.
 */
#include "engine/backends/web/page_storage.h"

#include <cstdlib>

#include "engine/backends/web/web_calls.h"

namespace tl::engine {

bool PageStorage::get(const std::string& key, std::string* value) {
  char* bytes = nullptr;
  int size = 0;
  // On failure value is left untouched and there is no buffer to free.
  if (!tlweb_storage_get(key.c_str(), &bytes, &size)) return false;
  value->assign(bytes, size_t(size));
  std::free(bytes);
  return true;
}

bool PageStorage::set(const std::string& key, const std::string& value) {
  return tlweb_storage_set(key.c_str(), value.data(), int(value.size())) != 0;
}

void PageStorage::remove(const std::string& key) {
  tlweb_storage_remove(key.c_str());
}

void PageStorage::keepApart(const std::string& prefix) {
  tlweb_storage_keep_apart(prefix.c_str());
}

bool PageStorage::list(const std::string& prefix, std::vector<std::string>* keys) {
  keys->clear();
  char* text = tlweb_storage_list(prefix.c_str());
  if (!text) return false;
  // One key a line: no key of ours holds a newline (they are paths).
  const std::string all(text);
  std::free(text);
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    // The last key may lack a newline: "a\nb" gives a, then b up to the end of the text.
    if (end == std::string::npos) end = all.size();
    if (end > at) keys->push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return true;
}

}  // namespace tl::engine
