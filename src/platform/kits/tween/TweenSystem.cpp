/*
 * Keeps the tweens in one vector and steps them once per frame. Each maker fills in a Tween and
 * hands it to Add, which ends a rival on the same property, gives out an id and stores the record.
 * FrameUpdate advances the elapsed time, eases between `from` and `to`, writes the value and runs
 * the completion callback. Callbacks may start or cancel tweens in the middle of a pass, so
 * cancelling only sets `done`, and finished records leave the vector at the end of FrameUpdate.
 */
#include "platform/kits/tween/TweenSystem.h"

#include <algorithm>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace sortie {

TweenSystem& TweenSystem::Get() { return Engine::Current().Service<TweenSystem>(); }

// Goes through CurrentOrNull and FindService instead of Get, so a handle that outlives the engine
// reports false.
bool TweenHandle::IsRunning() const {
    Engine* engine = Engine::CurrentOrNull();
    TweenSystem* tweens = engine ? engine->FindService<TweenSystem>() : nullptr;
    return tweens && tweens->IsRunning(*this);
}

void TweenHandle::Cancel() const {
    Engine* engine = Engine::CurrentOrNull();
    if (TweenSystem* tweens = engine ? engine->FindService<TweenSystem>() : nullptr) tweens->Cancel(*this);
}

// Also ends when the tween's object is destroyed, since IsRunning then turns false. The lambda
// copies the handle, so it depends on no caller's variable.
Routine WaitForTween(TweenHandle handle) {
    co_await WaitUntil([handle] { return !handle.IsRunning(); });
}

// ------------------------------------------------------------------ making tweens

TweenHandle TweenSystem::MoveAnchored(RectTransform& element, Vec2 to, float duration, TweenSettings settings) {
    Tween t;
    t.property = Property::AnchoredPosition;
    // The owning object is stored beside the element so that the replacement test in Add and
    // Cancel(object) match this tween like the others.
    t.object = Ref<GameObject>(&element.gameObject());
    t.element = Ref<RectTransform>(&element);
    t.to = Vec3(to, 0);
    t.duration = duration;
    return Add(std::move(t), settings);
}

TweenHandle TweenSystem::ScaleTo(GameObject& object, Vec3 to, float duration, TweenSettings settings) {
    Tween t;
    t.property = Property::Scale;
    t.object = Ref<GameObject>(&object);
    t.to = to;
    t.duration = duration;
    return Add(std::move(t), settings);
}

TweenHandle TweenSystem::MoveTo(GameObject& object, Vec3 to, float duration, TweenSettings settings) {
    Tween t;
    t.property = Property::Position;
    t.object = Ref<GameObject>(&object);
    t.to = to;
    t.duration = duration;
    return Add(std::move(t), settings);
}

TweenHandle TweenSystem::MoveLocalTo(GameObject& object, Vec3 to, float duration, TweenSettings settings) {
    Tween t;
    t.property = Property::LocalPosition;
    t.object = Ref<GameObject>(&object);
    t.to = to;
    t.duration = duration;
    return Add(std::move(t), settings);
}

TweenHandle TweenSystem::Value(GameObject& object, float from, float to, float duration, std::function<void(float)> apply,
                           TweenSettings settings) {
    Tween t;
    t.property = Property::Value;
    t.object = Ref<GameObject>(&object);
    t.from = Vec3(from, 0, 0);
    t.to = Vec3(to, 0, 0);
    t.duration = duration;
    t.apply = std::move(apply);
    return Add(std::move(t), settings);
}

// Value tweens skip the replacement, as two of them on one object may drive unrelated numbers. A
// replaced tween is only flagged: Add can run inside a callback of FrameUpdate, whose indices must
// stay valid.
TweenHandle TweenSystem::Add(Tween t, const TweenSettings& settings) {
    if (t.property != Property::Value) {
        for (Tween& other : tweens_)
            if (!other.done && other.property == t.property && other.object == t.object.get()) other.done = true;
    }
    // Ids start at 1, so the 0 of a default TweenHandle names no tween.
    t.id = nextId_++;
    t.ease = settings.ease;
    t.realTime = settings.realTime;
    // The delay is counted as negative elapsed time, so what is left of the frame that ends it
    // goes to the tween. With a delay of 0.5 and frames of 0.3, elapsed runs -0.5, -0.2, 0.1. A
    // negative delay counts as none.
    t.elapsed = -std::max(0.0f, settings.delay);
    t.onComplete = settings.onComplete;
    t.madeInFrame = Engine::Current().clock().frameCount;
    // Without a delay the start value is taken now, so changes made to the object before the first
    // step do not shift the start.
    if (t.elapsed >= 0) {
        if (t.property != Property::Value) t.from = Read(t);
        t.started = true;
    }
    tweens_.push_back(std::move(t));
    return TweenHandle{tweens_.back().id};
}

