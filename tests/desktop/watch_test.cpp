// Watching a recording: `--watch FILE` plays a recorded run back to the very dumps the run
// wrote, on a save of its own; a bad recording is refused with its reason and the save left as
// it was; the bar pauses, restarts and leaves by touch, mouse and keys, and the player's input
// never reaches the game it shows.
#include "session/watch.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/desktop_device.h"
#include "desktop/options.h"
#include "engine/backends/null/null_backend.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "host/host_bridge.h"
#include "program_run.h"
#include "session/device.h"
#include "session/session.h"
#include "tests/desktop/frame_texts.h"
#include "tests/desktop/quiet_device.h"

namespace tl::desktop::test {
namespace {

namespace fs = std::filesystem;
using Phase = input::Finger::Phase;
using Source = input::Finger::Source;
using Button = session::WatchBar::Button;

// A seeded session the game plays itself through a stage and into the next, with a dump at its
// end; recorded once for the file.
const char* kSession = "clock 1800000000\nset FIRSTGIFT true\nautoplay on\nframes 3000\ndump\n";

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> folderBytes(const std::string& dir) {
  // Keyed by path, so comparing two of these maps shows a file added, removed or changed; an empty
  // folder does not show.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().string()] = readAll(e.path().string());
  return out;
}

// A dump without the lines the game logged before its launch (where each program found its
// save): what a replay can reach of the run's.
Json fromLaunch(Json dump) {
  // A reference into the dump, so the assignment at the end replaces the log there. The dump
  // itself came by value, and the caller's stays whole.
  Json& log = dump["log"];
  Json kept = Json::array();
  bool launched = false;
  for (const Json& line : log) {
    // Once the launch line is met the flag stays set, so that line and those after it are kept.
    // The text must stand at the start of the line; a log without it comes out empty.
    launched = launched || line.get<std::string>().find("main: native library entry") == 0;
    if (launched) kept.push_back(line);
  }
  log = kept;
  return dump;
}

// Runs the real program to make a recording, then runs it again to watch that recording or a
// spoiled copy of it.
class WatchRun : public ProgramRun {
 protected:
  void SetUp() override {
    ProgramRun::SetUp();
    // The script asks for one dump, so exactly one is expected; the tests below use it as the
    // truth to compare with.
    original_ =
        run(kSession, "--no-render --seed 11 --log-level off --record '" + dir_ + "/rec.txt'");
    ASSERT_EQ(original_.exitCode, 0) << original_.err;
    ASSERT_EQ(original_.dumps.size(), 1u);
    recording_ = readAll(dir_ + "/rec.txt");
  }
  // No seed or script is given, since --watch refuses both: what the replay needs of them has to
  // come from the recording.
  RunResult watch(const std::string& file) {
    return runProgram("--headless --no-render --watch '" + file + "'");
  }
  // Splits the recording afresh at each call, so a test can change its copy and leave the others
  // alone. The line ends are dropped here and put back by write().
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::istringstream in(recording_);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // Returns the path of the file written. The stream is a temporary that closes at the end of its
  // statement, so the file is complete before a program is started on it. No lines give an empty
  // file.
  std::string write(const std::string& name, const std::vector<std::string>& ls) {
    std::string text;
    for (const std::string& l : ls) text += l + "\n";
    std::ofstream(dir_ + "/" + name) << text;
    return dir_ + "/" + name;
  }
  RunResult original_;
  std::string recording_;
};

TEST_F(WatchRun, AWatchReachesTheDumpsOfTheRunItRecorded) {
  const RunResult watched = watch(dir_ + "/rec.txt");
  ASSERT_EQ(watched.exitCode, 0) << watched.err;
  // The run's own dump, then the recording's closing one at the same frame.
  ASSERT_EQ(watched.dumps.size(), 2u) << watched.out;
  EXPECT_EQ(fromLaunch(watched.dumps[0]), fromLaunch(original_.dumps[0]));
  // Only the named parts are compared for the closing dump.
  for (const char* part :
       {"frame", "scene", "record", "stored", "globals", "scene_fields", "nodes"})
    EXPECT_EQ(watched.dumps[1][part], original_.dumps[0][part]) << part;
}

TEST_F(WatchRun, TheLastFinishedRunIsKeptBesideTheSaveAndWatchable) {
  // The recorded session went on into the next stage after this run ended, which is why the kept
  // file is shorter than the whole recording.
  const std::string last = dir_ + "/save/" + session::Session::kLastRunFile;
  ASSERT_TRUE(fs::exists(last)) << "no last run beside the save";
  // Closed with the state at the tick its run ended, so it replays whole.
  EXPECT_NE(readAll(last).find("\nexpect frame == "), std::string::npos);
  EXPECT_LT(readAll(last).size(), recording_.size());
  const RunResult watched = watch(last);
  EXPECT_EQ(watched.exitCode, 0) << watched.err;
  // A file written aside and renamed leaves nothing else behind.
  for (const auto& e : fs::directory_iterator(dir_ + "/save"))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(WatchRun, BadRecordingsAreRefusedWithTheirReasonAndTheSaveUntouched) {
  std::vector<std::string> otherVersion = lines(), cutShort = lines(), edited = lines();
  for (std::string& l : otherVersion)
    if (l.rfind("version ", 0) == 0) l = "version 0.0.1";
  // Keeps the first half of the lines, so the checks that close a recording are gone.
  cutShort.resize(cutShort.size() / 2);
  // Adds a digit to the recorded high score, so a value of 250 would become 2501 and the replay
  // could not meet it.
  for (std::string& l : edited)
    if (l.rfind("expect record.HIGHSCORE == ", 0) == 0) l += "1";
  fs::create_directories(dir_ + "/a-folder");
  std::string binary = recording_;
  // Replaces one byte in the middle, so the length stays the same.
  binary[binary.size() / 2] = '\0';
  std::ofstream(dir_ + "/binary.txt") << binary;
  {
    std::ofstream huge(dir_ + "/huge.txt");
    const std::string comment = "# " + std::string(1000, 'x') + "\n";
    // Each comment line is 1003 bytes, and the loop stops only once the total is past the limit.
    // With a limit of 5000 it would write five lines, 5015 bytes. The block closes the file before
    // it is watched.
    for (size_t n = 0; n <= session::Watch::kMaxBytes; n += comment.size()) huge << comment;
  }
  // The reason is matched together with its brackets, so it must be the whole word. An empty file
  // is refused for its version, not as malformed.
  const struct {
    const char* what;
    std::string file;
    const char* reason;
  } cases[] = {
      {"not a recording", write("words.txt", {"hello there", "frames 10"}), "malformed"},
      {"another version", write("version.txt", otherVersion), "version"},
      {"cut short", write("short.txt", cutShort), "incomplete"},
      {"a final check edited", write("edited.txt", edited), "expect"},
      {"a NUL byte", dir_ + "/binary.txt", "malformed"},
      {"too large", dir_ + "/huge.txt", "size"},
      {"empty", write("empty.txt", {}), "version"},
      {"missing", dir_ + "/missing.txt", "unavailable"},
      {"a folder", dir_ + "/a-folder", "unavailable"},
  };
  // Taken after the recorded run has left its save, and compared after each refusal, so a change
  // is reported under the case that made it.
  const auto before = folderBytes(dir_ + "/save");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = watch(c.file);
    // A refused recording exits with 1; options that cannot go together exit with 2, as the test
    // of the options below expects.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(std::string("watch: cannot watch ") + c.file + " (" + c.reason + ")"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("tidelark: cannot watch"), std::string::npos) << r.err;
    EXPECT_EQ(folderBytes(dir_ + "/save"), before) << "the save changed";
  }
}

TEST(WatchOptions, AWatchTakesNothingOfASessionOfPlay) {
  for (const char* other : {"--script s.txt", "--record r.txt", "--board http://127.0.0.1:9",
                            "--autoplay", "--seed 3", "--frames 10", "--store grant"}) {
    SCOPED_TRACE(other);
    std::vector<std::string> words = {"tidelark", "--watch", "run.txt"};
    std::istringstream in(other);
    // Splits an option from its value, so "--seed 3" becomes two arguments, as a shell would pass
    // them.
    for (std::string w; in >> w;) words.push_back(w);
    // These pointers lead into the strings of words, so they are gathered only after the last word
    // is added; a growing vector could move the strings.
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    Options o;
    const ParseResult r = parseOptions(int(argv.size()), argv.data(), &o);
    EXPECT_FALSE(r.run);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.message.find("--watch plays a recording alone"), std::string::npos) << r.message;
  }
  const char* headless[] = {"tidelark", "--watch", "run.txt", "--headless"};
  Options o;
  EXPECT_TRUE(parseOptions(4, headless, &o).run) << "a headless watch ends by itself";
  EXPECT_EQ(o.watch, "run.txt");
}

// --- the bar, in the program's own session -------------------------------------------------

using tl::test::QuietDevice;

// Drives a watch inside the test's own process, tick by tick, with nothing drawn to a screen. The
// program makes the recording once for the whole suite, and each test opens a fresh watch on it.
class WatchBarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the chosen name over the X's, so this must be an array that can be changed,
    // and it holds the folder's path afterwards.
    char pattern[] = "/tmp/tl_watch_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = new std::string(pattern);
    std::ofstream(*dir_ + "/s.txt") << kSession;
    // The paths stand in single quotes so that the shell takes a space in them as part of the
    // path.
    const std::string cmd = std::string("'") + TIDELARK_PROGRAM +
                            "' --headless --no-render --seed 11 --log-level off --save-dir '" +
                            *dir_ + "/save' --script '" + *dir_ + "/s.txt' --record '" + *dir_ +
                            "/rec.txt' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    recording_ = new std::string(readAll(*dir_ + "/rec.txt"));
  }
  // The statics are plain pointers, so they are freed by hand, and the folder is removed while its
  // name is still there.
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
    delete recording_;
  }
  void SetUp() override {
    engine::setLogToStderr(false);
    engine::setAssetRoot(TIDELARK_ASSET_DIR);
    // The callback readies a session it is handed. It makes a view only if the director has none,
    // so running it again keeps the one in place. The frame of 1024 by 640 puts the point {512,
    // 320}, used by the tests, in the middle.
    watch_ = std::make_unique<session::Watch>(
        device_,
        [this](session::Session& s) {
          auto* director = engine::Director::getInstance();
          if (!director->getView()) director->setView(std::make_unique<engine::View>("Tidelark"));
          director->getView()->setFrameSize(1024, 640);
          s.loadComfort();
          s.useBackends(&render_, nullptr);
        },
        &dumps_);
  }
  void TearDown() override {
    // The watch ends before the director it plays on is reset.
    watch_.reset();
    engine::Director::getInstance()->reset();
    engine::setLogToStderr(true);
  }
  // A press and release on a point, as a mouse click or a tap gives it.
  void click(engine::Vec2 at, Source source = Source::Mouse) {
    watch_->session().pointer(source, Phase::Down, at);
    watch_->session().pointer(source, Phase::Up, at);
  }
  // Clicks the middle of the button, taking its place from the bar itself so that the tests do not
  // depend on the layout.
  void click(Button b, Source source = Source::Mouse) {
    const engine::Rect r = session::WatchBar::buttonRect(b);
    click({r.getMidX(), r.getMidY()}, source);
  }
  // Runs beforeFrames ahead of each tick, because a restart asked for by a click or key has taken
  // effect by the time that call returns.
  void played(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      watch_->beforeFrames();
      watch_->session().playTick();
    }
  }
  ::testing::AssertionResult shows(const std::string& text) {
    // Painted anew at each call, so the text found is that of the watch's present state.
    engine::DrawList list;
    watch_->paint(list);
    return tl::test::showsText(list, text);
  }
  std::string playedThrough() {
    // Empties the stream first, so the result holds only the dumps written from here to the end of
    // the recording.
    dumps_.str("");
    watch_->playToEnd();
    return dumps_.str();
  }

  static std::string* dir_;
  static std::string* recording_;
  QuietDevice device_;
  engine::NullRenderBackend render_;
  std::ostringstream dumps_;
  // Declared last and so destroyed first, as the watch was given references or pointers to the
  // members above.
  std::unique_ptr<session::Watch> watch_;
};

