// tidelark-replay: a recorded session is accepted with the score it reached; a recording changed
// after it was written is refused, with the reason the board shows.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "harness/scratch_dir.h"

namespace {

// Exit code and output of one command run through shell(). exitCode stays -1 when the command did
// not exit normally, and last stays empty when it printed nothing.
struct Outcome {
  int exitCode = -1;
  std::string out, err;
  std::string last;  // the last line of standard output
};

// A file that cannot be opened yields an empty string, the same as an empty file.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// getline drops the newline, and a final newline adds no empty entry: "a\nb\n" gives two lines.
// joined() puts a newline back after each line, so the two undo each other for text that ends in
// one.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// Both output streams go to the fixed names out and err inside dir, so a second call with the same
// dir overwrites the first; the texts are therefore copied into the Outcome. std::system returns a
// wait status, not an exit code, hence the unpacking with WIFEXITED and WEXITSTATUS.
Outcome shell(const std::string& command, const tl::test::ScratchDir& dir) {
  const std::string cmd = command + " >'" + dir.file("out") + "' 2>'" + dir.file("err") + "'";
  const int status = std::system(cmd.c_str());
  Outcome r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = slurp(dir.file("out"));
  r.err = slurp(dir.file("err"));
  const std::vector<std::string> lines = linesOf(r.out);
  if (!lines.empty()) r.last = lines.back();
  return r;
}

// A session the game plays itself through several runs of stage 1, recorded once for the suite.
class ReplayRecordings : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so its results live in static members. The
  // session is played by the game program itself, and its recording is kept in memory as lines for
  // the tests to copy and change.
  static void SetUpTestSuite() {
    dir_ = new tl::test::ScratchDir;
    // The temporary stream is closed at the end of this statement, so the script is on disk before
    // the program below opens it.
    std::ofstream(dir_->file("session.txt")) << "clock 1800000000\nset FIRSTGIFT true\n"
                                                "autoplay on\nframes 5400\n";
    const Outcome made = shell(std::string("'") + TIDELARK_PROGRAM +
                                   "' --headless --no-render --seed 11 "
                                   "--save-dir '" +
                                   dir_->file("save") + "' --script '" + dir_->file("session.txt") +
                                   "' --record '" + dir_->file("honest.txt") + "'",
                               *dir_);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    honest_ = new std::vector<std::string>(linesOf(slurp(dir_->file("honest.txt"))));
  }
  static void TearDownTestSuite() {
    delete honest_;
    delete dir_;
  }

  // Plays lines as a recording; a fresh TMPDIR shows what the replayer leaves behind.
  Outcome replay(const std::vector<std::string>& lines, const std::string& options = "") {
    // Written and closed in one statement, so the replayer started below sees the whole recording.
    std::ofstream(scratch_.file("rec.txt")) << joined(lines);
    // An existing folder is no error here, so a test may call replay() many times. Anything an
    // earlier call left in tmp is still there for a later check to find.
    std::filesystem::create_directory(scratch_.file("tmp"));
    // options goes to the shell unquoted so it can hold several words; callers must quote the
    // paths they put in it.
    return shell("TMPDIR='" + scratch_.file("tmp") + "' '" + TIDELARK_REPLAY + "' " + options +
                     " '" + scratch_.file("rec.txt") + "'",
                 scratch_);
  }
  static const std::vector<std::string>& honest() { return *honest_; }
  // The value the recording's own final check gives a path.
  static std::string finalValue(const std::string& path) {
    // Searches from the end because a recording may check the same path several times and the last
    // check describes the final state. A line "expect frame == 120" gives "120" for the path
    // frame; a path without a check gives an empty string.
    const std::string prefix = "expect " + path + " == ";
    for (auto it = honest().rbegin(); it != honest().rend(); ++it)
      if (it->rfind(prefix, 0) == 0) return it->substr(prefix.size());
    return "";
  }

