#include "engine/backends/web/page_storage.h"

#include <cstdlib>

#include "engine/backends/web/web_calls.h"

namespace tl::engine {

bool PageStorage::get(const std::string& key, std::string* value) {
  char* bytes = nullptr;
  int size = 0;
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

}  // namespace tl::engine
