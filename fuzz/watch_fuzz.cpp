// Feeds arbitrary bytes to a watch as a recording. Whatever they are, the watch refuses them
// with words for the player, or plays them under its bar, restarts and leaves; nothing crashes
// and nothing is written but the watch's own scratch save.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/backends/null/null_backend.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "session/device.h"
#include "session/watch.h"

namespace {

// Frames played of each input: enough for the corpus's short run to end.
constexpr int kFrames = 200;

class QuietDevice : public tl::session::Device {
 public:
  bool pollEvents(bool) override { return true; }
  bool showsFrames() const override { return false; }
  bool prepareScreenshot(const std::string&, std::string*) override { return false; }
  bool saveScreenshot(const std::string&, std::string*) override { return false; }
  void setTitle(const std::string&) override {}
};

struct World {
  QuietDevice device;
  tl::engine::NullRenderBackend render;
  World() {
    tl::engine::setLogToStderr(false);
    tl::engine::setLogLevel(tl::engine::LogLevel::Off);
    tl::engine::setAssetRoot(TIDELARK_ASSET_DIR);
  }
  void attach(tl::session::Session& s) {
    auto* director = tl::engine::Director::getInstance();
    if (!director->getView()) director->setView(std::make_unique<tl::engine::View>("Tidelark"));
    director->getView()->setFrameSize(1024, 640);
    s.loadComfort();
    s.useBackends(&render, nullptr);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  tl::session::Watch watch(world.device, [](tl::session::Session& s) { world.attach(s); });
  watch.open(std::string(reinterpret_cast<const char*>(data), size), "fuzz input");
  if (watch.refused() && watch.problem().empty()) std::abort();
  for (int i = 0; i < kFrames; ++i) {
    watch.beforeFrames();
    watch.session().playTick();
  }
  if (!watch.refused() && !watch.ended() && watch.totalFrames() > 0 && watch.frame() == 0)
    std::abort();  // a recording it took and never played
  tl::engine::DrawList list;
  watch.paint(list);
  if (list.items.empty()) std::abort();  // the bar is always there
  watch.session().pageKey(false);
  watch.beforeFrames();
  if (!watch.refused() && watch.frame() != 0) std::abort();  // a restart that did not begin again
  watch.session().backKey(true);
  watch.session().backKey(false);
  if (!watch.left()) std::abort();
  tl::engine::Director::getInstance()->reset();
  return 0;
}
