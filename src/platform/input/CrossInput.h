#pragma once
// Named virtual buttons and axes shared by every way of playing: on-screen
// buttons (VirtualButton in the UI) press them on a phone, and on a desktop
// the engine's key bindings of the same name hold them, so game code reads
// "Fire" or "Jump" one way:
//
//   if (CrossInput::GetButtonDown("Jump")) jumpPress = true;
//   CrossInput::SetButtonDown("Fire");   // an on-screen button was pressed
//
// Presses and releases follow the frame rules of EdgeButton.h: they show
// from the next frame, and a tap within one frame is seen as held and
// "down" for a whole frame. Axes take the value last set, at once.
#include <map>
#include <string>
#include <string_view>

#include "platform/core/EngineService.h"
#include "platform/input/EdgeButton.h"

namespace sortie {

class CrossInputState : public EngineService {
public:
    void SetButton(std::string_view name, bool down);
    EdgeButton* FindButton(std::string_view name);
    void SetAxis(std::string_view name, float value);
    const float* FindAxis(std::string_view name) const;
    bool HasButton(std::string_view name) const { return buttons_.find(name) != buttons_.end(); }
    bool HasAxis(std::string_view name) const { return axes_.find(name) != axes_.end(); }
    // Releases every virtual button and zeroes every axis (a scene change).
    void ReleaseAll();

private:
    std::map<std::string, EdgeButton, std::less<>> buttons_;
    std::map<std::string, float, std::less<>> axes_;
};

class CrossInput {
public:
    static void SetButtonDown(std::string_view name);
    static void SetButtonUp(std::string_view name);
    // Held by a virtual press or by the engine button of the same name.
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);

    static void SetAxis(std::string_view name, float value);
    static void SetAxisZero(std::string_view name) { SetAxis(name, 0); }
    // The virtual value or the engine axis of the same name, whichever is
    // further from rest; 0 for a name neither knows.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);

    static bool ButtonExists(std::string_view name);
    static bool AxisExists(std::string_view name);
};

}  // namespace sortie
