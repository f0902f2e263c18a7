/*
 * Turns the command line into an Options value with CLI11. The add functions bind each option to a
 * field of a local Options, or to a temporary text where the value needs converting later, and the
 * parse then runs the checks attached to single options. After that the temporaries are converted
 * and problemWith judges the combination. The caller's Options is assigned only when all of this
 * has passed; otherwise ParseResult carries the message and exit code, with run left false.
 */
#include "desktop/options.h"

#include <CLI/CLI.hpp>
#include <cmath>

#include "desktop/http_board_transport.h"
#include "engine/core/comfort_settings.h"
#include "host/local_host.h"
#include "record/player_record.h"
#include "script/script.h"

namespace tl::desktop {

namespace {

// Shared by the --log-level help and its error message, so the two name the same levels.
const char* kLogLevels = "debug, info, warn, error or off";

// CLI11's range checks let nan through (every comparison with it is false).
const CLI::Validator kFinite(
    [](const std::string& text) {
      double v = 0;
      try {
        // stod accepts "nan" and "inf" as numbers, which is why the result still has to be tested
        // below.
        v = std::stod(text);
      } catch (const std::exception&) {
        return std::string();  // the option's own conversion reports it
      }
      // An empty string is how a CLI11 check says yes; other text is the reason for refusing.
      return std::isfinite(v) ? std::string() : "must be a finite number, not \"" + text + "\"";
    },
    "");

// Errors from CLI11 and from problemWith both pass through here, so they look alike on the
// console.
std::string errorText(const std::string& what) {
  return "tidelark: " + what + "\nRun with --help for more information.";
}

// A volume is decimal digits 0..100: no signs, fractions, exponents, nan or inf.
std::string checkVolume(const std::string& text) {
  // Only the verdict counts here; the number is dropped, and applyComfortTexts parses the text
  // again after the command line is accepted.
  int volume = 0;
  return engine::parseVolume(text, &volume)
             ? std::string()
             : "must be a whole number from 0 to 100, not \"" + text + "\"";
}

// The volumes wait here as text, so that an option not given leaves the optional in Options unset
// rather than at some number.
struct ComfortTexts {
  std::string music, effects;
};

// CLI11 keeps references to the bound variables and fills them during the parse, so texts and opt
// must outlive it.
void addComfortOptions(CLI::App& app, ComfortTexts* texts, Options* opt) {
  app.add_option("--music-volume", texts->music, "Music volume 0 to 100 (kept: [ and ] keys)")
      ->type_name("N")
      ->check(checkVolume, "");
  app.add_option("--effects-volume", texts->effects, "Effects volume 0 to 100 (kept: - and = keys)")
      ->type_name("N")
      ->check(checkVolume, "");
  app.add_flag("--reduced-flash", opt->reducedFlash,
               "The ink darkens gradually and particle bursts are softer");
}

void applyComfortTexts(const ComfortTexts& texts, Options* opt) {
  // One variable serves both volumes because it is read only after a successful parse. A refused
  // text leaves the optional unset, and watchRecording then takes the volume from the settings
  // file.
  int volume = 0;
  if (engine::parseVolume(texts.music, &volume)) opt->musicVolume = volume;
  if (engine::parseVolume(texts.effects, &volume)) opt->effectsVolume = volume;
}

// How the program runs: with or without a window, scripted, for a number of frames, with the
// store's answer, autoplay and session recording.
void addRunOptions(CLI::App& app, Options* opt) {
  app.add_flag("--headless", opt->headless, "No window and no sound device (off-screen renderer)");
  app.add_flag("--no-render", opt->noRender, "With --headless: draw nothing at all (null backend)");
  app.add_option("--script", opt->script, "Drive the game from a script file ('-': standard input)")
      ->type_name("FILE");
  app.add_option("--screenshot", opt->screenshot, "Save the last frame as a PNG (with --frames)")
      ->type_name("FILE");
  // The range starts at 0, so the default of -1 cannot be typed and keeps meaning "not given".
  app.add_option(
         "--frames", opt->frames,
         "Run N frames (at most " + std::to_string(script::kMaxFramesPerCommand) + "), then exit")
      ->type_name("N")
      ->check(CLI::Range(0L, script::kMaxFramesPerCommand));
  // Kept as text: empty means not given, which lets problemWith refuse the option beside --watch,
  // while main puts "cancel" in its place.
  app.add_option("--store", opt->store,
                 "What a coin purchase does without a real store: cancel (default) or grant")
      ->type_name("MODE")
      ->check(
          [](const std::string& text) {
            LocalHost::StoreMode mode;
            return LocalHost::parseStoreMode(text, &mode)
                       ? std::string()
                       : "must be cancel or grant, not \"" + text + "\"";
          },
          "");

  app.add_flag("--autoplay", opt->autoplay,
               "The game plays itself; a click, touch or game key of yours takes over and turns "
               "it off");
  app.add_option("--board", opt->board,
                 "The online board (http://HOST:PORT): each new best is recorded and sent to it "
                 "to be replayed and ranked")
      ->type_name("URL")
      ->check([](const std::string& url) {
        return tl::desktop::HttpBoardTransport::validUrl(url)
                   ? std::string()
                   : std::string("--board needs an http:// or https:// URL without a password");
      });
  app.add_option("--record", opt->record,
                 "Write the session (seed, clock, every input at its frame) as a script that "
                 "--script replays to the same state")
      ->type_name("FILE");
  app.add_option("--watch", opt->watch,
                 "Watch a recording (as --record writes it) play back, with a bar to pause "
                 "(Space), restart (Left) and leave (Escape); the save is never touched")
      ->type_name("FILE");
  app.add_option("--output-dir", opt->outputDir,
                 "Folder below which a script's screenshots go, as new files (default: the "
                 "working folder)")
      ->type_name("DIR");
}

// Where the save and the art live, the window, the sound, the seed and the log.
void addGameOptions(CLI::App& app, Options* opt, std::optional<long>* seed, std::string* logLevel) {
  // The default shown in the help is captured at this call, so saveDir must already be filled in.
  app.add_option("--save-dir", opt->saveDir, "Folder of the save file")
      ->type_name("DIR")
      ->capture_default_str();
  app.add_option("--assets", opt->assetDir, "Folder holding image/ and sound/")->type_name("DIR");
  app.add_flag("--mute", opt->mute, "No sound");
  app.add_flag("--fullscreen", opt->fullscreen, "Start in fullscreen (F11 toggles)");
  // Both checks must pass: nan gets through the range but not through kFinite. The limits allow
  // windows from 256 x 160 to 8192 x 5120.
  app.add_option("--scale", opt->scale, "Window size factor over 1024 x 640")
      ->type_name("F")
      ->check(kFinite & CLI::Range(0.25f, 8.0f))
      ->capture_default_str();
  app.add_flag("--stretch", opt->stretch,
               "Stretch the picture over the whole window (no bars; the proportions follow it)");
  // Bound to an optional, so seed 0 stays distinct from no seed at all.
  app.add_option("--seed", *seed,
                 "Seed every run's random generator with N, 0 to " +
                     std::to_string(script::kMaxSeed) + " (replays)")
      ->type_name("N")
      ->check(CLI::Range(0L, script::kMaxSeed));
  app.add_option("--log-level", *logLevel, std::string("Console log level: ") + kLogLevels)
      ->type_name("LEVEL")
      ->check(
          [](const std::string& text) {
            engine::LogLevel level;
            return engine::parseLogLevel(text, &level)
                       ? std::string()
                       : "must be one of " + std::string(kLogLevels) + ", not \"" + text + "\"";
          },
          "")
      ->capture_default_str();
}

// Options that parse one by one but make no sense together; empty when all is well.
std::string problemWith(const Options& opt) {
  // The rules are tried in order and the first one broken is reported, so the user sees one
  // problem at a time.
  if (opt.saveDir.empty()) return "--save-dir must not be empty";
  if (!opt.screenshot.empty() && opt.noRender)
    return "--screenshot needs a renderer; drop --no-render";
  // Without a frame count or a script there is no set last frame to save.
  if (!opt.screenshot.empty() && opt.frames < 0 && opt.script.empty())
    return "--screenshot needs --frames N (or a --script)";
  // The same file under another name is caught later, by OutputPaths.
  if (!opt.record.empty() && opt.record == opt.script)
    return "--record must not overwrite its own --script";
  if (!opt.watch.empty()) {
    // A watch is the recording's alone: nothing of a session of play goes with it.
    const std::pair<bool, const char*> alone[] = {
        {!opt.script.empty(), "--script"},         {!opt.record.empty(), "--record"},
        {!opt.board.empty(), "--board"},           {opt.autoplay, "--autoplay"},
        {opt.seed.has_value(), "--seed"},          {opt.frames >= 0, "--frames"},
        {!opt.screenshot.empty(), "--screenshot"}, {!opt.store.empty(), "--store"}};
    // The first match in table order is named: with --script and --seed both given, the message
    // mentions --script. Options outside the table, such as --mute or the volumes, may accompany a
    // watch.
    for (const auto& [given, name] : alone)
      if (given) return std::string("--watch plays a recording alone; drop ") + name;
    // Leaves before the headless rule, which asks for --script or --frames, both refused above.
    return std::string();
  }
  // Only a negative count is refused, so --frames 0 satisfies this rule.
  if (opt.headless && opt.frames < 0 && opt.script.empty())
    return "--headless needs --script FILE or --frames N (nothing would end the run)";
  return std::string();
}

// False, with the help text or the error in result, when the program is not to run.
bool parseArguments(CLI::App& app, int argc, const char* const* argv, ParseResult* result) {
  // CallForHelp derives from ParseError, so its handler has to come first; in the other order
  // --help would end as an error with code 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // exitCode keeps its default of 0, which sends the help to standard output in main.
    result->message = app.help();
    return false;
  } catch (const CLI::ParseError& e) {
    result->exitCode = 2;
    result->message = errorText(e.what());
    return false;
  }
  return true;
}

}  // namespace

