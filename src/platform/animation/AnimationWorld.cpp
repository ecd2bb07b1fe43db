#include "platform/animation/AnimationWorld.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/core/Time.h"

namespace sortie {

namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

}  // namespace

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
