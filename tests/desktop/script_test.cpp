#include "script/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/core/director.h"
#include "script/expect.h"
#include "script/script_runner.h"
#include "script/session_recorder.h"

namespace tl::desktop {
namespace {

using Op = ScriptCommand::Op;

ScriptCommand parsed(const std::string& line) {
  ScriptCommand c;
  bool empty = true;
  std::string error;
  EXPECT_TRUE(parseScriptLine(line, &c, &empty, &error)) << line << ": " << error;
  EXPECT_FALSE(empty) << line;
  return c;
}

TEST(ScriptParse, ReadsEveryCommand) {
  EXPECT_EQ(parsed("frames 30").n, 30);
  ScriptCommand seconds = parsed("seconds 1.5");
  EXPECT_EQ(seconds.op, Op::Frames);
  EXPECT_EQ(seconds.n, 90);
  EXPECT_EQ(parsed("seconds 0.1").n, 6) << "0.1 s is six whole frames despite rounding";
  ScriptCommand down = parsed("touch down 10 20.5");
  EXPECT_EQ(down.op, Op::TouchDown);
  EXPECT_FLOAT_EQ(down.point.y, 20.5f);
  EXPECT_EQ(parsed("touch up 1 2").op, Op::TouchUp);
  EXPECT_EQ(parsed("tap 512 320").op, Op::TapPoint);
  ScriptCommand label = parsed("tap label=STAGE CLEAR!");
  EXPECT_EQ(label.op, Op::TapFind);
  EXPECT_EQ(label.key, "label");
  EXPECT_EQ(label.arg, "STAGE CLEAR!");
  EXPECT_EQ(parsed("tap image=image/menu_play.png").arg, "image/menu_play.png");
  EXPECT_EQ(parsed("tap tag=58").key, "tag");
  EXPECT_EQ(parsed("hold 20").op, Op::Hold);
  EXPECT_EQ(parsed("key back").op, Op::KeyBack);
  EXPECT_EQ(parsed("background").op, Op::Background);
  EXPECT_EQ(parsed("foreground").op, Op::Foreground);
  EXPECT_EQ(parsed("clock 1700000000").op, Op::ClockSet);
  ScriptCommand advance = parsed("clock +300");
  EXPECT_EQ(advance.op, Op::ClockAdvance);
  EXPECT_DOUBLE_EQ(advance.value, 300);
  ScriptCommand set = parsed("set COIN 150");
  EXPECT_EQ(set.key, "COIN");
  EXPECT_EQ(set.arg, "150");
  EXPECT_EQ(parsed("set FIRSTGIFT true").op, Op::Set);
  EXPECT_EQ(parsed("host complete 2").n, 2);
  EXPECT_EQ(parsed("host cancel").op, Op::HostCancel);
  EXPECT_EQ(parsed("host content-type 1").op, Op::HostContentType);
  EXPECT_EQ(parsed("dump").op, Op::Dump);
  EXPECT_EQ(parsed("screenshot out/title.png").arg, "out/title.png");
  ScriptCommand expect = parsed("expect node[text=STAGE CLEAR!].visible == true");
  EXPECT_EQ(expect.key, "node[text=STAGE CLEAR!].visible");
  EXPECT_EQ(expect.compare, "==");
  EXPECT_EQ(expect.arg, "true");
  EXPECT_EQ(parsed("expect node[tag=58] exists").compare, "exists");
  EXPECT_EQ(parsed("seed 7").n, 7);
  EXPECT_EQ(parsed("frames 5   # a comment").n, 5);
  EXPECT_EQ(parsed("tap label=#1").arg, "#1") << "a # inside a word is text";
}

TEST(ScriptParse, ReadsTheCommandsOfRecordingsAndAutoplay) {
  struct Case {
    const char* line;
    Op op;
    long n;
  } cases[] = {
      {"touch move 3 4", Op::TouchMove, 0}, {"touch cancel 3 4", Op::TouchCancel, 0},
      {"key back", Op::KeyBack, 0},         {"key back down", Op::KeyBack, 1},
      {"key back up", Op::KeyBack, 2},      {"host store off", Op::HostStore, 0},
      {"host store on", Op::HostStore, 1},  {"autoplay on", Op::Autoplay, 1},
      {"autoplay off", Op::Autoplay, 0},
  };
  for (const Case& c : cases) {
    ScriptCommand got = parsed(c.line);
    EXPECT_EQ(got.op, c.op) << c.line;
    EXPECT_EQ(got.n, c.n) << c.line;
  }
}

TEST(ScriptParse, BlankAndCommentLinesAreSkipped) {
  for (const char* line : {"", "   ", "# only a comment", "\t# indented comment"}) {
    ScriptCommand c;
    bool empty = false;
    std::string error;
    EXPECT_TRUE(parseScriptLine(line, &c, &empty, &error)) << line;
    EXPECT_TRUE(empty) << "'" << line << "'";
  }
}

TEST(ScriptParse, BadLinesAreRejectedWithAReason) {
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"jump 3", "unknown command"},
      {"frames", "frames"},
      {"frames -2", "-2"},
      {"frames 3x", "3x"},
      {"seconds many", "seconds"},
      {"touch sideways 1 2", "touch"},
      {"touch down 1", "touch"},
      {"tap", "tap"},
      {"tap colour=red", "tap"},
      {"tap tag=abc", "tag"},
      {"key home", "back"},
      {"key back twice", "down or up"},
      {"autoplay", "on or off"},
      {"autoplay maybe", "on or off"},
      {"host store shut", "store on|off"},
      {"clock +x", "clock"},
      {"set NOSUCHKEY 1", "NOSUCHKEY"},
      {"set COIN lots", "lots"},
      {"set FIRSTGIFT maybe", "maybe"},
      {"host complete 4", "1, 2 or 3"},
      {"host refund", "host"},
      {"screenshot", "file"},
      {"expect record.COIN", "expect"},
      {"expect record.COIN ~= 3", "~="},
      {"expect record.COIN ==", "needs a value"},
      {"expect node[tag=3 exists", "[ ]"},
      {"expect scene exists now", "no value"},
      {"dump now", "no arguments"},
  };
  for (const Case& c : cases) {
    ScriptCommand out;
    bool empty = false;
    std::string error;
    EXPECT_FALSE(parseScriptLine(c.line, &out, &empty, &error)) << c.line;
    EXPECT_NE(error.find(c.reason), std::string::npos)
        << "`" << c.line << "` should say " << c.reason << ", said: " << error;
  }
}

