/*
 * Exercises the kit's player, walker, mouse look and stick handling in a small real physics world.
 * Except for the dead-zone check, which calls a static function, each test or table case builds
 * its own FpsRig, so no damage, position or recorded call carries over. A test sets input fields,
 * hook answers or scene objects, runs frames of 0.02 s so that the kit acts on them, then reads
 * the state and the calls the hooks wrote down. The rig clears those calls after its own first
 * frames, so whatever a test finds there came from its own steps.
 */
#include <gtest/gtest.h>

#include "FpsRig.h"
#include "platform/input/CrossInput.h"

using namespace sortie;
using namespace sortie::fpstest;

using Calls = std::vector<std::string>;

TEST(KitPlayerDamage, IsIgnoredOnceTheMissionIsCompleteAndKillsBelowOneHitPointOnce) {
    struct Case {
        const char* name;
        bool missionComplete;
        float startHitPoints;
        float damage;
        float expectedHitPoints;
        bool dies;
    };
    // The player dies below 1, not at 0: 2 - 1 leaves exactly 1 and lives, while 1.99 - 1 leaves
    // 0.99 and dies. Hit points are not clamped, so 100 - 500 stays at -400.
    const Case cases[] = {
        {"mission complete", true, 10, 50, 10, false},
        {"left with exactly 1", false, 2, 1, 1, false},
        {"left with 0.99", false, 1.99f, 1, 0.99f, true},
        {"overkill", false, 100, 500, -400, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FpsRig rig;
        EXPECT_EQ(rig.kit->hitPoints, rig.kit->maximumHitPoints);
        rig.hooks.missionComplete = c.missionComplete;
        rig.kit->hitPoints = c.startHitPoints;
        rig.kit->ApplyDamage(c.damage);
        EXPECT_NEAR(rig.kit->hitPoints, c.expectedHitPoints, 1e-4f);
        EXPECT_EQ(rig.kit->dead(), c.dies);
        EXPECT_EQ(rig.hooks.Count("PlayerDied"), c.dies ? 1 : 0);
        if (!c.dies) continue;
        rig.kit->ApplyDamage(c.damage);  // a dead player is not killed again
        EXPECT_EQ(rig.hooks.Count("PlayerDied"), 1);
    }
}

TEST(KitPlayerDamage, DeathTurnsTheControlsOffAndDropsTheCamera) {
    FpsRig rig;
    rig.kit->ApplyDamage(150);
    EXPECT_TRUE(rig.kit->restarting);
    EXPECT_FALSE(rig.walker->enabled());
    EXPECT_FALSE(rig.weapons->CurrentWeaponObject()->activeSelf());
    // The corpse does not walk.
    rig.input->moveY = 1;
    // The walk input stays on for these 75 frames, so a walker that still worked would leave z =
    // 0. The time also lets the eye finish sinking to its death height.
    rig.Seconds(1.5f);
    EXPECT_NEAR(rig.player->transform().position().z, 0, 0.01f);
    EXPECT_NEAR(rig.camera->transform().localPosition().y, rig.kit->deathEyeHeight, 0.01f);
}

TEST(KitPlayerDamage, ReachesThePlayerThroughKitHitsTheGameDoesNotTake) {
    FpsRig rig;
    KitHit hit;
    hit.object = rig.player;
    hit.damage = 30;
    // The hook answers false here, so the hit goes on to the player: 100 - 30 = 70.
    EXPECT_TRUE(DeliverKitHit(hit));
    EXPECT_EQ(rig.kit->hitPoints, 70);
    // Now the game claims the hit. Delivery still reports true, but the player must not be hurt a
    // second time.
    rig.hooks.takeHits = true;
    EXPECT_TRUE(DeliverKitHit(hit));
    EXPECT_EQ(rig.kit->hitPoints, 70);
}

TEST(KitPlayerDamage, RemembersWhereTheLastHitCameFrom) {
    FpsRig rig;
    GameObject* shooter = rig.engine.New("Shooter");
    shooter->transform().SetPosition({-8, 1, 3});
    rig.kit->ApplyDamage(5, shooter);
    EXPECT_EQ(rig.kit->hitsTaken(), 1);
    EXPECT_EQ(rig.kit->lastHitDamage(), 5);
    ASSERT_TRUE(rig.kit->lastHitHasSource());
    EXPECT_NEAR(glm::length(rig.kit->lastHitSource() - Vec3(-8, 1, 3)), 0, 1e-4f);
    // A blast says where it went off.
    KitHit blast;
    blast.object = rig.player;
    blast.damage = 5;
    blast.explosion = true;
    blast.shooterPosition = {4, 0, -6};
    DeliverKitHit(blast);
    EXPECT_EQ(rig.kit->hitsTaken(), 2);
    // For an explosion the source comes from the hit's own position; no shooter object is given.
    EXPECT_NEAR(glm::length(rig.kit->lastHitSource() - Vec3(4, 0, -6)), 0, 1e-4f);
    // Damage from nowhere in particular is counted with no side.
    rig.kit->ApplyDamage(5);
    EXPECT_EQ(rig.kit->hitsTaken(), 3);
    // A hit without a source clears the earlier one, so the blast's position is not reported again
    // for this damage.
    EXPECT_FALSE(rig.kit->lastHitHasSource());
    // Once the mission is complete nothing is taken, so nothing is counted.
    rig.hooks.missionComplete = true;
    rig.kit->ApplyDamage(5, shooter);
    EXPECT_EQ(rig.kit->hitsTaken(), 3);
    // Three hits of 5 were taken from 100; the fourth came after the mission was complete and cost
    // nothing.
    EXPECT_EQ(rig.kit->hitPoints, 85);
}

TEST(KitPlayerAutoFire, RayReachesFiveUnitsWithWeaponOneElseTwoHundred) {
    // The crosshair shows a target in reach with auto-fire on or off; only
    // with it on does the kit hold fire.
    struct Case {
        int weapon;
        float distance;
        const char* tag;
        bool autoFire;
        bool aimOnTarget;
        bool firing;
    };
    // Each reach is tested from both sides: 4.8 and 5.2 around 5 for weapon 1, 199 and 201 around
    // 200 for the others. An untagged panel well within reach is no target, while "Flesh" and
    // "metal" are.
    const Case cases[] = {
        {1, 4.8f, "Flesh", true, true, true},    {1, 5.2f, "Flesh", true, false, false},
        {0, 5.2f, "Flesh", true, true, true},    {2, 199, "metal", true, true, true},
        {0, 201, "Flesh", true, false, false},   {0, 10, "Untagged", true, false, false},
        {0, 10, "Flesh", false, true, false},    {1, 5.2f, "Flesh", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.weapon) + " at " + std::to_string(c.distance) + " " + c.tag +
                     (c.autoFire ? " auto-fire" : ""));
        FpsRig rig(c.weapon);
        rig.hooks.autoFire = c.autoFire;
        // PanelAhead sets the centre half a thickness further out, so the face the ray meets lies
        // at exactly this distance.
        rig.PanelAhead("Target", c.distance, 22, c.tag);
        rig.Frames(2);
        EXPECT_EQ(rig.weapons->currentWeapon, c.weapon);
        EXPECT_EQ(rig.kit->aimOnTarget(), c.aimOnTarget);
        EXPECT_EQ(rig.kit->autoFireOnTarget(), c.firing);
        EXPECT_EQ(rig.kit->crosshairState, c.aimOnTarget ? CrosshairState::Red : CrosshairState::Normal);
        EXPECT_EQ(rig.input->fireHold, c.firing);
    }
}

