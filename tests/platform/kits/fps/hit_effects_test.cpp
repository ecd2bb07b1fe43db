// Where the player's shots land, the scene's hit effects show: dust and a
// mark on the wall the ray struck, facing back at the shooter, and a tracer
// leaving from the muzzle of the gun in hand.
#include <gtest/gtest.h>

#include "FpsRig.h"
#include "platform/core/ContentLibrary.h"
#include "platform/kits/fps/KitMuzzleFlash.h"
#include "platform/render/HitEffects.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderer.h"

using namespace sortie;
using namespace sortie::fpstest;

TEST(KitFirearm, AShotOnAWallShowsItsDustAndMarkWhereTheRayStruckAndATracerFromTheMuzzle) {
    FpsRig rig(2);  // the rifle
    std::string error;
    TemplateRef t = rig.engine.content().LoadTemplate("Effects/HitEffects", error);
    ASSERT_TRUE(t) << error;
    HitEffects* fx = rig.engine.Spawn(t)->Find<HitEffects>();
    fx->playerTracerShare = 1;
    BoxCollider* wall = rig.PanelAhead("Wall", 20);
    wall->gameObject().Add<Renderer>()->material = SurfaceMaterial::Concrete;
    // The rifle's muzzle, a little right of and below the eye.
    GameObject* muzzle = rig.engine.New("Muzzle", &rig.guns[2]->gameObject());
    muzzle->transform().SetLocalPosition({0.15f, -0.12f, 0.5f});
    muzzle->Add<KitMuzzleFlash>();
    rig.Frames(1);
    rig.input->firePress = true;
    rig.Frames(1);
    rig.input->firePress = false;

    ASSERT_EQ(rig.guns[2]->shotsFired(), 1);
    const Vec3 struck(0, FpsRig::kEye, 20);
    ASSERT_GT(fx->dust->particleCount(), 0u);
    for (const auto& p : fx->dust->particles()) {
        EXPECT_LT(math::Distance(p.position, struck), 0.5f);
        EXPECT_LT(p.velocity.z, 0) << "out of the wall, back toward the shooter";
    }
    ASSERT_EQ(fx->marks->particleCount(), 1u);
    EXPECT_NEAR(fx->marks->particles()[0].axis.z, -1, 1e-3f);
    ASSERT_EQ(fx->tracers->particleCount(), 1u);
    const auto& tracer = fx->tracers->particles()[0];
    const Vec3 muzzleAt = muzzle->transform().position();
    const Vec3 along = math::Normalized(tracer.velocity);
    const Vec3 start = tracer.position - tracer.velocity * tracer.age;
    EXPECT_LT(math::Distance(start, muzzleAt), 1e-2f) << "it left from the muzzle";
    EXPECT_NEAR(glm::dot(along, math::Normalized(struck - muzzleAt)), 1, 1e-4f) << "toward where the shot landed";
}