  // A new one for each test, since gtest builds a new fixture object each time, while dir_ and
  // honest_ are shared by the whole suite.
  tl::test::ScratchDir scratch_;
  static tl::test::ScratchDir* dir_;
  static std::vector<std::string>* honest_;
};

tl::test::ScratchDir* ReplayRecordings::dir_ = nullptr;
std::vector<std::string>* ReplayRecordings::honest_ = nullptr;

// Returns lines.size() when nothing matches, so the result must be checked before it is used as an
// index. The search includes the line at from.
size_t indexOf(const std::vector<std::string>& lines,
               const std::function<bool(const std::string&)>& match, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (match(lines[i])) return i;
  return lines.size();
}

// rfind with position 0 can match only at the start, so the rest of the string is not searched.
bool startsWith(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

TEST_F(ReplayRecordings, AnHonestRecordingIsAcceptedWithTheScoreItReachedAndLeavesNothingBehind) {
  const Outcome r = replay(honest());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The expected numbers come from the recording's own final checks, so this test holds no fixed
  // score that a change to the game would outdate.
  const std::string highscore = finalValue("record.HIGHSCORE");
  ASSERT_FALSE(highscore.empty());
  // With a score of 0 the comparison below would also pass for a replayer that never counted
  // anything.
  ASSERT_NE(highscore, "0") << "the session should score";
  // The version is what follows the 8 characters of "version " in the recording's header line.
  EXPECT_EQ(r.last, "result ok score=" + highscore + " frames=" + finalValue("frame") +
                        " version=" + honest()[indexOf(honest(), [](const std::string& l) {
                                        return startsWith(l, "version ");
                                      })].substr(8));
  EXPECT_TRUE(std::filesystem::is_empty(scratch_.file("tmp"))) << "its save folder is removed";
}

// Each recording changed in one way, and the reason it must be refused for.
TEST_F(ReplayRecordings, ATamperedRecordingIsRefusedWithItsReason) {
  using Lines = std::vector<std::string>;
  // change edits a copy of the honest recording in place; reason is the exact text expected after
  // "reason=".
  struct Case {
    const char* what;
    std::function<void(Lines&)> change;
    const char* reason;
  };
  // Searching from 0 finds where play begins. A line inserted one place after it, at index 5 when
  // the frames line is at 4, comes too late to be part of the start, which is why a set line there
  // is refused for the rules.
  const auto firstFramesAfter = [](const Lines& l, size_t from) {
    return indexOf(
        l, [](const std::string& s) { return startsWith(s, "frames "); }, from);
  };
  // The two incomplete cases differ: one loses the last third of its lines, so 90 become 60, while
  // the other loses only what follows the last frames line and so keeps the play but not the
  // checks on it. The NUL is built with a length because appending the literal "\0" would add
  // nothing.
  const Case cases[] = {
      {"an input moved past the frames after it",
       [&](Lines& l) {
         // A touch in the middle of the session, played some frames later than it was.
         size_t touch = indexOf(
             l, [](const std::string& s) { return startsWith(s, "touch down"); }, l.size() / 2);
         // If no touch was found, touch is l.size() and so is frames, so the one assertion below
         // covers both searches.
         size_t frames = firstFramesAfter(l, touch);
         ASSERT_LT(frames, l.size());
         // A touch followed by "frames 12" now comes after those 12 frames, so the run drifts from
         // the recorded one and a later expect line fails.
         std::swap(l[touch], l[frames]);
       },
       "expect"},
      {"the final check edited",
       [](Lines& l) {
         // Goes backwards and stops at the first hit, so only the last check changes. The value
         // starts at character 27, the length of the prefix, and a recorded 340 would become 440,
         // a score the replay does not reach.
         for (auto it = l.rbegin(); it != l.rend(); ++it)
           if (startsWith(*it, "expect record.HIGHSCORE == ")) {
             *it = "expect record.HIGHSCORE == " + std::to_string(std::stoi(it->substr(27)) + 100);
             return;
           }
       },
       "expect"},
      {"start coins past the cap",
       [](Lines& l) {
         // The space after COIN keeps longer names that begin the same way from matching.
         for (std::string& s : l)
           if (startsWith(s, "set COIN ")) s = "set COIN 1000000000";
       },
       "start"},
      {"a negative start",
       [](Lines& l) {
         for (std::string& s : l)
           if (startsWith(s, "set HEARTCOUNT ")) s = "set HEARTCOUNT -1";
       },
       "start"},
      {"cut short before its final state", [](Lines& l) { l.resize(l.size() * 2 / 3); },
       "incomplete"},
      {"its final checks cut off",
       [](Lines& l) {
         while (!l.empty() && !startsWith(l.back(), "frames ")) l.pop_back();
       },
       "incomplete"},
      {"another version's header",
       [](Lines& l) {
         for (std::string& s : l)
           if (startsWith(s, "version ")) s = "version 0.0.1-other";
       },
       "version"},
      {"no version line",
       [](Lines& l) {
         l.erase(l.begin() +
                 long(indexOf(l, [](const std::string& s) { return startsWith(s, "version "); })));
       },
       "version"},
      {"coins set after the first frame",
       [&](Lines& l) { l.insert(l.begin() + long(firstFramesAfter(l, 0)) + 1, "set COIN 5000"); },
       "rules"},
      {"a purchase answered with coins",
       [&](Lines& l) { l.insert(l.begin() + long(firstFramesAfter(l, 0)) + 1, "host complete 3"); },
       "rules"},
      {"a line of no script", [](Lines& l) { l.insert(l.begin() + long(l.size() / 2), "warp 9"); },
       "malformed"},
      {"a NUL byte", [](Lines& l) { l[l.size() / 2] += std::string(1, '\0'); }, "malformed"},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh copy, so changes never add up.
    Lines lines = honest();
    c.change(lines);
    const Outcome r = replay(lines);
    // Exit code 1 means the recording was refused; 2 is kept for a wrong command line, as the last
    // test shows.
    EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.err;
    EXPECT_EQ(r.last, std::string("result refused reason=") + c.reason) << c.what << "\n" << r.err;
    EXPECT_NE(r.err, "") << c.what << ": standard error says why";
    // The folder is shared by all cases in this loop, so a refused replay has to clean up too, and
    // one leftover would fail the later cases as well.
    EXPECT_TRUE(std::filesystem::is_empty(scratch_.file("tmp"))) << c.what;
  }
}

TEST_F(ReplayRecordings, LimitsOnLengthAndSizeRefuseWhatPassesThem) {
  const std::string frames = finalValue("frame");
  // The size of the file exactly as replay() writes it, since both go through joined().
  const std::string bytes = std::to_string(joined(honest()).size());
  struct Case {
    std::string options;
    std::string last;
  };
  // Both limits are inclusive: a recording of 5400 frames passes with a limit of 5400 and is
  // refused with 5399, and the same goes for bytes.
  const Case cases[] = {
      {"--max-frames " + frames, "result ok"},
      {"--max-frames " + std::to_string(std::stoll(frames) - 1), "result refused reason=length"},
      {"--max-bytes " + bytes, "result ok"},
      {"--max-bytes " + std::to_string(std::stoll(bytes) - 1), "result refused reason=size"},
  };
  for (const Case& c : cases) {
    const Outcome r = replay(honest(), c.options);
    // Only the beginning is compared, because an accepted line goes on with score, frames and
    // version.
    EXPECT_EQ(r.last.substr(0, c.last.size()), c.last) << c.options << "\n" << r.err;
  }
}

// The log agrees between two replays, and a moved input shows from the frame it moved on.
TEST_F(ReplayRecordings, TheHashLogFollowsTheRunFrameByFrame) {
  const Outcome first = replay(honest(), "--hash-log '" + scratch_.file("h1") + "'");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const Outcome second = replay(honest(), "--hash-log '" + scratch_.file("h2") + "'");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const std::vector<std::string> log = linesOf(slurp(scratch_.file("h1")));
  // One log line per frame, so log[i] belongs to frame i + 1, which the loop below confirms from
  // the number each line starts with.
  ASSERT_EQ(std::to_string(log.size()), finalValue("frame"));
  const std::regex line("([0-9]+) ([0-9a-f]{16})");
  for (size_t i = 0; i < log.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log[i], m, line)) << log[i];
    ASSERT_EQ(m[1].str(), std::to_string(i + 1));
  }
  EXPECT_EQ(slurp(scratch_.file("h1")), slurp(scratch_.file("h2")));

  // One finger lifted a frame late: the same state up to that frame, another one after it.
  std::vector<std::string> moved = honest();
  size_t up = indexOf(
      moved, [](const std::string& s) { return startsWith(s, "touch up"); }, moved.size() / 2);
  // Also fails when no touch up was found, since up is then moved.size().
  ASSERT_LT(up + 1, moved.size());
  ASSERT_TRUE(startsWith(moved[up + 1], "frames ")) << moved[up + 1];
  // Adds up the frames lines before the lift, giving the number of frames played while its effect
  // cannot yet show.
  int64_t frameOfUp = 0;
  for (size_t i = 0; i < up; ++i)
    if (startsWith(moved[i], "frames ")) frameOfUp += std::stoll(moved[i].substr(7));
  // The insertion shifts the lift to up + 1 and its frames line to up + 2. "touch up, frames 10"
  // becomes "frames 1, touch up, frames 9", so the total length is unchanged and only the lift
  // moves.
  moved.insert(moved.begin() + long(up), "frames 1");
  moved[up + 2] = "frames " + std::to_string(std::stoll(moved[up + 2].substr(7)) - 1);
  // Only the log matters here; whether the changed session still meets its final checks is not
  // asserted.
  replay(moved, "--hash-log '" + scratch_.file("h3") + "'");
  const std::vector<std::string> late = linesOf(slurp(scratch_.file("h3")));
  size_t firstDiff = 0;
  // Counts the equal lines at the start and stops at the end of the shorter log. With 300 frames
  // before the lift, indexes 0 to 299 agree and index 300, which is frame 301, is the first to
  // differ.
  while (firstDiff < log.size() && firstDiff < late.size() && log[firstDiff] == late[firstDiff])
    ++firstDiff;
  EXPECT_EQ(int64_t(firstDiff), frameOfUp)
      << "frame " << frameOfUp + 1 << " is the first with the finger still down";
}

