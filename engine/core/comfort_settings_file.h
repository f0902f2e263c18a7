// The comfort settings file, "settings.ini" beside the save (never in the player record): the
// desktop keeps it in the save folder, the page in its stored save folder.
#pragma once

#include <string>

#include "engine/core/comfort_settings.h"

namespace tl::engine {

/// Full path of the settings file in the save folder.
std::string settingsFilePath(const std::string& saveDir);
/// The settings from the file; defaults (and one log line) when it is missing or damaged.
ComfortSettings loadSettingsFile(const std::string& saveDir);
/// Writes the settings crash-safely; false (logged, the old file intact) when it cannot.
bool saveSettingsFile(const std::string& saveDir, const ComfortSettings& settings);

}  // namespace tl::engine
