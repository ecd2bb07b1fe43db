#pragma once
// Game time, real time and the game speed of the running session. The
// engine's clock is injected: the program feeds real frame times from the
// system clock, tests feed exact ones, so nothing ever sleeps in a test.
#include <cstdint>

namespace sortie {

struct Clock {
    double time = 0;              // game time: scaled by the game speed
    double deltaTime = 0;         // game time of this frame (the fixed step inside physics steps)
    double frameDeltaTime = 0;    // game time of this frame, also inside physics steps
    double fixedDeltaTime = 0.02;
    double fixedTime = 0;
    double realTime = 0;          // unscaled, since the session started
    double realDeltaTime = 0;
    double smoothedDeltaTime = 0;
    double timeScale = 1;
    double maximumDeltaTime = 1.0 / 3.0;  // a long hitch is played as at most this much game time
    uint64_t frameCount = 0;
    bool inPhysicsStep = false;
    // While a full-screen overlay (an advertisement) holds game time, the
    // clock runs at speed 0 and the speed the game asks for is kept here, to
    // be applied when the last hold is released.
    int gameTimeHolds = 0;
    double heldTimeScale = 1;
};

// Static access to the current session's clock, for game code.
class Time {
public:
    static float time();
    static float deltaTime();
    static float fixedDeltaTime();
    static float realTime();
    static float unscaledDeltaTime();
    static float smoothedDeltaTime();
    // The game speed the game asked for (also while an overlay holds time).
    static float timeScale();
    static void SetTimeScale(float scale);
    // Stops game time under a full-screen overlay. Every hold is released
    // once; after the last one the clock runs at the speed the game asked
    // for last, whether it was set before the overlay or while it was up.
    static void HoldGameTime();
    static void ReleaseGameTime();
    static bool IsGameTimeHeld();
    static uint64_t frameCount();
    static Clock& Current();
};

}  // namespace sortie
