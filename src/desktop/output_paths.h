// Where the program may write what it is asked to (a recording, screenshots): never into the
// save folder, never over the script it runs or another of its outputs, and a script's own
// screenshots only as new files below one folder, so a shared replay script cannot write a
// picture over a file of the player's.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

#include "script/script_runner.h"

namespace tl::desktop {

/// path made absolute, with every link in the part that exists resolved and "." and ".." taken
/// out of the rest; relative paths start at base (the working folder when empty).
std::string resolvedPath(const std::string& path, const std::string& base = "");
/// True when path is dir or lies below it (both resolved).
bool isWithin(const std::string& path, const std::string& dir);

class OutputPaths {
 public:
  /// script: the --script file ("-" or empty: none); outputDir: where a script's screenshots may
  /// go (empty: the working folder).
  OutputPaths(const std::string& saveDir, const std::string& script, const std::string& outputDir);
  /// An output named on the command line (what: "--record"); refused, with *error, inside the
  /// save folder or where it is the script or an output claimed before. Claims it otherwise.
  bool claim(const std::string& what, const std::string& path, std::string* error);
  /// A screenshot a script asks for: the checks of claim, then only below the output folder and
  /// only a new file or one this run wrote. *target gets the resolved path to write.
  bool allowScriptShot(const std::string& path, std::string* target, std::string* error);
  /// Notes a file this run wrote, which later screenshots of the script may replace.
  void wrote(const std::string& target);
  const std::string& outputDir() const { return outputDir_; }

 private:
  struct Named {
    std::string what, path;  // path resolved
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
  };
  static Named name(const std::string& what, const std::string& resolved);
  bool clashes(const Named& n, std::string* error) const;
  std::string saveDir_, outputDir_;
  std::vector<Named> taken_;       // the script and the claimed outputs
  std::set<std::string> written_;  // script screenshots of this run
};

/// A script's target whose screenshots go only where OutputPaths allows.
class ScriptShots final : public script::ScriptTarget {
 public:
  ScriptShots(script::ScriptTarget& to, OutputPaths& paths) : to_(to), paths_(paths) {}
  bool step() override { return to_.step(); }
  bool screenshot(const std::string& path, std::string* why) override;
  void background() override { to_.background(); }
  void foreground() override { to_.foreground(); }
  void setAutoplay(bool on) override { to_.setAutoplay(on); }
  void setHostStore(bool open) override { to_.setHostStore(open); }

 private:
  script::ScriptTarget& to_;
  OutputPaths& paths_;
};

}  // namespace tl::desktop
