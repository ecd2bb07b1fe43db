/*
 * Drives a UI element's entrance: OnEnabled puts the element in its starting pose, then starts the
 * Grow, PingPong or Slide routine according to _animStat and isPingPong. The routines hand the
 * motion to TweenSystem and themselves only time when it begins, when the sound plays and when a
 * leg turns round.
 */
#include "menus/AnimationHandler.h"

#include "menus/SoundManager.h"
#include "platform/core/GameObject.h"
#include "platform/kits/tween/TweenSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(AnimationHandler) {
    using A = AnimationHandler;
    t.field("isPingPong", &A::isPingPong)
        .field("_animStat", &A::_animStat)
        .field("start", &A::start)
        .field("end", &A::end)
        .field("timeAnim", &A::timeAnim).atLeast(0)
        .field("_animType", &A::_animType)
        .field("delay", &A::delay).atLeast(0)
        .field("animSound", &A::animSound)
        .field("_audioSource", &A::_audioSource);
}

namespace {
constexpr float kSoundAfterSlide = 0.5f;
}  // namespace

void AnimationHandler::OnCreated() {
    if (!_audioSource) _audioSource = Ref<AudioSource>(gameObject().Find<AudioSource>());
}

void AnimationHandler::OnEnabled() {
    if (!gameObject().activeInHierarchy()) return;
    RectTransform* element = gameObject().Find<RectTransform>();
    if (_animStat == AnimStates::Scale) {
        if (isPingPong) return;
        // Shrunk before the routine starts, so the element is not seen at full size while Grow
        // waits out its delay.
        gameObject().transform().SetLocalScale(Vec3(0));
        StartRoutine("Grow", Grow());
        return;
    }
    // Placed at once rather than in the routine, so it already stands at start during Slide's
    // delay.
    if (element) element->SetAnchoredPosition(Vec2(start.x, start.y));
    if (isPingPong)
        StartRoutine("PingPong", PingPong());
    else
        StartRoutine("Slide", Slide());
}

void AnimationHandler::PlaySound() {
    if (_audioSource && animSound && SoundManager::isSoundOn()) _audioSource->PlayOnce(animSound);
}

Routine AnimationHandler::Slide() {
    co_await WaitRealtime(delay);
    if (RectTransform* element = gameObject().Find<RectTransform>())
        TweenSystem::Get().MoveAnchored(*element, Vec2(end.x, end.y), timeAnim, {.ease = _animType, .realTime = true});
    // Counted from the start of the slide, not its end: with a delay of 0.2 the sound comes at 0.7
    // s, whatever timeAnim is.
    co_await WaitRealtime(kSoundAfterSlide);
    PlaySound();
}

Routine AnimationHandler::Grow() {
    co_await WaitRealtime(delay);
    TweenSystem::Get().ScaleTo(gameObject(), end, timeAnim, {.ease = _animType, .realTime = true});
    PlaySound();
}

Routine AnimationHandler::PingPong() {
    Vec2 from(start.x, start.y), to(end.x, end.y);
    for (;;) {
        if (RectTransform* element = gameObject().Find<RectTransform>())
            TweenSystem::Get().MoveAnchored(*element, to, timeAnim, {.ease = _animType, .realTime = true});
        // A leg of no length would spin without waiting.
        co_await WaitRealtime(timeAnim > 0 ? timeAnim : 0.1f);
        // The ends trade places after each leg, so the next one runs back the way this one came.
        std::swap(from, to);
    }
}

}  // namespace sortie
