// Drives the headless game with an arbitrary sequence of input events: touches anywhere, the
// back key, background and foreground, host callbacks, clock jumps and frames. Any crash,
// leak or sanitizer report is a bug; every input that found one becomes a test.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "app/game_app.h"
#include "engine/backends/null/null_backend.h"
#include "engine/core/engine.h"
#include "host/host_bridge.h"
#include "record/player_record.h"

namespace {

// Built once and kept for the whole process, because the director and the audio engine are given
// the addresses of its backends.
struct World {
  tl::engine::NullRenderBackend renderer;
  tl::engine::NullAudioBackend audio;
  World() {
    char tmpl[] = "/tmp/tidelark-fuzz-XXXXXX";
    // mkdtemp fills in the X's of the writable array and returns null on failure, in which case
    // the records go straight under /tmp.
    const char* dir = mkdtemp(tmpl);
    tl::engine::setLogToStderr(false);
    tl::engine::setAssetRoot(TIDELARK_ASSET_DIR);
    tl::PlayerStore().setDirectory(dir ? dir : "/tmp");
    tl::engine::Director::getInstance()->setRenderBackend(&renderer);
    tl::engine::AudioEngine::getInstance().setBackend(&audio);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  auto* director = tl::engine::Director::getInstance();
  director->reset();
  // Each input starts from the same clock and a cleared record, so a failing input replays alike
  // whatever ran before it.
  tl::engine::setWallTime(1700000000);
  tl::PlayerStore().clearMemory();
  tl::ResetPlayerRecordToStaticStart();
  auto app = std::make_unique<tl::GameApp>();
  app->applicationDidFinishLaunching();
  // Mirrors the finger's state so that touches stay paired: a second press or a release without a
  // press is dropped.
  bool down = false;
  // An event takes three bytes, and one or two left over are ignored. The frame limit is tested
  // between events, so the last one may run past it.
  for (size_t i = 0; i + 2 < size && director->getTotalFrames() < 20000; i += 3) {
    const uint8_t op = data[i] % 12;
    const float x = float(data[i + 1]) * 1024.0f / 255.0f;
    const float y = float(data[i + 2]) * 640.0f / 255.0f;
    switch (op) {
      case 0:
        if (!down) director->pushTouchBegan(0, {x, y});
        down = true;
        break;
      case 1:
        if (down) director->pushTouchEnded(0, {x, y});
        down = false;
        break;
      case 2:
        director->pushKeyReleased(tl::engine::KeyCode::Back);
        break;
      case 3:
        app->applicationDidEnterBackground();
        break;
      case 4:
        app->applicationWillEnterForeground();
        break;
      case 5:
        tl::nativeCompleteInAppPurchaseCoin1();
        break;
      case 6:
        tl::nativeCancelInAppPurchase();
        break;
      case 7:
        tl::engine::advanceWallTime(double(data[i + 1]) * 60.0);
        break;
      case 8:
        tl::nativeCompleteInAppPurchaseCoin3();
        break;
      // Operations 9 to 11 let time pass, 1 to 64 ticks at a go: a second byte of 70 gives 7.
      default:
        for (int f = 0; f < 1 + data[i + 1] % 64; ++f) {
          director->tick();
          tl::engine::advanceWallTime(1.0 / 60);
        }
        break;
    }
    if (tl::g_coinCount < 0 || tl::g_coinCount > 999999999 || tl::g_heartCount < 0) std::abort();
  }
  director->reset();
  return 0;
}
