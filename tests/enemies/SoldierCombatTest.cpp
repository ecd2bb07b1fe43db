// A soldier in combat: the rifle's rate, clip and spread, the cover script,
// the rocket soldier's launcher, sight of the player, the animation driver,
// and a person-like check that an alerted soldier takes cover and shoots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoldierTestScene.h"
#include "enemies/Enemy_Animation.h"
#include "launcher/WS_WeaponLauncher.h"
#include "enemies/Enemy_Companions.h"
#include "enemies/Enemy_DamageHandler.h"
#include "enemies/EnemyRocketLauncher.h"
#include "platform/animation/Animator.h"
#include "platform/core/Reflection.h"
#include "platform/kits/fps/KitPlayer.h"

using namespace sortie;
using namespace sortie::soldier_test;
using Loop = Enemy_Controller::LoopType;
using State = Enemy_Controller::EnemyState;

namespace {

// A component, so it can be added to a soldier, and also a launcher, so the controller can hold it
// in RocketLauncher. It only counts the calls to Shoot, which lets a test measure the firing
// rhythm without real rockets.
class CountingLauncher : public Component, public EnemyRocketLauncher {
    SORTIE_TYPE(CountingLauncher)
public:
    int shots = 0;
    void Shoot() override { ++shots; }
};

// A soldier standing still with its rifle up, not on any path.
struct Rifleman {
    SoldierScene s;
    GameObject* soldier = nullptr;
    Enemy_Controller* ctl = nullptr;
    HubLog* log = nullptr;
    template <class F>
    explicit Rifleman(F&& prepare) {
        // The player stands at z 15; the spread test works out its straight line to this same
        // spot, so the two numbers must change together.
        s.StandInPlayer({0, 0, 15});
        soldier = s.Soldier({0, 0, 0}, [&](Enemy_Controller& c, Enemy_Health& h) {
            c.loopType = Loop::AI;
            c.enemyState = State::Shooting;
            // Runs after the defaults above, so a test can override them, as the one that switches
            // loopType to pingPong does.
            prepare(c, h);
        });
        ctl = soldier->Find<Enemy_Controller>();
        log = soldier->Add<HubLog>();
        log->Attach(*soldier->Find<Enemy_Master>());
        // One frame gets the soldier started before a test begins to measure.
        s.engine.Step(1.0 / 60);
    }
};

}  // namespace

SORTIE_REGISTER(CountingLauncher) {}

TEST(SoldierRifle, FiresEverySixFramesAtSixtyAndReloadsWhenTheClipIsEmpty) {
    struct Case {
        const char* name;
        bool canReload;
        int shotsInTwoAndAHalfSeconds;
    };
    // 0.09 s between shots at 60 frames a second is one shot every 6 frames.
    // With a clip of 5: five shots (0.5 s), 1.5 s of reloading (and a frame), then firing again.
    const Case cases[] = {{"no clip", false, 25}, {"clip of five", true, 5 + 4}};
    // The sixth frame is the first at or past the rate: five frames are 0.083 s, short of 0.09,
    // and six are 0.1 s. Over 150 frames that gives 150 / 6 = 25 shots without a clip.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rifleman r([&](Enemy_Controller& ctl, Enemy_Health&) {
            ctl.FireRate = 0.09f;
            ctl.CanReload = c.canReload;
            ctl.fireClip = 5;
        });
        // Drops what was logged while the soldier was being set up, so the counts below cover the
        // 150 frames only.
        r.log->events.clear();
        r.ctl->isFiring = true;
        std::vector<int> shotFrames;
        for (int frame = 1; frame <= 150; ++frame) {
            // Comparing the count around each step gives the frame numbers of the shots, which the
            // spacing checks below need.
            const int before = r.log->Count("Fire(true)");
            r.s.engine.Step(1.0 / 60);
            if (r.log->Count("Fire(true)") > before) shotFrames.push_back(frame);
        }
        EXPECT_EQ(static_cast<int>(shotFrames.size()), c.shotsInTwoAndAHalfSeconds);
        EXPECT_EQ(shotFrames[1] - shotFrames[0], 6);
        // Nine shots are a full clip of five and four of the next, so the second clip is not yet
        // empty and one reload is all that fits.
        EXPECT_EQ(r.log->Count("Reload"), c.canReload ? 1 : 0);
        if (c.canReload) {
            // Index 4 is the last shot of the first clip and index 5 the first after reloading;
            // 1.5 s at 60 frames a second is 90 frames between them.
            EXPECT_GE(shotFrames[5] - shotFrames[4], 90) << "no shot during the 1.5 s reload";
            EXPECT_GE(r.log->Count("Fire(false)"), 90) << "every reloading frame says it is not firing";
        }
    }
}

