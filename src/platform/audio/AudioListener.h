#pragma once
// The ears of the scene, usually on the player's camera: positional sounds
// are heard from here.
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class AudioListener : public Component {
    SORTIE_TYPE(AudioListener)
public:
    // The listener that was enabled first among those enabled on active objects, or null.
    static AudioListener* main();

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace sortie
