// A folder of a test's own, for suites that write files; header-only, so a suite that does not
// link the harness can use it too.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace tl::test {

/// A fresh folder, removed with everything in it on destruction. Lives on tmpfs when there is
/// one, so the many fsyncs of the store tests cost nothing.
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = base() + "/tidelark-test-XXXXXX";
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed under " + tmpl);
    path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  static std::string base() {
    if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
  }
  std::string path_;
};

}  // namespace tl::test
