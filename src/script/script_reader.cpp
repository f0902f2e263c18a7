// Reading a script line by line, with a bound on each line, so no input is ever held whole.
#include <string>

#include "script/script.h"
#include "script/script_text.h"

namespace tl::script {

bool ScriptReader::readLine(std::string* line) {
  using Traits = std::istream::traits_type;
  line->clear();
  std::streambuf* buf = in_.rdbuf();
  // An error is final: once error_ is set, no further line is read.
  if (!buf || !error_.empty()) return false;
  Traits::int_type c = buf->sbumpc();
  // Only an end before the first byte means there are no more lines, so a last line without a
  // newline is still returned.
  if (Traits::eq_int_type(c, Traits::eof())) return false;
  ++number_;
  const std::string where = "line " + std::to_string(number_) + ": ";
  for (; !Traits::eq_int_type(c, Traits::eof()) && c != '\n'; c = buf->sbumpc()) {
    // Tested before the byte is added, so 4096 bytes are accepted and the 4097th fails.
    if (line->size() == kMaxScriptLineBytes) {
      error_ = where + "longer than " + std::to_string(kMaxScriptLineBytes) + " bytes";
      return false;
    }
    if (c == '\0') {
      error_ = where + "a NUL byte is not script text";
      return false;
    }
    line->push_back(Traits::to_char_type(c));
  }
  return true;
}

bool ScriptReader::next(ScriptCommand* out) {
  std::string line;
  while (readLine(&line)) {
    bool empty = false;
    std::string why;
    // readLine reports its own errors; this adds the line number and text to those of the parser.
    if (!parseScriptLine(line, out, &empty, &why)) {
      error_ = "line " + std::to_string(number_) + ": " + why + ": " + trimBlank(line);
      return false;
    }
    if (empty) continue;
    out->line = number_;
    return true;
  }
  return false;
}

bool parseScript(std::istream& in, std::vector<ScriptCommand>* out, std::string* error) {
  out->clear();
  ScriptReader reader(in);
  // On failure *out keeps the commands read before the bad line, so callers have to check the
  // result.
  for (ScriptCommand c; reader.next(&c);) out->push_back(c);
  *error = reader.error();
  return error->empty();
}

bool checkScript(std::istream& in, std::string* error) {
  ScriptReader reader(in);
  for (ScriptCommand c; reader.next(&c);) {
  }
  *error = reader.error();
  return error->empty();
}

}  // namespace tl::script
