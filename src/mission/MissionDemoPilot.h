#pragma once
// Lets the automatic player play a mission in the window, for watching and
// for pictures of the HUD: it puts the automatic player in, taps to play
// once the objective is typed, and can open the pause screen a given time
// into the fight.
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class MissionDemoPilot : public Component {
    SORTIE_TYPE(MissionDemoPilot)
public:
    float pauseAfter = -1;  // seconds of play before the pause screen opens; negative: never

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool tapped_ = false;
    bool paused_ = false;
    double tappedAt_ = 0;
};

}  // namespace sortie
