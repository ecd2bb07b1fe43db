#pragma once
// Tweens: a UI element's anchored position, or an object's scale or
// position, carried to a target value over a duration along an easing curve.
//
//   TweenHandle h = TweenSystem::Get().ScaleTo(*star, Vec3(1), 0.5f, {.ease = Ease::OutBack});
//   co_await WaitForTween(h);   // in a routine
//
// Rules the menus and result screens rely on:
// - A tween reads its start value when it is made (or when its delay ends)
//   and first moves in the frame after the one it was made in, by that
//   frame's time; it ends exactly on its target.
// - Game-time tweens advance with the game speed and stand still while it
//   is 0; real-time tweens (`realTime`) run on, which is how the paused
//   result and pause screens still animate.
// - A new tween of the same property on the same object replaces the
//   running one (cancelled without its callback), so two never fight.
// - Cancelling never calls the completion callback; a tween whose object
//   was destroyed ends silently.
// - Tweens keep running while their object is inactive.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/EngineService.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/kits/tween/Easing.h"

namespace sortie {

class GameObject;
class RectTransform;

struct TweenSettings {
    Ease ease = Ease::Linear;
    bool realTime = false;  // count unscaled real time instead of game time
    float delay = 0;        // seconds (of the same clock) before the tween starts
    std::function<void()> onComplete{};
};

// Names one tween; stays safe to use after the tween ended.
struct TweenHandle {
    uint32_t id = 0;
    bool IsRunning() const;  // made and neither finished nor cancelled
    void Cancel() const;
    explicit operator bool() const { return IsRunning(); }
};

class TweenSystem : public EngineService {
public:
    // The running session's tween system.
    static TweenSystem& Get();

    // The element's anchored position (canvas units).
    TweenHandle MoveAnchored(RectTransform& element, Vec2 to, float duration, TweenSettings settings = {});
    // The object's local scale.
    TweenHandle ScaleTo(GameObject& object, Vec3 to, float duration, TweenSettings settings = {});
    // The object's world position, or its local position.
    TweenHandle MoveTo(GameObject& object, Vec3 to, float duration, TweenSettings settings = {});
    TweenHandle MoveLocalTo(GameObject& object, Vec3 to, float duration, TweenSettings settings = {});
    // Any number, handed to `apply` every frame (an alpha, a fill amount).
    // It belongs to `object`: it ends with it, and Cancel(object) ends it.
    TweenHandle Value(GameObject& object, float from, float to, float duration, std::function<void(float)> apply,
                      TweenSettings settings = {});

    bool IsRunning(TweenHandle handle) const;
    void Cancel(TweenHandle handle);
    // Cancels every tween of the object (of its element too); returns how many.
    int Cancel(const GameObject& object);
    bool IsTweening(const GameObject& object) const;
    int RunningCount() const;

    void FrameUpdate(double gameDelta) override;

private:
    enum class Property { AnchoredPosition, Scale, Position, LocalPosition, Value };
    struct Tween {
        uint32_t id = 0;
        Property property = Property::Value;
        Ref<GameObject> object;
        Ref<RectTransform> element;
        Vec3 from{0}, to{0};
        float duration = 0;
        float elapsed = 0;  // negative while the delay runs
        bool started = false;
        bool done = false;
        Ease ease = Ease::Linear;
        bool realTime = false;
        uint64_t madeInFrame = 0;
        std::function<void(float)> apply;  // Value tweens
        std::function<void()> onComplete;
    };

    TweenHandle Add(Tween tween, const TweenSettings& settings);
    bool Alive(const Tween& t) const;
    Vec3 Read(const Tween& t) const;
    void Write(Tween& t, Vec3 value);
    Tween* Find(uint32_t id);
    const Tween* Find(uint32_t id) const;

    std::vector<Tween> tweens_;
    uint32_t nextId_ = 1;
};

// A child routine that ends once the tween has finished or was cancelled.
Routine WaitForTween(TweenHandle handle);

}  // namespace sortie
