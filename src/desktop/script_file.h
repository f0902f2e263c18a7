// Where a scripted run's lines come from: standard input, a pipe, or a regular file.
#pragma once

#include <fstream>
#include <istream>
#include <string>

namespace tl::desktop {

class ScriptFile {
 public:
  /// "-" is standard input. Anything but a readable regular file or a pipe is refused with
  /// *error set (a line for the console). A regular file is read through once here, so a bad line
  /// anywhere in it is reported before anything runs; input from a pipe is checked as it runs.
  bool open(const std::string& source, std::string* error);
  /// The lines, from the first, for the run.
  std::istream& stream() { return stdin_ ? static_cast<std::istream&>(*stdin_) : file_; }
  /// As messages name the script.
  const std::string& name() const { return name_; }

 private:
  std::ifstream file_;
  std::istream* stdin_ = nullptr;
  std::string name_;
};

}  // namespace tl::desktop
