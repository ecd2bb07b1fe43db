#pragma once
// What the window does to a session besides feeding its input, done again
// with no window: a replay of a recording made in the window applies the
// default controls' bindings when the game starts and each frame's mouse
// capture (the look axes, the UI's pointer), as the window did.
#include "frontend/InputMapping.h"

namespace sortie::frontend {

class WindowReplay {
public:
    explicit WindowReplay(Engine& engine) : engine_(engine) {}

    void Opened() { mapping_.ApplyBindings(engine_); }
    void BeforeFrame(bool mouseCaptured) { mapping_.ApplyCapture(engine_, mouseCaptured); }

private:
    Engine& engine_;
    InputMapping mapping_{DefaultControls()};
};

}  // namespace sortie::frontend
