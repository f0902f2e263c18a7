/*
 * Exercises scripts from the reading of a single line up to a whole run. Lines go through
 * parseScriptLine into a ScriptCommand whose action is a variant, and the helpers parsed, as and
 * expectRejected wrap that step for the tables of cases. Expectations are checked against a fixed
 * JSON state, with no game running. The recorder's output is fed back through the same parser, so
 * that what is recorded must replay to equal values. The last tests give a ScriptRunner a counting
 * target in place of a window and look at the dumps, errors and steps that come out.
 */
#include "script/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/director.h"
#include "script/expect.h"
#include "script/script_runner.h"
#include "script/session_recorder.h"

namespace tl::script {
namespace {

using namespace command;

// A failed check here is recorded but does not stop the test, so the caller still gets a command,
// perhaps a blank one. The flag empty starts as true so that the parser has to clear it.
ScriptCommand parsed(const std::string& line) {
  ScriptCommand c;
  bool empty = true;
  std::string error;
  EXPECT_TRUE(parseScriptLine(line, &c, &empty, &error)) << line << ": " << error;
  EXPECT_FALSE(empty) << line;
  return c;
}

// The command a line gives, when it is of the kind expected (else a failure and a blank one).
template <class Command>
Command as(const std::string& line) {
  // The action is copied out by value because c ends with this call. On the wrong kind a default
  // Command comes back, so the caller's comparisons go on without following a null pointer. Calls
  // that ignore the result, such as the one for Background, still check the kind.
  ScriptCommand c = parsed(line);
  const Command* got = std::get_if<Command>(&c.action);
  EXPECT_NE(got, nullptr) << line << " gave command kind #" << c.action.index();
  return got ? *got : Command{};
}

// The line is refused, and the reason names what was wrong.
void expectRejected(const char* line, const char* reason) {
  ScriptCommand out;
  bool empty = false;
  std::string error;
  EXPECT_FALSE(parseScriptLine(line, &out, &empty, &error)) << line;
  EXPECT_NE(error.find(reason), std::string::npos)
      << "`" << line << "` should say " << reason << ", said: " << error;
}

TEST(ScriptParse, ReadsEveryCommand) {
  EXPECT_EQ(as<Frames>("frames 30").count, 30);
  // Seconds become frames at 60 to the second: 1.5 * 60 = 90, and 0.1 * 60 = 6 in the next check.
  EXPECT_EQ(as<Frames>("seconds 1.5").count, 90);
  EXPECT_EQ(as<Frames>("seconds 0.1").count, 6) << "0.1 s is six whole frames despite rounding";
  Touch down = as<Touch>("touch down 10 20.5");
  EXPECT_EQ(down.phase, Touch::Phase::Down);
  EXPECT_FLOAT_EQ(down.point.y, 20.5f);
  EXPECT_EQ(as<Touch>("touch up 1 2").phase, Touch::Phase::Up);
  EXPECT_FLOAT_EQ(as<TapPoint>("tap 512 320").point.x, 512);
  // A label runs to the end of the line, so its spaces need no quotes.
  TapFind label = as<TapFind>("tap label=STAGE CLEAR!");
  EXPECT_EQ(label.by, TapFind::By::Label);
  EXPECT_EQ(label.value, "STAGE CLEAR!");
  EXPECT_EQ(as<TapFind>("tap image=image/menu_play.png").value, "image/menu_play.png");
  TapFind tag = as<TapFind>("tap tag=58");
  EXPECT_EQ(tag.by, TapFind::By::Tag);
  EXPECT_EQ(tag.tag, 58);
  EXPECT_EQ(as<Hold>("hold 20").frames, 20);
  EXPECT_EQ(as<KeyBack>("key back").edge, KeyBack::Edge::PressAndRelease);
  as<Background>("background");
  as<Foreground>("foreground");
  // The plus sign chooses the command: a bare number sets the clock, while +300 moves it on by 300
  // seconds.
  EXPECT_EQ(as<ClockSet>("clock 1700000000").seconds, 1700000000);
  EXPECT_DOUBLE_EQ(as<ClockAdvance>("clock +300").seconds, 300);
  Set set = as<Set>("set COIN 150");
  EXPECT_EQ(set.key, "COIN");
  EXPECT_EQ(set.value, 150);
  EXPECT_EQ(as<Set>("set FIRSTGIFT true").value, 1);
  EXPECT_EQ(as<HostComplete>("host complete 2").pack, 2);
  as<HostCancel>("host cancel");
  EXPECT_EQ(as<HostContentType>("host content-type 1").type, 1);
  as<Dump>("dump");
  EXPECT_EQ(as<Screenshot>("screenshot out/title.png").path, "out/title.png");
  // The path ends after the closing bracket and what follows it, not at the first space, since the
  // text inside the brackets may hold spaces.
  Expect expect = as<Expect>("expect node[text=STAGE CLEAR!].visible == true");
  EXPECT_EQ(expect.path, "node[text=STAGE CLEAR!].visible");
  EXPECT_EQ(expect.compare, "==");
  EXPECT_EQ(expect.value, "true");
  EXPECT_EQ(as<Expect>("expect node[tag=58] exists").compare, "exists");
  EXPECT_EQ(as<Seed>("seed 7").seed, 7);
  EXPECT_EQ(as<Frames>("frames 5   # a comment").count, 5);
  EXPECT_EQ(as<TapFind>("tap label=#1").value, "#1") << "a # inside a word is text";
  // The stored text loses the comment and the blanks before it, so messages that quote it show
  // just the command.
  EXPECT_EQ(parsed("frames 5   # a comment").text, "frames 5");
}

TEST(ScriptParse, ReadsTheCommandsOfRecordingsAndAutoplay) {
  EXPECT_EQ(as<Touch>("touch move 3 4").phase, Touch::Phase::Move);
  EXPECT_EQ(as<Touch>("touch cancel 3 4").phase, Touch::Phase::Cancel);
  struct KeyCase {
    const char* line;
    KeyBack::Edge edge;
  } keys[] = {{"key back", KeyBack::Edge::PressAndRelease},
              {"key back down", KeyBack::Edge::Press},
              {"key back up", KeyBack::Edge::Release}};
  // A bare "key back" stands for both edges. The down and up forms give one edge each, which is
  // what a recording writes.
  for (const KeyCase& c : keys) EXPECT_EQ(as<KeyBack>(c.line).edge, c.edge) << c.line;
  EXPECT_FALSE(as<HostStore>("host store off").open);
  EXPECT_TRUE(as<HostStore>("host store on").open);
  EXPECT_TRUE(as<Autoplay>("autoplay on").on);
  EXPECT_FALSE(as<Autoplay>("autoplay off").on);
}

// Recordings' lines are read by a quick path for whole numbers, others by the general one: both
// must give the very command strtod and strtoll read, and the same text.
TEST(ScriptParse, TouchesAndFramesReadTheSameInEveryForm) {
  struct Case {
    const char* line;
    float x, y;
    const char* text;
  } touches[] = {
      {"touch down 682 85", 682, 85, "touch down 682 85"},
      {"touch down 0010 -0020", 10, -20, "touch down 0010 -0020"},
      {"touch down 1.5 +2", 1.5f, 2, "touch down 1.5 +2"},
      {"touch down 1e3 5", 1000, 5, "touch down 1e3 5"},
      {"  touch\tdown  1000000 -1000000  # a comment", 1e6f, -1e6f,
       "touch\tdown  1000000 -1000000"},
  };
  // The coordinates are compared exactly, not nearly, because a replay has to see the same floats.
  // Leading zeros do not mean octal: 0010 is 10. The text drops outer blanks and the comment but
  // keeps the inner tab and double spaces as typed.
  for (const Case& c : touches) {
    const ScriptCommand got = parsed(c.line);
    const Touch* t = std::get_if<Touch>(&got.action);
    ASSERT_NE(t, nullptr) << c.line;
    EXPECT_EQ(t->point.x, c.x) << c.line;
    EXPECT_EQ(t->point.y, c.y) << c.line;
    EXPECT_EQ(got.text, c.text);
  }
  // The sign of a zero is kept, as strtod keeps it: a state hash sees it.
  EXPECT_TRUE(std::signbit(as<Touch>("touch up -0 0").point.x));
  // The same line has a plain 0 for y, so a sign carried over from x would show here.
  EXPECT_FALSE(std::signbit(as<Touch>("touch up -0 0").point.y));
  EXPECT_TRUE(std::signbit(as<Touch>("touch up -0.0 0").point.x));
  EXPECT_EQ(as<Frames>("frames 0007").count, 7);
  EXPECT_EQ(as<Frames>("frames +7").count, 7);
  // The limit itself is accepted; 1000001 is refused further down.
  EXPECT_EQ(as<Frames>("frames 1000000").count, 1000000);
  // The fraction in x and the large whole number in y make one line need both forms of number, and
  // the bound on y must still hold.
  expectRejected("touch down 0.1 999999999", "within");
  expectRejected("touch down 1000001 0", "within");
  expectRejected("touch down 1 2 3", "touch");
  expectRejected("frames 1000001", "more than");
  expectRejected("frames 9999999999", "more than");
  // A command read quickly after one that was not leaves nothing of the first behind.
  ScriptCommand c;
  bool empty = false;
  std::string error;
  ASSERT_TRUE(parseScriptLine("expect frame == 3", &c, &empty, &error));
  // A marker that the next parse has to wipe. Parsing one line leaves the number at 0; the line
  // number is filled in when a whole script is read, as the ScriptReader test below shows.
  c.line = 9;
  ASSERT_TRUE(parseScriptLine("frames 2", &c, &empty, &error));
  EXPECT_EQ(c.line, 0);
  EXPECT_EQ(c.text, "frames 2");
  EXPECT_EQ(std::get<Frames>(c.action).count, 2);
}

TEST(ScriptParse, BlankAndCommentLinesAreSkipped) {
  for (const char* line : {"", "   ", "# only a comment", "\t# indented comment"}) {
    ScriptCommand c;
    // Starts as false so that the parser must set it. A blank line counts as success with nothing
    // to run, so the return value alone cannot tell it from a command.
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
  // Each reason is a fragment of the message, so the wording around it may change. It has to point
  // at the part that failed: "key home" is told about back, while "key back twice" gets past that
  // word and is told about down or up.
  for (const Case& c : cases) expectRejected(c.line, c.reason);
}

TEST(ScriptParse, CountsClocksSeedsAndValuesStayWithinTheirBounds) {
  // The reason shows which check refused the line. 9223372036854775807 is the largest signed
  // 64-bit value, so it is read as a number and then found too big, while 99999999999999999999
  // does not fit and is refused as not a whole number. The same split parts 1e300, which breaks
  // the bound, from nan and inf, which are no usable count of seconds.
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"frames 1000001", "1000000"},
      {"frames 999999999", "1000000"},
      {"frames 9223372036854775807", "1000000"},
      {"frames 99999999999999999999", "whole number"},
      {"hold 1000001", "1000000"},
      {"seconds 16666.7", "1000000"},
      {"seconds 1e300", "1000000"},
      {"seconds nan", "seconds"},
      {"seconds inf", "seconds"},
      {"clock 9223372036854775807", "4294967295"},
      {"clock 4294967296", "4294967295"},
      {"clock +1e10", "1000000000"},
      {"clock +inf", "clock +S"},
      {"clock +nan", "clock +S"},
      {"seed -1", "0 to 4294967295"},
      {"seed 4294967296", "0 to 4294967295"},
      {"touch down nan 3", "numbers"},
      {"touch down 3 inf", "numbers"},
      {"touch down 1e39 3", "within"},
      {"tap 3 -1e7", "within"},
      {"tap tag=4294967296", "tag"},
      {"expect record.COIN == nan", "finite"},
      {"expect record.COIN < -inf", "finite"},
      {"expect record.COIN != 1e999", "finite"},
      {"set LASTUNLOCKSTAGE -2147483648", "1 to 96"},
      {"set LASTUNLOCKSTAGE 0", "1 to 96"},
      {"set LASTUNLOCKSTAGE 97", "1 to 96"},
      {"set COIN -1", "0 to 999999999"},
      {"set SHELL 1000000000", "0 to 999999999"},
      {"set HEARTCOUNT -5", "0 to"},
      {"set LEVEL 0", "1 to"},
      {"set EXP -1", "0 to"},
      {"version 0.0.0-other", "this is tidelark"},
      {"version", "version needs"},
  };
  for (const Case& c : cases) expectRejected(c.line, c.reason);
  EXPECT_EQ(as<Frames>("frames 1000000").count, 1000000);
  EXPECT_EQ(as<Hold>("hold 1000000").frames, 1000000);
  // The limit applies to the frames, not to the seconds. 16666.66 * 60 = 999999.6, which is cut
  // down to 999999 and passes, while 16666.7 * 60 = 1000002 is refused in the table above.
  EXPECT_EQ(as<Frames>("seconds 16666.66").count, 999999);
  // This is the largest unsigned 32-bit value, the top of the range for both the clock and the
  // seed; one more is refused above.
  EXPECT_EQ(as<ClockSet>("clock 4294967295").seconds, 4294967295L);
  EXPECT_EQ(as<Seed>("seed 4294967295").seed, 4294967295L);
  EXPECT_EQ(as<Set>("set LASTUNLOCKSTAGE 96").value, 96);
  // Built from kGameVersion so that the check still holds when the version changes.
  EXPECT_EQ(as<Version>(std::string("version ") + kGameVersion).version, kGameVersion);
  EXPECT_EQ(as<Set>("set COIN 999999999").value, 999999999);
  // Here nan is part of a node's text, not a number to compare with, so the rule that numbers be
  // finite does not apply.
  EXPECT_EQ(as<Expect>("expect node[text=nan] exists").path, "node[text=nan]");
  EXPECT_EQ(as<Expect>("expect scene == nanny").value, "nanny") << "a word, not a number";
}

TEST(ScriptRead, ALineIsReadUpToItsBoundAndNoFurther) {
  struct Case {
    // A std::string, not a C string, because two rows hold NUL bytes that would end the text
    // early. The count 17 in one of them keeps what follows the NUL: 5 bytes for "dump\n", 8 for
    // "frames 1", 1 for the NUL and 3 for " 2\n". The row of 100000 NULs is also too long, yet it
    // must be reported for the NUL.
    std::string text;
    const char* error;  // nullptr: the script reads whole
  } cases[] = {
      {"frames 1\n" + std::string(kMaxScriptLineBytes, '#') + "\ndump\n", nullptr},
      {"frames 1\n" + std::string(kMaxScriptLineBytes + 1, '#') + "\n",
       "line 2: longer than 4096 bytes"},
      {std::string(100000, 'x'), "line 1: longer than 4096 bytes"},
      {std::string(100000, '\0'), "line 1: a NUL byte"},
      {std::string("dump\nframes 1\0 2\n", 17), "line 2: a NUL byte"},
      {"frames 1\r\ndump\r\n", nullptr},
      {"frames 1\ndump", nullptr},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    std::vector<ScriptCommand> commands;
    std::string error;
    bool ok = parseScript(in, &commands, &error);
    if (!c.error) {
      EXPECT_TRUE(ok) << error;
      // Every row that reads whole holds two commands. The long line of # marks is a comment and
      // adds none, and neither the carriage returns nor a missing last newline change the count.
      EXPECT_EQ(commands.size(), 2u) << c.text.substr(0, 40);
      continue;
    }
    EXPECT_FALSE(ok);
    // Finding the text at position 0 means that the message starts with it.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "said: " << error.substr(0, 200);
    // Shows that a line of 100000 bytes is given up near the bound and not read to its end first.
    // On a failed stream tellg gives -1, which as a size_t is huge and would fail this check too.
    EXPECT_LE(size_t(in.tellg()), 2 * kMaxScriptLineBytes + 64) << "read past the bad line";
  }
}

TEST(ScriptRead, CommandsComeOneAtATimeAsTheyAreAskedFor) {
  std::stringstream stream;
  stream << "frames 1\ndump\n";
  ScriptReader reader(stream);
  ScriptCommand c;
  ASSERT_TRUE(reader.next(&c));
  EXPECT_EQ(c.line, 1);
  ASSERT_TRUE(reader.next(&c));
  EXPECT_TRUE(std::holds_alternative<Dump>(c.action));
  // False means either the end or a bad line; an empty error() marks the end.
  EXPECT_FALSE(reader.next(&c)) << "the end, for now";
  EXPECT_EQ(reader.error(), "");
  // Reading to the end left the stream's end flag set, and text written in that state would be
  // dropped. After clear() the same reader goes on and keeps its count, so the new line is number
  // 3.
  stream.clear();
  stream << "wiggle\n";
  EXPECT_FALSE(reader.next(&c));
  EXPECT_EQ(reader.error(), "line 3: unknown command \"wiggle\": wiggle");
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
  // The vector was already used by the failed parse, which had passed two commands before its bad
  // line. A size of 2 shows that none of those remain in front of the new ones.
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[1].line, 4);
  EXPECT_TRUE(std::holds_alternative<Dump>(commands[1].action));
}