std::string* WatchBarTest::dir_ = nullptr;
std::string* WatchBarTest::recording_ = nullptr;

TEST_F(WatchBarTest, PauseStopsThePlayAndPlaysOnByClickTouchAndKey) {
  watch_->open(*recording_, "rec.txt");
  ASSERT_FALSE(watch_->refused()) << watch_->problem();
  played(30);
  // One recorded frame for each tick played: 30 here, still 30 after 20 ticks while paused, then
  // 35 after five more.
  EXPECT_EQ(watch_->frame(), 30u);
  EXPECT_TRUE(shows("PAUSE"));
  click(Button::Pause);
  EXPECT_TRUE(watch_->paused());
  played(20);
  EXPECT_EQ(watch_->frame(), 30u) << "frames ran while paused";
  EXPECT_TRUE(shows("PLAY"));
  EXPECT_TRUE(shows("PAUSED"));
  click(Button::Pause, Source::Touch);
  EXPECT_FALSE(watch_->paused());
  played(5);
  EXPECT_EQ(watch_->frame(), 35u);
  // The press does the work, not the release. A press and release leave the watch paused, and the
  // next press alone plays on.
  watch_->session().holdKey(true);  // Space
  watch_->session().holdKey(false);
  EXPECT_TRUE(watch_->paused());
  watch_->session().holdKey(true);
  EXPECT_FALSE(watch_->paused());
  // A press that leaves its button before it ends does nothing.
  const engine::Rect pause = session::WatchBar::buttonRect(Button::Pause);
  watch_->session().pointer(Source::Mouse, Phase::Down, {pause.getMidX(), pause.getMidY()});
  watch_->session().pointer(Source::Mouse, Phase::Up, {512, 320});
  EXPECT_FALSE(watch_->paused());
  // Whatever would cover the game pauses the watch, never the game.
  watch_->session().cover();
  EXPECT_TRUE(watch_->paused());
}