TEST(KitPlayerAutoFire, FireIsAlsoHeldByTheFireButtonAndTheRightTrigger) {
    FpsRig rig;
    CrossInput::SetButtonDown("Fire");
    rig.Frames(2);
    EXPECT_TRUE(rig.input->fireHold);
    // CrossInput is not part of the rig, so a button left down would still be down for the tests
    // that follow.
    CrossInput::SetButtonUp("Fire");
    rig.Frames(2);
    EXPECT_FALSE(rig.input->fireHold);
    // The trigger's threshold lies between the two values tried: 0.15 fires and 0.05 does not.
    CrossInput::SetAxis("Xbox R Trigger", 0.15f);
    rig.Frames(1);
    EXPECT_TRUE(rig.input->fireHold);
    CrossInput::SetAxis("Xbox R Trigger", 0.05f);
    rig.Frames(1);
    EXPECT_FALSE(rig.input->fireHold);
}

TEST(KitPlayerCrosshair, ShowsTheRedChildOnATarget) {
    FpsRig rig;
    GameObject* cross = rig.engine.New("Crosshair");
    GameObject* normal = rig.engine.New("Normal", cross);
    GameObject* red = rig.engine.New("Red", cross);
    // The kit is handed only the parent and has to reach the two children from it. Exactly one of
    // them is active at a time.
    rig.kit->crosshair = cross;
    rig.hooks.autoFire = true;
    rig.Frames(1);
    EXPECT_TRUE(normal->activeSelf());
    EXPECT_FALSE(red->activeSelf());
    rig.PanelAhead("Target", 10, 22, "Flesh");
    rig.Frames(1);
    EXPECT_FALSE(normal->activeSelf());
    EXPECT_TRUE(red->activeSelf());
}

