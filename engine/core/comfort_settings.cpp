/*
 * Converts the settings to and from text and holds the one copy in force. Parsing cuts the text
 * into lines, splits each at its first equals sign and hands key and value to a helper that checks
 * them and fills a local settings object. That object reaches the caller after the last line has
 * passed, so a failure leaves the caller's settings alone. Parsing does not put anything in force:
 * that takes a separate call to the setter.
 */
#include "engine/core/comfort_settings.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "engine/core/decimal.h"

namespace tl::engine {

namespace {

constexpr const char* kMusicKey = "music_volume";
constexpr const char* kEffectsKey = "effects_volume";
constexpr const char* kReducedFlashKey = "reduced_flash";

ComfortSettings gSettings;

// Returns false so a caller can report and leave in one statement; why may be null.
bool fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

std::string trimmed(const std::string& s) {
  const char* space = " \t\r";
  size_t first = s.find_first_not_of(space);
  if (first == std::string::npos) return "";
  // For "  a b \r" the first kept index is 2 and the last is 4, so 3 characters remain: "a b".
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// One "key=value" line into settings; seen guards against a key given twice.
bool applyLine(const std::string& key, const std::string& value, ComfortSettings* settings,
               std::string* seen, std::string* why) {
  // The bars on both sides make the search match whole keys, not a key that is part of a longer
  // one.
  if (seen->find("|" + key + "|") != std::string::npos) return fail(why, key + " given twice");
  *seen += "|" + key + "|";
  if (key == kMusicKey || key == kEffectsKey) {
    int volume = 0;
    if (!parseVolume(value, &volume))
      return fail(why, key + " must be 0 to 100, not \"" + value + "\"");
    (key == kMusicKey ? settings->musicVolume : settings->effectsVolume) = volume;
    return true;
  }
  if (key == kReducedFlashKey) {
    if (value != "0" && value != "1")
      return fail(why, key + " must be 0 or 1, not \"" + value + "\"");
    settings->reducedFlash = value == "1";
    return true;
  }
  return fail(why, "unknown key \"" + key + "\"");
}

}  // namespace

bool parseVolume(const std::string& text, int* out) {
  int64_t value = 0;
  // The limit test turns down numbers such as 101; out is written after both tests pass.
  if (!parseDigits(text.data(), text.size(), 3, &value) || value > ComfortSettings::kMaxVolume)
    return false;
  *out = static_cast<int>(value);
  return true;
}

int stepVolume(int volume, int delta) {
  // 95 moved by 10 gives 100, and 5 moved by -10 gives 0.
  return std::clamp(volume + delta, ComfortSettings::kMinVolume, ComfortSettings::kMaxVolume);
}

std::string serializeComfortSettings(const ComfortSettings& s) {
  std::ostringstream out;
  out << kMusicKey << '=' << s.musicVolume << '\n'
      << kEffectsKey << '=' << s.effectsVolume << '\n'
      << kReducedFlashKey << '=' << (s.reducedFlash ? 1 : 0) << '\n';
  return out.str();
}

bool parseComfortSettings(const std::string& text, ComfortSettings* out, std::string* why) {
  if (text.find('\0') != std::string::npos) return fail(why, "not a text file");
  // Starts from the defaults, so a key left out gets its default and not the value *out held
  // before.
  ComfortSettings parsed;
  std::string seen;
  std::istringstream lines(text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Blank and comment lines count too, so the number in a message matches the line in the file.
    ++number;
    // Trimming also drops the carriage return of files with CRLF line ends.
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    std::string where = "line " + std::to_string(number) + ": ";
    if (eq == std::string::npos) return fail(why, where + "not key=value");
    std::string problem;
    // Both halves are trimmed, so "music_volume = 50" is accepted.
    if (!applyLine(trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)), &parsed, &seen,
                   &problem))
      return fail(why, where + problem);
  }
  *out = parsed;
  return true;
}

const ComfortSettings& comfortSettings() {
  return gSettings;
}

void setComfortSettings(const ComfortSettings& settings) {
  // Overwrites the object in place, so references obtained from comfortSettings() see the new
  // values.
  gSettings = settings;
}

}  // namespace tl::engine