TEST(SoldierRifle, SpreadStaysWithinItsAngleAndZeroAimsStraight) {
    for (float spread : {0.0f, 3.0f}) {
        SCOPED_TRACE(spread);
        Rifleman r([&](Enemy_Controller& ctl, Enemy_Health&) { ctl.inaccuracy = spread; });
        GameObject* muzzle = r.ctl->bulletSpawn.get();
        float worst = 0;
        for (int i = 0; i < 200; ++i) {
            // Called directly and without stepping the engine, so the soldier does not move
            // between samples and the differences come from the spread alone.
            r.ctl->StartFiring();
            // The expected line runs from the muzzle to a point 0.9 above the player's feet. If
            // the soldier's aiming height changes, this number has to follow.
            const Vec3 straight = math::Normalized(Vec3(0, 0.9f, 15) - muzzle->transform().position());
            const Vec3 flew = r.ctl->fireRotation * Vec3(0, 0, 1);
            // Rounding can push the dot product of two unit vectors slightly above 1, where acos
            // has no result; the min prevents a NaN. The worst of 200 angles is kept, in degrees.
            worst = std::max(worst, math::kRad2Deg * std::acos(std::min(1.0f, glm::dot(straight, flew))));
        }
        if (spread == 0) {
            EXPECT_LT(worst, 0.05f);
        } else {
            // Two errors at right angles combine to at most about the square root of 2 times one
            // of them: for a spread of 3 the limit is 4.24 degrees plus the tolerance.
            EXPECT_LE(worst, spread * 1.4143f + 0.05f);  // pitch and yaw each up to the spread
            // Guards the other side: if the spread were ignored, the worst angle would be near
            // zero and the upper limit alone would still pass.
            EXPECT_GT(worst, spread * 0.5f);
        }
    }
}

TEST(SoldierRifle, OutsideTheSoldierModeFiringDoesNothing) {
    Rifleman r([](Enemy_Controller& ctl, Enemy_Health&) { ctl.loopType = Loop::pingPong; });
    r.ctl->isFiring = true;
    // Two seconds would be long enough for many shots in the AI mode, so a count of zero comes
    // from the loop type.
    r.s.Run(2, 1.0 / 60);
    EXPECT_EQ(r.log->Count("Fire(true)"), 0);
}

