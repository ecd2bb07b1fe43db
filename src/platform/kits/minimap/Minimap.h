#pragma once
// The HUD's minimap: icons of marked objects placed around the player.
//
// A MinimapItem on an object gives it an icon while the item is enabled on
// an active object. A Minimap on the HUD rebuilds, after every frame's
// per-frame pass, the draw list `Marks()`: each icon's ground-plane offset
// from the centre object (the player), turned so that the centre's facing
// is up when `rotateWithCentre` is set, and scaled so that `range` world
// units reach the map's rim. Icons beyond the rim are pinned to it, or
// left out for items that do not `keepOnEdge`.
//
// The item tells the game (through the installed kit hooks, KitHooks.h)
// when its icon first appears, on the item's first frame, and then once when
// the icon goes for good: by DestroyItem, or with the item or its object.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineService.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class GameObject;

class MinimapItem : public Component {
    SORTIE_TYPE(MinimapItem)
public:
    Color iconColor = Color::White();
    float iconSize = 12;       // pixels on the map
    bool keepOnEdge = true;    // out of range: pinned to the rim instead of hidden

    // Removes the icon at once (it leaves the draw list now, not at the end
    // of the frame), tells the game, then destroys this component.
    void DestroyItem();
    bool removed() const { return removed_; }

    void OnEnabled() override;
    void OnFirstFrame() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    void AnnounceRemoval();
    bool removed_ = false;
    bool shown_ = false;
    bool announcedRemoval_ = false;
};

// One icon of the draw list.
struct MinimapMark {
    Ref<MinimapItem> item;
    Vec2 offset{0};       // world units from the centre: x to the right, y ahead (map up)
    Vec2 mapPosition{0};  // offset / range: the rim is at length 1
    bool onEdge = false;  // pinned to the rim
    float heading = 0;    // degrees clockwise from map up that the object faces
    Color color;
    float size = 0;
};

class Minimap : public Component {
    SORTIE_TYPE(Minimap)
public:
    Ref<GameObject> centre;  // empty: the object tagged "Player"
    float range = 60;        // world units from the centre to the rim
    bool rotateWithCentre = true;

    const std::vector<MinimapMark>& Marks() const { return marks_; }
    const MinimapMark* MarkOf(const MinimapItem* item) const;
    void Refresh();

    void OnAfterFrame() override { Refresh(); }

private:
    std::vector<MinimapMark> marks_;
};

// Every icon showing in the running session, in the order they appeared.
class MinimapItems : public EngineService {
public:
    void Show(MinimapItem& item);
    void Hide(const MinimapItem& item);
    std::vector<MinimapItem*> Showing() const;
    // The same, one by one, without making a list (the map's every-frame pass).
    template <class F>
    void ForEachShowing(F&& f) const;

private:
    std::vector<Ref<MinimapItem>> items_;
};

template <class F>
void MinimapItems::ForEachShowing(F&& f) const {
    for (const Ref<MinimapItem>& r : items_)
        if (MinimapItem* i = r.get(); i && !i->removed() && i->IsLive()) f(*i);
}

}  // namespace sortie
