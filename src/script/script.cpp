// The script commands: one table row per command (its name, how many words it takes, what it
// says when they do not fit, and the builder that turns the words into the command's struct).
//
// [SECTION] Words into numbers and points
// [SECTION] Record values
// [SECTION] Builders, one a command
// [SECTION] The tables and the line parser
#include "script/script.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "record/player_record.h"
#include "script/script_text.h"

namespace tl::script {

namespace {

using namespace command;

// What a builder sees: the words after the command's name, and the same text as written.
struct Args {
  std::vector<std::string> words;
  std::string rest;
};

// A builder fills *out, or fails; a failure without a reason of its own says the row's usage.
using Builder = bool (*)(const Args&, ScriptAction* out, std::string* why);

constexpr int kAnyCount = -1;  // a row whose builder reads the rest of the line itself

// One row of a command table. buildFromRow checks the word count before it calls build, so a
// builder may index words below minWords without a test of its own. Rows that start from 0 words
// give no such promise, and their builders must look first.
struct CommandRow {
  const char* name;
  int minWords;
  int maxWords;  // kAnyCount: no limit
  const char* usage;
  Builder build;
};

// The result is false in every case, so a builder can give its reason and fail in a single return
// statement.
bool fail(std::string* why, const std::string& reason) {
  *why = reason;
  return false;
}

// [SECTION] Words into numbers and points

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

// The number is parsed straight into *out and checked afterwards, so a rejected value may remain
// there. Builders therefore pass a field of a local struct and copy the struct to the result only
// on success.
bool toFrameCount(const std::string& word, int64_t* out, std::string* why) {
  if (!parseLong(word, out) || *out < 0)
    return fail(why, quoted(word) + " is not a whole number >= 0");
  if (*out > kMaxFramesPerCommand)
    return fail(why, quoted(word) + " is more than " + std::to_string(kMaxFramesPerCommand) +
                         " frames, the most one command runs");
  return true;
}

bool toPoint(const std::string& x, const std::string& y, const char* command, engine::Vec2* out,
             std::string* why) {
  double px = 0, py = 0;
  if (!parseFinite(x, &px) || !parseFinite(y, &py))
    return fail(why, std::string(command) + " needs numbers X Y");
  // The limit is tested on the doubles, before they are narrowed to float. 1000000 itself passes
  // and 1000000.5 fails.
  if (std::fabs(px) > kMaxCoordinate || std::fabs(py) > kMaxCoordinate)
    return fail(why, std::string(command) + " X Y must lie within -1000000 to 1000000");
  *out = {float(px), float(py)};
  return true;
}

// [SECTION] Record values

const RecordField* recordField(const std::string& key) {
  // The returned pointer refers to an element of what PlayerRecordFields() gives, so that list has
  // to outlive the builder that uses it.
  for (const RecordField& f : PlayerRecordFields())
    if (key == f.key) return &f;
  return nullptr;
}

bool toRecordValue(const RecordField& field, const std::string& value, int64_t* out,
                   std::string* why) {
  const std::string invalid = quoted(value) + " is not a valid value for " + field.key;
  int64_t& v = *out;
  // These bounds are the ones a Time value has already met by the last test, so it passes there.
  // Only Integer replaces them, and Boolean returns before they are used.
  int64_t low = 0, high = int64_t(UINT32_MAX);
  switch (field.kind) {
    case RecordField::Kind::Boolean:
      v = value == "true" || value == "1";
      // When v is 0 the word still has to be checked, because "false" and a bad word such as "yes"
      // both leave 0 in v.
      if (v || value == "false" || value == "0") return true;
      return fail(why, invalid);
    case RecordField::Kind::Integer:
      // Two different messages are possible for a number. With a field range of 0 to 10, the value
      // 11 passes here and is reported as out of range below, while 3000000000 does not fit 32
      // bits and is reported as not valid.
      if (!parseLong(value, &v) || v < INT32_MIN || v > INT32_MAX) return fail(why, invalid);
      // The range the record's load mends values into; a script's value outside it is a mistake.
      low = field.minValue;
      high = field.maxValue;
      break;
    case RecordField::Kind::Time:
      if (!parseLong(value, &v) || v < 0 || v > int64_t(UINT32_MAX)) return fail(why, invalid);
      break;
  }
  if (v >= low && v <= high) return true;
  return fail(why, quoted(value) + " is out of range for " + field.key + " (" +
                       std::to_string(low) + " to " + std::to_string(high) + ")");
}

// [SECTION] Builders, one a command

bool buildFrames(const Args& a, ScriptAction* out, std::string* why) {
  Frames c;
  if (!toFrameCount(a.words[0], &c.count, why)) return false;
  *out = c;
  return true;
}

bool buildHold(const Args& a, ScriptAction* out, std::string* why) {
  Hold c;
  if (!toFrameCount(a.words[0], &c.frames, why)) return false;
  *out = c;
  return true;
}

bool buildSeconds(const Args& a, ScriptAction* out, std::string* why) {
  double s = 0;
  // No reason is set here, so buildFromRow reports the row's usage text.
  if (!parseFinite(a.words[0], &s) || s < 0) return false;
  // The small addition forgives input rounded just below a whole frame: 0.01666666 * 60 is
  // 0.9999996, which becomes 1.0000006 and counts as 1 frame. A real fraction is still dropped, so
  // 0.99 seconds is 59.4 and gives 59 frames.
  const double frames = std::floor(s * 60 + 1e-6);  // whole frames of 1/60 s
  // The comparison is made on the double, because converting a value too large for int64_t would
  // be undefined behaviour.
  if (frames > double(kMaxFramesPerCommand))
    return fail(why, "seconds " + a.words[0] + " is more than " +
                         std::to_string(kMaxFramesPerCommand) +
                         " frames, the most one command runs");
  *out = Frames{int64_t(frames)};
  return true;
}

bool buildTouch(const Args& a, ScriptAction* out, std::string* why) {
  using Phase = Touch::Phase;
  const std::string& p = a.words[0];
  // Unknown phases must be turned away here, since the chain below treats whatever is left over as
  // cancel.
  if (p != "down" && p != "up" && p != "move" && p != "cancel") return false;
  Touch c;
  c.phase = p == "down"   ? Phase::Down
            : p == "up"   ? Phase::Up
            : p == "move" ? Phase::Move
                          : Phase::Cancel;
  if (!toPoint(a.words[1], a.words[2], "touch", &c.point, why)) return false;
  *out = c;
  return true;
}

// Chooses between two forms. Exactly two words with no '=' anywhere are a point; otherwise the
// text is split at its first '=' and all that follows is the value, blanks and further '='
// included. So "tap label=Play = Go" looks for the label "Play = Go".
bool buildTap(const Args& a, ScriptAction* out, std::string* why) {
  size_t eq = a.rest.find('=');
  if (a.words.size() == 2 && eq == std::string::npos) {
    TapPoint c;
    if (!toPoint(a.words[0], a.words[1], "tap", &c.point, why)) return false;
    *out = c;
    return true;
  }
  if (eq == std::string::npos) return false;
  const std::string key = a.rest.substr(0, eq);
  TapFind c;
  c.value = a.rest.substr(eq + 1);
  // The key has to match exactly. A blank before the '=' gives the key "tag " and ends in the
  // usage text.
  if (key != "tag" && key != "image" && key != "label") return false;
  if (c.value.empty()) return fail(why, "tap " + key + "= needs a value");
  c.by = key == "tag" ? TapFind::By::Tag : key == "image" ? TapFind::By::Image : TapFind::By::Label;
  int64_t tag = 0;
  // Only a tag is read as a number. An image or label skips the parse, and its tag stays 0
  // whatever its value looks like.
  if (c.by == TapFind::By::Tag && (!parseLong(c.value, &tag) || tag < INT32_MIN || tag > INT32_MAX))
    return fail(why, "tap tag= needs a number");
  c.tag = int(tag);
  *out = c;
  return true;
}

bool buildKey(const Args& a, ScriptAction* out, std::string* why) {
  using Edge = KeyBack::Edge;
  if (a.words[0] != "back") return false;
  if (a.words.size() == 1) {
    *out = KeyBack{Edge::PressAndRelease};
    return true;
  }
  const std::string& e = a.words[1];
  if (e != "down" && e != "up") return fail(why, "key back takes down or up");
  *out = KeyBack{e == "down" ? Edge::Press : Edge::Release};
  return true;
}

// Serves the commands that take no arguments. Their rows allow 0 words at most, so extra words are
// refused before this runs and the arguments can be ignored.
template <class Command>
bool buildBare(const Args&, ScriptAction* out, std::string*) {
  *out = Command{};
  return true;
}

// A leading '+' selects the relative form. "clock +1.5" advances by 1.5 seconds and may hold a
// fraction, while "clock 90" sets the time to second 90 and has to be a whole number.
bool buildClock(const Args& a, ScriptAction* out, std::string* why) {
  const std::string& w = a.words[0];
  if (w[0] == '+') {
    ClockAdvance c;
    if (!parseFinite(w.substr(1), &c.seconds) || c.seconds < 0)
      return fail(why, "clock +S needs seconds >= 0");
    if (c.seconds > kMaxClockAdvance) return fail(why, "clock +S is at most 1000000000 seconds");
    *out = c;
    return true;
  }
  ClockSet c;
  if (!parseLong(w, &c.seconds) || c.seconds < 0)
    return fail(why, "clock T needs seconds since the epoch");
  if (c.seconds > kMaxClockSeconds)
    return fail(why, "clock T is at most " + std::to_string(kMaxClockSeconds) +
                         ", the latest time the record keeps");
  *out = c;
  return true;
}

// The key is looked up before the value because the field decides how the value is read. A flag
// written as "true" is stored as 1, so the runner never sees the word itself.
bool buildSet(const Args& a, ScriptAction* out, std::string* why) {
  const RecordField* field = recordField(a.words[0]);
  if (!field) return fail(why, quoted(a.words[0]) + " is not a record key");
  Set c{a.words[0], 0};
  if (!toRecordValue(*field, a.words[1], &c.value, why)) return false;
  *out = c;
  return true;
}

bool buildHostComplete(const Args& a, ScriptAction* out, std::string* why) {
  int64_t pack = 0;
  if (!parseLong(a.words[0], &pack) || pack < 1 || pack > 3)
    return fail(why, "host complete needs 1, 2 or 3");
  *out = HostComplete{int(pack)};
  return true;
}

bool buildHostContentType(const Args& a, ScriptAction* out, std::string* why) {
  int64_t type = 0;
  if (!parseLong(a.words[0], &type) || type < INT32_MIN || type > INT32_MAX)
    return fail(why, "host content-type needs a number");
  *out = HostContentType{int(type)};
  return true;
}

bool buildHostStore(const Args& a, ScriptAction* out, std::string*) {
  if (a.words[0] != "on" && a.words[0] != "off") return false;
  *out = HostStore{a.words[0] == "on"};
  return true;
}

// Declared ahead of its body because kCommandRows needs the name, while the body needs findRow and
// buildFromRow, which follow the tables.
bool buildHost(const Args& a, ScriptAction* out, std::string* why);

bool buildScreenshot(const Args& a, ScriptAction* out, std::string*) {
  // The whole rest of the line is the file name, so a name may hold blanks.
  if (a.rest.empty()) return false;
  *out = Screenshot{a.rest};
  return true;
}

bool buildExpect(const Args& a, ScriptAction* out, std::string* why);

bool buildSeed(const Args& a, ScriptAction* out, std::string* why) {
  int64_t seed = 0;
  // Text that is not a number gets the usage message; a number outside the range gets a message
  // that names the range.
  if (!parseLong(a.words[0], &seed)) return false;
  if (seed < 0 || seed > kMaxSeed)
    return fail(why, "seed needs a number from 0 to " + std::to_string(kMaxSeed));
  *out = Seed{seed};
  return true;
}

// The version text must match exactly, and a mismatch counts as a parse error. A script parsed as
// a whole then runs nothing, but one run through a ScriptReader has already carried out the lines
// before this one, so the command belongs at the top.
bool buildVersion(const Args& a, ScriptAction* out, std::string* why) {
  if (a.words[0] != kGameVersion)
    return fail(why, "made with tidelark " + a.words[0] + ", this is tidelark " + kGameVersion);
  *out = Version{a.words[0]};
  return true;
}

bool buildAutoplay(const Args& a, ScriptAction* out, std::string*) {
  if (a.words[0] != "on" && a.words[0] != "off") return false;
  *out = Autoplay{a.words[0] == "on"};
  return true;
}

// [SECTION] The tables and the line parser

const char* const kHostUsage = "host needs complete 1|2|3, cancel, content-type N or store on|off";

// All rows share one usage text, so a misused host command lists every form unless its builder
// gave a reason of its own.
const CommandRow kHostRows[] = {
    {"complete", 1, 1, kHostUsage, buildHostComplete},
    {"cancel", 0, 0, kHostUsage, buildBare<HostCancel>},
    {"content-type", 1, 1, kHostUsage, buildHostContentType},
    {"store", 1, 1, kHostUsage, buildHostStore},
};

// parseScriptLine fills Args::rest only for rows marked kAnyCount. A new builder that reads rest
// needs that mark in this table, or it finds an empty string.
const CommandRow kCommandRows[] = {
    {"frames", 1, 1, "frames needs one number of frames", buildFrames},
    {"hold", 1, 1, "hold needs one number of frames", buildHold},
    {"seconds", 1, 1, "seconds needs one number of seconds >= 0", buildSeconds},
    {"touch", 3, 3, "touch needs down|move|up|cancel X Y", buildTouch},
    {"tap", 0, kAnyCount, "tap needs X Y, tag=T, image=PATH or label=TEXT", buildTap},
    {"key", 1, 2, "key knows only \"back\"", buildKey},
    {"background", 0, 0, "background takes no arguments", buildBare<Background>},
    {"foreground", 0, 0, "foreground takes no arguments", buildBare<Foreground>},
    {"dump", 0, 0, "dump takes no arguments", buildBare<Dump>},
    {"clock", 1, 1, "clock needs T or +S", buildClock},
    {"set", 2, 2, "set needs KEY VALUE", buildSet},
    {"host", 0, kAnyCount, kHostUsage, buildHost},
    {"screenshot", 0, kAnyCount, "screenshot needs a file name", buildScreenshot},
    {"expect", 0, kAnyCount, "expect needs PATH OP [VALUE]", buildExpect},
    {"seed", 1, 1, "seed needs a number", buildSeed},
    {"autoplay", 1, 1, "autoplay needs on or off", buildAutoplay},
    {"version", 1, 1, "version needs the game's version", buildVersion},
};

template <size_t N>
const CommandRow* findRow(const CommandRow (&rows)[N], const std::string& name) {
  for (const CommandRow& row : rows)
    if (name == row.name) return &row;
  return nullptr;
}

// *why has to be empty on entry. The usage text is added only when no reason is present, so an old
// message would be reported in its place.
bool buildFromRow(const CommandRow& row, const Args& args, ScriptAction* out, std::string* why) {
  const int count = int(args.words.size());
  const bool fits = count >= row.minWords && (row.maxWords == kAnyCount || count <= row.maxWords);
  if (fits && row.build(args, out, why)) return true;
  if (why->empty()) *why = row.usage;
  return false;
}

// The words after the command's first word, as a builder of the next table sees them.
Args shifted(const Args& a) {
  // Needs at least one word, since begin() + 1 is not valid on an empty vector. buildHost tests
  // for that before calling.
  return {std::vector<std::string>(a.words.begin() + 1, a.words.end()), restAfterWords(a.rest, 1)};
}

// Runs a second lookup on the words after "host". For "host store on" it finds the row "store",
// passes on the single word "on", and buildHostStore makes HostStore{true}.
bool buildHost(const Args& a, ScriptAction* out, std::string* why) {
  if (a.words.empty()) return false;
  const CommandRow* row = findRow(kHostRows, a.words[0]);
  return row && buildFromRow(*row, shifted(a), out, why);
}

// The expect path: dotted, where a node[...] selector may hold dots and spaces of its own.
bool splitExpect(const std::string& rest, Expect* c, std::string* why) {
  size_t i = 0;
  int depth = 0;
  for (; i < rest.size(); ++i) {
    char ch = rest[i];
    if (ch == '[') ++depth;
    if (ch == ']') --depth;
    // Only a blank outside brackets ends the path. In "node[a b].x == 3" the first blank is met at
    // depth 1 and kept, so the path is "node[a b].x", the operator "==" and the value "3".
    if ((ch == ' ' || ch == '\t') && depth == 0) break;
  }
  // A lone ']' brings depth to -1, which also stops blanks from ending the path, so the scan goes
  // on until a '[' restores the balance or the text runs out.
  if (depth != 0) return fail(why, "unbalanced [ ] in the path");
  c->path = rest.substr(0, i);
  std::string tail = trimBlank(rest.substr(i));
  size_t opEnd = tail.find_first_of(" \t");
  // With nothing after the operator opEnd is npos, so the whole tail becomes the operator and the
  // value stays empty.
  c->compare = tail.substr(0, opEnd);
  c->value = opEnd == std::string::npos ? std::string() : trimBlank(tail.substr(opEnd));
  return true;
}

bool buildExpect(const Args& a, ScriptAction* out, std::string* why) {
  // Only the form of the line is judged here. The path is not looked up until the runner passes it
  // to checkExpect with the game state.
  Expect c;
  if (!splitExpect(a.rest, &c, why)) return false;
  const std::string& op = c.compare;
  if (c.path.empty() || op.empty()) return false;
  if (!isExpectOperator(op))
    return fail(why,
                "unknown comparison " + quoted(op) + " (==, !=, <, <=, >, >=, exists, absent)");
  bool unary = op == "exists" || op == "absent";
  if (unary && !c.value.empty()) return fail(why, quoted(op) + " takes no value");
  if (!unary && c.value.empty()) return fail(why, quoted(op) + " needs a value");
  if (isNonFiniteNumber(c.value)) return fail(why, quoted(c.value) + " is not a finite number");
  *out = c;
  return true;
}

// [SECTION] The lines a recording holds by the ten thousand

// `touch PHASE X Y` and `frames N` in whole numbers, read without the general path's copies.
// Anything else, or out of range, takes the general path, which gives the same command or says
// what is wrong.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Up to nine digits: exact as an int64_t and as a double, as strtoll and strtod read them.
bool smallWhole(std::string_view w, int64_t* out) {
  if (w.empty() || w.size() > 9) return false;
  int64_t v = 0;
  for (char ch : w) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  *out = v;
  return true;
}

bool smallCoordinate(std::string_view w, float* out) {
  // A lone "-" leaves an empty remainder, which smallWhole refuses. A leading '+' or a decimal
  // point is refused too and goes to the general path.
  const bool negative = !w.empty() && w[0] == '-';
  int64_t v = 0;
  if (!smallWhole(negative ? w.substr(1) : w, &v) || double(v) > kMaxCoordinate) return false;
  const double d = negative ? -double(v) : double(v);  // "-0" is -0.0, as strtod reads it
  *out = float(d);
  return true;
}

// False means only that the line is not handled here, and *out is then untouched. Limits and phase
// names must stay in step with buildFrames and buildTouch, or a line's meaning would depend on
// which path read it.
bool quickCommand(std::string_view line, ScriptAction* out) {
  std::string_view words[4];
  size_t n = 0;
  for (size_t i = 0; i < line.size();) {
    while (i < line.size() && isBlank(line[i])) ++i;
    size_t end = i;
    while (end < line.size() && !isBlank(line[end])) ++end;
    if (end > i) {
      // A fifth word leaves before it could be written past the end of the array.
      if (n == 4) return false;
      words[n++] = line.substr(i, end - i);
    }
    i = end;
  }
  if (n == 2 && words[0] == "frames") {
    int64_t count = 0;
    if (!smallWhole(words[1], &count) || count > kMaxFramesPerCommand) return false;
    *out = Frames{count};
    return true;
  }
  if (n != 4 || words[0] != "touch") return false;
  using Phase = Touch::Phase;
  Touch c;
  const std::string_view p = words[1];
  if (p == "down")
    c.phase = Phase::Down;
  else if (p == "up")
    c.phase = Phase::Up;
  else if (p == "move")
    c.phase = Phase::Move;
  else if (p == "cancel")
    c.phase = Phase::Cancel;
  else
    return false;
  if (!smallCoordinate(words[2], &c.point.x) || !smallCoordinate(words[3], &c.point.y))
    return false;
  *out = c;
  return true;
}

// The line without its comment and the blanks around it, as trimBlank(stripComment(line)).
std::string_view commandText(const std::string& line) {
  size_t end = line.size();
  for (size_t i = 0; i < line.size(); ++i) {
    // A '#' inside a word is kept: "tap image=a#1 # note" becomes "tap image=a#1".
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      end = i;
      break;
    }
  }
  const auto trimmed = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t begin = 0;
  while (begin < end && trimmed(line[begin])) ++begin;
  while (end > begin && trimmed(line[end - 1])) --end;
  // The result points into the caller's string and must not outlive it.
  return std::string_view(line).substr(begin, end - begin);
}

}  // namespace

