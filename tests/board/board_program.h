// The tidelark-board program run as a child of the test, on a free port of the loopback.
#pragma once

#include <string>
#include <vector>

namespace tl::test {

class BoardProgram {
 public:
  /// Starts it with --db url --port 0 --quiet and the extra arguments; port() is 0 on failure.
  BoardProgram(const std::string& url, const std::vector<std::string>& extra);
  ~BoardProgram();
  BoardProgram(const BoardProgram&) = delete;
  BoardProgram& operator=(const BoardProgram&) = delete;

  int port() const { return port_; }
  /// What it printed before it failed to start.
  const std::string& output() const { return output_; }
  /// kill -9, then reaps it.
  void killHard();

 private:
  int pid_ = -1;
  int port_ = 0;
  std::string output_;
};

}  // namespace tl::test
