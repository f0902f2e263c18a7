/*
 * Turns a running session into script lines, written to a file, to memory or to both. begin()
 * writes the starting state and hooks the director's input; from then on each recordable event
 * passes through inputLine() and command(), which first accounts for the ticks since the last
 * line. finish() unhooks the input and closes the file with the final state, while snapshot()
 * builds the same ending on a copy. open() or keepInMemory() has to come before begin(), since
 * write() drops lines that have no destination yet.
 */
#include "script/session_recorder.h"

#include <cstdio>
#include <sstream>

#include "engine/core/log.h"
#include "record/player_record.h"
#include "script/script.h"

namespace tl::script {

namespace {

// Nine significant digits give back the very float a touch carried.
std::string coordinate(float v) {
  // The longest result, such as "-1.23456789e-38", takes 15 characters and the terminator, so
  // nothing is cut off.
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", double(v));
  return text;
}

// Reads the live variable behind the field. The kind selects the pointer cast, so it must match
// the variable's real type.
std::string recordValue(const RecordField& f) {
  switch (f.kind) {
    case RecordField::Kind::Integer:
      return std::to_string(*static_cast<int*>(f.global));
    case RecordField::Kind::Boolean:
      return *static_cast<bool*>(f.global) ? "true" : "false";
    case RecordField::Kind::Time:
      return std::to_string(*static_cast<uint32_t*>(f.global));
  }
  return "0";
}

// A value as `expect` reads it back; false for one a script line cannot hold (null, arrays, a
// text with a line break or with what would read as a comment).
bool expectValue(const Json& v, std::string* out) {
  if (v.is_boolean() || v.is_number()) {
    *out = v.dump();
    return true;
  }
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  if (s.find_first_of("\r\n") != std::string::npos) return false;
  // Starts at 1 because a '#' in first place can still be written: quoted, it follows a quote mark
  // and not a blank, so it opens no comment.
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] == '#' && (s[i - 1] == ' ' || s[i - 1] == '\t')) return false;
  // `expect` takes off one pair of outer quotes and nothing else.
  const bool bare = !s.empty() && s.front() != '"' && s.front() != '#' &&
                    s.find_first_of(" \t") != 0 && s.back() != ' ' && s.back() != '\t';
  *out = bare ? s : '"' + s + '"';
  return true;
}

}  // namespace

SessionRecorder::~SessionRecorder() {
  // The observer holds a pointer to this recorder, so it must not outlive it when finish() was
  // never called.
  if (watching_) engine::Director::getInstance()->setInputObserver({});
}

bool SessionRecorder::open(const std::string& path, std::string* error) {
  out_.open(path, std::ios::out | std::ios::trunc);
  if (!out_) {
    *error = "cannot write the recording " + path;
    return false;
  }
  path_ = path;
  return true;
}

void SessionRecorder::begin(int64_t seed, std::time_t clock, const std::string& note) {
  write("# A tidelark session: replay it with  tidelark --script FILE  (--headless: no window).");
  std::istringstream notes(note);
  for (std::string line; std::getline(notes, line);) write("# " + line);
  write("# It ends with the final state: a dump, then checks of it.");
  write(std::string("version ") + kGameVersion);
  // These opening lines use write() and not command(), so no `frames` line comes between them.
  write("seed " + std::to_string(seed));
  write("clock " + std::to_string(static_cast<long long>(clock)));
  // The answers the store gave are written where they reached the game.
  write("host store off");
  for (const RecordField& f : PlayerRecordFields())
    write(std::string("set ") + f.key + " " + recordValue(f));
  watching_ = true;
  engine::Director::getInstance()->setInputObserver([this](const engine::Director::InputEvent& e) {
    std::string line = inputLine(e);
    if (line.empty()) {
      engine::logAt(engine::LogLevel::Warn, "recording: input kind %d, key %d not recordable",
                    int(e.kind), int(e.key));
      return;
    }
    command(line);
  });
}

