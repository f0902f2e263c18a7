// Scripted runs: the text format, one command a line, parsed before anything runs so a typo
// on the last line is reported before the first frame.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace tl::desktop {

struct ScriptCommand {
  enum class Op {
    Frames,       // n: frames to run
    TouchDown,    // point
    TouchMove,    // point
    TouchUp,      // point
    TouchCancel,  // point
    TapPoint,     // point
    TapFind,      // key ("tag", "image" or "label"), arg: what to look for
    Hold,         // n: frames with a finger on an empty spot
    KeyBack,      // n: 0 press and release, 1 press only, 2 release only
    Background,
    Foreground,
    ClockSet,      // n: seconds since the epoch
    ClockAdvance,  // value: seconds
    Set,           // key: record key, arg: value as written
    HostComplete,  // n: 1, 2 or 3
    HostCancel,
    HostContentType,  // n
    HostStore,        // n: 1 purchase requests reach the desktop store, 0 only the script answers
    Dump,
    Screenshot,  // arg: file
    Expect,      // key: path, op: comparison, arg: value
    Seed,        // n
    Autoplay,    // n: 1 on, 0 off
  };
  Op op = Op::Dump;
  int line = 0;      ///< 1-based line in the script
  std::string text;  ///< the line as written (without its comment)
  long n = 0;
  double value = 0;
  engine::Vec2 point;
  std::string key, arg, compare;
};

/// Parses one line; false with *error set on a bad line. A blank or comment line gives
/// *empty = true and no command.
bool parseScriptLine(const std::string& line, ScriptCommand* out, bool* empty, std::string* error);

/// Parses a whole script. On failure *error reads "line N: ...: <the line>".
bool parseScript(std::istream& in, std::vector<ScriptCommand>* out, std::string* error);

/// The comparisons `expect` understands.
bool isExpectOperator(const std::string& op);

}  // namespace tl::desktop
