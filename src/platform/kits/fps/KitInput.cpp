/*
 * Fills the player's KitInput once a frame, either through a game component that takes over the
 * job or from touch, mouse, keys and pad. A live filler wins outright: the device code is then not
 * run at all. Otherwise the sticks pass through a radial dead zone, are joined with the on-screen
 * movement and look values, and the buttons are copied into the press and hold fields. The device
 * path leaves fireHold to KitPlayer, except that it clears it when there is no player or the
 * player is restarting.
 */
#include "platform/kits/fps/KitInput.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/input/CrossInput.h"
#include "platform/input/Input.h"
#include "platform/input/TouchControls.h"
#include "platform/kits/fps/KitPlayer.h"

namespace sortie {

SORTIE_REGISTER(KitInput) {
    t.field("moveX", &KitInput::moveX)
        .field("moveY", &KitInput::moveY)
        .field("lookX", &KitInput::lookX)
        .field("lookY", &KitInput::lookY)
        .field("firePress", &KitInput::firePress)
        .field("fireHold", &KitInput::fireHold)
        .field("reloadPress", &KitInput::reloadPress)
        .field("zoomHold", &KitInput::zoomHold)
        .field("zoomPress", &KitInput::zoomPress)
        .field("fireModePress", &KitInput::fireModePress)
        .field("proneHold", &KitInput::proneHold)
        .field("jumpHold", &KitInput::jumpHold)
        .field("jumpPress", &KitInput::jumpPress)
        .field("crouchHold", &KitInput::crouchHold)
        .field("useHold", &KitInput::useHold)
        .field("usePress", &KitInput::usePress)
        .field("usePressUp", &KitInput::usePressUp)
        .field("sprintHold", &KitInput::sprintHold)
        .field("selectNextPress", &KitInput::selectNextPress)
        .field("grenadeHold", &KitInput::grenadeHold)
        .field("mouseWheel", &KitInput::mouseWheel)
        .field("moveXButton", &KitInput::moveXButton)
        .field("moveYButton", &KitInput::moveYButton)
        .field("deadzone", &KitInput::deadzone)
        .field("leanLeftHold", &KitInput::leanLeftHold)
        .field("leanRightHold", &KitInput::leanRightHold)
        .field("toggleCameraPress", &KitInput::toggleCameraPress)
        .field("meleePress", &KitInput::meleePress)
        .field("flashlightPress", &KitInput::flashlightPress)
        .field("holsterPress", &KitInput::holsterPress)
        .field("dropPress", &KitInput::dropPress)
        .field("bulletTimePress", &KitInput::bulletTimePress)
        .field("throwHold", &KitInput::throwHold)
        .field("helpPress", &KitInput::helpPress)
        .field("menuPress", &KitInput::menuPress)
        .field("pausePress", &KitInput::pausePress)
        .field("selectPreviousPress", &KitInput::selectPreviousPress)
        .field("selectGrenadePress", &KitInput::selectGrenadePress)
        .field("selectWeaponPress", &KitInput::selectWeaponPress)
        .field("leftHold", &KitInput::leftHold)
        .field("rightHold", &KitInput::rightHold)
        .field("forwardHold", &KitInput::forwardHold)
        .field("backHold", &KitInput::backHold)
        .field("padX", &KitInput::padX)
        .field("padY", &KitInput::padY);
}

SORTIE_REGISTER(KitInputFromDevices) { t.field("input", &KitInputFromDevices::input); }

// Works on the length of the stick, not on each axis, so the direction is kept. With a dead zone
// of 0.2, a push of length 0.6 gives (0.6 - 0.2) / 0.8 = 0.5 in the same direction.
Vec2 KitInput::ApplyDeadzone(Vec2 stick, float deadzone) {
    const float m = glm::length(stick);
    // The second test matters when the dead zone is 0: a centred stick would otherwise divide by
    // zero below.
    if (m < deadzone || m <= 0) return {0, 0};
    const float span = 1 - deadzone;
    // A dead zone of 1 or more leaves no range to rescale, so a push that gets past it counts as
    // full deflection.
    if (span <= 0) return stick / m;
    return stick / m * ((m - deadzone) / span);
}

namespace {
// The game-pad look stick's response: gentle near the centre, and the same
// turn per second whatever the frame rate.
float AccelerateInput(float x) { return (x * 0.125f) * (std::fabs(x) * 8) * Time::smoothedDeltaTime() * 60; }
}  // namespace

void KitInputFromDevices::OnFirstFrame() {
    if (!input) input = gameObject().Find<KitInput>();
}

void KitInputFromDevices::SetFiller(Component* filler) {
    // A component that does not implement KitInputFiller is stored as null, which leaves the
    // devices in charge. It is kept as a Component so that the Ref can follow its life.
    filler_ = dynamic_cast<KitInputFiller*>(filler) ? filler : nullptr;
}

bool KitInputFromDevices::HasFiller() const {
    const Component* f = filler_.get();
    // A filler that is destroyed or no longer live stops counting at once, and the devices take
    // over on the next frame without another SetFiller call.
    return f && f->IsLive();
}

void KitInputFromDevices::OnFrame() {
    // Tried again while empty, so a KitInput added after the first frame is still picked up.
    if (!input) input = gameObject().Find<KitInput>();
    KitInput* in = input.get();
    if (!in) return;
    // This comes before the player check below, so a filler is called during a restart too and has
    // to decide for itself what to write then.
    if (HasFiller()) {
        if (auto* f = dynamic_cast<KitInputFiller*>(filler_.get())) f->FillKitInput(*in);
        return;
    }
    KitPlayer* player = gameObject().FindInParents<KitPlayer>();
    if (!player || player->restarting) {
        // Releases the trigger, so a weapon does not go on firing from the last value written.
        in->fireHold = false;
        return;
    }
    const Vec2 stick =
        KitInput::ApplyDeadzone({TouchInput::GetAxis("Horizontal"), TouchInput::GetAxis("Vertical")}, in->deadzone);
    // The clamp is needed because buttons and stick add up, and because a square stick can exceed
    // 1: (1, 1) has length 1.41, which the dead zone of 0.2 rescales to about 1.07 on each axis.
    in->moveX = math::Clamp(in->moveXButton + stick.x, -1.0f, 1.0f);
    in->moveY = math::Clamp(in->moveYButton + stick.y, -1.0f, 1.0f);
    const Vec2 pad = KitInput::ApplyDeadzone(
        {AccelerateInput(Input::GetAxisRaw("Joystick Look X")), AccelerateInput(Input::GetAxisRaw("Joystick Look Y"))},
        in->deadzone);
    // Look values are deltas for this frame, so they are summed without a clamp. The dead zone
    // applies to the pad's share only.
    in->lookX = TouchInput::GetAxis("Mouse X") + pad.x;
    in->lookY = TouchInput::GetAxis("Mouse Y") + pad.y;

    in->firePress = CrossInput::GetButtonDown("Fire");
    in->reloadPress = CrossInput::GetButtonDown("Reload");
    // The analogue trigger counts as held above 0.1, which ignores a slight resting value. It
    // feeds the hold alone; zoomPress comes from the button.
    in->zoomHold = CrossInput::GetButton("Zoom") || CrossInput::GetAxis("Xbox L Trigger") > 0.1f;
    in->zoomPress = CrossInput::GetButtonDown("Zoom");
    in->fireModePress = Input::GetButtonDown("Fire Mode");
    in->proneHold = Input::GetButton("Prone");
    in->jumpHold = CrossInput::GetButton("Jump");
    in->jumpPress = CrossInput::GetButtonDown("Jump");
    in->crouchHold = CrossInput::GetButton("Crouch");
    in->useHold = CrossInput::GetButton("Use");
    in->usePress = CrossInput::GetButtonDown("Use");
    in->usePressUp = CrossInput::GetButtonUp("Use");
    // Sprinting follows the stick: a push past the dead zone sprints, while movement from the
    // on-screen direction buttons alone does not.
    in->sprintHold = stick != Vec2(0, 0);
    in->selectNextPress = CrossInput::GetButtonDown("Select Next Weapon");
    in->grenadeHold = CrossInput::GetButton("Grenade");  // the on-screen button, G or the pad
    in->mouseWheel = Input::GetAxis("Mouse Scroll Wheel");
}

}  // namespace sortie
