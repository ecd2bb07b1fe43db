#pragma once
// Advances every enabled animator and legacy animation once per frame,
// after the components' per-frame calls, in game time (or real time for
// those that ask for it).
#include <vector>

#include "platform/core/EngineService.h"

namespace sortie {

class Animator;
class LegacyAnimation;

class AnimationWorld : public EngineService {
public:
    void FrameUpdate(double dt) override;

    const std::vector<Animator*>& Animators() const { return animators_; }
    const std::vector<LegacyAnimation*>& LegacyAnimations() const { return legacy_; }

    // Called by the components while they are enabled on an active object.
    void Add(Animator* animator);
    void Remove(Animator* animator);
    void Add(LegacyAnimation* animation);
    void Remove(LegacyAnimation* animation);

private:
    std::vector<Animator*> animators_;
    std::vector<LegacyAnimation*> legacy_;
};

}  // namespace sortie
