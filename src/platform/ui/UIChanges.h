#pragma once
// Counts the changes that alter the UI's layout or its draw list, so UIEvents
// lays the UI out and rebuilds its draw list only in frames after something
// moved, and a steady frame does neither.
//
// Two counts: a layout change (an element's placement, a canvas's or a
// canvas group's settings, an element or group switched on or off) and a
// paint change (a graphic's colour, a control's tint, a graphic switched on
// or off), which needs a new draw list but no new layout. The hierarchy
// (parents, sibling order), the elements' local scale and activation and
// immediate component removals are counted by the core, and the screen has
// its size; UIEvents compares those itself.
//
// A change on an object that is not active in the hierarchy is not counted:
// nothing inactive is laid out or drawn, and the object's activation counts
// as a layout change when it comes. The setters assign only when the value
// differs, so an animation that writes the same value every frame costs
// nothing. Texts, pictures and fills are not in the draw list (the front end
// reads them from the graphic as it draws), so they need no count.
#include <cstdint>

namespace sortie {

class Component;

class UIChanges {
public:
    static uint64_t LayoutCount() { return layout_; }
    static uint64_t PaintCount() { return paint_; }
    static void LayoutChanged() { ++layout_; }
    static void PaintChanged() { ++paint_; }
    // Counts a change of a component's own state when its object is shown.
    static void LayoutChangedOn(const Component& c);
    static void PaintChangedOn(const Component& c);

    // Assigns and counts the change when the value differs and `owner` is shown.
    template <class T>
    static void SetLayout(const Component& owner, T& field, const T& value) {
        if (field == value) return;
        field = value;
        LayoutChangedOn(owner);
    }
    template <class T>
    static void SetPaint(const Component& owner, T& field, const T& value) {
        if (field == value) return;
        field = value;
        PaintChangedOn(owner);
    }

private:
    static inline uint64_t layout_ = 0;
    static inline uint64_t paint_ = 0;
};

}  // namespace sortie
