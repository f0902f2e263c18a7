/*
 * Plays a recording for a viewer, with a bar to pause, restart and leave. A text is checked to its
 * end first and only then played through a RecordingPlay, whose session hands its input and played
 * ticks back to this watch. When there is nothing to play, an idle session takes its place, so the
 * device loop has one to run either way. Buttons and keys only set flags; beforeFrames() does the
 * restart between frames, since it replaces the session itself.
 */
#include "session/watch.h"

#include "engine/core/audio.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace tl::session {

namespace {

using State = RecordingPlay::State;

// The frames a recording runs, read through before anything plays, with the first line that
// fails the checks: a watch never starts a recording it would have to stop.
bool readThrough(const std::string& text, uint64_t* frames, script::Refusal* why) {
  script::RecordingCheck check(0);
  script::ScriptCommand command;
  bool isCommand = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without a newline runs to the end of the text. For "ab\ncd" the lines start at 0
    // and 3, and then at is 6, which ends the loop.
    if (end == std::string::npos) end = text.size();
    if (!check.line(text.substr(at, end - at), &command, &isCommand, why)) return false;
    at = end + 1;
  }
  // Every line may pass and the recording still be incomplete, which shows only at its end.
  if (!check.end(why)) return false;
  *frames = uint64_t(check.frames());
  return true;
}

}  // namespace

// Turns a refusal's short reason into words for the viewer; a reason not listed gets the last
// sentence.
std::string watchProblem(const std::string& reason) {
  if (reason == "version") return "it was recorded by another version of the game";
  if (reason == "size") return "it is larger than the game watches";
  if (reason == "length") return "it is longer than the game watches";
  if (reason == "incomplete") return "it is cut short: its final checks are missing";
  if (reason == "start" || reason == "rules") return "it starts where no play of the game can";
  if (reason == "expect" || reason == "replay") return "it does not play back as it was recorded";
  if (reason == "unavailable") return "it could not be read or fetched";
  if (reason == "internal") return "the game could not set a watch up";
  return "it is not a recording of the game";
}

Watch::Watch(Device& device, RecordingPlay::Attach attach, std::ostream* dumps)
    : device_(device), attach_(std::move(attach)), dumps_(dumps) {}

// The play refers to text_ without a copy and the sessions hold a plain pointer to this watch, so
// both go while the rest of it is still alive.
Watch::~Watch() {
  play_.reset();
  idle_.reset();
}

void Watch::open(std::string text, const std::string& from) {
  from_ = from;
  text_ = std::move(text);
  script::Refusal why;
  if (text_.size() > kMaxBytes) {
    why = {"size", "larger than " + std::to_string(kMaxBytes) + " bytes"};
  } else if (readThrough(text_, &total_, &why)) {
    engine::log("watch: %s, %llu frames", from_.c_str(), static_cast<unsigned long long>(total_));
    start();
    return;
  }
  // With the text gone, a later restart finds nothing to play and beforeFrames() leaves the idle
  // session alone.
  text_.clear();
  text_.shrink_to_fit();
  refuse(why);
  idle();
}

void Watch::openFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  switch (engine::fileIO().readFileStatus(path, &bytes, kMaxBytes, nullptr)) {
    case engine::ReadStatus::Ok:
      return open(std::string(bytes.begin(), bytes.end()), path);
    case engine::ReadStatus::TooLarge:
      return fail(path, {"size", "larger than " + std::to_string(kMaxBytes) + " bytes"});
    case engine::ReadStatus::Missing:
      return fail(path, {"unavailable", "no such file"});
    case engine::ReadStatus::Unreadable:
    case engine::ReadStatus::NotAFile:
      break;
  }
  fail(path, {"unavailable", "not a file that can be read"});
}

void Watch::fail(const std::string& from, const script::Refusal& why) {
  from_ = from;
  refuse(why);
  idle();
}

// A default Config has no save folder, so this session reads and writes no files beside a save. An
// earlier idle session is destroyed only after the new one is built.
void Watch::idle() {
  play_.reset();
  idle_ = std::make_unique<Session>(device_, Config{});
  attach_(*idle_);
  idle_->setWatching(this);
}

// Only notes and logs the reason. A play refused midway keeps its session, so the game stays on
// screen with the problem on the bar.
void Watch::refuse(const script::Refusal& why) {
  reason_ = why.reason;
  problem_ = watchProblem(why.reason);
  engine::logAt(engine::LogLevel::Warn, "watch: cannot watch %s (%s): %s", from_.c_str(),
                why.reason.c_str(), why.detail.c_str());
}

