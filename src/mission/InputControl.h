#pragma once
// The player's input state for the first-person kit, fed from the phone's
// on-screen controls: the move stick ("Horizontal"/"Vertical") and the look
// pad ("Mouse X"/"Mouse Y") of the touch controls, the named on-screen
// buttons ("Fire", "Zoom", "Reload", "Jump", "Crouch", "Use", "Select Next
// Weapon"), plus the game pad. On a desktop the same names come from the
// keys and the mouse, so one path serves both.
//
// It writes the kit's KitInput on the same object each frame (the kit reads
// nothing else), and gates grenade throws on the grenade stock: the grenade
// button calls GrenadeThrow(true) on press and GrenadeThrow(false) on
// release; with no grenade left (outside the tutorial, and unless every
// weapon was bought at once) the throw is refused and the HUD offers a video
// for more.
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"
#include "platform/kits/fps/KitInput.h"

namespace sortie {

class KitPlayer;

// It fills the kit's input at the moment the kit's own device reader would
// (which hands it the filling), so every part of the kit reads this frame's
// controls; without a reader on the object it fills in its own frame call.
class InputControl : public Component, public KitInputFiller {
    SORTIE_TYPE(InputControl)
public:
    Ref<KitInput> input;    // on this object when empty
    Ref<KitPlayer> player;  // found at the first frame when empty
    float deadzone = 0.2f;  // radial dead zone of both sticks

    // The grenade button: true to throw, false to stop (gated, above).
    void GrenadeThrow(bool throwGrenade);
    // On-screen direction buttons add to the stick.
    void SetMoveXButton(float value);
    void SetMoveYButton(float value);
    // The game-pad look stick's response curve: x * |x| per frame at 60 frames a second.
    static float AccelerateInput(float x);
    // Whether a grenade may be thrown now (the stock, "unlockedAll", the tutorial level).
    static bool GrenadeAllowed();

    void FillKitInput(KitInput& input) override;

    void OnCreated() override;
    void OnEnabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisabled() override;

private:
    void FindParts();
    KitInputFromDevices* Reader() const;
    void ReadButtons(KitInput& in);
};

}  // namespace sortie
