// The desktop's comfort settings file, "settings.ini" beside the save (never in the player record).
#pragma once

#include <string>

#include "engine/core/comfort_settings.h"

namespace tl::desktop {

/// Full path of the settings file in the save folder.
std::string settingsFilePath(const std::string& saveDir);
/// The settings from the file; defaults (and one log line) when it is missing or damaged.
engine::ComfortSettings loadSettingsFile(const std::string& saveDir);
/// Writes the settings crash-safely; false (logged, the old file intact) when it cannot.
bool saveSettingsFile(const std::string& saveDir, const engine::ComfortSettings& settings);

}  // namespace tl::desktop