TEST(KitPlayerUseRay, TellsTheGameWhenTheCrosshairEntersAndLeavesUsableObjects) {
    FpsRig rig;
    // Around the player, 2 m away: a bomb site ahead (0°), a usable crate to
    // the right (90°), a bomb without a site behind (180°), nothing to the left.
    rig.Solid("BombSite", {0, FpsRig::kEye, 2}, {1, 1, 0.2f}, 0, "Bomb");
    rig.Solid("Crate", {2, FpsRig::kEye, 0}, {0.2f, 1, 1})->gameObject().Add<KitUsable>();
    rig.Solid("LooseBomb", {0, FpsRig::kEye, -2}, {1, 1, 0.2f}, 0, "Bomb");
    rig.Solid("Wall", {-2, FpsRig::kEye, 0}, {0.2f, 1, 1});
    // Both bombs carry the same tag. Only this one gets true from LookAtBombSite; for LooseBomb
    // the hook answers false and records nothing, and the kit offers the grab button instead.
    rig.hooks.bombSites = {"BombSite"};
    struct Look {
        float yaw;
        Calls expected;
    };
    // The rows depend on their order, since each starts from where the last one left the view.
    // Leaving an object is reported before entering the next: turning from 0 to 180 hides the
    // button, leaves the site, then shows the button for the loose bomb.
    const Look looks[] = {
        {0, {"LookAtBombSite:BombSite"}},
        {0, {}},  // staying on it says nothing more
        {270, {"ShowGrabButton:false", "LookAwayFromBombSite:BombSite"}},
        {90, {"ShowGrabButton:true"}},
        {90, {}},
        {0, {"ShowGrabButton:false", "LookAtBombSite:BombSite"}},
        {180, {"ShowGrabButton:false", "LookAwayFromBombSite:BombSite", "ShowGrabButton:true"}},
        {270, {"ShowGrabButton:false"}},
        {270, {}},
    };
    for (const Look& l : looks) {
        SCOPED_TRACE(l.yaw);
        rig.Face(l.yaw);
        rig.Frames(1);
        // Take also empties the list, so each row sees only the calls of its own frame.
        EXPECT_EQ(rig.hooks.Take(), l.expected);
    }
}

TEST(KitPlayerUseRay, PressingUseRunsTheUsableObjectsActions) {
    FpsRig rig;
    KitUsable* crate = rig.Solid("Crate", {0, FpsRig::kEye, 2}, {1, 1, 0.2f})->gameObject().Add<KitUsable>();
    int used = 0;
    crate->onUse.AddListener([&] { ++used; });
    rig.Frames(1);
    rig.input->usePress = true;
    rig.Frames(1);
    // The test sets the press by hand, so it must also clear it. The extra frame afterwards shows
    // that one press runs the actions once.
    rig.input->usePress = false;
    rig.Frames(1);
    EXPECT_EQ(used, 1);
}

TEST(KitWalker, ReportsEveryContactStepWithAHostageAndOnceWhenItEnds) {
    for (bool trigger : {false, true}) {
        SCOPED_TRACE(trigger ? "trigger hostage" : "solid hostage");
        FpsRig rig;
        BoxCollider* body = rig.Solid("Hostage", {0, 0.9f, 3}, {0.6f, 1.8f, 0.6f}, 0, "Hostage");
        body->isTrigger = trigger;
        rig.Frames(10);  // settle on the floor, far from the hostage
        EXPECT_EQ(rig.hooks.Take(), Calls{});

        rig.input->moveY = 1;  // walk into it (or through a trigger one up to its middle)
        int touching = 0;
        // Stops on the first frame with contact, which is why the count must be exactly 1. The
        // limit of 50 frames turns a walker that never arrives into a failure instead of a hang.
        for (int i = 0; i < 50 && touching == 0; ++i) {
            rig.Frames(1);
            touching = rig.hooks.Count("HostageContact:Hostage:true");
        }
        ASSERT_EQ(touching, 1);
        rig.input->moveY = 0;
        // Drops the first contact, so that the next check counts only the frames spent standing
        // still: 7 frames, 7 reports.
        rig.hooks.Take();
        rig.Frames(7);
        EXPECT_EQ(rig.hooks.Take(), Calls(7, "HostageContact:Hostage:true"));

        rig.input->moveY = -1;
        rig.Frames(20);
        // Backing off may still report contact for some frames, so only the single ending call and
        // its place as the last one are checked.
        EXPECT_EQ(rig.hooks.Count("HostageContact:Hostage:false"), 1);
        EXPECT_EQ(rig.hooks.calls.back(), "HostageContact:Hostage:false");
        rig.hooks.Take();
        rig.Frames(5);
        EXPECT_EQ(rig.hooks.Take(), Calls{});
    }
}

