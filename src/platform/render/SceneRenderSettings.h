#pragma once
// The look of a scene: sky, fog, ambient light and one sun. One per scene;
// when a scene has none the defaults below apply.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

struct RenderSettings {
    Color skyColor{0.36f, 0.56f, 0.84f, 1};  // overhead; a camera that clears to the sky clears to this
    Color skyHorizonColor{0.78f, 0.84f, 0.90f, 1};  // the sky fades to this at the horizon
    bool fog = true;
    Color fogColor{0.74f, 0.79f, 0.84f, 1};
    float fogStart = 40;   // linear fog: clear up to here ...
    float fogEnd = 260;    // ... fully fogged from here
    Color ambientColor{0.36f, 0.38f, 0.44f, 1};        // light from the sky, on faces turned up
    Color groundAmbientColor{0.26f, 0.23f, 0.19f, 1};  // light thrown back by the ground, on faces turned down
    // The sun's disc in the sky, across in degrees (0: no disc and no glow).
    float sunSize = 2.5f;
    bool shadows = true;  // the sun casts shadows (where the quality setting draws them)
    // Direction the sunlight travels in (from the sun toward the ground).
    Vec3 lightDirection = Vec3(-0.3f, -1.0f, 0.5f);
    Color lightColor{1.0f, 0.96f, 0.88f, 1};
    float lightIntensity = 1;

    // 0 where the fog has not started, 1 at and beyond its end.
    float FogFactor(float distance) const;
};

// Authored with the fields of RenderSettings:
//   {"type": "SceneRenderSettings", "fog": true, "fogColor": "#99a0a8", "fogEnd": 200}
class SceneRenderSettings : public Component, public RenderSettings {
    SORTIE_TYPE(SceneRenderSettings)
public:
    const RenderSettings& settings() const { return *this; }
    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace sortie
