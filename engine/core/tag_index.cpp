// Tag index: linear probing with backward-shift deletion, so erasing leaves no tombstones and
// lookups stay short however often tags come and go.
#include "engine/core/tag_index.h"

namespace tl::engine {

namespace {
constexpr size_t kFirstCapacity = 8;
}  // namespace

void TagIndex::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.resize(old.empty() ? kFirstCapacity : old.size() * 2);
  const size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (!s.used) continue;
    size_t i = home(s.tag);
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

TagIndex::Run& TagIndex::findOrAdd(int tag) {
  if (Run* r = find(tag)) return *r;
  // At most half full keeps probe runs short.
  if ((used_ + 1) * 2 > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  size_t i = home(tag);
  while (slots_[i].used) i = (i + 1) & mask;
  slots_[i].used = true;
  slots_[i].tag = tag;
  slots_[i].run = Run();
  ++used_;
  return slots_[i].run;
}

void TagIndex::erase(int tag) {
  size_t hole = slotOf(tag);
  if (hole >= slots_.size()) return;
  const size_t mask = slots_.size() - 1;
  slots_[hole].used = false;
  --used_;
  // Pull later entries of the probe run back over the hole unless their home lies after it.
  for (size_t j = (hole + 1) & mask; slots_[j].used; j = (j + 1) & mask) {
    size_t h = home(slots_[j].tag);
    bool stays = hole <= j ? (hole < h && h <= j) : (hole < h || h <= j);
    if (stays) continue;
    slots_[hole] = slots_[j];
    slots_[j].used = false;
    hole = j;
  }
}

void TagIndex::clear() {
  for (Slot& s : slots_) s.used = false;
  used_ = 0;
}

}  // namespace tl::engine
