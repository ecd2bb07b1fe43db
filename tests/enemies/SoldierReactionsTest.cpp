// The small reactions on a soldier's hub: the impact field, the navigation
// pause, the damage intake of a body part, and the volley gun.
#include <gtest/gtest.h>

#include "SoldierTestScene.h"
#include "enemies/Enemy_Attack.h"
#include "enemies/Enemy_Companions.h"
#include "enemies/Enemy_DamageHandler.h"
#include "platform/core/Reflection.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/RigidBody.h"

using namespace sortie;
using namespace sortie::soldier_test;

namespace {

// Writes down every health deduction the hub hears.
class DeductionLog : public Component {
    // A component, so it can be added to the soldier and handed to EnemyHandler as the listener;
    // it is registered below like other component types.
    SORTIE_TYPE(DeductionLog)
public:
    std::vector<float> amounts;
    void Heard(float amount) { amounts.push_back(amount); }
};

}  // namespace

SORTIE_REGISTER(DeductionLog) {}

TEST(SoldierReactions, OnlyAHeavyBodyStrikingTheFieldRaisesADeductionAndThePauseFollows) {
    struct Case {
        float mass, speed;
        std::vector<float> expected;
    };
    // Both crates move at 2.5, so the mass alone decides between no deduction and one of 15.
    const Case cases[] = {{49, 2.5f, {}}, {60, 2.5f, {15}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        SoldierScene s;
        s.StandInPlayer({0, 0, -20});
        GameObject* soldier = s.Soldier({0, 0, 0});
        GameObject* field = s.engine.New("ImpactField", soldier);
        // Kept inactive until the trigger flag, the size and the script are set, so the field
        // never runs half configured.
        field->SetActive(false);
        field->transform().SetLocalPosition({0, 0.9f, 0});
        auto* box = field->Add<BoxCollider>();
        box->isTrigger = true;
        box->size = Vec3(1, 1.8f, 1);
        field->Add<Enemy_CollisionField>();
        field->SetActive(true);
        auto* hub = soldier->Find<Enemy_Master>();
        auto* log = soldier->Add<DeductionLog>();
        hub->EventEnemyDeductHealth += EnemyHandler<&DeductionLog::Heard>(log);
        s.Run(0.2);
        // Read after the soldier has started and before the crate exists, so a later difference
        // could only come from the strike.
        const float health = soldier->Find<Enemy_Health>()->enemyHealth;

        GameObject* crate = s.engine.New("Crate");
        crate->SetActive(false);
        // The crate is 0.5 wide and the field 1 wide, so the gap between them is 3 - 0.25 - 0.5 =
        // 2.25 units. At 2.5 units a second they touch after 0.9 s.
        crate->transform().SetPosition({-3, 0.9f, 0});
        crate->Add<BoxCollider>()->size = Vec3(0.5f);
        auto* body = crate->Add<RigidBody>();
        body->mass = c.mass;
        // Without gravity or drag the crate keeps its height and its speed until it reaches the
        // field.
        body->useGravity = false;
        body->drag = 0;
        crate->SetActive(true);
        body->SetVelocity({c.speed, 0, 0});
        // Contact comes at about 0.9 s, so a pause of one second has run out by 1.9 s, well before
        // these 2.5 s end.
        s.Run(2.5, 0.02);
        EXPECT_EQ(log->amounts, c.expected);
        EXPECT_FLOAT_EQ(soldier->Find<Enemy_Health>()->enemyHealth, health) << "a strike costs no hit points";
        EXPECT_EQ(hub->isNavPaused, false) << "a pause lasts a second";
        if (!c.expected.empty()) {
            // Raised on the hub directly, with no step before the check: the pause begins within
            // the call itself.
            hub->CallEventEnemyDeductHealth(1);
            EXPECT_TRUE(hub->isNavPaused);
            s.Run(1.1);
            EXPECT_FALSE(hub->isNavPaused);
        }
    }
}

TEST(SoldierReactions, ABodyPartsDamageIntakeScalesWhatItIsSent) {
    SoldierScene s;
    s.StandInPlayer({0, 0, -20});
    GameObject* soldier = s.Soldier({0, 0, 0});
    GameObject* arm = &soldier->transform().Find("UpperArmL")->gameObject();
    auto* intake = arm->Add<Enemy_TakeDamage>();
    intake->damageMultipler = 3;
    auto* log = soldier->Add<DeductionLog>();
    soldier->Find<Enemy_Master>()->EventEnemyDeductHealth += EnemyHandler<&DeductionLog::Heard>(log);
    // Sent 10 with a multiplier of 3, the intake passes 30 to the hub. The log is read without a
    // step between, so the hub hears it during the call.
    intake->ProcessDamage(10);
    EXPECT_EQ(log->amounts, (std::vector<float>{30}));
    // The hub's death event takes the intake (and, when asked, its collider) away.
    intake->shouldRemoveCollider = true;
    soldier->Find<Enemy_Master>()->CallEventEnemyDie();
    // The parts are looked up only after a few frames, which gives their removal time to take
    // effect.
    s.Run(0.1);
    EXPECT_FALSE(arm->Find<Enemy_TakeDamage>());
    EXPECT_FALSE(arm->Find<Collider>());
}

TEST(SoldierReactions, TheVolleyGunFiresItsBurstsWithTheirPauses) {
    SoldierScene s;
    GameObject* player = s.StandInPlayer({0, 0, 20});
    GameObject* soldier = s.Soldier({0, 0, 0});
    // Set up before it is created: the gun works out its bursts at creation.
    GameObject* holder = s.engine.New("VolleyGun", soldier);
    holder->SetActive(false);
    auto* gun = holder->Add<Enemy_GunScript>();
    gun->bulletSpawn = &soldier->transform().Find("Gun/Muzzle")->gameObject();
    gun->shotsPerBurst = 3;
    gun->minRoundsPerVolley = 3;
    gun->maxRoundsPerVolley = 7;  // 1 or 2 bursts a volley
    gun->burstFireRate = 10;      // 0.1 s between shots of a burst
    gun->bulletsUntilReload = 60;
    holder->SetActive(true);
    gun->AssignTarget(player, player);
    s.Run(0.1);
    // Whole bursts of three: 3 / 3 = 1 and 7 / 3 = 2, with the remainder dropped.
    EXPECT_EQ(gun->minBurstsPerVolley(), 1);
    EXPECT_EQ(gun->maxBurstsPerVolley(), 2);
    gun->StartRoutine("Volley", gun->BulletFiringCycle());
    EXPECT_TRUE(gun->IsFiring());
    // A burst of three: wait, shot, wait, shot, shot.
    EXPECT_EQ(gun->currentBulletsUntilReload(), 60);
    // Steps of 0.01 s are much finer than the 0.1 s between shots, so 0.15 s falls clearly between
    // the first shot at 0.1 s and the next two at 0.2 s. That gives 60 - 1 = 59 here and 59 - 2 =
    // 57 after the next run.
    s.Run(0.15, 0.01);
    EXPECT_EQ(gun->currentBulletsUntilReload(), 59);
    s.Run(0.1, 0.01);
    EXPECT_EQ(gun->currentBulletsUntilReload(), 57);
    ASSERT_TRUE(s.RunUntil([&] { return gun->IsWaiting(); }, 2));
    EXPECT_EQ(gun->currentBulletsUntilReload(), 57) << "one burst: bursts per volley drawn from 1 to max - 1";
    // The pause must end by itself, as nothing here prompts the gun again.
    ASSERT_TRUE(s.RunUntil([&] { return !gun->IsWaiting(); }, 4)) << "the pause after a volley ends";
}
