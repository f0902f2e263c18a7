/*
 * Keeps the comfort settings in one small text file, going through the engine's file layer and its
 * parse and serialize functions. A load that fails at any step still returns usable settings,
 * while a failed save is reported to the caller through the result.
 */
#include "desktop/settings_file.h"

#include <cstdint>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace tl::desktop {

namespace {

// Far more than three short lines; a bigger file is not ours.
constexpr size_t kMaxSettingsBytes = 4096;

}  // namespace

std::string settingsFilePath(const std::string& saveDir) {
  return saveDir + "/settings.ini";
}

engine::ComfortSettings loadSettingsFile(const std::string& saveDir) {
  const std::string path = settingsFilePath(saveDir);
  engine::FileIO& io = engine::fileIO();
  engine::ComfortSettings settings;
  // A missing file is normal before the first save, so it is logged as Info and not as damage.
  if (!io.exists(path)) {
    engine::logAt(engine::LogLevel::Info, "settings: no %s yet; using the defaults", path.c_str());
    return settings;
  }
  std::vector<uint8_t> bytes;
  // This reason stands when the read itself fails; the parser is handed the string to give its
  // own.
  std::string why = "unreadable or too large";
  if (io.readFileUpTo(path, &bytes, kMaxSettingsBytes) &&
      engine::parseComfortSettings(std::string(bytes.begin(), bytes.end()), &settings, &why))
    return settings;
  engine::logAt(engine::LogLevel::Warn, "settings: %s is damaged (%s); using the defaults",
                path.c_str(), why.c_str());
  // A new object, so that nothing a failed parse may have written into settings reaches the
  // caller.
  return engine::ComfortSettings{};
}

bool saveSettingsFile(const std::string& saveDir, const engine::ComfortSettings& settings) {
  const std::string path = settingsFilePath(saveDir);
  if (engine::replaceFile(engine::fileIO(), saveDir, path,
                          engine::serializeComfortSettings(settings)))
    return true;
  engine::logAt(engine::LogLevel::Warn, "settings: could not write %s; kept for this session",
                path.c_str());
  return false;
}

}  // namespace tl::desktop
