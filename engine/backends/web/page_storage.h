// The page's saves (IndexedDB, through web_backend.js) as the save folder's storage (see
// storage_file_io.h).
//
// Implemented: get and list from the files read before the start and written since; set and
// remove, kept at once and committed to disk in one strict transaction a turn (set is false
// while the disk refuses writes: quota, storage off); a page without storage reads as empty and
// refuses every write.
// Missing: nothing the save needs.
#pragma once

#include "engine/backends/web/storage_file_io.h"

namespace tl::engine {

class PageStorage final : public KeyStorage {
 public:
  bool get(const std::string& key, std::string* value) override;
  bool set(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  bool list(const std::string& prefix, std::vector<std::string>* keys) override;
  /// Keys under prefix are committed in transactions of their own, so that however large they
  /// grow they never make the save's commit fail, and they are not kept in localStorage.
  void keepApart(const std::string& prefix);
};

}  // namespace tl::engine