// The node with tag 58 sits inside a node whose tag is null, so finding it needs a search through
// children. The text node is hidden but must still be found.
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
  // A number in a path is an index into an array counted from 0, so box.2 is the third entry, 64.
  // Text matches with or without quotes. A missing path makes "absent" hold, and it makes == fail
  // instead of stopping the check.
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(checkExpect(state, c.path, c.op, c.value, &why), c.holds)
        << c.path << " " << c.op << " " << c.value << " (" << why << ")";
  }
}

TEST(ScriptExpect, AFailureSaysWhatWasFound) {
  std::string why;
  EXPECT_FALSE(checkExpect(fixture(), "record.COIN", "==", "150", &why));
  // The reason gives the value found, not the one wanted, as the script line already holds the
  // latter.
  EXPECT_EQ(why, "record.COIN is 300");
  EXPECT_FALSE(checkExpect(fixture(), "scene", ">", "3", &why));
  EXPECT_NE(why.find("cannot compare"), std::string::npos) << why;
  EXPECT_FALSE(checkExpect(fixture(), "record.FIRSTGIFT", "==", "yes", &why));
  EXPECT_NE(why.find("true or false"), std::string::npos) << why;
}

TEST(Recording, InputLinesGiveBackTheVeryPointsAndKeys) {
  using Kind = engine::Director::InputEvent::Kind;
  // Values such as 1.0f / 3 and 1e-7f have no short exact decimal form. The line must carry enough
  // digits for the parser to land on the very same float, hence the exact comparisons below; nine
  // significant digits are enough for any float.
  const engine::Vec2 points[] = {{1.0f / 3, 639.99f}, {1023.5f, 0}, {96, 64}, {1e-7f, 123.456f}};
  for (Kind kind : {Kind::TouchBegan, Kind::TouchMoved, Kind::TouchEnded, Kind::TouchCancelled}) {
    for (engine::Vec2 p : points) {
      std::string line = SessionRecorder::inputLine({kind, 0, p, engine::KeyCode::None});
      Touch c = as<Touch>(line);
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
  // Quotes inside the text and a space at its end would be lost if the value were written bare.
  // Whatever line is made from it must pass the loop below, which parses each one and checks it
  // against the same state.
  state["scene_fields"]["label"] = "\"quoted\" and spaced ";
  // The # follows a space, so the parser would cut the line there and compare with "not" alone.
  // The recorder has to leave this field out.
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
    Expect c = as<Expect>(line);
    std::string why;
    EXPECT_TRUE(checkExpect(state, c.path, c.compare, c.value, &why)) << line << ": " << why;
  }
  Json changed = state;
  // A change of 0.001 is enough to fail, so the comparison allows no such tolerance.
  changed["scene_fields"]["scrollSpeed"] = 5.501;
  int failing = 0;
  for (const std::string& line : checks) {
    Expect c = as<Expect>(line);
    std::string why;
    failing += !checkExpect(changed, c.path, c.compare, c.value, &why);
  }
  // One changed field breaks one check, which means that no other line depends on scrollSpeed.
  EXPECT_EQ(failing, 1);
}

// A platform that only counts frames and refuses screenshots: what a script from text needs.
class CountingTarget : public ScriptTarget {
 public:
  // The refused call is counted too: with stepsBeforeClose at 4, the fifth call returns false and
  // leaves steps at 5.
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
  // The director is one object shared by the whole process, so whatever an earlier test left in it
  // must go first.
  void SetUp() override { engine::Director::getInstance()->reset(); }
  CountingTarget target;
  EventLog events{nullptr};
  std::ostringstream out, err;
  // Declared last because it is built from the four members above, and members are constructed in
  // the order of declaration.
  ScriptRunner runner{target, events, out, err};
};

TEST_F(ScriptFromText, GivesBackTheDumpsAndWritesNothingToTheStreams) {
  ScriptResult r = runner.runScript("frames 3\ndump\n# note\nexpect frame == 3\nframes 2\ndump\n");
  EXPECT_EQ(r.status, 0);
  // The text after << is built only when the check fails, and then errors has a first entry to
  // show.
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(Json::parse(r.dumps[0])["frame"], 3);
  EXPECT_EQ(Json::parse(r.dumps[1])["frame"], 5);
  EXPECT_EQ(out.str() + err.str(), "");

  // The same runner is used again, so the count goes on: 3 + 2 frames before, 1 now, 6 in all.
  ScriptResult more = runner.runScript("frames 1\nexpect frame == 6\n");
  EXPECT_EQ(more.status, 0) << "frames carry on from the last run: " << more.errors.front();
}

TEST_F(ScriptFromText, StopsAtTheFailingLineAndSaysWhy) {
  // The dumps and steps tell a bad line from a failing command. "wiggle" is found while the text
  // is parsed, before anything runs, so the dump and frame ahead of it leave 0 and 0. The refused
  // screenshot fails during the run, after 2 steps and 1 dump, and the dump behind it does not
  // happen.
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
    // A new target for each case starts its steps at 0, so the counts do not add up across the
    // table.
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
}  // namespace tl::script
