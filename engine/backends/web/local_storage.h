// The browser's localStorage as the save folder's storage (see storage_file_io.h).
//
// Implemented: get, set (false when the browser refuses: quota, private mode, storage off),
// remove; a missing or blocked localStorage reads as empty and refuses every write.
// Missing: nothing the save needs.
#pragma once

#include "engine/backends/web/storage_file_io.h"

namespace tl::engine {

class LocalStorage final : public KeyStorage {
 public:
  bool get(const std::string& key, std::string* value) override;
  bool set(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
};

}  // namespace tl::engine
