#pragma once
// Animates a UI element in each time it is enabled: a slide from `start` to
// `end`, a grow from nothing to the scale `end`, or a slide back and forth
// for as long as it stays enabled. Every wait is in real time, so the
// animations also run behind a paused game.
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"
#include "platform/kits/tween/Easing.h"

namespace sortie {

enum class AnimStates { Move = 0, Scale = 1 };

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::AnimStates, {sortie::AnimStates::Move, "Move"}, {sortie::AnimStates::Scale, "Scale"})

namespace sortie {

class AnimationHandler : public Component {
    SORTIE_TYPE(AnimationHandler)
public:
    bool isPingPong = false;
    AnimStates _animStat = AnimStates::Move;
    Vec3 start{0};
    Vec3 end{0};
    float timeAnim = 1;
    Ease _animType = Ease::OutBack;
    float delay = 0;
    AssetRef<AudioClip> animSound;
    Ref<AudioSource> _audioSource;  // found on the object at creation when not set

    void OnCreated() override;
    void OnEnabled() override;

private:
    Routine Slide();
    Routine Grow();
    // Keeps its own two end points, so an element enabled again halfway
    // starts from `start` as the first time.
    Routine PingPong();
    void PlaySound();
};

}  // namespace sortie