// ------------------------------------------------------------------ queries

TweenSystem::Tween* TweenSystem::Find(uint32_t id) {
    for (Tween& t : tweens_)
        if (t.id == id && !t.done) return &t;
    return nullptr;
}

const TweenSystem::Tween* TweenSystem::Find(uint32_t id) const {
    for (const Tween& t : tweens_)
        if (t.id == id && !t.done) return &t;
    return nullptr;
}

// Checks Alive as well as `done`, because a destroyed object's tween keeps its record until
// FrameUpdate next meets it.
bool TweenSystem::IsRunning(TweenHandle handle) const {
    const Tween* t = Find(handle.id);
    return t && Alive(*t);
}

void TweenSystem::Cancel(TweenHandle handle) {
    if (Tween* t = Find(handle.id)) t->done = true;
}

int TweenSystem::Cancel(const GameObject& object) {
    int n = 0;
    for (Tween& t : tweens_)
        if (!t.done && t.object.get() == &object) {
            t.done = true;
            ++n;
        }
    return n;
}

bool TweenSystem::IsTweening(const GameObject& object) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Tween& t) { return !t.done && t.object.get() == &object && Alive(t); });
}

int TweenSystem::RunningCount() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return !t.done && Alive(t); }));
}

// ------------------------------------------------------------------ values

bool TweenSystem::Alive(const Tween& t) const {
    if (!t.object) return false;
    // The element can be gone while its object still exists, so anchored tweens need both.
    return t.property != Property::AnchoredPosition || static_cast<bool>(t.element);
}

// Dereferences the object or element, so the tween must be alive. A Value tween has nothing to
// read and keeps its given start.
Vec3 TweenSystem::Read(const Tween& t) const {
    switch (t.property) {
        case Property::AnchoredPosition: return Vec3(t.element->anchoredPosition(), 0);
        case Property::Scale: return t.object->transform().localScale();
        case Property::Position: return t.object->transform().position();
        case Property::LocalPosition: return t.object->transform().localPosition();
        case Property::Value: break;
    }
    return t.from;
}

// Needs a live tween, as Read does. For a Value tween `t` may dangle once `apply` returns, so
// callers must look the tween up again.
void TweenSystem::Write(Tween& t, Vec3 v) {
    switch (t.property) {
        case Property::AnchoredPosition: t.element->SetAnchoredPosition(Vec2(v)); break;
        case Property::Scale: t.object->transform().SetLocalScale(v); break;
        case Property::Position: t.object->transform().SetPosition(v); break;
        case Property::LocalPosition: t.object->transform().SetLocalPosition(v); break;
        case Property::Value: {
            auto apply = t.apply;  // may start or cancel tweens, moving `t`
            if (apply) apply(v.x);
            break;
        }
    }
}

// ------------------------------------------------------------------ per frame

void TweenSystem::FrameUpdate(double gameDelta) {
    const Clock& clock = Engine::Current().clock();
    const size_t count = tweens_.size();  // made during this pass: from the next frame
    // Goes by index because a callback may add tweens and reallocate the vector, which would
    // invalidate iterators.
    for (size_t i = 0; i < count; ++i) {
        if (tweens_[i].done) continue;
        if (!Alive(tweens_[i])) {
            tweens_[i].done = true;
            continue;
        }
        // Leaves out tweens made earlier in this same frame, so their first step uses the next
        // frame's time.
        if (tweens_[i].madeInFrame == clock.frameCount) continue;
        Tween& t = tweens_[i];
        t.elapsed += static_cast<float>(t.realTime ? clock.realDeltaTime : gameDelta);
        if (t.elapsed < 0) continue;  // still in its delay
        if (!t.started) {
            if (t.property != Property::Value) t.from = Read(t);
            t.started = true;
        }
        // A duration of 0 is finished at the first step, which also keeps it out of the division
        // below. With a duration of 0.5 and frames of 0.2, the fractions are 0.4 and 0.8, and the
        // third step finishes.
        const bool finished = t.elapsed >= t.duration;
        const float e = finished ? 1.0f : Evaluate(t.ease, t.elapsed / t.duration);
        const uint32_t id = t.id;
        Write(t, finished ? t.to : t.from + (t.to - t.from) * e);
        // Write may have added tweens (moving the vector) or cancelled this one.
        Tween* self = Find(id);
        if (!finished || !self) continue;
        // Marked done before the callback, so that the handle already reads as ended there and a
        // follow-up tween of the same property finds nothing to replace.
        self->done = true;
        // Moved into a local because the callback may add tweens, and the reallocation would
        // destroy the function while it runs.
        std::function<void()> onComplete = std::move(self->onComplete);
        if (onComplete) onComplete();
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.done; });
}

}  // namespace sortie