TEST(ScriptParse, AWholeScriptReportsTheFailingLineNumber) {
  std::istringstream in("frames 1\n# comment\n\ndump\nfly away\nframes 2\n");
  std::vector<ScriptCommand> commands;
  std::string error;
  EXPECT_FALSE(parseScript(in, &commands, &error));
  EXPECT_EQ(error.rfind("line 5: ", 0), 0u) << error;
  EXPECT_NE(error.find("fly away"), std::string::npos) << error;

  std::istringstream good("frames 1\n# comment\n\ndump\n");
  ASSERT_TRUE(parseScript(good, &commands, &error)) << error;
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1].line, 4);
}

Json fixture() {
  return Json::parse(R"({
    "frame": 12, "scene": "SceneGame",
    "record": {"COIN": 300, "FIRSTGIFT": true},
    "scene_fields": {"score": 406, "scrollSpeed": 5.5, "isGameOver": false},
    "nodes": [
      {"tag": null, "z": 0, "x": 0, "y": 0, "visible": true, "children": [
        {"tag": 58, "z": 18, "image": "image/gift.png", "x": 512, "y": 320,
         "box": [480, 300, 64, 40], "visible": true, "children": []}]},
      {"tag": 61, "z": 15, "text": "STAGE CLEAR!", "x": 974, "y": 426.667, "visible": false,
       "children": []}
    ]})");
}

