#pragma once
// Lets the automatic player play a mission in the window, for watching and
// for pictures of the HUD: it puts the automatic player in, taps to play
// once the objective is typed, begins after a look at a level's target
// preview, and can open the pause screen a given time
// into the fight.
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class InGameController;

class MissionDemoPilot : public Component {
    SORTIE_TYPE(MissionDemoPilot)
public:
    float pauseAfter = -1;  // seconds of play before the pause screen opens; negative: never
    float previewSeconds = 2.5f;  // real seconds the target preview shows before begin is pressed

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void BeginAfterThePreview(InGameController& mission);

    bool tapped_ = false;
    bool paused_ = false;
    double tappedAt_ = 0;
    float previewSeenFor_ = 0;
};

}  // namespace sortie
