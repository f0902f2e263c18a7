/*
 * Plays one recording from file to verdict without a window. replayRecording loads the text under
 * a size limit, hands it to a RecordingPlay on null devices, and collects the best score, the
 * frame count and optional per-frame hashes through a callback. Whatever goes wrong becomes a
 * refused outcome, which resultLine then turns into the one line others read. The engine's
 * director, log level and asset root are shared by the process.
 */
#include "replay/replay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/backends/null/null_backend.h"
#include "engine/core/director.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "replay/null_device.h"
#include "scenes/game/scene_game.h"
#include "script/scene_query.h"
#include "script/state_hash.h"
#include "session/recording_play.h"
#include "session/session.h"

namespace tl::replay {

namespace {

constexpr float kDesignWidth = 1024;
constexpr float kDesignHeight = 640;

ReplayOutcome refused(const std::string& reason, const std::string& detail) {
  ReplayOutcome out;
  out.refusal = {reason, detail};
  return out;
}

bool readRecording(const ReplayOptions& o, std::string* text, Refusal* refusal) {
  struct stat st {};
  // Only regular files pass, so a folder or a pipe is refused before it is opened.
  if (stat(o.file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *refusal = {"malformed", "cannot read the recording " + o.file};
    return false;
  }
  if (size_t(st.st_size) > o.maxBytes) {
    *refusal = {"size", o.file + " is larger than " + std::to_string(o.maxBytes) + " bytes"};
    return false;
  }
  // Read straight into the string: a stream's copies cost a long recording a few milliseconds.
  std::FILE* in = std::fopen(o.file.c_str(), "rb");
  bool readAll = in != nullptr;
  if (in) {
    // Up to one byte past the limit, which shows a file that grew past it since stat.
    const size_t limit = o.maxBytes + 1;
    size_t got = 0, n = 0;
    // The spare byte lets a file of unchanged size be read without growing the buffer: 1000 bytes
    // go into 1001, and the next fread returns 0 at the end of the file.
    text->resize(std::min(limit, size_t(st.st_size) + 1));
    while ((n = std::fread(&(*text)[got], 1, text->size() - got, in)) > 0) {
      got += n;
      // A full buffer means the file has grown since stat; the size doubles, but not past limit.
      if (got == text->size() && got < limit) text->resize(std::min(limit, got * 2));
      if (got == limit) break;
    }
    // fread returns 0 for an error as well as for the end, so the stream has to be asked before it
    // is closed.
    readAll = !std::ferror(in);
    std::fclose(in);
    text->resize(got);
  }
  if (!readAll) {
    *refusal = {"malformed", "cannot read the recording " + o.file};
    return false;
  }
  // Reached with maxBytes + 1 bytes when the file outgrew the limit during reading.
  if (text->size() > o.maxBytes) {
    *refusal = {"size", o.file + " is larger than " + std::to_string(o.maxBytes) + " bytes"};
    return false;
  }
  return true;
}

std::string programDir() {
  char path[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, size_t(n));
  const size_t slash = p.find_last_of('/');
  // For "/opt/game/replay" this gives "/opt/game"; for a program in the root it gives "", which
  // still makes "/assets" in findAssetDir.
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

std::string findAssetDir(const ReplayOptions& o) {
  if (!o.assetDir.empty()) return o.assetDir;
  const std::string beside = programDir() + "/assets";
  return engine::fileIO().exists(beside) ? beside : "assets";
}

class HashLog {
 public:
  bool open(const std::string& path) {
    // No path means no log, which counts as success; active() then stays false, and frame() must
    // not be called.
    if (path.empty()) return true;
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
  }
  ~HashLog() {
    if (file_) std::fclose(file_);
  }
  bool active() const { return file_ != nullptr; }
  void frame(uint64_t frame) {
    std::fprintf(file_, "%" PRIu64 " %016" PRIx64 "\n", frame, script::stateHash(frame));
  }
  bool close() {
    // Buffered output may fail only now, on a full disk for example, so the verdict waits for both
    // the flush and the close. A log that was never opened gives false.
    bool ok = file_ && std::fflush(file_) == 0 && !std::ferror(file_);
    if (file_) ok &= std::fclose(file_) == 0;
    // Keeps the destructor from closing the file a second time.
    file_ = nullptr;
    return ok;
  }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace

ReplayOutcome replayRecording(const ReplayOptions& o) {
  std::string text;
  Refusal refusal;
  if (!readRecording(o, &text, &refusal)) return refused(refusal.reason, refusal.detail);
  HashLog hashes;
  std::ofstream dumpFile;
  ReplayOutcome out;
  // Standard error carries the refusal alone.
  engine::setLogLevel(engine::LogLevel::Off);
  engine::setAssetRoot(findAssetDir(o));
  {
    // The device and the renderer are declared before the player, so they outlive it; the dump
    // stream and hash log live outside the block for the same reason.
    NullDevice device;
    engine::NullRenderBackend render;
    session::PlayOptions play;
    play.saveDir = o.saveDir;
    play.maxFrames = o.maxFrames;
    if (!o.dumpLog.empty()) play.dumps = &dumpFile;
    bool opened = false;
    play.afterFrame = [&](uint64_t frame) {
      // The running layer is not always the game, and a recording may hold several runs, so the
      // highest score seen is kept.
      if (auto* game = dynamic_cast<SceneGame*>(script::runningLayer()))
        out.score = std::max(out.score, game->score);
      if (hashes.active()) hashes.frame(frame);
    };
    // The outputs open once the recording's first line has passed: another game's recording
    // leaves nothing behind.
    session::RecordingPlay player(device, text, std::move(play), [&](session::Session& s) {
      s.loadComfort();
      auto* director = engine::Director::getInstance();
      if (!director->getView()) director->setView(std::make_unique<engine::View>("Tidelark"));
      director->getView()->setFrameSize(kDesignWidth, kDesignHeight);
      s.useBackends(&render, nullptr);
      opened = true;
    });
    // When the set-up callback has not run, no output file is created and the player's own refusal
    // is reported below.
    if (opened && !hashes.open(o.hashLog)) return refused("internal", "cannot write " + o.hashLog);
    if (opened && !o.dumpLog.empty()) {
      dumpFile.open(o.dumpLog, std::ios::trunc);
      if (!dumpFile) return refused("internal", "cannot write " + o.dumpLog);
    }
    out.version = player.version();
    if (player.state() == session::RecordingPlay::State::Playing) {
      player.advance(-1);
    }
    out.frames = player.frame();
    if (player.state() == session::RecordingPlay::State::Refused)
      out.refusal = player.refusal();
    else
      out.accepted = true;
  }
  // close() stands before the test of accepted so that it runs either way; a failed log replaces
  // an accepted result but does not hide an earlier refusal.
  if (!o.hashLog.empty() && !hashes.close() && out.accepted)
    out = refused("internal", "cannot write " + o.hashLog);
  return out;
}

std::string resultLine(const ReplayOutcome& o) {
  if (!o.accepted) return "result refused reason=" + o.refusal.reason;
  return "result ok score=" + std::to_string(o.score) + " frames=" + std::to_string(o.frames) +
         " version=" + o.version;
}

}  // namespace tl::replay