TEST(ScriptExpect, ComparesNumbersFlagsAndTexts) {
  struct Case {
    const char* path;
    const char* op;
    const char* value;
    bool holds;
  } cases[] = {
      {"record.COIN", "==", "300", true},
      {"record.COIN", "!=", "300", false},
      {"record.COIN", ">=", "300", true},
      {"record.COIN", ">", "300", false},
      {"record.COIN", "<", "301", true},
      {"record.COIN", "<=", "299", false},
      {"record.FIRSTGIFT", "==", "true", true},
      {"scene_fields.isGameOver", "==", "false", true},
      {"scene_fields.scrollSpeed", "==", "5.5", true},
      {"scene", "==", "SceneGame", true},
      {"scene", "==", "\"SceneGame\"", true},
      {"scene", "!=", "SceneTitle", true},
      {"node[tag=58]", "exists", "", true},
      {"node[tag=57]", "absent", "", true},
      {"node[tag=58].x", "==", "512", true},
      {"node[tag=58].box.2", "==", "64", true},
      {"node[image=image/gift.png].tag", "==", "58", true},
      {"node[text=STAGE CLEAR!].visible", "==", "false", true},
      {"node[text=STAGE CLEAR!].y", ">", "426", true},
      {"record.NOPE", "absent", "", true},
      {"record.NOPE", "==", "1", false},
  };
  Json state = fixture();
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(checkExpect(state, c.path, c.op, c.value, &why), c.holds)
        << c.path << " " << c.op << " " << c.value << " (" << why << ")";
  }
}

TEST(ScriptExpect, AFailureSaysWhatWasFound) {
  std::string why;
  EXPECT_FALSE(checkExpect(fixture(), "record.COIN", "==", "150", &why));
  EXPECT_EQ(why, "record.COIN is 300");
  EXPECT_FALSE(checkExpect(fixture(), "scene", ">", "3", &why));
  EXPECT_NE(why.find("cannot compare"), std::string::npos) << why;
  EXPECT_FALSE(checkExpect(fixture(), "record.FIRSTGIFT", "==", "yes", &why));
  EXPECT_NE(why.find("true or false"), std::string::npos) << why;
}

TEST(Recording, InputLinesGiveBackTheVeryPointsAndKeys) {
  using Kind = engine::Director::InputEvent::Kind;
  const engine::Vec2 points[] = {{1.0f / 3, 639.99f}, {1023.5f, 0}, {96, 64}, {1e-7f, 123.456f}};
  for (Kind kind : {Kind::TouchBegan, Kind::TouchMoved, Kind::TouchEnded, Kind::TouchCancelled}) {
    for (engine::Vec2 p : points) {
      std::string line = SessionRecorder::inputLine({kind, 0, p, engine::KeyCode::None});
      ScriptCommand c = parsed(line);
      EXPECT_EQ(c.point.x, p.x) << line;
      EXPECT_EQ(c.point.y, p.y) << line;
    }
  }
  EXPECT_EQ(SessionRecorder::inputLine({Kind::KeyPressed, 0, {}, engine::KeyCode::Back}),
            "key back down");
  EXPECT_EQ(SessionRecorder::inputLine({Kind::KeyReleased, 0, {}, engine::KeyCode::Back}),
            "key back up");
  EXPECT_EQ(SessionRecorder::inputLine({Kind::KeyPressed, 0, {}, engine::KeyCode::Menu}), "")
      << "no script line gives other keys";
}

