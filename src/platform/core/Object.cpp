/*
 * Hands out table slots to objects and takes them back through a free list linked inside the
 * slots; index 0 ends that list because slot 0 is never given out.
 */
#include "platform/core/Object.h"

namespace sortie {

ObjectTable& ObjectTable::Instance() {
    static ObjectTable table;
    return table;
}

ObjectId ObjectTable::Register(Object* object) {
    uint32_t index;
    if (freeHead_ != 0) {
        index = freeHead_;
        freeHead_ = slots_[index].nextFree;
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.object = object;
    s.nextFree = 0;
    ++live_;
    return {index, s.generation};
}

void ObjectTable::Unregister(ObjectId id) {
    if (id.index == 0 || id.index >= slots_.size()) return;
    Slot& s = slots_[id.index];
    // A stale id must not free the slot's new owner.
    if (s.generation != id.generation) return;
    s.object = nullptr;
    ++s.generation;
    // Generation 0 belongs to default ids, so wrap-around skips it.
    if (s.generation == 0) s.generation = 1;
    s.nextFree = freeHead_;
    freeHead_ = id.index;
    --live_;
}

}  // namespace sortie
