#pragma once
// The kit's input state. Every part of the kit that reacts to the player's
// controls reads this component on the player object and nothing else; the
// game's own input component (or KitInputFromDevices, for the kit on its
// own) writes it each frame. "Press" fields are true for the one frame the
// control went down, "Hold" fields while it is held.
#include <array>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class KitInput : public Component {
    SORTIE_TYPE(KitInput)
public:
    float moveX = 0, moveY = 0;  // -1 ... 1, right and ahead
    float lookX = 0, lookY = 0;  // look deltas of this frame
    bool firePress = false;
    // Written by the kit player each frame (fire button, trigger, auto-fire).
    bool fireHold = false;
    bool reloadPress = false;
    bool zoomHold = false, zoomPress = false;
    bool fireModePress = false;
    bool proneHold = false;
    bool jumpHold = false, jumpPress = false;
    bool crouchHold = false;
    bool useHold = false, usePress = false, usePressUp = false;
    bool sprintHold = false;
    bool selectNextPress = false;
    bool grenadeHold = false;
    float mouseWheel = 0;
    // Movement from on-screen direction buttons, added to the stick.
    float moveXButton = 0, moveYButton = 0;
    float deadzone = 0.2f;  // radial dead zone of the sticks

    // Controls the kit knows but this game never sets: they stay false or 0.
    bool leanLeftHold = false, leanRightHold = false;
    bool toggleCameraPress = false;
    bool meleePress = false;
    bool flashlightPress = false;
    bool holsterPress = false;
    bool dropPress = false;
    bool bulletTimePress = false;
    bool throwHold = false;
    bool helpPress = false;
    bool menuPress = false;
    bool pausePress = false;
    bool selectPreviousPress = false;
    bool selectGrenadePress = false;
    std::array<bool, 10> selectWeaponPress{};  // direct weapon keys 0 ... 9
    bool leftHold = false, rightHold = false, forwardHold = false, backHold = false;
    float padX = 0, padY = 0;  // game-pad direction pad

    // The stick value after the radial dead zone: zero inside it, then
    // rescaled so that the edge of the dead zone reads 0 and full
    // deflection reads 1.
    static Vec2 ApplyDeadzone(Vec2 stick, float deadzone);
};

// Fills the kit's input in place of the device reader (a game's own input
// component), at the reader's moment in the frame: before any part of the
// kit on the player reads it.
class KitInputFiller {
public:
    virtual ~KitInputFiller() = default;
    virtual void FillKitInput(KitInput& input) = 0;
};

// Fills the KitInput on its object from the devices: touch sticks and pads
// (falling back to keys and mouse), the named virtual buttons, and the key
// "g" for a grenade. For the kit on its own; the game replaces it with its
// own input component (which also gates grenades on the grenade stock).
class KitInputFromDevices : public Component {
    SORTIE_TYPE(KitInputFromDevices)
public:
    Ref<KitInput> input;  // found on the object when empty

    // Hands the filling to `filler` (a component that implements
    // KitInputFiller) while it is enabled; null gives it back to the devices.
    void SetFiller(Component* filler);
    bool HasFiller() const;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    Ref<Component> filler_;
};

}  // namespace sortie