TEST_F(WatchBarTest, RestartPlaysTheRecordingAgainToTheSameDumps) {
  watch_->open(*recording_, "rec.txt");
  const std::string first = playedThrough();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(watch_->refused()) << watch_->problem() << " " << watch_->reason();
  EXPECT_TRUE(watch_->ended());
  EXPECT_TRUE(shows("END"));
  EXPECT_EQ(watch_->plays(), 1);
  click(Button::Restart);
  // Cleared before the first tick of the second play, so that the stream gathers this play whole
  // for the comparison with the first.
  dumps_.str("");
  played(1);
  EXPECT_EQ(watch_->plays(), 2);
  EXPECT_EQ(watch_->frame(), 1u) << "restart did not begin again";
  // The player's taps, holds and back key on the game reach the bar alone.
  for (int i = 0; i < 5; ++i) {
    click({512, 320}, Source::Touch);
    watch_->session().backKey(true);
    played(40);
  }
  watch_->playToEnd();
  EXPECT_EQ(dumps_.str(), first) << "the player's input changed the run watched";
  // The left arrow restarts too.
  watch_->session().pageKey(false);
  // Without a tick after it, the frame count shows the restart itself: 0, where the earlier
  // restart was read after one tick and gave 1.
  watch_->beforeFrames();
  EXPECT_EQ(watch_->frame(), 0u);
  EXPECT_EQ(playedThrough(), first) << "a restart did not play the recording as the first time";
  EXPECT_FALSE(watch_->refused()) << watch_->problem();
}