bool isExpectOperator(const std::string& op) {
  return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=" ||
         op == "exists" || op == "absent";
}

// Tries quickCommand first, then splits the line, finds its row and runs the builder. The general
// path builds into a local command, so *out keeps its old content when a line is bad. The line
// number is left at 0 for ScriptReader::next to fill in.
bool parseScriptLine(const std::string& rawLine, ScriptCommand* out, bool* empty,
                     std::string* error) {
  const std::string_view text = commandText(rawLine);
  *empty = text.empty();
  if (*empty) return true;
  ScriptAction quick;
  if (quickCommand(text, &quick)) {
    error->clear();
    out->line = 0;
    out->text.assign(text);
    out->action = std::move(quick);
    return true;
  }
  std::string line(text);
  Args args{splitWords(line), {}};
  const std::string name = args.words.front();
  args.words.erase(args.words.begin());
  const CommandRow* row = findRow(kCommandRows, name);
  if (!row) {
    *error = "unknown command " + quoted(name);
    return false;
  }
  // Only the rows that read the rest of the line themselves need it (most lines are touches).
  if (row->maxWords == kAnyCount) args.rest = restAfterWords(line, 1);
  ScriptCommand c;
  // Must come before the build, because buildFromRow supplies the usage text only when the error
  // is empty.
  error->clear();
  if (!buildFromRow(*row, args, &c.action, error)) return false;
  c.text = std::move(line);
  *out = std::move(c);
  return true;
}

}  // namespace tl::script
