/*
 * Tracks which items belong on the map and turns their world positions into marks around a centre
 * object. Items enter and leave a shared MinimapItems list as they are enabled, disabled or
 * destroyed, and the game hears of their first appearance and their removal through the hooks.
 * Refresh rebuilds the marks from that list, and MarkOf looks up one item in the latest result.
 */
#include "platform/kits/minimap/Minimap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/kits/KitHooks.h"

namespace sortie {

SORTIE_REGISTER(MinimapItem) {
    t.field("iconColor", &MinimapItem::iconColor)
        .field("iconSize", &MinimapItem::iconSize)
        .field("keepOnEdge", &MinimapItem::keepOnEdge)
        .method("DestroyItem", &MinimapItem::DestroyItem);
}

SORTIE_REGISTER(Minimap) {
    t.field("centre", &Minimap::centre).field("range", &Minimap::range).field("rotateWithCentre", &Minimap::rotateWithCentre);
}

// ------------------------------------------------------------------ items

void MinimapItem::OnEnabled() {
    if (!removed_) Engine::Current().Service<MinimapItems>().Show(*this);
}

void MinimapItem::OnDisabled() {
    if (auto* items = Engine::Current().FindService<MinimapItems>()) items->Hide(*this);
}

void MinimapItem::OnFirstFrame() {
    if (removed_) return;
    // Removal is announced only for items that got this far, so the game never hears of a removal
    // without an appearance.
    shown_ = true;
    KitHooksInstalled().MinimapItemShown(gameObject());
}

void MinimapItem::OnDestroyed() {
    if (auto* items = Engine::Current().FindService<MinimapItems>()) items->Hide(*this);
    AnnounceRemoval();
}

// Takes the item off the map at once and destroys only this component, not its object. The
// removed_ flag keeps a later enable from listing it again.
void MinimapItem::DestroyItem() {
    if (removed_) return;
    removed_ = true;
    if (auto* items = Engine::Current().FindService<MinimapItems>()) items->Hide(*this);
    AnnounceRemoval();
    Engine::Current().Destroy(this);
}

void MinimapItem::AnnounceRemoval() {
    if (!shown_ || announcedRemoval_) return;
    // Set before the hook runs, so the removal is told once even though DestroyItem and
    // OnDestroyed both come here.
    announcedRemoval_ = true;
    KitHooksInstalled().MinimapItemRemoved(gameObject());
}

void MinimapItems::Show(MinimapItem& item) {
    // An item shown twice keeps a single entry, now at the end of the list.
    Hide(item);
    items_.push_back(Ref<MinimapItem>(&item));
}

void MinimapItems::Hide(const MinimapItem& item) {
    std::erase_if(items_, [&](const Ref<MinimapItem>& r) { return !r || r.get() == &item; });
}

std::vector<MinimapItem*> MinimapItems::Showing() const {
    std::vector<MinimapItem*> out;
    for (const Ref<MinimapItem>& r : items_)
        if (MinimapItem* i = r.get(); i && !i->removed() && i->IsLive()) out.push_back(i);
    return out;
}

// ------------------------------------------------------------------ the map

const MinimapMark* Minimap::MarkOf(const MinimapItem* item) const {
    // The result points into marks_, so it must not be kept past the next Refresh.
    for (const MinimapMark& m : marks_)
        if (item && m.item.get() == item) return &m;
    return nullptr;
}

void Minimap::Refresh() {
    // Cleared first, so a missing centre or list leaves an empty map rather than old marks.
    marks_.clear();
    GameObject* c = centre ? centre.get() : Engine::Current().FindWithTag("Player");
    auto* items = Engine::Current().FindService<MinimapItems>();
    if (!c || !items) return;
    const Vec3 origin = c->transform().position();
    // Ground-plane facing of the centre: map up when the map turns with it.
    Vec3 f = c->transform().forward();
    // A centre facing straight up or down has no ground direction, so the map falls back to north
    // up.
    float yaw = rotateWithCentre && (std::fabs(f.x) + std::fabs(f.z)) > 1e-6f ? std::atan2(f.x, f.z) : 0.0f;
    const float cs = std::cos(yaw), sn = std::sin(yaw);
    const float r = range > 0 ? range : 1;
    items->ForEachShowing([&](MinimapItem& shown) {
        MinimapItem* item = &shown;
        MinimapMark m;
        m.item = Ref<MinimapItem>(item);
        m.color = item->iconColor;
        m.size = item->iconSize;
        // For a centre facing east, yaw is 90 degrees: an item 10 metres east gets offset (0, 10),
        // straight up, and one 10 metres north gets (-10, 0), to the left.
        const Vec3 d = item->transform().position() - origin;
        // Turn the world offset (x east, z north) by -yaw so the centre's facing is up.
        m.offset = Vec2(d.x * cs - d.z * sn, d.x * sn + d.z * cs);
        m.mapPosition = m.offset / r;
        if (float len = glm::length(m.mapPosition); len > 1) {
            // Leaves out this item only. With a range of 40, an item 60 metres ahead has length
            // 1.5 and is dropped or pulled in to (0, 1); offset keeps the true distance.
            if (!item->keepOnEdge) return;
            m.mapPosition /= len;
            m.onEdge = true;
        }
        Vec3 itemForward = item->transform().forward();
        m.heading = std::atan2(itemForward.x, itemForward.z) * math::kRad2Deg - yaw * math::kRad2Deg;
        marks_.push_back(m);
    });
}

}  // namespace sortie