TEST_F(WatchBarTest, LeaveByTheBackKeyOrTheButton) {
  watch_->open(*recording_, "rec.txt");
  watch_->session().backKey(true);
  EXPECT_FALSE(watch_->left()) << "left before the back key came up";
  watch_->session().backKey(false);
  EXPECT_TRUE(watch_->left());
  watch_.reset();
  // A watch that has been left cannot serve for the button's turn, so a second one is built by
  // hand within the same test.
  SetUp();
  watch_->open(*recording_, "rec.txt");
  click(Button::Leave, Source::Touch);
  EXPECT_TRUE(watch_->left());
}

TEST_F(WatchBarTest, ARefusedRecordingShowsWhyAndStillLeaves) {
  // The first argument is the text of the recording, not a path; the second is only a name.
  watch_->open("this is no recording\n", "words.txt");
  EXPECT_TRUE(watch_->refused());
  EXPECT_EQ(watch_->reason(), "malformed");
  EXPECT_TRUE(shows("CANNOT WATCH THIS RUN"));
  EXPECT_TRUE(shows(session::watchProblem("malformed")));
  // Ticks go on being asked for after a refusal, and none of them may advance the recording.
  played(10);
  EXPECT_EQ(watch_->frame(), 0u);
  click(Button::Leave);
  EXPECT_TRUE(watch_->left());
}

}  // namespace
}  // namespace tl::desktop::test