std::string SessionRecorder::inputLine(const engine::Director::InputEvent& e) {
  using Kind = engine::Director::InputEvent::Kind;
  const std::string at = " " + coordinate(e.point.x) + " " + coordinate(e.point.y);
  switch (e.kind) {
    case Kind::TouchBegan:
      return "touch down" + at;
    case Kind::TouchMoved:
      return "touch move" + at;
    case Kind::TouchEnded:
      return "touch up" + at;
    case Kind::TouchCancelled:
      return "touch cancel" + at;
    case Kind::KeyPressed:
      // Only the Back key has a script line; other keys give an empty text, which the observer
      // logs and leaves out.
      return e.key == engine::KeyCode::Back ? "key back down" : "";
    case Kind::KeyReleased:
      return e.key == engine::KeyCode::Back ? "key back up" : "";
  }
  return "";
}

// Brings the script up to the current tick. With frame_ at 12 and written_ at 5 it writes "frames
// 7"; a second command in the same frame then finds both at 12 and adds nothing.
void SessionRecorder::catchUp() {
  if (frame_ > written_) {
    write("frames " + std::to_string(frame_ - written_));
    written_ = frame_;
  }
}

void SessionRecorder::keepInMemory(size_t maxBytes) {
  keeping_ = true;
  maxKept_ = maxBytes;
}

void SessionRecorder::write(const std::string& line) {
  if (out_.is_open()) out_ << line << '\n';
  if (!keeping_ || overflowed_) return;
  // The 1 is for the line break. A recording cut short would not replay to the final state, so the
  // whole text is dropped, and overflowed_ keeps later lines from starting a new one. The file, if
  // open, still gets every line.
  if (kept_.size() + line.size() + 1 > maxKept_) {
    overflowed_ = true;
    kept_.clear();
    kept_.shrink_to_fit();
    engine::logAt(engine::LogLevel::Warn,
                  "recording: the session outgrew %zu bytes; it is no longer kept in memory",
                  maxKept_);
    return;
  }
  kept_ += line;
  kept_ += '\n';
}

std::string SessionRecorder::snapshot(const Json& state) const {
  if (!keeping_ || overflowed_) return "";
  std::string text = kept_;
  // Does what catchUp() does but leaves written_ alone: the live recording has not got these
  // frames yet and must still write them before its next line.
  if (frame_ > written_) text += "frames " + std::to_string(frame_ - written_) + "\n";
  text += "dump\n";
  for (const std::string& line : expectLines(state)) text += line + "\n";
  return text;
}

void SessionRecorder::command(const std::string& line) {
  if (!active()) return;
  catchUp();
  write(line);
}

// A "record" object holding "a": 3 gives "expect record.a == 3". Groups the state lacks are
// skipped, and so are values expectValue() refuses; nodes and events get no lines.
std::vector<std::string> SessionRecorder::expectLines(const Json& state) {
  std::vector<std::string> lines;
  auto add = [&](const std::string& path, const Json& v) {
    std::string value;
    if (expectValue(v, &value)) lines.push_back("expect " + path + " == " + value);
  };
  if (state.contains("frame")) add("frame", state["frame"]);
  if (state.contains("scene")) add("scene", state["scene"]);
  for (const char* group : {"record", "stored", "globals", "scene_fields"}) {
    if (!state.contains(group) || !state[group].is_object()) continue;
    for (const auto& [key, v] : state[group].items()) add(std::string(group) + "." + key, v);
  }
  return lines;
}

bool SessionRecorder::finish(const Json& state, std::string* error) {
  if (watching_) engine::Director::getInstance()->setInputObserver({});
  watching_ = false;
  // Memory is let go before the closing lines, so those reach only the file, and snapshot()
  // returns an empty text from here on.
  keeping_ = false;
  kept_.clear();
  if (!out_.is_open()) return true;
  catchUp();
  write("dump");
  for (const std::string& line : expectLines(state)) write(line);
  out_.close();
  // Checked after close() because buffered text may reach the disk only then, and a full disk
  // would show up no earlier.
  if (out_.fail()) {
    *error = "could not write the whole recording " + path_;
    return false;
  }
  return true;
}

}  // namespace tl::script