TEST(Recording, TheClosingChecksHoldOnTheirStateAndCatchAChange) {
  Json state = fixture();
  state["stored"] = {{"COIN", 290}};
  state["globals"] = {{"g_SceneIndex", 2}, {"g_CurrentScene", true}};
  state["scene_fields"]["label"] = "\"quoted\" and spaced ";
  state["scene_fields"]["comment"] = "not # readable";
  std::vector<std::string> checks = SessionRecorder::expectLines(state);
  for (const char* want :
       {"expect frame == 12", "expect scene == SceneGame", "expect record.COIN == 300",
        "expect stored.COIN == 290", "expect globals.g_CurrentScene == true",
        "expect scene_fields.scrollSpeed == 5.5"})
    EXPECT_NE(std::find(checks.begin(), checks.end(), want), checks.end()) << want;
  for (const std::string& line : checks)
    EXPECT_EQ(line.find("scene_fields.comment"), std::string::npos) << "would read as a comment";
  for (const std::string& line : checks) {
    ScriptCommand c = parsed(line);
    std::string why;
    EXPECT_TRUE(checkExpect(state, c.key, c.compare, c.arg, &why)) << line << ": " << why;
  }
  Json changed = state;
  changed["scene_fields"]["scrollSpeed"] = 5.501;
  int failing = 0;
  for (const std::string& line : checks) {
    ScriptCommand c = parsed(line);
    std::string why;
    failing += !checkExpect(changed, c.key, c.compare, c.arg, &why);
  }
  EXPECT_EQ(failing, 1);
}

// A platform that only counts frames and refuses screenshots: what a script from text needs.
class CountingTarget : public ScriptTarget {
 public:
  bool step() override { return ++steps <= stepsBeforeClose; }
  bool screenshot(const std::string&, std::string* why) override {
    *why = "no pixels here";
    return false;
  }
  void background() override {}
  void foreground() override {}
  void setAutoplay(bool) override {}
  void setHostStore(bool) override {}
  long steps = 0;
  long stepsBeforeClose = 1000;
};

class ScriptFromText : public ::testing::Test {
 protected:
  void SetUp() override { engine::Director::getInstance()->reset(); }
  CountingTarget target;
  EventLog events{nullptr};
  std::ostringstream out, err;
  ScriptRunner runner{target, events, out, err};
};

TEST_F(ScriptFromText, GivesBackTheDumpsAndWritesNothingToTheStreams) {
  ScriptResult r = runner.runScript("frames 3\ndump\n# note\nexpect frame == 3\nframes 2\ndump\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(Json::parse(r.dumps[0])["frame"], 3);
  EXPECT_EQ(Json::parse(r.dumps[1])["frame"], 5);
  EXPECT_EQ(out.str() + err.str(), "");

  ScriptResult more = runner.runScript("frames 1\nexpect frame == 6\n");
  EXPECT_EQ(more.status, 0) << "frames carry on from the last run: " << more.errors.front();
}

TEST_F(ScriptFromText, StopsAtTheFailingLineAndSaysWhy) {
  struct Case {
    const char* text;
    const char* error;
    size_t dumps;
    long steps;
  } cases[] = {
      {"dump\nframes 1\nwiggle 3\n", "script line 3: unknown command \"wiggle\": wiggle 3", 0, 0},
      {"frames 2\ndump\nscreenshot a.png\ndump\n",
       "script line 3: screenshot a.png: no pixels here", 1, 2},
      {"frames 1\nexpect frame == 9\n", "script line 2: expect frame == 9: frame is 1", 0, 1},
  };
  for (const Case& c : cases) {
    CountingTarget fresh;
    ScriptRunner r(fresh, events, out, err);
    ScriptResult got = r.runScript(c.text);
    EXPECT_EQ(got.status, 1) << c.text;
    ASSERT_EQ(got.errors.size(), 1u) << c.text;
    EXPECT_EQ(got.errors[0], c.error);
    EXPECT_EQ(got.dumps.size(), c.dumps) << c.text;
    EXPECT_EQ(fresh.steps, c.steps) << c.text;
  }
}

TEST_F(ScriptFromText, AClosedWindowEndsTheRun) {
  target.stepsBeforeClose = 4;
  ScriptResult r = runner.runScript("frames 10\ndump\n");
  EXPECT_EQ(r.status, 1);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "script line 1: frames 10: the window was closed");
  EXPECT_TRUE(r.dumps.empty());
}

}  // namespace
}  // namespace tl::desktop