TEST(KitWalker, WalksRelativeToTheViewSprintsAndJumps) {
    FpsRig rig;
    rig.Frames(10);
    rig.Face(90);  // facing +X
    rig.input->moveY = 1;
    rig.Seconds(1);
    // After one second the distance in metres equals the speed. The tolerance leaves room for
    // getting up to speed.
    EXPECT_NEAR(rig.player->transform().position().x, rig.walker->walkSpeed, 0.3f);
    EXPECT_NEAR(rig.player->transform().position().z, 0, 0.05f);
    rig.input->sprintHold = true;
    rig.Seconds(1);
    // The second leg adds one second of sprinting to the first, so the two speeds are summed.
    EXPECT_NEAR(rig.player->transform().position().x, rig.walker->walkSpeed + rig.walker->sprintSpeed, 0.4f);
    rig.input->moveY = 0;
    rig.input->sprintHold = false;
    rig.input->jumpPress = true;
    rig.Frames(1);
    rig.input->jumpPress = false;
    // Checks the height in mid-jump, about 0.3 s after a press that lasted a single frame.
    rig.Seconds(0.3f);
    EXPECT_GT(rig.player->transform().position().y, 0.5f);
    rig.Seconds(1.5f);
    EXPECT_TRUE(rig.walker->grounded());
}

TEST(KitWalker, CrouchLowersTheEyeAndStandsOnlyWhereThereIsRoom) {
    FpsRig rig;
    rig.Frames(10);
    rig.input->crouchHold = true;
    rig.Seconds(1);
    EXPECT_EQ(rig.walker->stance(), KitStance::Crouching);
    EXPECT_NEAR(rig.camera->transform().localPosition().y, rig.walker->crouchHeight - rig.walker->eyeBelowTop, 0.01f);
    // A low ceiling over the player: letting go of crouch keeps it low.
    rig.Solid("Ceiling", {0, 1.5f, 0}, {4, 0.2f, 4});
    // The ceiling's underside is at 1.4 m, below the standing eye at 1.65 m, so there is no room
    // to rise.
    rig.input->crouchHold = false;
    rig.Frames(5);
    EXPECT_EQ(rig.walker->stance(), KitStance::Crouching);
    rig.input->moveY = 1;
    // The ceiling ends 2 m ahead. Once the player has walked out from under it, it stands up by
    // itself with no further input.
    rig.Seconds(1.5f);
    EXPECT_EQ(rig.walker->stance(), KitStance::Standing);
}

TEST(KitMouseLook, TurnsByTheLookInputTimesTheSensitivity) {
    FpsRig rig;
    auto* look = rig.player->Find<KitMouseLook>();
    look->sensitivity = 1.5f;
    rig.input->lookX = 10;
    rig.input->lookY = 5;
    rig.Frames(1);
    // Look input acts on each frame it is set. Without this reset the second frame would turn the
    // view again and double the expected angles.
    rig.input->lookX = rig.input->lookY = 0;
    rig.Frames(1);
    const float turn = 10 * 1.5f * look->degreesPerUnit;
    EXPECT_NEAR(rig.player->transform().eulerAngles().y, turn, 0.01f);
    // A positive lookY gives a negative pitch, and negative pitch is up.
    EXPECT_NEAR(look->pitch(), -5 * 1.5f * look->degreesPerUnit, 0.01f);
    // Looking up tilts the view up.
    EXPECT_GT(rig.camera->transform().forward().y, 0);
}

TEST(KitInput, TheStickDeadZoneCutsSmallDeflectionsAndRescalesTheRest) {
    struct Case {
        Vec2 stick;
        float expectedLength;
    };
    // With a dead zone of 0.2 the rest is stretched back to the full range: (0.6 - 0.2) / (1 -
    // 0.2) = 0.5, and 1 stays 1. The third stick (0.36, 0.48) also has length 0.6, so it shows
    // that the cut works on the length and not on each axis.
    const Case cases[] = {{{0.15f, 0}, 0}, {{0, 0.6f}, 0.5f}, {{0.6f * 0.6f, 0.6f * 0.8f}, 0.5f}, {{-1, 0}, 1}};
    for (const Case& c : cases) {
        const Vec2 v = KitInput::ApplyDeadzone(c.stick, 0.2f);
        EXPECT_NEAR(glm::length(v), c.expectedLength, 1e-5f);
        // A stick inside the dead zone gives a zero vector, which has no direction and cannot be
        // normalized.
        if (c.expectedLength > 0) {
            EXPECT_NEAR(glm::dot(glm::normalize(v), glm::normalize(c.stick)), 1, 1e-5f);
        }
    }
}
