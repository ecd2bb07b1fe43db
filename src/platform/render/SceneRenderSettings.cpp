/*
 * Publishes a scene's look to the renderer and answers how fogged a point at a given distance is.
 * The registration names each field so authored data can fill it, and the component joins the
 * RenderWorld when it is enabled and leaves it when disabled. FogFactor reads the plain settings
 * and so also works on defaults that belong to no component.
 */
#include "platform/render/SceneRenderSettings.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/render/RenderWorld.h"

namespace sortie {

namespace {
// Fields live in the RenderSettings base; member pointers to them are
// converted to the component's own type for the registry.
template <class M>
M SceneRenderSettings::*Own(M RenderSettings::*member) {
    return static_cast<M SceneRenderSettings::*>(member);
}
}  // namespace

SORTIE_REGISTER(SceneRenderSettings) {
    t.field("skyColor", Own(&RenderSettings::skyColor))
        .field("skyHorizonColor", Own(&RenderSettings::skyHorizonColor))
        .field("fog", Own(&RenderSettings::fog))
        .field("fogColor", Own(&RenderSettings::fogColor))
        .field("fogStart", Own(&RenderSettings::fogStart))
        .field("fogEnd", Own(&RenderSettings::fogEnd))
        .field("ambientColor", Own(&RenderSettings::ambientColor))
        .field("groundAmbientColor", Own(&RenderSettings::groundAmbientColor))
        .field("sunSize", Own(&RenderSettings::sunSize))
        .range(0, 30)
        .field("shadows", Own(&RenderSettings::shadows))
        .field("lightDirection", Own(&RenderSettings::lightDirection))
        .field("lightColor", Own(&RenderSettings::lightColor))
        .field("lightIntensity", Own(&RenderSettings::lightIntensity));
}

float RenderSettings::FogFactor(float distance) const {
    if (!fog) return 0;
    // An empty or reversed range would divide by zero or flip the ramp, so it becomes a hard edge
    // at fogEnd.
    if (fogEnd <= fogStart) return distance >= fogEnd ? 1.0f : 0.0f;
    // With the default 40 and 260, a distance of 150 gives 110 / 220 = 0.5.
    return math::Clamp01((distance - fogStart) / (fogEnd - fogStart));
}

void SceneRenderSettings::OnEnabled() { Engine::Current().Service<RenderWorld>().Add(this); }
void SceneRenderSettings::OnDisabled() {
    // The lookup may return null, in which case there is nothing to leave.
    if (auto* world = Engine::Current().FindService<RenderWorld>()) world->Remove(this);
}

}  // namespace sortie
