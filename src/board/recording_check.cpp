#include "board/recording_check.h"

#include <cstdlib>
#include <sstream>
#include <variant>

#include "record/player_record.h"
#include "script/script.h"

namespace tl::board {

namespace {

using Verdict = RecordingCheck::Verdict;

RecordingCheck fail(Verdict verdict, std::string reason) {
  RecordingCheck c;
  c.verdict = verdict;
  c.reason = std::move(reason);
  return c;
}

std::string lineNote(int line) {
  return "line " + std::to_string(line) + ": ";
}

// A `set` of the start state, read before the game's parser so that a value past the record's
// range is answered as a start state the rules cannot reach, not as a typo.
bool startValueInRange(const std::string& line, int number, std::string* why) {
  std::istringstream words(line);
  std::string command, key, value;
  if (!(words >> command >> key >> value) || command != "set") return true;
  for (const RecordField& f : PlayerRecordFields()) {
    if (key != f.key || f.kind != RecordField::Kind::Integer) continue;
    char* end = nullptr;
    const long long v = std::strtoll(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != '\0') return true;  // the parser names it
    if (v < f.minValue || v > f.maxValue) {
      *why = lineNote(number) + "start state out of the rules: " + key + " " + value +
             " is outside " + std::to_string(f.minValue) + ".." + std::to_string(f.maxValue);
      return false;
    }
  }
  return true;
}

// The commands the recorder writes. A script may also tap by name, hold, take screenshots or
// let the game play itself; a ranked run does none of that.
const char* notInARecording(const script::ScriptAction& a) {
  namespace s = script::command;
  if (std::holds_alternative<s::TapPoint>(a) || std::holds_alternative<s::TapFind>(a))
    return "a scripted tap";
  if (std::holds_alternative<s::Hold>(a)) return "a scripted hold";
  if (std::holds_alternative<s::Screenshot>(a)) return "a screenshot";
  if (std::holds_alternative<s::Autoplay>(a)) return "autoplay";
  if (const auto* store = std::get_if<s::HostStore>(&a); store && store->open)
    return "an open store";
  if (const auto* key = std::get_if<s::KeyBack>(&a);
      key && key->edge == s::KeyBack::Edge::PressAndRelease)
    return "a scripted key press";
  return nullptr;
}

// Stored as text on every database, so it must be UTF-8.
bool isUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    if (n == 9 || (n > 0 && c < 0xC2) ||
        (c == 0xF4 && i + 1 < s.size() && (s[i + 1] & 0xFF) > 0x8F) || c > 0xF4)
      return false;
    if (i + n >= s.size() && n > 0) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    if (n == 2 && ((c == 0xE0 && static_cast<unsigned char>(s[i + 1]) < 0xA0) ||
                   (c == 0xED && static_cast<unsigned char>(s[i + 1]) > 0x9F)))
      return false;
    if (n == 3 && c == 0xF0 && static_cast<unsigned char>(s[i + 1]) < 0x90) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

RecordingCheck checkRecording(const std::string& text, const RecordingLimits& limits) {
  namespace s = script::command;
  if (text.size() > limits.maxBytes)
    return fail(Verdict::TooLarge,
                "the recording is over " + std::to_string(limits.maxBytes) + " bytes");
  if (text.find('\0') != std::string::npos)
    return fail(Verdict::Malformed, "the recording holds a NUL byte");
  if (!isUtf8(text)) return fail(Verdict::Malformed, "the recording is not UTF-8 text");

  RecordingCheck out;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool started = false;  // a frame has run: the start state is fixed from here on
  bool sawFrames = false;
  bool finalDump = false;
  std::map<std::string, std::string> finalValues;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string why;
    if (!startValueInRange(line, number, &why)) return fail(Verdict::Refused, why);
    if (line.rfind("version ", 0) == 0 && line.substr(8) != script::kGameVersion)
      return fail(Verdict::Refused, lineNote(number) + "another game version: made with " +
                                        line.substr(8) + ", this board plays " +
                                        script::kGameVersion);
    script::ScriptCommand c;
    bool empty = false;
    if (!script::parseScriptLine(line, &c, &empty, &why))
      return fail(Verdict::Malformed, lineNote(number) + why);
    if (empty) continue;
    if (const char* what = notInARecording(c.action))
      return fail(Verdict::Refused, lineNote(number) + std::string(what) + " is not a recording");
    if (const auto* f = std::get_if<s::Frames>(&c.action)) {
      out.frames += f->count;
      if (out.frames > limits.maxFrames)
        return fail(Verdict::Refused,
                    "the run is longer than " + std::to_string(limits.maxFrames) + " frames");
      if (f->count > 0) started = true;
      sawFrames = true;
      finalDump = false;
      finalValues.clear();
      continue;
    }
    if ((std::holds_alternative<s::Set>(c.action) || std::holds_alternative<s::Seed>(c.action)) &&
        started)
      return fail(Verdict::Refused, lineNote(number) + "the start state changes during the run");
    if (std::holds_alternative<s::Dump>(c.action)) {
      finalDump = true;
      finalValues.clear();
      continue;
    }
    if (const auto* e = std::get_if<s::Expect>(&c.action)) {
      if (finalDump && e->compare == "==") finalValues[e->path] = e->value;
      continue;
    }
    // Any input after the final dump is part of the run, so the dump is not final after all.
    finalDump = false;
    finalValues.clear();
  }
  if (!sawFrames) return fail(Verdict::Refused, "the recording plays no frame");
  if (!finalDump || finalValues.empty())
    return fail(Verdict::Refused, "cut short: no final state (a dump and its checks) at the end");
  out.finalValues = std::move(finalValues);
  return out;
}

}  // namespace tl::board