void Watch::start() {
  // The sound of the last play-through ends with it.
  if (play_) engine::AudioEngine::getInstance().stopBackgroundMusic();
  // The old sessions go before the next play-through sets up its own in the engine's global slots.
  play_.reset();
  idle_.reset();
  paused_ = false;
  endLogged_ = false;
  PlayOptions options;
  options.dumps = dumps_;
  play_ = std::make_unique<RecordingPlay>(device_, text_, std::move(options), attach_);
  // Refused before the launch: there is no session to show, and session() needs the idle one to
  // fall back on.
  if (!play_->session()) {
    refuse(play_->refusal());
    idle();
    return;
  }
  play_->session()->setWatching(this);
  ++plays_;
  // The play may already be refused or over before its first frame.
  afterPlay();
}

// The reference lasts until the next start() or idle(), so fetch it again after beforeFrames().
// One of open(), openFile() or fail() must have run first, or there is no session to return.
Session& Watch::session() {
  return play_ && play_->session() ? *play_->session() : *idle_;
}

bool Watch::ended() const {
  return play_ && play_->state() == State::Ended;
}

uint64_t Watch::frame() const {
  return play_ ? play_->frame() : 0;
}

// Called between frames, outside any call into the session. Restarting straight from press() would
// destroy the session whose pointer() or key call is still running.
void Watch::beforeFrames() {
  if (!restartAsked_) return;
  restartAsked_ = false;
  if (text_.empty()) return;
  engine::log("watch: from the start again");
  start();
}

// Can be called after each frame: the reason already noted and endLogged_ keep a refusal and the
// end from being logged again.
void Watch::afterPlay() {
  if (!play_) return;
  if (play_->state() == State::Refused && reason_.empty()) refuse(play_->refusal());
  if (play_->state() == State::Ended && !endLogged_) {
    endLogged_ = true;
    engine::log("watch: the recording ended at frame %llu",
                static_cast<unsigned long long>(play_->frame()));
  }
}

void Watch::playFrame() {
  if (paused_ || !play_ || play_->state() != State::Playing) return;
  // May move frame() on by more than one, as a tap or a hold runs whole.
  play_->advance(1);
  afterPlay();
}

// Unlike playFrame(), runs on even when the watch is paused.
void Watch::playToEnd() {
  if (!play_ || play_->state() != State::Playing) return;
  play_->advance(-1);
  afterPlay();
}

void Watch::press(WatchBar::Button button) {
  switch (button) {
    case WatchBar::Button::Pause:
      // There is nothing to pause at the end, so the button plays the recording again.
      if (ended()) {
        restartAsked_ = true;
      } else {
        paused_ = !paused_;
        engine::log("watch: %s", paused_ ? "paused" : "playing on");
      }
      break;
    case WatchBar::Button::Restart:
      restartAsked_ = true;
      break;
    case WatchBar::Button::Leave:
      if (!left_) engine::log("watch: left");
      left_ = true;
      break;
    case WatchBar::Button::None:
      break;
  }
}

void Watch::pointer(input::Finger::Phase phase, engine::Vec2 point) {
  press(bar_.pointer(phase, point));
}

// Pause and restart act as their key goes down; leave as the back key comes up after going
// down here, as the game's own back key does.
void Watch::key(Key key, bool down) {
  switch (key) {
    case Key::Pause:
      if (down) press(WatchBar::Button::Pause);
      break;
    case Key::Restart:
      if (down) press(WatchBar::Button::Restart);
      break;
    case Key::Leave:
      if (down) {
        // A release without a press seen here, say of a key held since before the watch, does not
        // leave it.
        backDown_ = true;
      } else if (backDown_) {
        backDown_ = false;
        press(WatchBar::Button::Leave);
      }
      break;
  }
}

// Only ever pauses, so being covered twice does not set the watch playing again.
void Watch::cover() {
  if (!paused_ && play_ && play_->state() == State::Playing) {
    paused_ = true;
    engine::log("watch: paused");
  }
}

void Watch::paint(engine::DrawList& list) const {
  WatchBar::Look look;
  look.paused = paused_;
  look.ended = ended();
  // False for the idle session, which has no game of the recording to show.
  look.gameShown = play_ && play_->session();
  look.frame = frame();
  look.total = total_;
  look.problem = problem_;
  bar_.paint(list, look);
}

}  // namespace tl::session
