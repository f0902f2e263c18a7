/*
 * Draws a frame by announcing textures the page has not met, packing the list and passing it over
 * in a single call. The constructor sends the record layout first, since the page needs it to read
 * the records.
 */
#include "engine/backends/web/web_render_backend.h"

#include "engine/backends/web/draw_packing.h"
#include "engine/backends/web/web_calls.h"
#include "engine/core/label.h"
#include "engine/core/texture_cache.h"

namespace tl::engine {

WebRenderBackend::WebRenderBackend(Size design) : design_(design) {
  tlweb_record_layout(packedRecordLayout().c_str());
}

// The page keeps its decoded images by asset path; it learns each texture id's path once.
void WebRenderBackend::bindNewTextures(const DrawList& list) {
  for (const DrawItem& item : list.items) {
    if (item.textureId == 0 || bound_.count(item.textureId)) continue;
    // Marked before the cache lookup, so an id the cache does not know is not looked up again on
    // later frames.
    bound_.insert(item.textureId);
    if (const Texture* texture = TextureCache::getInstance().byId(item.textureId))
      tlweb_bind_texture(item.textureId, texture->path.c_str());
  }
}

void WebRenderBackend::render(const DrawList& list) {
  bindNewTextures(list);
  // The member buffers are refilled each frame, which lets their memory be reused.
  packDrawList(list, design_.height, &records_, &texts_);
  tlweb_draw(records_.data(), int(list.items.size()), texts_.data(), int(texts_.size()),
             list.clear.r, list.clear.g, list.clear.b);
}

bool WebRenderBackend::snapshot(const std::string& name) {
  return tlweb_canvas_snapshot(name.c_str()) != 0;
}

}  // namespace tl::engine
