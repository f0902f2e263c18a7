// One play session, the same in every program: the finger and autoplay's hand-over, the frame
// pacer, the comfort settings and the volume keys, the host with its recording and the event log,
// background and foreground, the one order of a tick, and what scripts drive. A program keeps a
// small Device: it turns its events into the calls below, draws, saves screenshots, sets its title.
//
// A tick, in order: autoplay queues its input, the store's answers are delivered, the director
// ticks (queued input first), the event log collects what happened, the recorder counts the
// tick, notices are shown.
//
// Sections of session.cpp: set-up, comfort settings, input, lifecycle, frames, scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "autoplay/autoplay.h"
#include "engine/core/comfort_settings.h"
#include "engine/core/frame_pacer.h"
#include "engine/core/geometry.h"
#include "engine/core/overlay.h"
#include "host/local_host.h"
#include "input/finger.h"
#include "script/recording_host.h"
#include "script/script_runner.h"
#include "script/state_dump.h"
#include "session/board_client.h"
#include "session/board_panel.h"
#include "session/notices.h"
#include "session/volume_sign.h"

namespace tl::engine {
class RenderBackend;
class AudioBackend;
class SaveLock;
}  // namespace tl::engine

namespace tl::script {
class SessionRecorder;
}

namespace tl::session {

class Device;

/// What the program's device says happened to it.
enum class Lifecycle {
  Hidden,       ///< minimised or hidden: the game goes to the background and falls silent
  Shown,        ///< visible again: the sound and the game come back
  FocusLost,    ///< another window has the focus: the game goes to the background, still heard
  FocusGained,  ///< the focus is back: the game comes back unless the window is hidden
};

enum class Volume { Music, Effects };

struct Config {
  std::string saveDir;  ///< host.rec and settings.ini; empty keeps both in memory only (tests)
  LocalHost::StoreMode store = LocalHost::StoreMode::Cancel;
  const engine::SaveLock* lock = nullptr;  ///< held by the program; nullptr: saves are not guarded
  engine::FramePacer::Clock clock;         ///< the pacer's clock; empty: the steady clock
  /// Carries the board's requests (not owned); nullptr plays offline.
  BoardTransport* board = nullptr;
};

/// What plays instead of the player while a recording is watched: the player's pointer and keys
/// reach its bar and never the game, a played tick is a frame of the recording, and what would
/// cover or hide the game pauses the watch instead (the game's own pause would change the run).
class Watching {
 public:
  enum class Key {
    Pause,    ///< Space or Up: pause or play on
    Restart,  ///< the left arrow: from the start again
    Leave,    ///< the back key
  };
  virtual ~Watching() = default;
  virtual void pointer(input::Finger::Phase phase, engine::Vec2 point) = 0;
  virtual void key(Key key, bool down) = 0;
  virtual void cover() = 0;
  virtual void playFrame() = 0;
  virtual void paint(engine::DrawList& list) const = 0;
};

/// This session's comfort options, over the settings file (none of them is saved by itself).
struct ComfortOptions {
  std::optional<int> musicVolume;
  std::optional<int> effectsVolume;
  bool reducedFlash = false;
};

class Session : public script::ScriptTarget, public engine::Overlay {
 public:
  /// Makes the host and its recording and puts them in service. The device is not owned and
  /// outlives the session.
  Session(Device& device, const Config& config);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // --- set-up -------------------------------------------------------------------------------
  /// Reads the comfort settings beside the save (defaults without a save folder), the options
  /// over them, and puts them in force.
  void loadComfort(const ComfortOptions& options = {});
  /// Hands the device's backends to the engine (not owned; nullptr for none), the volumes to the
  /// sound, and starts pacing.
  void useBackends(engine::RenderBackend* render, engine::AudioBackend* audio);
  /// Takes them away from the engine again, where they are still in use (the device is about
  /// to destroy them).
  void dropBackends();

  // --- comfort settings ---------------------------------------------------------------------
  const engine::ComfortSettings& comfort() const { return comfort_; }
  /// Puts new comfort settings in force at once and keeps them beside the save.
  void setComfort(const engine::ComfortSettings& settings);
  /// A volume key: one step up or down, within 0..100; a sign shows the new level for a second.
  void volumeKey(Volume which, bool up);

  // --- input (design units, origin bottom left) ----------------------------------------------
  void pointer(input::Finger::Source source, input::Finger::Phase phase, engine::Vec2 point);
  /// Space or Up held (down) or let go.
  void holdKey(bool down);
  /// The back key pressed or released.
  void backKey(bool down);
  bool fingerIsDown() const { return finger_.isDown(); }
  /// An arrow key: the ranking panel's next (or previous) page while it is open.
  void pageKey(bool next);

