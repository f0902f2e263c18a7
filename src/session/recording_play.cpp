#include "session/recording_play.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <variant>

#include "app/fresh_start.h"
#include "app/game_app.h"
#include "app/library_entry.h"
#include "engine/core/clock.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "script/script_runner.h"
#include "session/session.h"

namespace tl::session {

// The recording's lines one at a time, as getline would give them.
class RecordingPlay::Lines {
 public:
  explicit Lines(const std::string& text) : text_(text) {}
  bool next(std::string* line) {
    if (at_ >= text_.size()) return false;
    size_t end = text_.find('\n', at_);
    if (end == std::string::npos) end = text_.size();
    line->assign(text_, at_, end - at_);
    at_ = end + 1;
    return true;
  }

 private:
  const std::string& text_;
  size_t at_ = 0;
};

// A folder of the play's own, so no player's save is read or written.
class RecordingPlay::SaveFolder {
 public:
  explicit SaveFolder(const std::string& given) : path_(given) {
    if (!path_.empty()) return;
    std::string pattern = base() + "/tidelark-replay-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern, owned_ = true;
  }
  ~SaveFolder() {
    std::error_code ec;
    if (owned_) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  // The game saves and syncs often: in memory that costs a replay nothing.
  static std::string base() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp) return tmp;
    return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  }
  std::string path_;
  bool owned_ = false;
};

RecordingPlay::RecordingPlay(Device& device, const std::string& text, PlayOptions options,
                             Attach attach)
    : text_(text),
      options_(std::move(options)),
      check_(options_.maxFrames),
      lines_(std::make_unique<Lines>(text_)) {
  if (!nextCommand()) return;
  folder_ = std::make_unique<SaveFolder>(options_.saveDir);
  if (folder_->path().empty()) {
    refuse({"internal", "cannot make a save folder"});
    return;
  }

  // The game's log goes to the dumps, as in any scripted run; the clock is the recording's own
  // from the launch on, so no play depends on when it is played.
  engine::setLogCapture(true);
  freshStart(folder_->path());
  engine::setWallTime(script::openingClock(text_).value_or(0));
  // No save folder for the session: host.rec and the settings stay in memory.
  session_ = std::make_unique<Session>(device, Config{});
  attach(*session_);
  libraryEntryHook(nullptr, nullptr)->applicationDidFinishLaunching();
  std::ostream& dumps = options_.dumps ? *options_.dumps : nowhere_;
  runner_ = std::make_unique<script::ScriptRunner>(*session_, session_->events(), dumps, errors_);
  runner_->setAfterFrame(options_.afterFrame);
}

RecordingPlay::~RecordingPlay() {
  runner_.reset();
  if (session_) session_->dropBackends();
  session_.reset();
  // The scenes leave (and save) while their folder is still there.
  if (folder_) engine::Director::getInstance()->reset();
}

uint64_t RecordingPlay::frame() const {
  return runner_ ? runner_->frame() : 0;
}

void RecordingPlay::refuse(const script::Refusal& why) {
  state_ = State::Refused;
  refusal_ = why;
  hasCommand_ = false;
  framesLeft_ = 0;
}

// The next command into command_; false at the end or on a refusal (state_ says which).
bool RecordingPlay::nextCommand() {
  std::string line;
  script::Refusal why;
  while (lines_->next(&line)) {
    if (!check_.line(line, &command_, &hasCommand_, &why)) {
      refuse(why);
      return false;
    }
    if (hasCommand_) return true;
  }
  if (!check_.end(&why)) {
    refuse(why);
  } else {
    state_ = State::Ended;
  }
  return false;
}

RecordingPlay::State RecordingPlay::advance(int64_t frames) {
  int64_t budget = frames;
  while (state_ == State::Playing) {
    if (framesLeft_ > 0) {
      const int64_t n = budget < 0 ? framesLeft_ : std::min(framesLeft_, budget);
      if (n == 0) break;
      if (!runner_->stepFrames(n)) {
        refuse({"replay", "the window was closed"});
        break;
      }
      framesLeft_ -= n;
      if (budget > 0) budget -= n;
      continue;
    }
    if (budget == 0) break;
    if (hasCommand_) {
      hasCommand_ = false;
      // `frames N` is played a part at a time, exactly as the runner steps it whole.
      if (auto* f = std::get_if<script::command::Frames>(&command_.action)) {
        framesLeft_ = f->count;
        continue;
      }
      const uint64_t before = runner_->frame();
      // One line after the other, as one run: a row of `expect` lines takes the state once.
      if (!runner_->runNext(command_)) {
        std::string detail = errors_.str();
        while (!detail.empty() && detail.back() == '\n') detail.pop_back();
        const bool isExpect = std::holds_alternative<script::command::Expect>(command_.action);
        refuse({isExpect ? "expect" : "replay", detail});
        break;
      }
      const int64_t ran = int64_t(runner_->frame() - before);
      if (budget > 0) budget = std::max<int64_t>(0, budget - ran);
      continue;
    }
    nextCommand();
  }
  return state_;
}

}  // namespace tl::session
