// The player's comfort settings kept by the platform, beside the save but never in the player
// record: music and effects volumes and reduced flashing. They change how the game sounds and
// looks, never its rules. Each platform stores the text form in its own place.
#pragma once

#include <string>

namespace tl::engine {

struct ComfortSettings {
  static constexpr int kMinVolume = 0;
  static constexpr int kMaxVolume = 100;
  static constexpr int kVolumeStep = 10;  ///< one press of a volume key

  int musicVolume = kMaxVolume;    ///< 0..100, over the game's own sound switch
  int effectsVolume = kMaxVolume;  ///< 0..100, over the game's own sound switch
  bool reducedFlash = false;       ///< the ink darkens gradually; particle bursts are softer

  bool operator==(const ComfortSettings& o) const {
    return musicVolume == o.musicVolume && effectsVolume == o.effectsVolume &&
           reducedFlash == o.reducedFlash;
  }
  bool operator!=(const ComfortSettings& o) const { return !(*this == o); }
};

/// A volume written as plain decimal digits, 0..100; false (out untouched) for anything else.
bool parseVolume(const std::string& text, int* out);
/// A volume moved by delta and kept within 0..100.
int stepVolume(int volume, int delta);

/// The text form: one "key=value" line each for music_volume, effects_volume, reduced_flash.
std::string serializeComfortSettings(const ComfortSettings& settings);
/// Parses the text form; false (out untouched, *why says what) when any line is damaged, a key
/// is unknown or repeated, or a value is out of range. Keys left out keep their defaults.
bool parseComfortSettings(const std::string& text, ComfortSettings* out, std::string* why);

/// The settings in force for this process (defaults until the platform sets them).
const ComfortSettings& comfortSettings();
void setComfortSettings(const ComfortSettings& settings);

}  // namespace tl::engine