ParseResult parseOptions(int argc, const char* const* argv, Options* out) {
  Options opt;
  // These defaults are set before the options are added, because capture_default_str copies them
  // into the help text.
  opt.saveDir = PlayerSaveDirectory();
  std::string logLevel = "info";
  std::optional<long> seed;
  ComfortTexts comfortTexts;

  CLI::App app{"Tidelark: a one-finger undersea runner.", "tidelark"};
  addGameOptions(app, &opt, &seed, &logLevel);
  addRunOptions(app, &opt);
  addComfortOptions(app, &comfortTexts, &opt);

  app.footer(
      "A script is one command a line (see the README); frames, hold and seconds run at "
      "most " +
      std::to_string(script::kMaxFramesPerCommand) + " frames a command.");

  ParseResult result;
  if (!parseArguments(app, argc, argv, &result)) return result;

  // The result can be ignored: a level the user typed has already passed the same parser in the
  // option's check.
  engine::parseLogLevel(logLevel, &opt.logLevel);
  opt.seed = seed;
  applyComfortTexts(comfortTexts, &opt);
  // Must come before problemWith, whose headless rule reads this field: --no-render alone is then
  // refused for want of a --script or --frames.
  if (opt.noRender) opt.headless = true;
  const std::string problem = problemWith(opt);
  if (!problem.empty()) {
    result.exitCode = 2;
    result.message = errorText(problem);
    return result;
  }
  // Set last, so each earlier return leaves run false and *out as the caller had it.
  result.run = true;
  *out = opt;
  return result;
}

}  // namespace tl::desktop