TEST(ReplayProgram, ItsCommandLineSaysWhatItDoesAndRefusesNonsense) {
  tl::test::ScratchDir dir;
  const Outcome help = shell(std::string("'") + TIDELARK_REPLAY + "' --help", dir);
  EXPECT_EQ(help.exitCode, 0);
  for (const char* word : {"result ok score=N frames=F version=V", "result refused reason=TEXT",
                           "--hash-log", "malformed", "version", "expect"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  struct Case {
    const char* args;
    int code;
    const char* last;
  };
  // A wrong command line exits with 2 and prints no result line, so last is empty. A single path
  // that cannot be read as a recording, be it missing or a folder, exits with 1 and a normal
  // refusal.
  const Case cases[] = {
      {"", 2, ""},
      {"--max-frames 0 x", 2, ""},
      {"--frobnicate x", 2, ""},
      {"a b", 2, ""},
      {"/nonexistent/recording.txt", 1, "result refused reason=malformed"},
      {"/", 1, "result refused reason=malformed"},
  };
  for (const Case& c : cases) {
    // args is left unquoted so that the shell splits "a b" into two arguments.
    const Outcome r = shell(std::string("'") + TIDELARK_REPLAY + "' " + c.args, dir);
    EXPECT_EQ(r.exitCode, c.code) << c.args << "\n" << r.err;
    EXPECT_EQ(r.last, c.last) << c.args;
  }
}

}  // namespace
