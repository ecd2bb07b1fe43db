/*
 * Gives game code the running session's clock, looked up through the engine on each call, with its
 * doubles narrowed to floats. Holds on game time are counted, and the speed asked for is kept
 * aside until the last release.
 */
#include "platform/core/Time.h"

#include "platform/core/Engine.h"

namespace sortie {

Clock& Time::Current() { return Engine::Current().clock(); }
float Time::time() { return static_cast<float>(Current().time); }
float Time::deltaTime() { return static_cast<float>(Current().deltaTime); }
float Time::fixedDeltaTime() { return static_cast<float>(Current().fixedDeltaTime); }
float Time::realTime() { return static_cast<float>(Current().realTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(Current().realDeltaTime); }
float Time::smoothedDeltaTime() { return static_cast<float>(Current().smoothedDeltaTime); }
float Time::timeScale() {
    const Clock& c = Current();
    return static_cast<float>(c.gameTimeHolds > 0 ? c.heldTimeScale : c.timeScale);
}
// A negative speed becomes 0. With speed 1, a hold and then a call with 0.5 leave the clock at 0
// while timeScale() gives 0.5, which the last release applies.
void Time::SetTimeScale(float scale) {
    Clock& c = Current();
    const double s = scale < 0 ? 0 : scale;
    if (c.gameTimeHolds > 0)
        c.heldTimeScale = s;
    else
        c.timeScale = s;
}
void Time::HoldGameTime() {
    Clock& c = Current();
    if (c.gameTimeHolds++ == 0) {
        c.heldTimeScale = c.timeScale;
        c.timeScale = 0;
    }
}
void Time::ReleaseGameTime() {
    Clock& c = Current();
    // An extra release is ignored, so the count cannot go below zero.
    if (c.gameTimeHolds == 0) return;
    if (--c.gameTimeHolds == 0) c.timeScale = c.heldTimeScale;
}
bool Time::IsGameTimeHeld() { return Current().gameTimeHolds > 0; }
uint64_t Time::frameCount() { return Current().frameCount; }

RandomSource& Random::Source() { return Engine::Current().random(); }

}  // namespace sortie
