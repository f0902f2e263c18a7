/*
 * Opens a script source and leaves its stream at the first line for the run. The path's kind is
 * tested before the file is opened, and a regular file is then parsed to the end once and rewound,
 * so the run reads the same stream again.
 */
#include "desktop/script_file.h"

#include <sys/stat.h>

#include <iostream>

#include "script/script.h"

namespace tl::desktop {

namespace {

// Empty when the path can be read as a script, else what it is instead.
std::string kindProblem(const std::string& path) {
  struct stat st {};
  // stat follows symbolic links, so a link is judged by what it points to.
  if (stat(path.c_str(), &st) != 0) return "tidelark: cannot read the script " + path;
  if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) return {};
  const char* what = S_ISDIR(st.st_mode)                          ? "a directory"
                     : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                  : "not a file";
  return "tidelark: the script " + path + " is " + what + ", not a regular file or a pipe";
}

}  // namespace

bool ScriptFile::open(const std::string& source, std::string* error) {
  if (source == "-") {
    name_ = "<stdin>";
    stdin_ = &std::cin;
    return true;
  }
  name_ = source;
  *error = kindProblem(source);
  if (!error->empty()) return false;
  file_.open(source);
  if (!file_) {
    *error = "tidelark: cannot read the script " + source;
    return false;
  }
  struct stat st {};
  // A pipe's bytes can be read only once: a check here would use up the lines the run needs.
  if (stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  std::string why;
  if (!script::checkScript(file_, &why)) {
    *error = "script " + name_ + " " + why;
    return false;
  }
  // Reading to the end can leave failbit set, and seekg does nothing while it is set, so the flags
  // are cleared first.
  file_.clear();
  file_.seekg(0);
  if (!file_) *error = "tidelark: cannot read the script " + source + " again";
  return error->empty();
}

}  // namespace tl::desktop
