/*
 * Steps the registered animators first and the legacy animations after them, once per frame. Each
 * one picks its own clock through updateInRealTime, so those on real time use realDeltaTime
 * whatever value dt has.
 */
#include "platform/animation/AnimationWorld.h"

#include <algorithm>

#include "platform/core/ListUtil.h"

#include "platform/animation/Animator.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/core/Time.h"

namespace sortie {

void AnimationWorld::FrameUpdate(double dt) {
    const double real = Time::Current().realDeltaTime;
    // Advancing never calls game code, so the lists cannot change meanwhile.
    for (Animator* a : animators_) a->Advance(a->updateInRealTime ? real : dt);
    for (LegacyAnimation* l : legacy_) l->Advance(l->updateInRealTime ? real : dt);
}

void AnimationWorld::Add(Animator* animator) { AddOnce(animators_, animator); }
void AnimationWorld::Remove(Animator* animator) { EraseOne(animators_, animator); }
void AnimationWorld::Add(LegacyAnimation* animation) { AddOnce(legacy_, animation); }
void AnimationWorld::Remove(LegacyAnimation* animation) { EraseOne(legacy_, animation); }

}  // namespace sortie
