/*
 * Judges a recording line by line while it is played. RecordingCheck::line parses a line, applies
 * the rules and hands back the command; the counters it keeps decide what later lines may do, and
 * end, called after the last line, rules on the whole. The first refusal should stop the play, as
 * the counters are not rolled back. openingClock stands apart: it scans the text by itself for a
 * clock set before the run gets going.
 */
#include "script/recording_check.h"

#include <variant>
#include <vector>

#include "script/script_text.h"

namespace tl::script {

namespace {

using namespace command;

// Returns false so that a caller can fill in the refusal and leave in one statement.
bool refuse(Refusal* refusal, const std::string& reason, const std::string& detail) {
  *refusal = {reason, detail};
  return false;
}

std::string lineRef(int number, const std::string& text) {
  return "line " + std::to_string(number) + ": " + text;
}

// Frames a command runs, as the runner steps them.
int64_t framesOf(const ScriptAction& action) {
  // These counts must match what the runner steps, or the length limit drifts: a tap is 2 frames,
  // a hold of 5 is 6, and commands not named here are 0.
  if (auto* f = std::get_if<Frames>(&action)) return f->count;
  if (std::holds_alternative<TapPoint>(action) || std::holds_alternative<TapFind>(action)) return 2;
  if (auto* h = std::get_if<Hold>(&action)) return h->frames + 1;
  return 0;
}

bool checksFinalFrame(const ScriptAction& action) {
  const auto* e = std::get_if<Expect>(&action);
  return e && e->path == "frame" && e->compare == "==";
}

}  // namespace

bool RecordingCheck::line(const std::string& text, ScriptCommand* out, bool* isCommand,
                          Refusal* refusal) {
  // Counts blank and comment lines too, so that messages give the line's real place in the text;
  // commands_ counts just the commands.
  ++number_;
  *isCommand = false;
  if (text.size() > kMaxScriptLineBytes)
    return refuse(refusal, "malformed", lineRef(number_, "longer than a script line may be"));
  if (text.find('\0') != std::string::npos)
    return refuse(refusal, "malformed", lineRef(number_, "a NUL byte is not script text"));
  bool empty = false;
  std::string why;
  // Taken before commands_ goes up, and needed on the failure path as well, where a bad version
  // line is told apart from other malformed text.
  const bool first = commands_ == 0;
  if (!parseScriptLine(text, out, &empty, &why)) {
    const std::vector<std::string> words = splitWords(stripComment(text));
    const std::string word = words.empty() ? "" : words[0];
    // The first line names the game; a value the record cannot hold is a start no run reaches.
    const std::string reason = word == "version" && first ? "version"
                               : word == "set"            ? "start"
                                                          : "malformed";
    return refuse(refusal, reason, lineRef(number_, why + ": " + trimBlank(text)));
  }
  if (empty) return true;
  out->line = number_;
  ++commands_;
  const ScriptAction& action = out->action;
  if (first) {
    const auto* v = std::get_if<Version>(&action);
    if (!v) return refuse(refusal, "version", "the recording does not begin with its version");
    version_ = v->version;
  }
  // The frame count, not the position in the text, closes the start: these commands may follow
  // others as long as none has run a frame.
  if (frames_ > 0 && (std::holds_alternative<Set>(action) || std::holds_alternative<Seed>(action) ||
                      std::holds_alternative<Version>(action)))
    return refuse(refusal, "rules",
                  lineRef(number_, out->text + ": the start is set before the first frame only"));
  if (std::holds_alternative<HostComplete>(action))
    return refuse(refusal, "rules",
                  lineRef(number_, out->text + ": no store here answers a purchase with coins"));
  if (std::holds_alternative<Screenshot>(action))
    return refuse(refusal, "malformed", lineRef(number_, out->text + ": a replay has no pixels"));
  const int64_t stepped = framesOf(action);
  if (stepped > 0) {
    frames_ += stepped;
    // More frames make an earlier check stale, so the check of the frame number has to come after
    // the last command that steps.
    finalFrameChecked_ = false;
    // A run of exactly maxFrames_ passes: with a limit of 100, a tap at 98 frames is accepted and
    // one at 99 is refused.
    if (maxFrames_ > 0 && frames_ > maxFrames_)
      return refuse(
          refusal, "length",
          lineRef(number_, "the run is longer than " + std::to_string(maxFrames_) + " frames"));
  }
  if (checksFinalFrame(action)) finalFrameChecked_ = true;
  *isCommand = true;
  return true;
}

bool RecordingCheck::end(Refusal* refusal) const {
  if (commands_ == 0) return refuse(refusal, "version", "the recording is empty");
  if (!finalFrameChecked_)
    return refuse(refusal, "incomplete",
                  "the recording does not end with the checks of its final state");
  return true;
}

// The first clock found wins. Blank lines and opening commands are stepped over; a bad line, any
// other command or the end of the text gives no clock.
std::optional<std::time_t> openingClock(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t next = text.find('\n', at);
    if (next == std::string::npos) next = text.size();
    ScriptCommand c;
    bool empty = false;
    std::string why;
    const std::string line = text.substr(at, next - at);
    // Steps past the newline; for a last line without one this lands beyond the size and ends the
    // loop.
    at = next + 1;
    if (line.size() > kMaxScriptLineBytes || !parseScriptLine(line, &c, &empty, &why))
      return std::nullopt;
    if (empty) continue;
    if (auto* clock = std::get_if<ClockSet>(&c.action)) return std::time_t(clock->seconds);
    const bool opening =
        std::holds_alternative<Version>(c.action) || std::holds_alternative<Seed>(c.action) ||
        std::holds_alternative<Set>(c.action) || std::holds_alternative<HostStore>(c.action);
    if (!opening) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tl::script
