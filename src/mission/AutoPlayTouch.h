#pragma once
// The automatic player's thumbs: it plays through the phone's on-screen
// controls the way a person holding the phone does, so InputControl reads
// its input from the same touch sticks, look pad and buttons as anyone's.
//   - the move stick and the look pad are held by a virtual thumb
//     (TouchControls::Steer) at the deflection or drag wanted;
//   - on-screen buttons are pressed and let go with pointers at their
//     middle through the UI, so their press and release actions run (the
//     grenade gate, the tutorial's events);
//   - a named button with no control on screen ("Select Next Weapon") is
//     pressed by name, as an on-screen button of that name would.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace sortie {

class GameObject;
class InputControl;

class AutoPlayTouch {
public:
    // The player reads its input through InputControl (else the caller
    // writes the kit's input itself).
    static bool Drives(const GameObject& player);

    // Shows the phone's layout and takes hold of nothing yet.
    void Begin(GameObject& player);
    // Movement wanted after the stick's dead zone (x right, y ahead).
    void Move(Vec2 wanted);
    // This frame's look, in the look pad's units ("Mouse X", "Mouse Y").
    void Look(Vec2 look);
    // Holds or lets go of an on-screen control (a pointer on its middle).
    void Hold(GameObject* control, bool hold);
    // Presses and lets go in one go (a click).
    void Tap(GameObject* control);
    // A named button pressed for one frame (no faster than a thumb taps:
    // a tap while the last is still showing is left out).
    void TapNamed(const std::string& buttonName);
    bool Holding(const GameObject* control) const;
    // Takes the thumb off a stick or pad for this frame (a stick is taken
    // afresh when the thumb comes back).
    void Lift(const std::string& controlName);
    // Every thumb off the screen.
    void LetGoOfEverything();

private:
    struct Thumb {
        Ref<GameObject> control;
        int pointer = 0;
    };
    static bool MiddleOf(GameObject& control, Vec2& at);

    Ref<InputControl> player_;  // its direction buttons
    std::vector<Thumb> thumbs_;
    std::vector<std::pair<std::string, uint64_t>> taps_;  // button name, frame of its last tap
    int nextPointer_ = 9100;
    std::string lifted_;  // the stick or pad kept free this frame
    uint64_t liftedIn_ = ~uint64_t{0};
    float deadzone_ = 0.2f;
};

}  // namespace sortie
