/*
 * Carries out parsed commands on the running game, from a list or directly from a ScriptReader,
 * and stops at the first failure. runOne passes each command to an Executor, which queues input,
 * steps frames or changes the clock, record, host or seed at once. Touch and key commands only
 * queue input, so a script needs a later command that steps frames. Dumps and errors go to the
 * output streams, or into a ScriptResult while runScript is active.
 */
#include "script/script_runner.h"

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <variant>

#include "engine/core/clock.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/core/inspect.h"
#include "engine/core/label.h"
#include "engine/core/menu.h"
#include "engine/core/node.h"
#include "host/host_bridge.h"
#include "record/player_record.h"
#include "scenes/game/run_seed.h"
#include "script/expect.h"
#include "script/scene_query.h"
#include "script/session_recorder.h"

namespace tl::script {

namespace {

// The touch, tap and hold commands share this id, so a script drives a single finger.
constexpr int kFinger = 0;

bool windowClosed(std::string* why) {
  *why = "the window was closed";
  return false;
}

// The parser has brought the value within the field's range.
void setRecordValue(const std::string& key, int64_t value) {
  for (const RecordField& f : PlayerRecordFields()) {
    if (key != f.key) continue;
    // The pointer carries no type, so kind has to name the variable's real one; a wrong kind would
    // write through the wrong pointer type.
    switch (f.kind) {
      case RecordField::Kind::Integer:
        *static_cast<int*>(f.global) = int(value);
        break;
      case RecordField::Kind::Boolean:
        *static_cast<bool*>(f.global) = value != 0;
        break;
      case RecordField::Kind::Time:
        *static_cast<uint32_t*>(f.global) = uint32_t(value);
        break;
    }
  }
}

bool matches(engine::Node* n, const command::TapFind& find) {
  using By = command::TapFind::By;
  const std::string& want = find.value;
  if (find.by == By::Tag) return n->getTag() == find.tag;
  if (find.by == By::Label)
    return dynamic_cast<engine::Label*>(n) && engine::inspect::textOf(n) == want;
  // A menu image item matches by either of its pictures, so it is found whether or not it is
  // pressed.
  if (auto* item = dynamic_cast<engine::MenuItemImage*>(n))
    return item->getNormalImage() == want || item->getPressedImage() == want;
  return engine::inspect::imageOf(n) == want;
}

const char* findKey(command::TapFind::By by) {
  using By = command::TapFind::By;
  return by == By::Tag ? "tag" : by == By::Image ? "image" : "label";
}

}  // namespace

ScriptRunner::ScriptRunner(ScriptTarget& target, EventLog& events)
    : ScriptRunner(target, events, std::cout, std::cerr) {}

// Stops as soon as the target refuses a step. That frame is not counted and afterFrame_ is not
// called for it. A count of 0 succeeds without a step.
bool ScriptRunner::stepFrames(int64_t n) {
  expectStateFresh_ = false;
  for (int64_t i = 0; i < n; ++i) {
    if (!target_.step()) return false;
    ++frame_;
    if (afterFrame_) afterFrame_(frame_);
  }
  return true;
}

Json ScriptRunner::state() {
  // Events are gathered into the snapshot but not cleared here, so an expect does not use up what
  // the next dump will show.
  events_.collect();
  Json s = snapshotState(frame_);
  events_.addTo(&s);
  return s;
}

// A recording ends with one `expect` a value, all of the same state: it is taken once for them.
const Json& ScriptRunner::expectState() {
  // The kept state is dropped by any stepped frame, by any command other than expect and at the
  // start of each run.
  if (!expectStateFresh_) {
    expectState_ = state();
    expectStateFresh_ = true;
  }
  return expectState_;
}

bool ScriptRunner::tapAt(engine::Vec2 point, std::string* why) {
  auto* director = engine::Director::getInstance();
  // Press and release each get a frame of their own, so every tap moves the game on by two frames.
  director->pushTouchBegan(kFinger, point);
  if (!stepFrames(1)) return windowClosed(why);
  director->pushTouchEnded(kFinger, point);
  if (!stepFrames(1)) return windowClosed(why);
  return true;
}

// Runs one command on the game; each command struct has an operator of its own.
class ScriptRunner::Executor {
 public:
  Executor(ScriptRunner& runner, std::string* why)
      : r_(runner), why_(why), director_(engine::Director::getInstance()) {}

