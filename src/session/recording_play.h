// One play-through of a recording: the game from its launch, in a save folder of its own, every
// line run by the script runner and checked on the way. The replayer plays it to the end to
// verify a run; a watch plays it a frame at a time to show it. Both run the same lines through
// the same code, so a watch ends in the state the replay checked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "script/recording_check.h"
#include "script/script.h"

namespace tl::script {
class ScriptRunner;
}

namespace tl::session {

class Device;
class Session;

struct PlayOptions {
  std::string saveDir;                       ///< empty: a fresh folder, removed when the play ends
  int64_t maxFrames = 0;                     ///< 0: any length
  std::ostream* dumps = nullptr;             ///< where the recording's dumps go; nullptr: nowhere
  std::function<void(uint64_t)> afterFrame;  ///< after every frame, with the frames played
};

class RecordingPlay {
 public:
  enum class State { Playing, Ended, Refused };
  /// Hands a session the program's backends and view (the game is started afresh under it).
  using Attach = std::function<void(Session&)>;

  /// Reads the recording up to its first command (a recording of another game costs no more),
  /// then starts the game afresh (app/fresh_start.h) under a session of its own over device.
  /// text must outlive the play.
  RecordingPlay(Device& device, const std::string& text, PlayOptions options, Attach attach);
  ~RecordingPlay();
  RecordingPlay(const RecordingPlay&) = delete;
  RecordingPlay& operator=(const RecordingPlay&) = delete;

  /// Plays until at least `frames` more frames have run (a command of several frames, a tap or
  /// a hold, runs whole), the recording ends or is refused; frames < 0: to the end.
  State advance(int64_t frames);
  State state() const { return state_; }
  const script::Refusal& refusal() const { return refusal_; }
  /// Frames played so far.
  uint64_t frame() const;
  /// The game version the recording names (once its first line has passed).
  const std::string& version() const { return check_.version(); }
  /// The session the game runs under; nullptr when the recording was refused before the launch.
  Session* session() const { return session_.get(); }

 private:
  bool nextCommand();
  void refuse(const script::Refusal& why);

  class Lines;
  class SaveFolder;
  const std::string& text_;
  PlayOptions options_;
  script::RecordingCheck check_;
  std::unique_ptr<Lines> lines_;
  std::unique_ptr<SaveFolder> folder_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<script::ScriptRunner> runner_;
  std::ostringstream nowhere_, errors_;
  script::ScriptCommand command_;
  bool hasCommand_ = false;
  int64_t framesLeft_ = 0;  // of a `frames N` line being played a part at a time
  State state_ = State::Playing;
  script::Refusal refusal_;
};

}  // namespace tl::session
