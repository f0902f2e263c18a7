// Command-line options of the desktop program.
#pragma once

#include <optional>
#include <string>

#include "engine/core/log.h"

namespace tl::desktop {

struct Options {
  std::string saveDir;   ///< folder of the save file
  std::string assetDir;  ///< folder holding image/ and sound/
  bool mute = false;
  bool fullscreen = false;
  float scale = 1.0f;    ///< window size factor over 1024 x 640
  bool stretch = false;  ///< stretch the picture over the whole window instead of adding bars
  std::optional<long> seed;
  engine::LogLevel logLevel = engine::LogLevel::Info;
  bool headless = false;  ///< no window, no sound device (also set by noRender)
  bool noRender = false;  ///< the null backend instead of the SDL software renderer
  std::string script;     ///< script file, "-" for standard input, empty for none
  std::string screenshot;
  int frames = -1;                   ///< frames to run before exiting (-1: until the window closes)
  std::string store;                 ///< behaviour of the desktop purchase store
  bool autoplay = false;             ///< the game plays itself until the player takes over
  std::string record;                ///< file to write the session into as a replayable script
  std::string watch;                 ///< a recording to watch instead of playing; empty: play
  std::string board;                 ///< the online board's URL; empty plays offline
  std::string outputDir;             ///< where a script's screenshots may go (empty: here)
  std::optional<int> musicVolume;    ///< 0..100 for this session, over the settings file
  std::optional<int> effectsVolume;  ///< 0..100 for this session, over the settings file
  bool reducedFlash = false;         ///< reduced flashing for this session
};

struct ParseResult {
  bool run = false;     ///< go on and start the game
  int exitCode = 0;     ///< when not running: 0 after --help, 2 after an error
  std::string message;  ///< help text or the error, for the console
};

/// Parses the command line into options. Defaults: the per-user save folder, assets next to
/// the program (or the build's asset folder), info logging.
ParseResult parseOptions(int argc, const char* const* argv, Options* out);

}  // namespace tl::desktop
