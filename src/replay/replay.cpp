#include "replay/replay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/game_app.h"
#include "app/library_entry.h"
#include "engine/backends/null/null_backend.h"
#include "engine/core/clock.h"
#include "engine/core/director.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "record/player_record.h"
#include "replay/null_device.h"
#include "scenes/game/scene_game.h"
#include "script/scene_query.h"
#include "script/script_runner.h"
#include "script/state_hash.h"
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
    text->resize(std::min(limit, size_t(st.st_size) + 1));
    while ((n = std::fread(&(*text)[got], 1, text->size() - got, in)) > 0) {
      got += n;
      if (got == text->size() && got < limit) text->resize(std::min(limit, got * 2));
      if (got == limit) break;
    }
    readAll = !std::ferror(in);
    std::fclose(in);
    text->resize(got);
  }
  if (!readAll) {
    *refusal = {"malformed", "cannot read the recording " + o.file};
    return false;
  }
  if (text->size() > o.maxBytes) {
    *refusal = {"size", o.file + " is larger than " + std::to_string(o.maxBytes) + " bytes"};
    return false;
  }
  return true;
}

std::string programDir() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, size_t(n));
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

std::string findAssetDir(const ReplayOptions& o) {
  if (!o.assetDir.empty()) return o.assetDir;
  const std::string beside = programDir() + "/assets";
  return engine::fileIO().exists(beside) ? beside : "assets";
}

// A folder of the replay's own, so no player's save is read or written.
class SaveFolder {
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
  SaveFolder(const SaveFolder&) = delete;
  SaveFolder& operator=(const SaveFolder&) = delete;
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

class HashLog {
 public:
  bool open(const std::string& path) {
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
    bool ok = file_ && std::fflush(file_) == 0 && !std::ferror(file_);
    if (file_) ok &= std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace

// The recording's lines one at a time, as getline would give them.
class Lines {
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

ReplayOutcome replayRecording(const ReplayOptions& o) {
  std::string text;
  Refusal refusal;
  if (!readRecording(o, &text, &refusal)) return refused(refusal.reason, refusal.detail);
  // Up to its first command (the version) before the game starts: another game's recording
  // costs nothing more.
  RecordingCheck check(o.maxFrames);
  Lines lines(text);
  std::string line;
  script::ScriptCommand command;
  bool isCommand = false;
  while (!isCommand && lines.next(&line))
    if (!check.line(line, &command, &isCommand, &refusal))
      return refused(refusal.reason, refusal.detail);
  if (!isCommand) {
    check.end(&refusal);
    return refused(refusal.reason, refusal.detail);
  }

  SaveFolder save(o.saveDir);
  if (save.path().empty()) return refused("internal", "cannot make a save folder");
  HashLog hashes;
  if (!hashes.open(o.hashLog)) return refused("internal", "cannot write " + o.hashLog);
  std::ofstream dumpFile;
  if (!o.dumpLog.empty()) {
    dumpFile.open(o.dumpLog, std::ios::trunc);
    if (!dumpFile) return refused("internal", "cannot write " + o.dumpLog);
  }

  // The game's log goes to the dumps, as in any scripted run; the clock is the recording's own
  // from the launch on, so no replay depends on when it is played.
  engine::setLogCapture(true);
  engine::setLogLevel(engine::LogLevel::Off);  // standard error carries the refusal alone
  engine::setWallTime(openingClock(text).value_or(0));
  engine::setAssetRoot(findAssetDir(o));
  PlayerStore().setDirectory(save.path());

  ReplayOutcome out;
  out.version = check.version();
  {
    // No save folder for the session: host.rec and the settings stay in memory.
    NullDevice device;
    session::Session session(device, session::Config{});
    session.loadComfort();
    engine::NullRenderBackend render;
    auto* director = engine::Director::getInstance();
    if (!director->getView()) director->setView(std::make_unique<engine::View>("Tidelark"));
    director->getView()->setFrameSize(kDesignWidth, kDesignHeight);
    session.useBackends(&render, nullptr);
    GameApp* app = libraryEntryHook(nullptr, nullptr);
    app->applicationDidFinishLaunching();

    std::ostringstream nowhere, errors;
    std::ostream& dumps = dumpFile.is_open() ? static_cast<std::ostream&>(dumpFile) : nowhere;
    script::ScriptRunner runner(session, session.events(), dumps, errors);
    runner.setAfterFrame([&](uint64_t frame) {
      if (auto* game = dynamic_cast<SceneGame*>(script::runningLayer()))
        out.score = std::max(out.score, game->score);
      if (hashes.active()) hashes.frame(frame);
    });
    for (;;) {
      if (isCommand) {
        if (!runner.runNext(command)) {
          std::string detail = errors.str();
          while (!detail.empty() && detail.back() == '\n') detail.pop_back();
          const bool isExpect = std::holds_alternative<script::command::Expect>(command.action);
          out.refusal = {isExpect ? "expect" : "replay", detail};
          break;
        }
      }
      if (!lines.next(&line)) {
        if (!check.end(&refusal)) out.refusal = refusal;
        break;
      }
      if (!check.line(line, &command, &isCommand, &refusal)) {
        out.refusal = refusal;
        break;
      }
    }
    out.frames = runner.frame();
    if (out.refusal.reason.empty()) out.accepted = true;
    session.dropBackends();
  }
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
