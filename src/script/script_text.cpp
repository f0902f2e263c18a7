/*
 * Text helpers for reading script lines, built on plain searches and the C number parsers. They
 * work on one string at a time and share no state. The number parsers leave *out untouched when
 * they return false.
 */
#include "script/script_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tl::script {

std::string trimBlank(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string stripComment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
      return line.substr(0, i);
  }
  return line;
}

// The blanks a stream's >> skips in the C locale; splitting by hand costs far less than a stream
// per line, which a long recording's replay pays on every line.
std::vector<std::string> splitWords(const std::string& s) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  std::vector<std::string> out;
  out.reserve(4);  // most lines: a command and up to three words
  // Each pass skips blanks, takes one word and moves past it; trailing blanks give an empty last
  // word, which is not stored.
  for (size_t i = 0; i < s.size();) {
    while (i < s.size() && blank(s[i])) ++i;
    size_t end = i;
    while (end < s.size() && !blank(s[end])) ++end;
    if (end > i) out.emplace_back(s, i, end - i);
    i = end;
  }
  return out;
}

// With count 2, "a b  c d" gives "c d": each round skips blanks, then one word. A line with
// nothing after the counted words gives an empty text.
std::string restAfterWords(const std::string& s, int count) {
  size_t i = 0;
  for (int w = 0; w < count; ++w) {
    i = s.find_first_not_of(" \t", i);
    if (i == std::string::npos) return {};
    i = s.find_first_of(" \t", i);
    if (i == std::string::npos) return {};
  }
  return trimBlank(s.substr(i));
}

bool parseLong(const std::string& s, int64_t* out) {
  if (s.empty()) return false;
  // strtoll reports overflow only through errno and leaves an old value there on success, so it is
  // cleared first.
  errno = 0;
  char* end = nullptr;
  int64_t v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *out = v;
  return true;
}

bool parseFinite(const std::string& s, double* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// errno is not looked at: "1e999" sets it, yet must count here because strtod returns infinity.
bool isNonFiniteNumber(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  return *end == '\0' && !std::isfinite(v);
}

}  // namespace tl::script
