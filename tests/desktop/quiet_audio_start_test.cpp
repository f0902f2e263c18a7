// Starting with sound on, whatever the machine has, prints no audio library chatter: where there
// is no sound card the game says so in one line of its own.
#include <gtest/gtest.h>

#include <string>

#include "program_run.h"

namespace tl::desktop::test {
namespace {

using QuietAudioStart = ProgramRun;

TEST_F(QuietAudioStart, TheDefaultAudioDriversPrintNothingOfTheirOwn) {
  RunResult r = runProgram("--frames 5 --screenshot '" + dir_ + "/shot.png'",
                           "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_AUDIODRIVER "
                           "SDL_VIDEODRIVER=dummy");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
  size_t audioLines = 0;
  for (size_t at = r.err.find("audio: "); at != std::string::npos;
       at = r.err.find("audio: ", at + 1))
    ++audioLines;
  EXPECT_EQ(audioLines, 1u) << "one line says how sound plays or that it cannot:\n" << r.err;
}

}  // namespace
}  // namespace tl::desktop::test