TEST(SoldierCover, EachScriptFiresHidesAndAdvancesInItsOrder) {
    struct Case {
        const char* name;
        std::vector<int> script;
        std::vector<int> stepsStartAt;  // the attack waypoint each combat step starts at
    };
    // The script starts over at its end. {3, 0} is read as 3, 0, 3, 0, 3: fire at 0, advance from
    // 0, fire at 1, advance from 1, fire at 2, hence 0, 0, 1, 1, 2. In the last row the 0 starts
    // no step of its own: two steps at point 0 are followed directly by two at point 1.
    const Case cases[] = {
        {"advance every step, then hold the last point", {0}, {0, 1, 2, 2, 2}},
        {"fire crouched, then advance", {3, 0}, {0, 0, 1, 1, 2}},
        {"fire, hide, fire, hide: never moves", {1, 2}, {0, 0, 0, 0}},
        {"two hide-and-fires, then at once an advance", {1, 1, 0}, {0, 0, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoldierScene s;
        s.StandInPlayer({0, 0, 30});
        PathManager* attack = s.Path("Attack", {{0, 0, 4}, {3, 0, 7}, {0, 0, 10}});
        std::vector<int> steps;
        GameObject* soldier = s.Soldier({0, 0, 0}, [&](Enemy_Controller& ctl, Enemy_Health&) {
            ctl.loopType = Loop::AI;
            ctl.AttackingPoints = attack;
            ctl.Hide_And_Fire = c.script;
            // Short delays and a fast run keep several combat steps well inside the 60 s limit
            // below.
            ctl.FireDelay = {0.2f, 0.3f};
            ctl.AttackDelay = {0.2f, 0.3f};
            ctl.AlertTime = 0.1f;
            ctl.RunningSpeed = 5;
        });
        auto* ctl = soldier->Find<Enemy_Controller>();
        auto* log = soldier->Add<HubLog>();
        log->Attach(*soldier->Find<Enemy_Master>());
        s.Run(0.1);
        ctl->GetAlert();
        // One event for each of the three attack points. Each listener copies its own index, so
        // the list records the point at which every step began.
        ctl->events.resize(3);
        for (int i = 0; i < 3; ++i) ctl->events[static_cast<size_t>(i)].AddListener([&steps, i] { steps.push_back(i); });
        ASSERT_TRUE(s.RunUntil([&] { return steps.size() >= c.stepsStartAt.size(); }, 60));
        // More than one step may have been recorded by the time the condition is checked, so the
        // surplus is cut before comparing.
        steps.resize(c.stepsStartAt.size());
        EXPECT_EQ(steps, c.stepsStartAt);
        if (c.script[0] == 3) {
            // The first firing phase is crouched: its engage comes with a crouch.
            auto engage = std::find(log->events.begin(), log->events.end(), "Engage");
            ASSERT_NE(engage, log->events.end());
            EXPECT_EQ(*(engage + 1), "Crouch(true)");
        }
    }
}

TEST(SoldierCover, TheSoldierHitHesitatesHalfASecondAndTheRocketSoldierRunsAndFiresItsLauncher) {
    SoldierScene s;
    s.StandInPlayer({0, 0, 30});
    PathManager* attack = s.Path("Attack", {{0, 0, 4}});
    GameObject* soldier = s.Soldier({0, 0, 0}, [&](Enemy_Controller& ctl, Enemy_Health&) {
        ctl.loopType = Loop::AI;
        ctl.AttackingPoints = attack;
        ctl.onStartFiring = true;  // a rocket soldier runs all the same
        ctl.Hide_And_Fire = {3};
    }, "Enemies/RocketSoldier");
    auto* ctl = soldier->Find<Enemy_Controller>();
    auto* launcher = soldier->Add<CountingLauncher>();
    // Replaces whatever launcher the template brought, so that the shots are counted here.
    ctl->RocketLauncher = launcher;
    s.Run(0.1);
    soldier->transform().Find("Torso")->gameObject().Find<Enemy_DamageHandler>()->ApplyDamage(
        1, {0, 0, -1}, {0, 1, 30}, nullptr, true, false);
    // Checked before any step: the hit itself must switch the state, although onStartFiring was
    // set.
    EXPECT_EQ(ctl->enemyState, State::Running);
    // Just short of the half second a soldier hesitates after being hit, so it must still stand
    // where it was.
    s.Run(0.45);
    EXPECT_LT(glm::distance(soldier->transform().position(), Vec3(0)), 0.05f) << "still hesitating";
    // Each step: 1 s aiming, the warning, 0.2 s, the shot, 2 s: at least 3.2 s a rocket.
    s.Run(12);
    EXPECT_GE(launcher->shots, 2);
    // 12 s holds at most four shots at 3.2 s apart: with the first after 1.2 s, they fall at about
    // 1.2, 4.4, 7.6 and 10.8 s. Hesitating and running take time from that, so as few as two are
    // accepted.
    EXPECT_LE(launcher->shots, 4);
}

TEST(SoldierCover, ARocketSoldierWithoutALauncherStillShoots) {
    SoldierScene s;
    s.StandInPlayer({0, 0, 30});
    GameObject* soldier = s.Soldier({0, 0, 0}, [&](Enemy_Controller& ctl, Enemy_Health&) {
        ctl.loopType = Loop::AI;
        // No attack path is given in this test; with this flag the soldier has to fight without
        // one.
        ctl.isHideAndFireOnly = true;
        ctl.AlertTime = 0.2f;
        // Clears the reference after the template has been loaded, so the missing launcher is
        // certain and the shot must come from the rifle.
        ctl.RocketLauncher = nullptr;
    }, "Enemies/RocketSoldier");
    auto* log = soldier->Add<HubLog>();
    log->Attach(*soldier->Find<Enemy_Master>());
    s.Run(0.1);
    soldier->Find<Enemy_Controller>()->GetAlert();
    s.Run(8);
    EXPECT_EQ(log->Count("Idle"), 1);
    EXPECT_GE(log->Count("Fire(true)"), 1) << "the rifle's round goes when there is no launcher";
}

TEST(SoldierCover, ARocketSoldierFiresRocketsFromItsLauncher) {
    SoldierScene s;
    s.StandInPlayer({0, 0, 30});
    GameObject* soldier = s.Soldier({0, 0, 0}, [&](Enemy_Controller& ctl, Enemy_Health&) {
        ctl.loopType = Loop::AI;
        ctl.isHideAndFireOnly = true;
        ctl.AlertTime = 0.2f;
    }, "Enemies/RocketSoldier");
    // Unlike the test with the counting launcher, this one uses the launcher that comes with the
    // template, so it also shows that the template is wired up correctly.
    auto* launcher = soldier->FindInChildren<WS_WeaponLauncher>();
    ASSERT_NE(launcher, nullptr);
    s.Run(0.1);
    soldier->Find<Enemy_Controller>()->GetAlert();
    s.Run(8);
    EXPECT_GE(launcher->shotsFired(), 1);
}

TEST(SoldierSight, AWallHidesThePlayerAndAnOpeningShowsIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<Vec3, Vec3>> walls;  // centre and size
        bool seen;
    };
    // The two halves of the doorway wall are 5 wide and centred at -3 and 3, so they end at -0.5
    // and 0.5. That leaves an opening one unit wide exactly on the line from the soldier to the
    // player.
    const Case cases[] = {
        {"open ground", {}, true},
        {"a wall between", {{{0, 1.5f, 5}, {10, 3, 0.4f}}}, false},
        {"a doorway in the wall", {{{-3, 1.5f, 5}, {5, 3, 0.4f}}, {{3, 1.5f, 5}, {5, 3, 0.4f}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoldierScene s;
        GameObject* player = s.StandInPlayer({0, 0, 10});
        for (auto [at, size] : c.walls) {
            GameObject* w = s.engine.New("Wall");
            w->transform().SetPosition(at);
            w->Add<BoxCollider>()->size = size;
        }
        GameObject* soldier = s.Soldier({0, 0, 0});
        auto* eyes = soldier->Add<Enemy_Detection>();
        // The detection component is added by hand, so its head has to be set before the first
        // step.
        eyes->head = &soldier->transform().Find("Head")->gameObject();
        auto* hub = soldier->Find<Enemy_Master>();
        s.Run(1.5);
        EXPECT_EQ(hub->myTarget.get() == player, c.seen);
    }
}

TEST(SoldierSight, PursuitChasesWhatIsSeenAndWanderingStopsForIt) {
    SoldierScene s;
    GameObject* player = s.StandInPlayer({0, 0, 20});
    GameObject* soldier = s.Soldier({0, 0, 0});
    auto* eyes = soldier->Add<Enemy_Detection>();
    eyes->head = &soldier->transform().Find("Head")->gameObject();
    soldier->Add<Enemy_NavPursue>();
    soldier->Add<Enemy_NavDestinationReached>();
    s.Run(4);
    EXPECT_EQ(soldier->Find<Enemy_Master>()->myTarget.get(), player);
    // They start 20 apart, so the soldier must have closed more than one unit. The target check
    // above shows it saw the player, this one that it went after it.
    EXPECT_LT(glm::distance(soldier->transform().position(), player->transform().position()), 19.0f);
}

TEST(SoldierAnimation, HubEventsSetTheControllersParameters) {
    SoldierScene s;
    s.StandInPlayer({0, 0, 20});
    GameObject* soldier = s.Soldier({0, 0, 0});
    s.Run(0.1);
    auto* hub = soldier->Find<Enemy_Master>();
    auto* animator = soldier->Find<Animator>();
    auto* animation = soldier->Find<Enemy_Animation>();
    hub->CallEventEnemyHit("Hit2");
    EXPECT_TRUE(animator->IsTriggerSet("Hit2"));
    // Cleared so that the later check can tell whether the crouched hit set it again.
    animator->ResetTrigger("Hit2");
    hub->CallEventEnemyCrouching(true);
    hub->CallEventEnemyHit("Hit2");
    EXPECT_FALSE(animator->IsTriggerSet("Hit2"));
    // While crouching, the name passed with the hit is not used; the crouch reaction is triggered
    // in its place.
    EXPECT_TRUE(animator->IsTriggerSet("hitWhileCrouch"));
    hub->CallEventEnemyWalking();
    EXPECT_FALSE(animator->GetBool("Crouching")) << "walking stands the soldier up";
    hub->CallEventEnemyFire(false);
    EXPECT_TRUE(animator->IsTriggerSet("Fire")) << "set whatever the argument";
    hub->CallEventEnemyEngage();
    EXPECT_TRUE(animator->GetBool("Engaging"));
    animation->StartSprinting();
    EXPECT_TRUE(animator->GetBool("Sprinting"));
    EXPECT_TRUE(animation->isSprinting());
    // Setting a parameter the controller lacks is logged, so zero messages confirm that Sprinting
    // exists in it.
    EXPECT_EQ(LogSink::Instance().Count("Animator on \"Soldier\": no parameter \"Sprinting\""), 0);
}

TEST(SoldierAnimation, AControllerMissingAParameterIsNamedOnceAndTheRestWorks) {
    SoldierScene s;
    s.StandInPlayer({0, 0, 20});
    GameObject* soldier = s.Soldier({0, 0, 0});
    s.Run(0.1);
    auto* hub = soldier->Find<Enemy_Master>();
    auto* animator = soldier->Find<Animator>();
    hub->CallEventEnemyHit("Hit7");
    // The same unknown name a second time must not add a second message, or a long fight would
    // fill the log.
    hub->CallEventEnemyHit("Hit7");
    EXPECT_EQ(LogSink::Instance().Count("Animator on \"Soldier\": no parameter \"Hit7\""), 1);
    hub->CallEventEnemyEngage();
    EXPECT_TRUE(animator->GetBool("Engaging"));
}

TEST(SoldierParts, ABodyPartWithoutAHubOrAHealthIsOneClearError) {
    SoldierScene s;
    GameObject* stray = s.engine.New("StrayArm");
    stray->layer = 22;
    stray->Add<Enemy_RagdollActivation>();
    auto* part = stray->Add<Enemy_DamageHandler>();
    part->ApplyDamage(10, {0, 0, 1}, {}, nullptr, true, false);
    // The second hit meets the same missing health. Each component reports its own fault once, and
    // the part survives both hits.
    part->ApplyDamage(10, {0, 0, 1}, {}, nullptr, true, false);
    EXPECT_EQ(LogSink::Instance().Count("Enemy_RagdollActivation on \"StrayArm\": no Enemy_Master on \"StrayArm\""), 1);
    EXPECT_EQ(LogSink::Instance().Count("Enemy_DamageHandler on \"StrayArm\": EnemyHealth is not set, the hit is ignored"), 1);
}

TEST(SoldierInCombat, AnAlertedSoldierTakesCoverAndShootsThePlayer) {
    SoldierScene s;
    // This player has hit points, unlike the one placed by StandInPlayer, so the soldier's bullets
    // can be seen to hurt it.
    GameObject* player = s.KitPlayerAt({0, 0, -12});
    ASSERT_TRUE(player);
    auto* kit = player->Find<KitPlayer>();
    PathManager* patrol = s.Path("Patrol", {{-4, 0, 6}, {4, 0, 6}});
    PathManager* attack = s.Path("Attack", {{-2, 0, 4}, {2, 0, 2}});
    GameObject* soldier = s.Soldier({-4, 0, 6}, [&](Enemy_Controller& ctl, Enemy_Health&) {
        ctl.walkingPints = patrol;
        ctl.AttackingPoints = attack;
        ctl.onStart = true;
        ctl.moveToPath = true;
        ctl.onStartGoToCover = true;
    });
    auto* log = soldier->Add<HubLog>();
    log->Attach(*soldier->Find<Enemy_Master>());
    s.Run(3);
    EXPECT_EQ(log->Count("Fire(true)"), 0) << "a patrolling soldier does not shoot";
    // Fixes the starting value: with full points after the patrol, any later loss comes from the
    // fight.
    EXPECT_FLOAT_EQ(kit->hitPoints, 100);
    // The player's shot: the soldier is alerted, runs to its first attack
    // point, takes cover, then fires from it.
    soldier->transform().Find("Torso")->gameObject().Find<Enemy_DamageHandler>()->ApplyDamage(
        20, {0, 0, 1}, player->transform().position(), player, true, false);
    const bool tookCover = s.RunUntil([&] { return log->Count("Crouch(true)") > 0; }, 10);
    EXPECT_TRUE(tookCover);
    // RunUntil stops at the first crouch, so the position is measured at the moment the soldier
    // takes cover, not after it has moved on.
    EXPECT_LT(glm::distance(soldier->transform().position(), Vec3(-2, 0, 4)), 0.8f) << "in cover at its attack point";
    s.Run(15);
    EXPECT_GT(log->Count("Fire(true)"), 3);
    EXPECT_LT(kit->hitPoints, 100) << "some of its shots hit the player";
}
