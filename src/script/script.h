// Scripted runs: the text format, one command a line. Each command is a struct of its own; a
// table in script.cpp gives each command's name, the words it takes and how it is built.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/geometry.h"

namespace tl::script {

/// The largest count one command may ask for: frames, hold and seconds (as frames).
constexpr int64_t kMaxFramesPerCommand = 1000000;
/// The latest `clock T`: the record keeps times as 32-bit seconds.
constexpr int64_t kMaxClockSeconds = 4294967295LL;
/// The largest `clock +S` in one step (about 31 years).
constexpr double kMaxClockAdvance = 1e9;
/// The game's version as recordings name it: a run replays exactly only on the rules it was played
/// with, so this changes whenever the game's rules or numbers do.
constexpr const char* kGameVersion = TIDELARK_VERSION;
/// Seeds run from 0 to this: the run generator takes the low 32 bits of a seed.
constexpr int64_t kMaxSeed = 4294967295LL;
/// Touch and tap points lie within this far of the origin, either way.
constexpr double kMaxCoordinate = 1e6;
/// The longest script line, in bytes, not counting its line end.
constexpr size_t kMaxScriptLineBytes = 4096;

namespace command {

struct Frames {  // frames N, seconds S
  int64_t count = 0;
};
struct Touch {
  enum class Phase { Down, Move, Up, Cancel };
  Phase phase = Phase::Down;
  engine::Vec2 point;
};
struct TapPoint {
  engine::Vec2 point;
};
struct TapFind {  // tap tag=T, image=PATH, label=TEXT
  enum class By { Tag, Image, Label };
  By by = By::Tag;
  std::string value;  // as written after the '='
  int tag = 0;        // for By::Tag
};
struct Hold {  // frames with a finger on an empty spot
  int64_t frames = 0;
};
struct KeyBack {
  enum class Edge { PressAndRelease, Press, Release };
  Edge edge = Edge::PressAndRelease;
};
struct Background {};
struct Foreground {};
struct ClockSet {
  int64_t seconds = 0;  // since the epoch
};
struct ClockAdvance {
  double seconds = 0;
};
struct Set {  // a record key and its value (a flag as 0 or 1), within the field's range
  std::string key;
  int64_t value = 0;
};
struct HostComplete {
  int pack = 1;  // 1, 2 or 3
};
struct HostCancel {};
struct HostContentType {
  int type = 0;
};
struct HostStore {  // purchase requests reach the desktop store, or only the script answers
  bool open = false;
};
struct Dump {};
struct Screenshot {
  std::string path;
};
struct Expect {
  std::string path;
  std::string compare;
  std::string value;
};
struct Seed {
  int64_t seed = 0;
};
struct Autoplay {
  bool on = false;
};
struct Version {  // the game a recording was made with: another one stops the script unread
  std::string version;
};

}  // namespace command

using ScriptAction =
    std::variant<command::Frames, command::Touch, command::TapPoint, command::TapFind,
                 command::Hold, command::KeyBack, command::Background, command::Foreground,
                 command::ClockSet, command::ClockAdvance, command::Set, command::HostComplete,
                 command::HostCancel, command::HostContentType, command::HostStore, command::Dump,
                 command::Screenshot, command::Expect, command::Seed, command::Autoplay,
                 command::Version>;

struct ScriptCommand {
  int line = 0;      ///< 1-based line in the script
  std::string text;  ///< the line as written (without its comment)
  ScriptAction action;
};

/// Parses one line; false with *error set on a bad line. A blank or comment line gives
/// *empty = true and no command.
bool parseScriptLine(const std::string& line, ScriptCommand* out, bool* empty, std::string* error);

/// Reads a script one line at a time as it is asked for, so a script of any length (or an
/// endless stream) never sits in memory whole. A line longer than kMaxScriptLineBytes is an
/// error, found without reading the rest of it.
class ScriptReader {
 public:
  /// Not owned.
  explicit ScriptReader(std::istream& in) : in_(in) {}
  /// The next command; false at the end of the script or at a bad line (see error()).
  bool next(ScriptCommand* out);
  /// "line N: ...: <the line>" after a bad line, else empty.
  const std::string& error() const { return error_; }

 private:
  bool readLine(std::string* line);

  std::istream& in_;
  int number_ = 0;
  std::string error_;
};

/// Parses a whole script. On failure *error reads "line N: ...: <the line>".
bool parseScript(std::istream& in, std::vector<ScriptCommand>* out, std::string* error);

/// Reads a whole script through and keeps nothing: true when every line parses.
bool checkScript(std::istream& in, std::string* error);

/// The comparisons `expect` understands.
bool isExpectOperator(const std::string& op);

}  // namespace tl::script
