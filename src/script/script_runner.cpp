#include "script/script_runner.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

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

namespace tl::desktop {

namespace {

constexpr int kFinger = 0;

bool windowClosed(std::string* why) {
  *why = "the window was closed";
  return false;
}

void setRecordValue(const std::string& key, const std::string& value) {
  for (const RecordField& f : PlayerRecordFields()) {
    if (key != f.key) continue;
    switch (f.kind) {
      case RecordField::Kind::Integer:
        *static_cast<int*>(f.global) = int(std::strtol(value.c_str(), nullptr, 10));
        break;
      case RecordField::Kind::Boolean:
        *static_cast<bool*>(f.global) = value == "true" || value == "1";
        break;
      case RecordField::Kind::Time:
        *static_cast<uint32_t*>(f.global) = uint32_t(std::strtoul(value.c_str(), nullptr, 10));
        break;
    }
  }
}

bool matches(engine::Node* n, const std::string& key, const std::string& want) {
  if (key == "tag") return n->getTag() == std::atoi(want.c_str());
  if (key == "label") return dynamic_cast<engine::Label*>(n) && engine::inspect::textOf(n) == want;
  if (auto* item = dynamic_cast<engine::MenuItemImage*>(n))
    return item->getNormalImage() == want || item->getPressedImage() == want;
  return engine::inspect::imageOf(n) == want;
}

}  // namespace

ScriptRunner::ScriptRunner(ScriptTarget& target, EventLog& events)
    : ScriptRunner(target, events, std::cout, std::cerr) {}

bool ScriptRunner::stepFrames(long n) {
  for (long i = 0; i < n; ++i) {
    if (!target_.step()) return false;
    ++frame_;
  }
  return true;
}

Json ScriptRunner::state() {
  events_.collect();
  Json s = snapshotState(frame_);
  events_.addTo(&s);
  return s;
}

bool ScriptRunner::tapAt(engine::Vec2 point, std::string* why) {
  auto* director = engine::Director::getInstance();
  director->pushTouchBegan(kFinger, point);
  if (!stepFrames(1)) return windowClosed(why);
  director->pushTouchEnded(kFinger, point);
  if (!stepFrames(1)) return windowClosed(why);
  return true;
}

bool ScriptRunner::execute(const ScriptCommand& c, std::string* why) {
  using Op = ScriptCommand::Op;
  auto* director = engine::Director::getInstance();
  switch (c.op) {
    case Op::Frames:
      if (!stepFrames(c.n)) return windowClosed(why);
      return true;
    case Op::TouchDown:
      director->pushTouchBegan(kFinger, c.point);
      return true;
    case Op::TouchMove:
      director->pushTouchMoved(kFinger, c.point);
      return true;
    case Op::TouchUp:
      director->pushTouchEnded(kFinger, c.point);
      return true;
    case Op::TouchCancel:
      director->pushTouchCancelled(kFinger, c.point);
      return true;
    case Op::TapPoint:
      return tapAt(c.point, why);
    case Op::TapFind: {
      engine::Node* node =
          findDrawn(runningLayer(), [&](engine::Node* n) { return matches(n, c.key, c.arg); });
      if (!node) {
        *why = "no visible node with " + c.key + "=" + c.arg;
        return false;
      }
      engine::Rect r = engine::inspect::drawnRect(node);
      return tapAt({r.getMidX(), r.getMidY()}, why);
    }
    case Op::Hold: {
      engine::Vec2 spot = emptyCourseSpot();
      director->pushTouchBegan(kFinger, spot);
      if (!stepFrames(c.n)) return windowClosed(why);
      director->pushTouchEnded(kFinger, spot);
      if (!stepFrames(1)) return windowClosed(why);
      return true;
    }
    case Op::KeyBack:
      if (c.n != 2) director->pushKeyPressed(engine::KeyCode::Back);
      if (c.n != 1) director->pushKeyReleased(engine::KeyCode::Back);
      return true;
    case Op::Background:
      target_.background();
      return true;
    case Op::Foreground:
      target_.foreground();
      return true;
    case Op::ClockSet:
      engine::setWallTime(std::time_t(c.n));
      return true;
    case Op::ClockAdvance:
      engine::advanceWallTime(c.value);
      return true;
    case Op::Set:
      setRecordValue(c.key, c.arg);
      return true;
    case Op::HostComplete:
      if (c.n == 1) nativeCompleteInAppPurchaseCoin1();
      if (c.n == 2) nativeCompleteInAppPurchaseCoin2();
      if (c.n == 3) nativeCompleteInAppPurchaseCoin3();
      return true;
    case Op::HostCancel:
      nativeCancelInAppPurchase();
      return true;
    case Op::HostContentType:
      nativeSetContentType(int(c.n));
      return true;
    case Op::Dump: {
      Json s = state();
      emitDump(s.dump(-1, ' ', false, Json::error_handler_t::replace));
      events_.clear();
      return true;
    }
    case Op::Screenshot:
      return target_.screenshot(c.arg, why);
    case Op::Expect:
      return checkExpect(state(), c.key, c.compare, c.arg, why);
    case Op::Seed:
      setRunSeedOverride(c.n);
      return true;
    case Op::HostStore:
      target_.setHostStore(c.n != 0);
      return true;
    case Op::Autoplay:
      target_.setAutoplay(c.n != 0);
      return true;
  }
  *why = "unknown command";
  return false;
}

namespace {

// Commands whose effect a replay needs and the input queue does not carry.
bool recordedAsWritten(ScriptCommand::Op op) {
  using Op = ScriptCommand::Op;
  switch (op) {
    case Op::ClockSet:
    case Op::ClockAdvance:
    case Op::Set:
    case Op::HostComplete:
    case Op::HostCancel:
    case Op::HostContentType:
    case Op::Seed:
    case Op::Dump:  // a replay dumps where the session did, so each dump's events match
      return true;
    default:
      return false;
  }
}

}  // namespace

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
  capture_ = nullptr;
  return result;
}

int ScriptRunner::run(const std::vector<ScriptCommand>& commands) {
  for (const ScriptCommand& c : commands) {
    if (recorder_ && recordedAsWritten(c.op)) recorder_->command(c.text);
    std::string why;
    if (!execute(c, &why)) {
      emitError("script line " + std::to_string(c.line) + ": " + c.text + ": " + why);
      return 1;
    }
  }
  return 0;
}

}  // namespace tl::desktop
