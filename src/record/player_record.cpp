// The player record: its globals, their keys, and the one place that reads and writes them.
#include "record/player_record.h"

#include <algorithm>

#include "engine/core/log.h"

namespace tl {

// The values from here to g_heartRestoreTime each have a row in PlayerRecordFields(), through
// which they are loaded and saved. Until LoadPlayerRecord() runs they hold these starting values.
int g_coinCount = 0;
int g_highscore = 0;
int g_shellCount = 0;
bool g_sfx = true;
bool g_fx = true;
bool g_firstGift = false;
int g_totalDistance = 0;
int g_level = 1;
int g_exp = 0;
bool g_achievement900Shells = false;
bool g_achievement300Highscore = false;
int g_achievementBuy50Items = 0;
bool g_achievement600Highscore = false;
bool g_achievement1000Highscore = false;
int g_lastUnlockStageNumber = 1;
// Starts at 0, but a record without HEARTCOUNT loads as 30.
int g_heartCount = 0;
uint32_t g_heartRestoreTime = 0;

// The four values from here on have no row in the field table, so they are not part of the saved
// record.
int g_iStageNumber = 0;
int g_currentPage = 1;
int g_SceneIndex = 0;
void* g_CurrentScene = nullptr;

namespace {

// The restore time is split with 2^32 - 1 rather than 2^32: every value but 4294967295 lands in
// LO alone, and 4294967295 becomes HI 1 / LO 0. Records already saved that way must keep loading.
constexpr uint32_t kHeartTimeDivisor = 4294967295u;
// The restore time is stored under these two keys; loading and saving do not use the key in its
// table row.
constexpr const char* kHeartTimeHiKey = "HEARTRESTORETIME_HI";
constexpr const char* kHeartTimeLoKey = "HEARTRESTORETIME_LO";
// Upper limit for LASTUNLOCKSTAGE: a stored 120 loads as 96.
constexpr int kLastStage = 96;

// The stored value brought into the field's range; a mended value is logged.
int loadInteger(const engine::KeyValueStore& store, const RecordField& f) {
  // A missing key yields the row's loadDefault, which then passes through the same range check. A
  // stored LEVEL of 0, for example, becomes 1.
  const int stored = store.getIntegerForKey(f.key, f.loadDefault);
  const int value = stored < f.minValue ? f.minValue : stored > f.maxValue ? f.maxValue : stored;
  if (value != stored)
    engine::logAt(engine::LogLevel::Warn, "record: %s %d out of range, using %d", f.key, stored,
                  value);
  return value;
}

}  // namespace

engine::KeyValueStore::Config PlayerStoreConfig() {
  engine::KeyValueStore::Config c;
  c.formatName = "tidelark-record";
  c.fileName = "player.rec";
  c.folderName = "tidelark";
  c.folderEnv = "TIDELARK_SAVE_DIR";
  c.logPrefix = "record";
  return c;
}

engine::KeyValueStore& PlayerStore() {
  engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
  // The static's initializer configures the shared store once, on the first call. Reach the store
  // through this function, so that its names are set before it is read or written.
  static const bool configured = (store.configure(PlayerStoreConfig()), true);
  (void)configured;
  return store;
}

std::string PlayerSaveDirectory() {
  const engine::KeyValueStore::Config c = PlayerStoreConfig();
  return engine::defaultSaveDirectory(c.folderName, c.folderEnv);
}

const std::vector<RecordField>& PlayerRecordFields() {
  using K = RecordField::Kind;
  // Each row gives key, kind, global, load default, minimum and maximum; what a row leaves out
  // takes the struct's own defaults. The kind must match the real type of the global, because
  // loading and saving cast the untyped pointer by it. Changing a key makes existing records load
  // that field's default.
  static const std::vector<RecordField> fields = {
      {"COIN", K::Integer, &g_coinCount, 0, 0, kWalletMax},
      {"HIGHSCORE", K::Integer, &g_highscore, 0, 0},
      {"SHELL", K::Integer, &g_shellCount, 0, 0, kWalletMax},
      {"SFX", K::Boolean, &g_sfx, 1},
      {"FX", K::Boolean, &g_fx, 1},
      {"FIRSTGIFT", K::Boolean, &g_firstGift, 0},
      {"TOTALDISTANCE", K::Integer, &g_totalDistance, 0, 0},
      {"LEVEL", K::Integer, &g_level, 1, 1},
      {"EXP", K::Integer, &g_exp, 0, 0},
      {"ACHIEVEMENT900SHELLS", K::Boolean, &g_achievement900Shells, 0},
      {"ACHIEVEMENT300HIGHSCORE", K::Boolean, &g_achievement300Highscore, 0},
      {"ACHIEVEMENTBUY50ITEMS", K::Integer, &g_achievementBuy50Items, 0, 0},
      {"ACHIEVEMENT600HIGHSCORE", K::Boolean, &g_achievement600Highscore, 0},
      {"ACHIEVEMENT1000HIGHSCORE", K::Boolean, &g_achievement1000Highscore, 0},
      {"LASTUNLOCKSTAGE", K::Integer, &g_lastUnlockStageNumber, 1, 1, kLastStage},
      {"HEARTCOUNT", K::Integer, &g_heartCount, 30, 0},
      {"HEARTRESTORETIME", K::Time, &g_heartRestoreTime, 0},
  };
  return fields;
}

void LoadPlayerRecord() {
  const engine::KeyValueStore& store = PlayerStore();
  for (const RecordField& f : PlayerRecordFields()) {
    switch (f.kind) {
      case RecordField::Kind::Integer:
        *static_cast<int*>(f.global) = loadInteger(store, f);
        break;
      case RecordField::Kind::Boolean:
        *static_cast<bool*>(f.global) = store.getBoolForKey(f.key, f.loadDefault != 0);
        break;
      case RecordField::Kind::Time: {
        // The casts undo the signed storage: a LO of -1294967296 becomes 3000000000 again. For HI
        // 1 and LO 0, the unsigned subtraction below wraps to 4294967295.
        const uint32_t hi = static_cast<uint32_t>(store.getIntegerForKey(kHeartTimeHiKey, 0));
        const uint32_t lo = static_cast<uint32_t>(store.getIntegerForKey(kHeartTimeLoKey, 0));
        // HI x (2^32 - 1) + LO taken modulo 2^32.
        *static_cast<uint32_t*>(f.global) = lo - hi;
        break;
      }
    }
  }
}

// Ignores zero and negative amounts without saving. The sum is made in long long so that it cannot
// overflow before it is capped at kWalletMax, and the whole record is flushed at once, so the
// purchase does not wait for a later save.
void CreditPurchasedCoins(int coins) {
  if (coins <= 0) return;
  g_coinCount = static_cast<int>(
      std::min<long long>(static_cast<long long>(g_coinCount) + coins, kWalletMax));
  SavePlayerRecord(true);
}

// Copies every listed global into the store. With flush false, flush() is not called and writing
// the file is left to a later flush.
void SavePlayerRecord(bool flush) {
  engine::KeyValueStore& store = PlayerStore();
  for (const RecordField& f : PlayerRecordFields()) {
    switch (f.kind) {
      case RecordField::Kind::Integer:
        store.setIntegerForKey(f.key, *static_cast<const int*>(f.global));
        break;
      case RecordField::Kind::Boolean:
        store.setBoolForKey(f.key, *static_cast<const bool*>(f.global));
        break;
      case RecordField::Kind::Time: {
        const uint32_t t = *static_cast<const uint32_t*>(f.global);
        // The quotient is 1 only for 4294967295 and 0 for every smaller time. The remainder can
        // exceed the signed range, so 3000000000 is stored as -1294967296, which loading turns
        // back.
        store.setIntegerForKey(kHeartTimeHiKey, static_cast<int32_t>(t / kHeartTimeDivisor));
        store.setIntegerForKey(kHeartTimeLoKey, static_cast<int32_t>(t % kHeartTimeDivisor));
        break;
      }
    }
  }
  if (flush) store.flush();
}

// Repeats the initial values of the globals above, so a new global or a changed start value needs
// its line here too. Only memory changes: the store keeps its contents until the next
// SavePlayerRecord(), which would write these values over them. The heart count returns to 0, not
// to the load default of 30.
void ResetPlayerRecordToStaticStart() {
  g_coinCount = 0;
  g_highscore = 0;
  g_shellCount = 0;
  g_sfx = true;
  g_fx = true;
  g_firstGift = false;
  g_totalDistance = 0;
  g_level = 1;
  g_exp = 0;
  g_achievement900Shells = false;
  g_achievement300Highscore = false;
  g_achievementBuy50Items = 0;
  g_achievement600Highscore = false;
  g_achievement1000Highscore = false;
  g_lastUnlockStageNumber = 1;
  g_heartCount = 0;
  g_heartRestoreTime = 0;
  g_iStageNumber = 0;
  g_currentPage = 1;
  g_SceneIndex = 0;
  g_CurrentScene = nullptr;
}

}  // namespace tl
