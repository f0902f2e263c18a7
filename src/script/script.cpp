#include "script/script.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "record/player_record.h"

namespace tl::desktop {

namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// A '#' at the start or after blank space opens a comment; inside a word (label=#1) it is text.
std::string stripComment(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
      return line.substr(0, i);
  }
  return line;
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// 64 bits wherever the script runs: a long has only 32 in the browser's WebAssembly.
bool toLongLong(const std::string& s, long long* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *out = v;
  return true;
}

bool toLong(const std::string& s, long* out) {
  long long v = 0;
  if (!toLongLong(s, &v) || v < LONG_MIN || v > LONG_MAX) return false;
  *out = long(v);
  return true;
}

bool toDouble(const std::string& s, double* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool toPoint(const std::string& x, const std::string& y, engine::Vec2* out) {
  double px = 0, py = 0;
  if (!toDouble(x, &px) || !toDouble(y, &py)) return false;
  *out = {float(px), float(py)};
  return true;
}

// Text after the first `count` words, as written (label texts and values keep their spaces).
std::string restAfterWords(const std::string& s, int count) {
  size_t i = 0;
  for (int w = 0; w < count; ++w) {
    i = s.find_first_not_of(" \t", i);
    if (i == std::string::npos) return {};
    i = s.find_first_of(" \t", i);
    if (i == std::string::npos) return {};
  }
  return trim(s.substr(i));
}

const RecordField* recordField(const std::string& key) {
  for (const RecordField& f : PlayerRecordFields())
    if (key == f.key) return &f;
  return nullptr;
}

bool validRecordValue(const RecordField& field, const std::string& value) {
  long long v = 0;
  switch (field.kind) {
    case RecordField::Kind::Boolean:
      return value == "true" || value == "false" || value == "1" || value == "0";
    case RecordField::Kind::Integer:
      return toLongLong(value, &v) && v >= INT32_MIN && v <= INT32_MAX;
    case RecordField::Kind::Time:
      return toLongLong(value, &v) && v >= 0 && v <= (long long)UINT32_MAX;
  }
  return false;
}

// The expect path: dotted, where a node[...] selector may hold dots and spaces of its own.
bool splitExpect(const std::string& rest, std::string* path, std::string* op, std::string* value,
                 std::string* error) {
  size_t i = 0;
  int depth = 0;
  for (; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if ((c == ' ' || c == '\t') && depth == 0) break;
  }
  if (depth != 0) {
    *error = "unbalanced [ ] in the path";
    return false;
  }
  *path = rest.substr(0, i);
  std::string tail = trim(rest.substr(i));
  size_t opEnd = tail.find_first_of(" \t");
  *op = tail.substr(0, opEnd);
  *value = opEnd == std::string::npos ? std::string() : trim(tail.substr(opEnd));
  if (path->empty() || op->empty()) {
    *error = "expect needs PATH OP [VALUE]";
    return false;
  }
  if (!isExpectOperator(*op)) {
    *error = "unknown comparison \"" + *op + "\" (==, !=, <, <=, >, >=, exists, absent)";
    return false;
  }
  bool unary = *op == "exists" || *op == "absent";
  if (unary && !value->empty()) {
    *error = "\"" + *op + "\" takes no value";
    return false;
  }
  if (!unary && value->empty()) {
    *error = "\"" + *op + "\" needs a value";
    return false;
  }
  return true;
}

}  // namespace

bool isExpectOperator(const std::string& op) {
  return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=" ||
         op == "exists" || op == "absent";
}

bool parseScriptLine(const std::string& rawLine, ScriptCommand* out, bool* empty,
                     std::string* error) {
  using Op = ScriptCommand::Op;
  std::string line = trim(stripComment(rawLine));
  *empty = line.empty();
  if (*empty) return true;
  std::vector<std::string> w = words(line);
  ScriptCommand c;
  c.text = line;
  const std::string& cmd = w[0];
  size_t argc = w.size() - 1;
  auto fail = [&](const std::string& why) {
    *error = why;
    return false;
  };
  auto needCount = [&](const std::string& n) {
    if (!toLong(n, &c.n) || c.n < 0) return fail("\"" + n + "\" is not a whole number >= 0");
    return true;
  };

  if (cmd == "frames" || cmd == "hold") {
    if (argc != 1) return fail(cmd + " needs one number of frames");
    if (!needCount(w[1])) return false;
    c.op = cmd == "frames" ? Op::Frames : Op::Hold;
  } else if (cmd == "seconds") {
    double s = 0;
    if (argc != 1 || !toDouble(w[1], &s) || s < 0 || s > 1e7)
      return fail("seconds needs one number of seconds >= 0");
    c.op = Op::Frames;
    c.n = long(std::floor(s * 60 + 1e-6));  // whole frames of 1/60 s
  } else if (cmd == "touch") {
    if (argc != 3 || (w[1] != "down" && w[1] != "up" && w[1] != "move" && w[1] != "cancel"))
      return fail("touch needs down|move|up|cancel X Y");
    if (!toPoint(w[2], w[3], &c.point)) return fail("touch needs numbers X Y");
    c.op = w[1] == "down"   ? Op::TouchDown
           : w[1] == "up"   ? Op::TouchUp
           : w[1] == "move" ? Op::TouchMove
                            : Op::TouchCancel;
  } else if (cmd == "tap") {
    std::string rest = restAfterWords(line, 1);
    size_t eq = rest.find('=');
    if (argc == 2 && eq == std::string::npos) {
      if (!toPoint(w[1], w[2], &c.point)) return fail("tap needs numbers X Y");
      c.op = Op::TapPoint;
    } else if (eq != std::string::npos) {
      c.key = rest.substr(0, eq);
      c.arg = rest.substr(eq + 1);
      if (c.key != "tag" && c.key != "image" && c.key != "label")
        return fail("tap needs X Y, tag=T, image=PATH or label=TEXT");
      if (c.arg.empty()) return fail("tap " + c.key + "= needs a value");
      long tag = 0;
      if (c.key == "tag" && !toLong(c.arg, &tag)) return fail("tap tag= needs a number");
      c.op = Op::TapFind;
    } else {
      return fail("tap needs X Y, tag=T, image=PATH or label=TEXT");
    }
  } else if (cmd == "key") {
    if (argc < 1 || argc > 2 || w[1] != "back") return fail("key knows only \"back\"");
    if (argc == 2 && w[2] != "down" && w[2] != "up") return fail("key back takes down or up");
    c.op = Op::KeyBack;
    c.n = argc == 1 ? 0 : w[2] == "down" ? 1 : 2;
  } else if (cmd == "background" || cmd == "foreground" || cmd == "dump") {
    if (argc != 0) return fail(cmd + " takes no arguments");
    c.op = cmd == "background" ? Op::Background : cmd == "foreground" ? Op::Foreground : Op::Dump;
  } else if (cmd == "clock") {
    if (argc != 1) return fail("clock needs T or +S");
    if (w[1][0] == '+') {
      if (!toDouble(w[1].substr(1), &c.value) || c.value < 0 || c.value > 1e10)
        return fail("clock +S needs seconds >= 0");
      c.op = Op::ClockAdvance;
    } else {
      if (!toLong(w[1], &c.n) || c.n < 0) return fail("clock T needs seconds since the epoch");
      c.op = Op::ClockSet;
    }
  } else if (cmd == "set") {
    if (argc != 2) return fail("set needs KEY VALUE");
    const RecordField* field = recordField(w[1]);
    if (!field) return fail("\"" + w[1] + "\" is not a record key");
    if (!validRecordValue(*field, w[2]))
      return fail("\"" + w[2] + "\" is not a valid value for " + w[1]);
    c.op = Op::Set;
    c.key = w[1];
    c.arg = w[2];
  } else if (cmd == "host") {
    if (argc == 2 && w[1] == "complete") {
      if (!toLong(w[2], &c.n) || c.n < 1 || c.n > 3) return fail("host complete needs 1, 2 or 3");
      c.op = Op::HostComplete;
    } else if (argc == 1 && w[1] == "cancel") {
      c.op = Op::HostCancel;
    } else if (argc == 2 && w[1] == "content-type") {
      if (!toLong(w[2], &c.n) || c.n < INT32_MIN || c.n > INT32_MAX)
        return fail("host content-type needs a number");
      c.op = Op::HostContentType;
    } else if (argc == 2 && w[1] == "store" && (w[2] == "on" || w[2] == "off")) {
      c.op = Op::HostStore;
      c.n = w[2] == "on";
    } else {
      return fail("host needs complete 1|2|3, cancel, content-type N or store on|off");
    }
  } else if (cmd == "screenshot") {
    c.arg = restAfterWords(line, 1);
    if (c.arg.empty()) return fail("screenshot needs a file name");
    c.op = Op::Screenshot;
  } else if (cmd == "expect") {
    if (!splitExpect(restAfterWords(line, 1), &c.key, &c.compare, &c.arg, error)) return false;
    c.op = Op::Expect;
  } else if (cmd == "seed") {
    if (argc != 1 || !toLong(w[1], &c.n)) return fail("seed needs a number");
    c.op = Op::Seed;
  } else if (cmd == "autoplay") {
    if (argc != 1 || (w[1] != "on" && w[1] != "off")) return fail("autoplay needs on or off");
    c.op = Op::Autoplay;
    c.n = w[1] == "on";
  } else {
    return fail("unknown command \"" + cmd + "\"");
  }
  *out = c;
  return true;
}

bool parseScript(std::istream& in, std::vector<ScriptCommand>* out, std::string* error) {
  out->clear();
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    ScriptCommand c;
    bool empty = false;
    std::string why;
    if (!parseScriptLine(line, &c, &empty, &why)) {
      *error = "line " + std::to_string(number) + ": " + why + ": " + trim(line);
      return false;
    }
    if (empty) continue;
    c.line = number;
    out->push_back(c);
  }
  return true;
}

}  // namespace tl::desktop