namespace tl::desktop::test {
namespace {

// A device that notes what it was asked to show.
class WatchingDevice : public QuietDevice {
 public:
  // Notes the path and reports success without opening the file.
  bool watchRecording(const std::string& path, std::string*) override {
    asked.push_back(path);
    return true;
  }
  std::vector<std::string> asked;
};

TEST(RankingPanelWatch, WatchShowsTheLastRunOnlyOnceOneIsKept) {
  char pattern[] = "/tmp/tl_lastrun_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  engine::setLogToStderr(false);
  engine::Director::getInstance()->reset();
  // An empty scene gives the director something to run while the panel is tested.
  engine::Director::getInstance()->runWithScene(engine::Scene::create());
  const engine::Rect r = session::BoardPanel::buttonRect(session::BoardPanel::Button::Watch);
  // Queues a tap at the middle of the WATCH button with the director, then ticks the session once
  // so that the tap is delivered. The same point is tapped when the button is not shown.
  auto tapWatch = [&](session::Session& s) {
    auto* director = engine::Director::getInstance();
    director->pushTouchBegan(0, {r.getMidX(), r.getMidY()});
    director->pushTouchEnded(0, {r.getMidX(), r.getMidY()});
    s.tick();
  };
  // The order matters: both rounds share the folder, and the file written in the second would
  // otherwise be there for the case without one.
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "a last run kept" : "no last run");
    // The text need not be a recording that plays, since the device here only notes the path.
    if (kept) std::ofstream(dir + "/" + session::Session::kLastRunFile) << "version 0\n";
    WatchingDevice device;
    session::Config config;
    config.saveDir = dir;
    session::Session s(device, config);
    callJavaLeaderBoardDisplay();
    ASSERT_TRUE(s.boardPanel().isOpen());
    EXPECT_EQ(s.boardPanel().showsWatch(), kept);
    tapWatch(s);
    // Compares the whole list, so a second request from one tap would fail as well as a missing
    // one.
    EXPECT_EQ(device.asked,
              kept ? std::vector<std::string>{s.lastRunPath()} : std::vector<std::string>{});
    EXPECT_TRUE(s.boardPanel().isOpen()) << "WATCH closed the panel";
  }
  engine::Director::getInstance()->reset();
  engine::setLogToStderr(true);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tl::desktop::test

namespace tl::desktop::test {
namespace {

// Zeroed first, so the fields not set here have known values.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  return e;
}

// Takes window coordinates in pixels, counted from the top left.
SDL_Event mouseEvent(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// The program's own window: its keys and clicks reach the bar, and the loop ends on LEAVE.
TEST_F(WatchBarTest, TheWindowsKeysAndClicksReachTheBar) {
  // Set before the device starts, because SDL picks its video driver when video is started.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The fixture's own watch and view make way for those of the real window.
  watch_.reset();
  engine::Director::getInstance()->reset();
  Options options;
  options.mute = true;
  DesktopDevice device(options);
  std::string error;
  if (!device.start(&error)) GTEST_SKIP() << "no window with the dummy driver: " << error;
  int w = 0, h = 0;
  SDL_GetWindowSize(device.window(), &w, &h);
  // Scales from the 1024 by 640 frame to the window and turns y over, since the frame counts up
  // from the bottom and the window down from the top. In a window of 2048 by 1280 the point (512,
  // 160) becomes (1024, 960).
  auto windowPoint = [&](Button b) {
    const engine::Rect r = session::WatchBar::buttonRect(b);
    return std::pair<int, int>{int(r.getMidX() / 1024 * float(w)),
                               int((1 - r.getMidY() / 640) * float(h))};
  };
  {
    // The watch lives in a block of its own, so it is gone before the next one is made and before
    // the device closes.
    session::Watch watch(device, [&device](session::Session& s) { device.attach(&s); });
    watch.open(*recording_, "rec.txt");
    // What the window system said of the new window goes first (the dummy driver may hide it,
    // which pauses the watch), as it does in the program.
    device.pollEvents(false);
    const bool pausedBefore = watch.paused();
    // All four events are queued before the loop starts. Space is handled first and flips the
    // pause, then the release of Escape leaves and so ends the loop.
    for (SDL_Event e : {keyEvent(SDL_KEYDOWN, SDLK_SPACE), keyEvent(SDL_KEYUP, SDLK_SPACE),
                        keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), keyEvent(SDL_KEYUP, SDLK_ESCAPE)})
      SDL_PushEvent(&e);
    EXPECT_FALSE(device.watch(watch));
    EXPECT_NE(watch.paused(), pausedBefore) << "Space did not pause or play on";
    EXPECT_TRUE(watch.left()) << "Escape did not leave";
  }
  {
    session::Watch watch(device, [&device](session::Session& s) { device.attach(&s); });
    watch.open(*recording_, "rec.txt");
    device.pollEvents(false);
    // Worked out from the window's real size, so the click lands on LEAVE whatever size the driver
    // gave.
    const auto [x, y] = windowPoint(Button::Leave);
    for (SDL_Event e : {mouseEvent(SDL_MOUSEBUTTONDOWN, x, y), mouseEvent(SDL_MOUSEBUTTONUP, x, y)})
      SDL_PushEvent(&e);
    EXPECT_FALSE(device.watch(watch));
    EXPECT_TRUE(watch.left()) << "a click on LEAVE did not leave";
  }
  device.close();
}

}  // namespace
}  // namespace tl::desktop::test