  // --- what the platform draws over the game ------------------------------------------------
  /// The ranking panel the host's leaderboard call opens; the game stands still while it is open.
  const BoardPanel& boardPanel() const { return panel_; }
  const VolumeSign& volumeSign() const { return volumeSign_; }
  bool modal() const override { return panel_.isOpen(); }
  void input(const engine::Director::InputEvent& event) override { panel_.input(event); }
  void paint(engine::DrawList& list) const override;

  // --- lifecycle ----------------------------------------------------------------------------
  void lifecycle(Lifecycle event);
  bool hidden() const { return hidden_; }
  /// Something covers the game (a page's hint or panel, a hidden page, the sound taken away): a
  /// run in progress pauses now, before another tick, as the back key pauses it; the finger is
  /// let go.
  void cover();

  // --- frames -------------------------------------------------------------------------------
  /// One tick in the order above.
  void tick();
  /// A tick played by the program (not a script): on the game's own clock when set.
  void playTick();
  /// The ticks due on the pacer's clock (none while hidden), at most limit (negative: no
  /// limit); draws when any ran. Returns how many ran.
  int playDue(long limit = -1);
  /// Forgets the time that passed: no burst of ticks (a new loop, a long load).
  void resetPacer() { pacer_.reset(); }
  int64_t nanosUntilNextTick() const { return pacer_.nanosUntilNextTick(); }
  /// Draws the current frame.
  void draw();

  // --- watching ----------------------------------------------------------------------------
  /// Hands the player's input and the played ticks to a watch (not owned; nullptr: the player
  /// plays). Scripted frames then neither read the device's events nor draw: the watch's
  /// device loop does both.
  void setWatching(Watching* watching) { watching_ = watching; }
  bool watching() const { return watching_ != nullptr; }

  // --- recording ----------------------------------------------------------------------------
  /// Tells the recorder of every tick and of what the device, the store and the clock did (not
  /// owned; nullptr for none).
  void setRecorder(script::SessionRecorder* recorder) { recorder_ = recorder; }
  /// The file beside the save that keeps the recording of the player's last finished run.
  static constexpr const char* kLastRunFile = "last-run.txt";
  /// The largest last run kept; a longer session's runs are not kept.
  static constexpr size_t kLastRunMaxBytes = size_t(8) << 20;
  /// Where the last run is kept (empty without a save folder).
  std::string lastRunPath() const;
  /// Played ticks then run on the game's own clock, 1/60 s a tick as in a script; where they
  /// are played in real time it is set to the real time again (and the setting recorded) whenever
  /// the two drift more than a second apart, as after the window was hidden.
  void setGameClock(bool on) { gameClock_ = on; }

  // --- scripts ------------------------------------------------------------------------------
  /// Scripted frames run as fast as they can; a window only shows them.
  bool step() override;
  bool screenshot(const std::string& path, std::string* why) override;
  void background() override;
  void foreground() override;
  void setAutoplay(bool on) override;
  void setHostStore(bool open) override;
  bool autoplaying() const { return autoplay_.isEnabled(); }

  LocalHost& host() { return host_; }
  /// The online board: each new best's run goes to it, recorded in memory from the start.
  BoardClient& board() { return board_; }
  script::EventLog& events() { return events_; }

 private:
  void toBackground();
  void toForeground();
  void hide();
  void show();
  void deliverStoreAnswers();
  void followRealClock();
  void openBoardPanel();
  BoardView boardView() const;
  void afterRunTick();
  void keepLastRun(const std::string& run);
  void watchLastRun();

  Device& device_;
  std::string saveDir_;
  LocalHost host_;
  script::RecordingHost recording_;
  script::EventLog events_;
  engine::FramePacer pacer_;
  engine::RenderBackend* render_ = nullptr;
  engine::AudioBackend* audio_ = nullptr;
  engine::ComfortSettings comfort_;  // as saved, with this session's options over it
  Autoplay autoplay_;
  input::Finger finger_;  // after autoplay_, which it takes over from
  bool inBackground_ = false;
  bool hidden_ = false;
  Notices notices_;
  BoardPanel panel_;
  VolumeSign volumeSign_;
  script::SessionRecorder* recorder_ = nullptr;
  BoardClient board_;
  bool newBestToSend_ = false;
  bool runWasOver_ = false;
  Watching* watching_ = nullptr;
  bool gameClock_ = false;
  bool storeMismatchLogged_ = false;
};

}  // namespace tl::session
