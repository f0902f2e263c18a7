/*
 * Decides from the text alone, before anything is played, whether a recording is acceptable, and
 * turns it into a list of commands. checkRecording walks the lines once, keeping a running count
 * of frames and a flag that says whether the last stretch of frames has been followed by a check
 * of the frame number. The first broken rule ends the walk with a reason word and a detail for
 * people.
 */
#include "replay/recording_check.h"

#include <algorithm>
#include <sstream>
#include <variant>

#include "script/script_text.h"

namespace tl::replay {

namespace {

using namespace script::command;

// Fills *refusal and gives back nullopt, so each rule can be written as one return statement.
std::optional<CheckedRecording> refuse(Refusal* refusal, const std::string& reason,
                                       const std::string& detail) {
  *refusal = {reason, detail};
  return std::nullopt;
}

std::string lineRef(int number, const std::string& text) {
  return "line " + std::to_string(number) + ": " + text;
}

// Frames a command runs, as the runner steps them.
int64_t framesOf(const script::ScriptAction& action) {
  // These counts must agree with what playing the command really steps, since the length limit and
  // the "before the first frame" rules rest on them. A hold of 10 counts as 11, a tap as 2, and a
  // command that runs no frame as 0.
  if (auto* f = std::get_if<Frames>(&action)) return f->count;
  if (std::holds_alternative<TapPoint>(action) || std::holds_alternative<TapFind>(action)) return 2;
  if (auto* h = std::get_if<Hold>(&action)) return h->frames + 1;
  return 0;
}

// Looks at the path and the comparison only; whether the number is right shows when the recording
// is played.
bool checksFinalFrame(const script::ScriptAction& action) {
  const auto* e = std::get_if<Expect>(&action);
  return e && e->path == "frame" && e->compare == "==";
}

}  // namespace

std::optional<CheckedRecording> checkRecording(const std::string& text, int64_t maxFrames,
                                               Refusal* refusal) {
  CheckedRecording rec;
  std::istringstream in(text);
  // One more than the newlines is the most lines getline can give, so the vector does not grow
  // while filling.
  rec.commands.reserve(size_t(std::count(text.begin(), text.end(), '\n')) + 1);
  int number = 0;
  int64_t frames = 0;
  bool finalFrameChecked = false;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.size() > script::kMaxScriptLineBytes)
      return refuse(refusal, "malformed", lineRef(number, "longer than a script line may be"));
    if (line.find('\0') != std::string::npos)
      return refuse(refusal, "malformed", lineRef(number, "a NUL byte is not script text"));
    script::ScriptCommand c;
    bool empty = false;
    std::string why;
    // True until a command has been stored, so blank and comment lines may stand before the
    // version line.
    const bool first = rec.commands.empty();
    if (!script::parseScriptLine(line, &c, &empty, &why)) {
      const std::vector<std::string> words = script::splitWords(script::stripComment(line));
      const std::string word = words.empty() ? "" : words[0];
      // The first line names the game; a value the record cannot hold is a start no run reaches.
      const std::string reason = word == "version" && first ? "version"
                                 : word == "set"            ? "start"
                                                            : "malformed";
      return refuse(refusal, reason, lineRef(number, why + ": " + script::trimBlank(line)));
    }
    if (empty) continue;
    c.line = number;
    if (first) {
      const auto* v = std::get_if<Version>(&c.action);
      if (!v) return refuse(refusal, "version", "the recording does not begin with its version");
      rec.version = v->version;
    }
    // Counts frames of earlier lines only, as this line's own are added further down.
    if (frames > 0 &&
        (std::holds_alternative<Set>(c.action) || std::holds_alternative<Seed>(c.action) ||
         std::holds_alternative<Version>(c.action)))
      return refuse(refusal, "rules",
                    lineRef(number, c.text + ": the start is set before the first frame only"));
    if (std::holds_alternative<HostComplete>(c.action))
      return refuse(refusal, "rules",
                    lineRef(number, c.text + ": no store here answers a purchase with coins"));
    if (std::holds_alternative<Screenshot>(c.action))
      return refuse(refusal, "malformed", lineRef(number, c.text + ": a replay has no pixels"));
    // Only the first clock line ahead of any frame becomes the launch time; it stays in the
    // command list as well.
    if (auto* clock = std::get_if<ClockSet>(&c.action); clock && frames == 0 && !rec.startClock)
      rec.startClock = std::time_t(clock->seconds);
    const int64_t stepped = framesOf(c.action);
    if (stepped > 0) {
      frames += stepped;
      // New frames make an earlier check stale: "expect frame == 50" followed by 10 more frames
      // needs another check after them.
      finalFrameChecked = false;
      // Exactly maxFrames is allowed. With a limit of 100 and 98 frames so far, a hold of 3 adds
      // 4, and 102 is refused.
      if (maxFrames > 0 && frames > maxFrames)
        return refuse(
            refusal, "length",
            lineRef(number, "the run is longer than " + std::to_string(maxFrames) + " frames"));
    }
    if (checksFinalFrame(c.action)) finalFrameChecked = true;
    rec.commands.push_back(std::move(c));
  }
  if (rec.commands.empty()) return refuse(refusal, "version", "the recording is empty");
  if (!finalFrameChecked)
    return refuse(refusal, "incomplete",
                  "the recording does not end with the checks of its final state");
  return rec;
}

}  // namespace tl::replay
