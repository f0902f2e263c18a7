// Runs the tidelark program in a folder of its own and collects its exit code, output and dumps.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace tl::desktop::test {

using Json = nlohmann::json;

struct RunResult {
  int exitCode = -1;
  std::string out, err;
  std::vector<Json> dumps;
};

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tl_headless_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)std::system(cmd.c_str());
  }
  std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  /// The program with these arguments (and the save folder of this test), without a display
  /// unless env says otherwise, in the test's folder (where a script's screenshots may go).
  RunResult runProgram(const std::string& args,
                       const std::string& env = "env -u DISPLAY -u WAYLAND_DISPLAY") {
    std::string cmd = "cd '" + dir_ + "' && " + env + " '" + TIDELARK_PROGRAM + "' --save-dir '" +
                      dir_ + "/save' " + args + " >'" + dir_ + "/out' 2>'" + dir_ + "/err'";
    int status = std::system(cmd.c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir_ + "/out");
    r.err = slurp(dir_ + "/err");
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      Json j = Json::parse(line, nullptr, false);
      EXPECT_FALSE(j.is_discarded()) << "not one JSON object per line: " << line;
      r.dumps.push_back(j);
    }
    return r;
  }
  /// A headless scripted run.
  RunResult run(const std::string& script, const std::string& extra = "") {
    std::ofstream(dir_ + "/script.txt") << script;
    return runProgram("--headless --script '" + dir_ + "/script.txt' " + extra);
  }
  void removeSave() {
    std::string cmd = "rm -rf '" + dir_ + "/save'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string dir_;
};

}  // namespace tl::desktop::test