  bool operator()(const command::Frames& c) { return steps(c.count); }
  bool operator()(const command::Touch& c) {
    using Phase = command::Touch::Phase;
    switch (c.phase) {
      case Phase::Down:
        director_->pushTouchBegan(kFinger, c.point);
        break;
      case Phase::Move:
        director_->pushTouchMoved(kFinger, c.point);
        break;
      case Phase::Up:
        director_->pushTouchEnded(kFinger, c.point);
        break;
      case Phase::Cancel:
        director_->pushTouchCancelled(kFinger, c.point);
        break;
    }
    return true;
  }
  bool operator()(const command::TapPoint& c) { return r_.tapAt(c.point, why_); }
  bool operator()(const command::TapFind& c) {
    engine::Node* node = findDrawn(runningLayer(), [&](engine::Node* n) { return matches(n, c); });
    // With no running layer findDrawn gives nullptr as well, so that case ends in the same
    // message.
    if (!node) {
      *why_ = std::string("no visible node with ") + findKey(c.by) + "=" + c.value;
      return false;
    }
    // The tap goes to the middle of the drawn area: a node drawn from x 100 to 140 is tapped at x
    // 120.
    engine::Rect rect = engine::inspect::drawnRect(node);
    return r_.tapAt({rect.getMidX(), rect.getMidY()}, why_);
  }
  // The spot is picked once and used for both press and release, even if buttons move meanwhile.
  // One more frame follows the release, so "hold 10" runs 11 frames.
  bool operator()(const command::Hold& c) {
    engine::Vec2 spot = emptyCourseSpot();
    director_->pushTouchBegan(kFinger, spot);
    if (!steps(c.frames)) return false;
    director_->pushTouchEnded(kFinger, spot);
    return steps(1);
  }
  bool operator()(const command::KeyBack& c) {
    using Edge = command::KeyBack::Edge;
    // PressAndRelease passes both tests, so the two events are queued in this order with no frame
    // between them.
    if (c.edge != Edge::Release) director_->pushKeyPressed(engine::KeyCode::Back);
    if (c.edge != Edge::Press) director_->pushKeyReleased(engine::KeyCode::Back);
    return true;
  }
  bool operator()(const command::Background&) {
    r_.target_.background();
    return true;
  }
  bool operator()(const command::Foreground&) {
    r_.target_.foreground();
    return true;
  }
  bool operator()(const command::ClockSet& c) {
    engine::setWallTime(c.seconds);
    return true;
  }
  bool operator()(const command::ClockAdvance& c) {
    engine::advanceWallTime(c.seconds);
    return true;
  }
  bool operator()(const command::Set& c) {
    setRecordValue(c.key, c.value);
    return true;
  }
  bool operator()(const command::HostComplete& c) {
    answerPurchase(c.pack);  // 1 to 3: the parser takes no other pack
    return true;
  }
  bool operator()(const command::HostCancel&) {
    answerPurchase(0);
    return true;
  }
  bool operator()(const command::HostContentType& c) {
    nativeSetContentType(c.type);
    return true;
  }
  bool operator()(const command::HostStore& c) {
    r_.target_.setHostStore(c.open);
    return true;
  }
  bool operator()(const command::Dump&) {
    Json s = r_.state();
    // The arguments keep the dump on one line and replace invalid UTF-8, where the default handler
    // would throw.
    r_.emitDump(s.dump(-1, ' ', false, Json::error_handler_t::replace));
    // Cleared only after the output, so the next dump starts with the events that follow this one.
    r_.events_.clear();
    return true;
  }
  bool operator()(const command::Screenshot& c) { return r_.target_.screenshot(c.path, why_); }
  bool operator()(const command::Expect& c) {
    return checkExpect(r_.expectState(), c.path, c.compare, c.value, why_);
  }
  bool operator()(const command::Seed& c) {
    setRunSeedOverride(c.seed);
    return true;
  }
  bool operator()(const command::Autoplay& c) {
    r_.target_.setAutoplay(c.on);
    return true;
  }
  // Checked when the line was read.
  bool operator()(const command::Version&) { return true; }

 private:
  bool steps(int64_t n) { return r_.stepFrames(n) || windowClosed(why_); }

  ScriptRunner& r_;
  std::string* why_;
  engine::Director* director_;
};

void ScriptRunner::emitDump(const std::string& line) {
  if (capture_)
    capture_->dumps.push_back(line);
  else
    out_ << line << std::endl;
}

void ScriptRunner::emitError(const std::string& line) {
  if (capture_)
    capture_->errors.push_back(line);
  else
    err_ << line << std::endl;
}

// The whole text is parsed before anything runs, so a bad line leaves the game untouched.
ScriptResult ScriptRunner::runScript(const std::string& text) {
  ScriptResult result;
  std::istringstream in(text);
  std::vector<ScriptCommand> commands;
  std::string error;
  if (!parseScript(in, &commands, &error)) {
    result.status = 1;
    result.errors.push_back("script " + error);
    return result;
  }
  capture_ = &result;
  result.status = run(commands);
  // capture_ points at a local result, so it must be reset before the return or later output would
  // go to a dead object.
  capture_ = nullptr;
  return result;
}

namespace {

// Commands whose effect a replay needs and the input queue does not carry; a replay also dumps
// where the session did, so each dump's events match.
bool recordedAsWritten(const ScriptAction& action) {
  return std::holds_alternative<command::ClockSet>(action) ||
         std::holds_alternative<command::ClockAdvance>(action) ||
         std::holds_alternative<command::Set>(action) ||
         std::holds_alternative<command::HostComplete>(action) ||
         std::holds_alternative<command::HostCancel>(action) ||
         std::holds_alternative<command::HostContentType>(action) ||
         std::holds_alternative<command::Seed>(action) ||
         std::holds_alternative<command::Dump>(action);
}

}  // namespace

bool ScriptRunner::runOne(const ScriptCommand& c) {
  // Commands such as set or clock change the game without stepping a frame, so stepFrames alone
  // could not keep the state current.
  if (!std::holds_alternative<command::Expect>(c.action)) expectStateFresh_ = false;
  // Recorded before it runs, so the command's text reaches the recorder ahead of anything the
  // command sets off.
  if (recorder_ && recordedAsWritten(c.action)) recorder_->command(c.text);
  std::string why;
  if (std::visit(Executor(*this, &why), c.action)) return true;
  emitError("script line " + std::to_string(c.line) + ": " + c.text + ": " + why);
  return false;
}

int ScriptRunner::run(const std::vector<ScriptCommand>& commands) {
  expectStateFresh_ = false;  // the game may have run on since the last call
  for (const ScriptCommand& c : commands)
    if (!runOne(c)) return 1;
  return 0;
}

// Reads and runs in turn, so commands ahead of a bad line have already taken effect. A bad line
// returns 1 without emitError, and its message stays in reader.error() for the caller.
int ScriptRunner::run(ScriptReader& reader) {
  expectStateFresh_ = false;
  for (ScriptCommand c; reader.next(&c);)
    if (!runOne(c)) return 1;
  return reader.error().empty() ? 0 : 1;
}

}  // namespace tl::script
