// tidelark-replay: plays a recording on the null backend to verify it, for the board server.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "replay/replay.h"
#include "script/script.h"

namespace {

// This text is the contract for whoever parses the result line or the exit status, so it has to
// move together with main, resultLine and the reasons given to refusals. The default shown for
// --max-bytes is typed by hand: 16777216 is the 16 << 20 of ReplayOptions::maxBytes.
constexpr const char* kUsage =
    R"(Usage: tidelark-replay [OPTIONS] FILE

Plays the recording FILE (as `tidelark --record` writes it) the way `tidelark --script` would,
headless, on the null backend, in a save folder of its own, and checks every `expect` line.
The last line on standard output is the result:

  result ok score=N frames=F version=V     exit status 0
  result refused reason=TEXT               exit status 1

N is the best score a run of the recording reached, F the frames it played, V the game version
it names. TEXT is one of:
  malformed   unreadable, or a line that is not the script language (details on stderr)
  version     no `version` line first, or another version of the game than this one
  start       a `set` line with a value the player record cannot hold
  rules       a line no play produces: the start set after the first frame, a store purchase
  incomplete  it does not end with the checks of its final state (`expect frame == F`)
  length      longer than --max-frames
  size        larger than --max-bytes
  expect      an `expect` line does not hold
  replay      another line failed while playing
  internal    the replayer itself could not work (a folder or file it could not make)
Exit status 2: the command line was wrong.

Options:
  --hash-log FILE    write "FRAME HASH" after every frame: the run's state (frame, scene,
                     record, globals, scene fields, every node) at full precision, 64-bit hex
  --dump-log FILE    write the recording's dumps there, one JSON object a line
  --save-dir DIR     play in DIR instead of a fresh folder that is removed afterwards
  --asset-dir DIR    the art (default: assets/ beside the program, else ./assets)
  --max-frames N     refuse a recording that plays more than N frames (default: no limit)
  --max-bytes N      refuse a recording larger than N bytes (default: 16777216)
  --version          print the game version and exit
  --help             this text
)";

// Parses a whole decimal argument of at least min; *out is written only on success.
bool number(const char* text, long long min, long long* out) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  // Four ways to fail: out of range for long long (strtoll only ever sets errno, hence the reset
  // before it), no digits at all, text after the digits as in "10x", or a value below min.
  if (errno != 0 || end == text || *end != '\0' || v < min) return false;
  *out = v;
  return true;
}

// Returns the exit status so that main can report and leave in one statement; 2 keeps a wrong
// command line apart from a refused recording, which is 1.
int usageError(const std::string& message) {
  std::cerr << "tidelark-replay: " << message << "\n(see tidelark-replay --help)" << std::endl;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tl::replay::ReplayOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << tl::script::kGameVersion << std::endl;
      return 0;
    }
    if (arg == "--hash-log" || arg == "--dump-log" || arg == "--save-dir" || arg == "--asset-dir") {
      // An empty path is turned away here because an empty string in ReplayOptions means the
      // option was not given.
      if (!hasValue || !*argv[i + 1]) return usageError(arg + " needs a path");
      std::string& target = arg == "--hash-log"   ? o.hashLog
                            : arg == "--dump-log" ? o.dumpLog
                            : arg == "--save-dir" ? o.saveDir
                                                  : o.assetDir;
      target = argv[++i];
    } else if (arg == "--max-frames" || arg == "--max-bytes") {
      long long v = 0;
      // With a minimum of 1, "--max-frames 0" is an error although 0 means no limit inside
      // ReplayOptions; leaving the option out is how to get that.
      if (!hasValue || !number(argv[i + 1], 1, &v)) return usageError(arg + " needs a number > 0");
      if (arg == "--max-frames")
        o.maxFrames = v;
      else
        o.maxBytes = size_t(v);
      // Steps over the value, which would otherwise be read as the recording's name on the next
      // turn.
      ++i;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not come here and is taken as a file name.
      return usageError("unknown option " + arg);
    } else if (o.file.empty()) {
      o.file = arg;
    } else {
      return usageError("one recording at a time");
    }
  }
  if (o.file.empty()) return usageError("which recording? give FILE");
  const tl::replay::ReplayOutcome outcome = tl::replay::replayRecording(o);
  if (!outcome.accepted)
    std::cerr << "tidelark-replay: refused (" << outcome.refusal.reason
              << "): " << outcome.refusal.detail << std::endl;
  // Printed for both outcomes and after the details on stderr.
  std::cout << tl::replay::resultLine(outcome) << std::endl;
  return outcome.accepted ? 0 : 1;
}
