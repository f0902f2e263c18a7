/*
 * Decides where output files may go by comparing fully resolved paths. Each path is first made
 * absolute with its links followed, then tested against the save folder and the files already
 * taken; a script's screenshot must also be a new file below the output folder. claim adds the
 * accepted file to the taken list, while allowScriptShot only gives permission, so wrote has to
 * follow a successful write. ScriptShots keeps that order.
 */
#include "desktop/output_paths.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tl::desktop {

namespace {

// Empty parts are dropped, so "/a//b/" gives "a" and "b".
std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    if (slash > at) parts.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return parts;
}

std::string workingFolder() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

// depth counts the dangling links followed so far, which ends the recursion when links point at
// each other.
std::string resolvedFrom(const std::string& path, const std::string& base, int depth) {
  std::string absolute = path;
  if (path.empty() || path[0] != '/')
    absolute = (base.empty() ? workingFolder() : resolvedFrom(base, "", depth)) + "/" + path;
  // Walk down while the path exists, resolving each step's links; the rest is taken as written.
  std::string done = "/";
  const std::vector<std::string> parts = split(absolute);
  // Shared by both loops: the second carries on at the first part the file system could not
  // resolve.
  size_t i = 0;
  for (; i < parts.size(); ++i) {
    const std::string next = done + (done == "/" ? "" : "/") + parts[i];
    char real[PATH_MAX];
    // Resolving one step at a time makes ".." apply after links: if /a/l points to /b/c, then
    // /a/l/../x becomes /b/x.
    if (::realpath(next.c_str(), real)) {
      done = real;
      continue;
    }
    // A dangling link still leads somewhere: a write through it lands where it points.
    struct stat st;
    const ssize_t n = ::lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && depth < 40
                          ? ::readlink(next.c_str(), real, sizeof real - 1)
                          : -1;
    if (n <= 0) break;
    // readlink adds no terminating zero, so the length must come from n.
    std::string rest(real, size_t(n));
    for (size_t k = i + 1; k < parts.size(); ++k) rest += "/" + parts[k];
    // A relative link target counts from the folder holding the link, which is done at this point;
    // an absolute target ignores it.
    return resolvedFrom(rest, done, depth + 1);
  }
  for (; i < parts.size(); ++i) {
    if (parts[i] == ".") continue;
    if (parts[i] == "..") {
      const size_t slash = done.rfind('/');
      // Going up from "/a" gives "/", and from "/" stays there.
      done = slash == 0 ? "/" : done.substr(0, slash);
      continue;
    }
    done += (done == "/" ? "" : "/") + parts[i];
  }
  return done;
}

}  // namespace

std::string resolvedPath(const std::string& path, const std::string& base) {
  return resolvedFrom(path, base, 0);
}

bool isWithin(const std::string& path, const std::string& dir) {
  // The root needs its own case, since it already ends in the slash the test below looks for after
  // dir.
  if (dir == "/") return true;
  // The slash after the prefix keeps "/save2" from counting as inside "/save".
  return path == dir || (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
                         path[dir.size()] == '/');
}

OutputPaths::OutputPaths(const std::string& saveDir, const std::string& script,
                         const std::string& outputDir)
    : saveDir_(resolvedPath(saveDir)),
      outputDir_(resolvedPath(outputDir.empty() ? "." : outputDir)) {
  // Standard input has no file to protect. The script is listed without the checks of claim, so it
  // may itself lie in the save folder.
  if (!script.empty() && script != "-")
    taken_.push_back(name("the --script", resolvedPath(script)));
}

OutputPaths::Named OutputPaths::name(const std::string& what, const std::string& resolved) {
  Named n;
  n.what = what;
  n.path = resolved;
  struct stat st;
  // A file that does not exist yet has no device and inode, so clashes can match it by path only.
  if (::stat(resolved.c_str(), &st) == 0) {
    n.exists = true;
    n.dev = st.st_dev;
    n.ino = st.st_ino;
  }
  return n;
}

bool OutputPaths::clashes(const Named& n, std::string* error) const {
  if (isWithin(n.path, saveDir_)) {
    *error = n.path + " is inside the save folder " + saveDir_ + "; nothing is written there";
    return true;
  }
  for (const Named& t : taken_) {
    // The same file under another name (a link, a hard link) is the same file.
    if (t.path == n.path || (t.exists && n.exists && t.dev == n.dev && t.ino == n.ino)) {
      *error = n.path + " is " + t.what + "'s file";
      return true;
    }
  }
  return false;
}

bool OutputPaths::claim(const std::string& what, const std::string& path, std::string* error) {
  const Named n = name("the " + what, resolvedPath(path));
  if (clashes(n, error)) {
    *error = what + " " + path + ": " + *error;
    return false;
  }
  taken_.push_back(n);
  return true;
}

bool OutputPaths::allowScriptShot(const std::string& path, std::string* target,
                                  std::string* error) {
  // An absolute path or enough ".." can still lead out of the output folder, hence the test below
  // on the resolved result.
  const Named n = name("a screenshot", resolvedPath(path, outputDir_));
  if (clashes(n, error)) return false;
  if (!isWithin(n.path, outputDir_) || n.path == outputDir_) {
    *error = "a script writes screenshots only below " + outputDir_ + " (see --output-dir)";
    return false;
  }
  struct stat st;
  // A file already there is accepted only if this run wrote it, so a script may repeat its own
  // screenshot.
  if (::lstat(n.path.c_str(), &st) == 0 && !written_.count(n.path)) {
    *error = n.path + " already exists; a script writes only new files";
    return false;
  }
  *target = n.path;
  return true;
}

void OutputPaths::wrote(const std::string& target) {
  // The lookup is by text, so target must be the resolved path that allowScriptShot handed out.
  written_.insert(target);
}

bool ScriptShots::screenshot(const std::string& path, std::string* why) {
  std::string target;
  if (!paths_.allowScriptShot(path, &target, why)) return false;
  if (!to_.screenshot(target, why)) return false;
  // Noted only after the write succeeded; a failed one earns no right to replace a file.
  paths_.wrote(target);
  return true;
}

}  // namespace tl::desktop
