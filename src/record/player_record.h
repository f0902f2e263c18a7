// The player record: process-wide globals, loaded once at start-up and written at save points.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/key_value_store.h"

namespace tl {

// Persisted (key in the store in the comment).
extern int g_coinCount;                  // "COIN"
extern int g_highscore;                  // "HIGHSCORE"
extern int g_shellCount;                 // "SHELL"
extern bool g_sfx;                       // "SFX"
extern bool g_fx;                        // "FX"
extern bool g_firstGift;                 // "FIRSTGIFT"
extern int g_totalDistance;              // "TOTALDISTANCE"
extern int g_level;                      // "LEVEL"
extern int g_exp;                        // "EXP"
extern bool g_achievement900Shells;      // "ACHIEVEMENT900SHELLS"
extern bool g_achievement300Highscore;   // "ACHIEVEMENT300HIGHSCORE"
extern int g_achievementBuy50Items;      // "ACHIEVEMENTBUY50ITEMS"
extern bool g_achievement600Highscore;   // "ACHIEVEMENT600HIGHSCORE"
extern bool g_achievement1000Highscore;  // "ACHIEVEMENT1000HIGHSCORE"
extern int g_lastUnlockStageNumber;      // "LASTUNLOCKSTAGE"
extern int g_heartCount;                 // "HEARTCOUNT"
extern uint32_t g_heartRestoreTime;      // "HEARTRESTORETIME_HI" / "HEARTRESTORETIME_LO"

// Never persisted.
extern int g_iStageNumber;
extern int g_currentPage;
extern int g_SceneIndex;
extern void* g_CurrentScene;  // a SceneGame (index 2) or a SceneStageSelect (index 1)

/// The most coins or shells the record holds.
constexpr int kWalletMax = 999999999;

/// One persisted global and its key, in the record's load and save order. The heart restore
/// time is one entry of kind Time (stored under two keys). Used by LoadPlayerRecord,
/// SavePlayerRecord and by tools that show or set the record by key name.
struct RecordField {
  enum class Kind { Integer, Boolean, Time };
  const char* key;  // "COIN"...; "HEARTRESTORETIME" for the Time entry
  Kind kind;
  void* global;         // int*, bool* or uint32_t*
  int loadDefault = 0;  // used when the key is missing (a flag: 0 or 1)
  // Integers only: a loaded value outside these is mended to the nearer end, with a log line,
  // since it would lock stages or break the wallet's invariant.
  int minValue = INT_MIN;
  int maxValue = INT_MAX;
};
const std::vector<RecordField>& PlayerRecordFields();

/// The names the player record is kept under: header line, file and folder.
engine::KeyValueStore::Config PlayerStoreConfig();
/// The store that holds the player record (the engine's main store, under those names).
engine::KeyValueStore& PlayerStore();
/// The lock file in the save folder that makes one copy of the game its only writer.
constexpr const char* kSaveLockFileName = "save.lock";
/// The per-user folder of the save when none is given.
std::string PlayerSaveDirectory();

/// Reads every key from the store (missing keys take their load defaults, values out of their
/// range the nearer end of it).
void LoadPlayerRecord();
/// Writes every persisted global to the store; flushes to disk when flush is true.
void SavePlayerRecord(bool flush);
/// A paid coin pack whose scene is gone: credits up to the wallet's limit and saves at once.
void CreditPurchasedCoins(int coins);
/// Static start values of every global (tests, and a fresh process).
void ResetPlayerRecordToStaticStart();

}  // namespace tl
