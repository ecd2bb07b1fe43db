/*
 * Turns the state of the sticks, look pad and buttons into the values of one KitInput. When an
 * enabled KitInputFromDevices sits on the same object, OnEnabled registers this component as its
 * filler and FillKitInput runs when the reader asks; otherwise OnFrame calls it. Both the
 * on-screen grenade button and the "Grenade" key end in GrenadeThrow, which consults
 * GrenadeAllowed before setting the hold. FindParts is repeated at several entry points, so a
 * reference still empty at creation can be found later.
 */
#include "mission/InputControl.h"

#include <algorithm>
#include <cmath>

#include "menus/PrefKeys.h"
#include "menus/WeaponsStoreController.h"
#include "mission/InGameController.h"
#include "mission/MissionPeers.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/input/CrossInput.h"
#include "platform/input/Input.h"
#include "platform/input/TouchControls.h"
#include "platform/kits/fps/KitInput.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/prefs/PreferenceStore.h"

namespace sortie {

SORTIE_REGISTER(InputControl) {
    t.field("input", &InputControl::input)
        .field("player", &InputControl::player)
        .field("deadzone", &InputControl::deadzone)
        .range(0.0f, 0.95f)
        .method("GrenadeThrow", &InputControl::GrenadeThrow)
        .method("SetMoveXButton", &InputControl::SetMoveXButton)
        .method("SetMoveYButton", &InputControl::SetMoveYButton);
}

// The factors 0.125 and 8 cancel, leaving x * |x| scaled by the frame time; multiplying by |x|
// instead of squaring keeps the sign. In a frame of 1/60 s, 0.5 gives 0.25 and -0.5 gives -0.25;
// in one of 1/30 s, 0.5 gives 0.5.
float InputControl::AccelerateInput(float x) {
    return (x * 0.125f) * (std::fabs(x) * 8) * Time::smoothedDeltaTime() * 60;
}

// Any one of the three grounds is enough, tried in order. A missing store or mission controller
// counts as a no for its own ground, so this can be asked in a scene without them. It only
// answers: no grenade is taken from the stock here.
bool InputControl::GrenadeAllowed() {
    WeaponsStoreController* store = WeaponsStoreController::Instance();
    if (store && store->GetGrenadeCount() > 0) return true;
    if (Preferences().GetString(PrefKeys::kUnlockedAll) == PrefValues::kLowerTrue) return true;
    InGameController* mission = InGameController::Instance();
    return mission && InGameController::IsTutorialLevel(mission->SelectedMission, mission->levelNo);
}

void InputControl::OnCreated() { FindParts(); }

KitInputFromDevices* InputControl::Reader() const {
    return gameObject().FindWhere<KitInputFromDevices>([](const KitInputFromDevices& d) { return d.enabled(); });
}

// The kit's own device reader hands the filling over to this component.
void InputControl::OnEnabled() {
    if (KitInputFromDevices* reader = Reader()) reader->SetFiller(this);
}
void InputControl::OnFirstFrame() { FindParts(); }

// Fills only the references that are still empty, so ones set in the scene are kept and repeated
// calls are cheap once both are found.
void InputControl::FindParts() {
    if (!input) input = gameObject().Find<KitInput>();
    if (!player) player = gameObject().FindInParents<KitPlayer>();
}

// The release is handled before the stock is looked at, so letting go ends the hold even if the
// last grenade has gone meanwhile.
void InputControl::GrenadeThrow(bool throwGrenade) {
    FindParts();
    KitInput* in = input.get();
    if (!in) return;
    if (!throwGrenade) {
        in->grenadeHold = false;
        return;
    }
    if (GrenadeAllowed()) {
        in->grenadeHold = true;
        return;
    }
    // Out of grenades: the throw is refused and more are offered (only on
    // the press: letting go of the button must not open the offer again).
    in->grenadeHold = false;
    if (InGameController* mission = InGameController::Instance())
        if (MissionHud* hud = mission->ref_InGameUIController.get()) hud->OpenGrenadeVideoPanel();
}

void InputControl::SetMoveXButton(float value) {
    FindParts();
    // A NaN has to be stopped here: std::clamp in FillKitInput would let it through, since
    // comparisons with NaN are false.
    if (KitInput* in = input.get()) in->moveXButton = std::isfinite(value) ? value : 0.0f;
}

void InputControl::SetMoveYButton(float value) {
    FindParts();
    if (KitInput* in = input.get()) in->moveYButton = std::isfinite(value) ? value : 0.0f;
}

// Gives the filling back to the reader and drops both holds, so that neither fire nor a grenade
// stays held from before the component was switched off.
void InputControl::OnDisabled() {
    if (KitInputFromDevices* reader = Reader()) reader->SetFiller(nullptr);
    if (KitInput* in = input.get()) {
        in->fireHold = false;
        in->grenadeHold = false;
    }
}

void InputControl::OnFrame() {
    KitInputFromDevices* reader = Reader();
    // Filling here as well would read the controls twice in a frame, and one grenade press could
    // then reach GrenadeThrow twice.
    if (reader && reader->HasFiller()) return;  // filled at the reader's moment
    if (KitInput* in = input.get()) FillKitInput(*in);
}

void InputControl::FillKitInput(KitInput& kitInput) {
    FindParts();
    KitInput* in = &kitInput;
    KitPlayer* kitPlayer = player.get();
    // 1. No player, or one about to start over: nothing is held.
    if (!kitPlayer || kitPlayer->restarting) {
        in->fireHold = false;
        return;
    }
    in->deadzone = deadzone;
    // 2. The move stick, past its dead zone.
    const Vec2 stick =
        KitInput::ApplyDeadzone({TouchInput::GetAxis("Horizontal"), TouchInput::GetAxis("Vertical")}, deadzone);
    // 3. The game-pad look stick.
    const Vec2 pad = KitInput::ApplyDeadzone(
        {AccelerateInput(Input::GetAxisRaw("Joystick Look X")), AccelerateInput(Input::GetAxisRaw("Joystick Look Y"))},
        deadzone);
    // 4, 5. Movement with the direction buttons, and the look.
    in->moveX = std::clamp(in->moveXButton + stick.x, -1.0f, 1.0f);
    // Button and stick are added first and cut to -1..1 afterwards: a button at 1 with the stick
    // at 0.5 gives 1, and with the stick at -1 they cancel to 0.
    in->moveY = std::clamp(in->moveYButton + stick.y, -1.0f, 1.0f);
    // Unlike movement, the look sum is not clamped, so a fast drag keeps its full size.
    in->lookX = TouchInput::GetAxis("Mouse X") + pad.x;
    in->lookY = TouchInput::GetAxis("Mouse Y") + pad.y;
    // 6. The buttons; moving with the stick always runs.
    ReadButtons(*in);
    // Only the stick counts: moving with the direction buttons alone leaves sprintHold false.
    in->sprintHold = stick != Vec2(0, 0);
}

// The fields assigned here are overwritten on each fill, so a press lasts until the next one.
// grenadeHold differs: it changes only when the key goes down or up, so an idle key does not
// cancel a hold begun with the on-screen button.
void InputControl::ReadButtons(KitInput& in) {
    in.firePress = CrossInput::GetButtonDown("Fire");
    in.reloadPress = CrossInput::GetButtonDown("Reload");
    // The trigger is an axis, so anything above 0.1 counts as held. It feeds zoomHold only;
    // zoomPress comes from the button alone.
    in.zoomHold = CrossInput::GetButton("Zoom") || CrossInput::GetAxis("Xbox L Trigger") > 0.1f;
    in.zoomPress = CrossInput::GetButtonDown("Zoom");
    in.fireModePress = Input::GetButtonDown("Fire Mode");
    in.proneHold = Input::GetButton("Prone");
    in.jumpHold = CrossInput::GetButton("Jump");
    in.jumpPress = CrossInput::GetButtonDown("Jump");
    in.crouchHold = CrossInput::GetButton("Crouch");
    in.useHold = CrossInput::GetButton("Use");
    in.usePress = CrossInput::GetButtonDown("Use");
    in.usePressUp = CrossInput::GetButtonUp("Use");
    in.selectNextPress = CrossInput::GetButtonDown("Select Next Weapon");
    in.mouseWheel = Input::GetAxis("Mouse Scroll Wheel");
    // The grenade key of a keyboard or pad goes through the same gate as the on-screen button.
    if (CrossInput::GetButtonDown("Grenade")) GrenadeThrow(true);
    else if (CrossInput::GetButtonUp("Grenade")) GrenadeThrow(false);
}

}  // namespace sortie
