/*
 * Once a frame, this drives the HUD on behalf of an absent player while a MissionAutoPlayer on the
 * mission's player object does the fighting. OnFirstFrame attaches that component; OnFrame then
 * waits for the HUD to ask for a tap, presses its objective button once and remembers the game
 * time. From then on it handles the begin panel and the optional pause, so nothing after the tap
 * can happen before it.
 */
#include "mission/MissionDemoPilot.h"

#include "mission/InGameController.h"
#include "mission/InGameUIController.h"
#include "mission/MissionAutoPlay.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"

namespace sortie {

SORTIE_REGISTER(MissionDemoPilot) {
    t.field("pauseAfter", &MissionDemoPilot::pauseAfter).field("previewSeconds", &MissionDemoPilot::previewSeconds);
}

void MissionDemoPilot::OnFirstFrame() {
    InGameController* mission = InGameController::Instance();
    GameObject* player = mission ? mission->Player.get() : nullptr;
    // A player object that already carries an automatic player keeps it, so two never steer at
    // once.
    if (player && !player->Find<MissionAutoPlayer>()) player->Add<MissionAutoPlayer>();
}

void MissionDemoPilot::OnFrame() {
    InGameController* mission = InGameController::Instance();
    auto* hud = mission ? dynamic_cast<InGameUIController*>(mission->ref_InGameUIController.get()) : nullptr;
    if (!hud) return;
    if (!tapped_ && hud->waitingForTap()) {
        tapped_ = true;
        tappedAt_ = Time::time();
        if (Button* button = hud->objectiveBtn->Find<Button>()) button->Press();
    }
    if (tapped_) BeginAfterThePreview(*mission);
    // paused_ makes this happen once, so a resumed game is not paused again.
    if (tapped_ && !paused_ && pauseAfter >= 0 && Time::time() - tappedAt_ >= pauseAfter && !mission->isMissionComplete &&
        !mission->isGameOver) {
        paused_ = true;
        hud->PauseMenu();
    }
}

// The target preview holds the game still; a watcher gets a look at the
// target before the pilot presses begin, as a player would.
void MissionDemoPilot::BeginAfterThePreview(InGameController& mission) {
    GameObject* panel = mission.BeginGamePanel.get();
    if (!panel || !panel->activeInHierarchy()) {
        previewSeenFor_ = 0;
        return;
    }
    // Unscaled, because scaled time would not advance while the game is held still. With the
    // default 2.5, begin is pressed on the first frame that brings the sum to 2.5 real seconds.
    previewSeenFor_ += Time::unscaledDeltaTime();
    if (previewSeenFor_ < previewSeconds) return;
    previewSeenFor_ = 0;
    Button* begin = panel->FindInChildren<Button>();
    if (begin) begin->Press();
    else mission.BeginGameBtnPressed();
}

}  // namespace sortie
