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
float Time::timeScale() { return static_cast<float>(Current().timeScale); }
void Time::SetTimeScale(float scale) { Current().timeScale = scale < 0 ? 0 : scale; }
uint64_t Time::frameCount() { return Current().frameCount; }

RandomSource& Random::Source() { return Engine::Current().random(); }

}  // namespace sortie
