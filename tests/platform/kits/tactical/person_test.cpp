// A person's play, headless: the kit's player, fed a short input script
// through its input state the way the touch controls feed it, walks toward a
// kit soldier, turns to it, aims and shoots it dead while it shoots back.
#include <gtest/gtest.h>

#include <cmath>

#include "TacticalRig.h"
#include "platform/kits/fps/KitInput.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/kits/tactical/KitAICharacter.h"
#include "platform/kits/tactical/KitCharacterHealth.h"
#include "platform/render/Camera.h"

using namespace sortie;
using namespace sortie::tactest;

namespace {

float YawOf(Vec3 v) { return std::atan2(v.x, v.z) * math::kRad2Deg; }
float WrapDegrees(float a) {
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

// What the player's thumbs do: the left stick walks ahead until the enemy
// is near, the right thumb drags the view onto it a bit at a time, and the
// fire button is tapped whenever the crosshair is on it.
class Thumbs {
public:
    Thumbs(KitPlayer& player, GameObject& enemy) : player_(player), enemy_(enemy) {}

    void Frame(float now) {
        KitInput& in = *player_.input;
        in.firePress = false;
        const Transform& eye = player_.camera->transform();
        const Vec3 aim = enemy_.transform().position() + Vec3(0, 1.1f, 0);  // the chest
        const Vec3 to = aim - eye.position();
        const float distance = glm::length(to);

        in.moveY = distance > walkUntil ? 1.0f : 0.0f;

        const float perUnit = player_.look->sensitivity * player_.look->degreesPerUnit;
        const float yawError = WrapDegrees(YawOf(to) - YawOf(eye.forward()));
        const float wantedPitch = -std::asin(to.y / distance) * math::kRad2Deg;  // positive looks down
        const float pitchError = wantedPitch - player_.look->pitch();
        // A thumb moves the view only so fast.
        in.lookX = math::Clamp(0.5f * yawError / perUnit, -2.0f, 2.0f);
        in.lookY = math::Clamp(-0.5f * pitchError / perUnit, -2.0f, 2.0f);

        const bool onTarget = std::fabs(yawError) < 1.0f && std::fabs(pitchError) < 1.0f;
        if (onTarget && distance < shootFrom && now - lastTap_ >= tapInterval) {
            in.firePress = true;
            lastTap_ = now;
            ++taps;
        }
    }

    float walkUntil = 12;
    float shootFrom = 20;
    float tapInterval = 0.3f;
    int taps = 0;

private:
    KitPlayer& player_;
    GameObject& enemy_;
    float lastTap_ = -1;
};

}  // namespace

TEST(PersonLikePlay, ThePlayerWalksUpToAKitSoldierAndShootsItDead) {
    TacticalRig rig(80);
    GameObject* player = rig.engine.Spawn(rig.Template("Kit/Player"), {0, 0, 0}, math::Euler({0, 20, 0}));
    ASSERT_NE(player, nullptr);
    // The script fills the input state itself, as the game's touch bridge does.
    for (const auto& c : player->Components())
        if (c->Type() && c->Type()->name == "KitInputFromDevices") c->SetEnabled(false);
    auto* kit = player->Find<KitPlayer>();
    ASSERT_NE(kit, nullptr);

    GameObject* soldier = rig.engine.Spawn(rig.Template("Kit/Enemies/Soldier"), {6, 0, 34}, math::Euler({0, 180, 0}));
    ASSERT_NE(soldier, nullptr);
    auto* health = soldier->Find<KitEnemyHealth>();
    auto* ai = soldier->Find<KitAICharacter>();
    ASSERT_TRUE(health && ai);
    ai->range = 18;  // it holds its fire until the player is well on the way

    Thumbs thumbs(*kit, *soldier);
    const Vec3 start = player->transform().position();
    float now = 0;
    const bool killed = rig.RunUntil([&] {
        thumbs.Frame(now);
        now += 0.02f;
        return health->dead();
    }, 30);

    ASSERT_TRUE(killed) << "soldier left with " << health->hitPoints << " hit points after " << thumbs.taps
                        << " taps; player at " << player->transform().position().z;
    EXPECT_EQ(rig.hooks.Count("EnemyDied:KitSoldier:ordinary"), 1);
    EXPECT_GT(Flat(player->transform().position(), start), 10);  // it walked there
    EXPECT_FALSE(kit->dead());
    EXPECT_GE(thumbs.taps, 4);  // the pistol's 25 a shot against 100 hit points
    EXPECT_EQ(kit->weapons->CurrentWeaponObject()->name, "Pistol M1911");
    EXPECT_GT(ai->shotsFired(), 0);  // it was a fight
    EXPECT_LT(kit->hitPoints, kit->maximumHitPoints);

    // The fight is over: the soldier lies still and is cleared away.
    Ref<GameObject> body(soldier);
    rig.Seconds(health->bodyStayTime + 0.5f);
    EXPECT_FALSE(body);
}
