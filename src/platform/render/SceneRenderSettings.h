#pragma once
// The look of a scene: sky, fog, ambient light and one sun. One per scene;
// when a scene has none the defaults below apply.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

struct RenderSettings {
    Color skyColor{0.52f, 0.70f, 0.90f, 1};
    bool fog = false;
    Color fogColor{0.60f, 0.65f, 0.70f, 1};
    float fogStart = 50;   // linear fog: clear up to here ...
    float fogEnd = 300;    // ... fully fogged from here
    Color ambientColor{0.35f, 0.35f, 0.40f, 1};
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
