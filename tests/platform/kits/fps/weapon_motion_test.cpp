/*
 * Runs weapon motion and the muzzle flash frame by frame and reads back the pose and counters they
 * expose. A motion test sets off one cause, such as a shot, a spin or a reload, checks the
 * direction and limit of the effect, then waits for the weapon to come back to rest. The flash
 * tests count frames instead, since a flash lasts a set number of them. The last test leaves the
 * bare rig for the authored player and goes through its weapons one by one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "FpsRig.h"
#include "platform/core/ContentLibrary.h"
#include "platform/input/CrossInput.h"
#include "platform/kits/fps/KitMuzzleFlash.h"
#include "platform/kits/fps/KitWeaponMotion.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderWorld.h"

using namespace sortie;
using namespace sortie::fpstest;

namespace {

// Puts the motion on the switcher's own object, so one instance serves whichever weapon is in
// hand. The wait matters: a weapon still being drawn counts as lowered, and the tests take a zero
// offset as rest.
KitWeaponMotion* AddMotion(FpsRig& rig) {
    auto* m = rig.weapons->gameObject().Add<KitWeaponMotion>();
    rig.Seconds(1);  // the first weapon has come up
    return m;
}

// A muzzle under the pistol: the flash is one emissive box, hidden until a shot.
KitMuzzleFlash* AddMuzzle(FpsRig& rig, int frames) {
    GameObject* muzzle = rig.engine.New("Muzzle", &rig.guns[0]->gameObject());
    GameObject* flash = rig.engine.New("Flash", muzzle);
    flash->SetActive(false);
    auto* shape = flash->Add<Renderer>();
    shape->emissive = shape->firstPerson = true;
    auto* f = muzzle->Add<KitMuzzleFlash>();
    f->frames = frames;
    // Nothing here hands the flash to the component; after this frame the tests find its reference
    // set.
    rig.Frames(1);
    return f;
}

}  // namespace

TEST(KitWeaponMotion, AShotKicksTheWeaponBackAndUpAndItSettlesAgain) {
    FpsRig rig;  // the pistol in hand
    KitWeaponMotion* motion = AddMotion(rig);
    EXPECT_NEAR(glm::length(motion->offset()), 0, 1e-3f) << "at rest where it was authored";

    ASSERT_TRUE(rig.guns[0]->Fire());
    rig.Frames(2);
    // recoilLeft counts in kicks, so 0.04 s after the shot more than half of one must remain.
    EXPECT_GT(motion->recoilLeft(), 0.5f);
    EXPECT_LT(motion->offset().z, -0.01f) << "toward the eye";
    EXPECT_LT(motion->turn().x, -1) << "the muzzle climbs";

    rig.Seconds(1.5f);
    // Exactly zero, not nearly: the recoil has to end, not fade on in ever smaller steps.
    EXPECT_EQ(motion->recoilLeft(), 0);
    EXPECT_NEAR(glm::length(motion->offset()), 0, 1e-3f);
    EXPECT_NEAR(motion->turn().x, 0, 0.05f);
}

TEST(KitWeaponMotion, KickUnderFullAutoStaysWithinItsCap) {
    FpsRig rig(2);  // the rifle
    KitWeaponMotion* motion = AddMotion(rig);
    // The cap and the kick's size belong to the weapon, so the component goes on the rifle and not
    // beside the motion.
    auto* recoil = rig.guns[2]->gameObject().Add<KitWeaponRecoil>();
    recoil->maxKicks = 2;
    rig.guns[2]->fireRate = 50;  // a shot every frame
    float most = 0;
    CrossInput::SetButtonDown("Fire");
    // Sampled every frame, because a peak above the cap could be gone again by the end of the
    // burst.
    for (int i = 0; i < 20; ++i) {
        rig.Frames(1);
        most = std::max(most, motion->recoilLeft());
    }
    CrossInput::SetButtonUp("Fire");
    // Keeps the cap checks meaningful: with one or two shots the kick would stay under 2 anyway.
    EXPECT_GT(rig.guns[2]->shotsFired(), 10);
    EXPECT_LE(most, 2.0f + 1e-4f);
    // Backward is negative z, hence the sign. Two kicks of kickBack each are the furthest the
    // weapon may go.
    EXPECT_LE(-motion->offset().z, 2 * recoil->kickBack + 1e-4f);
    rig.Seconds(2);
    EXPECT_EQ(motion->recoilLeft(), 0);
}

TEST(KitWeaponMotion, SwayLagsBehindATurnWithinItsBoundsAndReturns) {
    FpsRig rig;
    KitWeaponMotion* motion = AddMotion(rig);
    // A fast spin to the right: 30 degrees a frame, 1500 a second.
    float yaw = 0, widest = 0, rollWidest = 0;
    for (int i = 0; i < 40; ++i) {
        // The yaw is never wrapped and ends at 40 * 30 = 1200, over three full turns, so the sway
        // must also hold its side past 360.
        yaw += 30;
        rig.Face(yaw);
        rig.Frames(1);
        widest = std::max(widest, std::abs(motion->offset().x));
        rollWidest = std::max(rollWidest, std::abs(motion->turn().z));
        // swayMax limits each axis by itself. With both at the limit the length is sqrt(2) *
        // swayMax, the corner of the square.
        EXPECT_LE(motion->swayLeft(), std::sqrt(2.0f) * motion->swayMax + 1e-4f);
    }
    EXPECT_LT(motion->offset().x, -0.5f * motion->swayMax) << "turning right leaves the weapon to the left";
    EXPECT_LE(widest, motion->swayMax + 1e-4f);
    EXPECT_LE(rollWidest, motion->swayTiltMax + 1e-3f);

    rig.Seconds(1.5f);
    EXPECT_NEAR(motion->offset().x, 0, 1e-3f);
}

TEST(KitWeaponMotion, WalkingBobsTheWeaponAndStandingStillDoesNot) {
    FpsRig rig;
    KitWeaponMotion* motion = AddMotion(rig);
    // highest starts far below the bob, so it ends as a sampled value; starting from 0 it would
    // meet the -1e-3 check without any walking.
    float lowest = 0, highest = -1;
    rig.input->moveY = 1;
    for (int i = 0; i < 60; ++i) {
        rig.Frames(1);
        lowest = std::min(lowest, motion->offset().y);
        highest = std::max(highest, motion->offset().y);
    }
    rig.input->moveY = 0;
    EXPECT_LT(lowest, -0.5f * motion->bobAmount);
    EXPECT_GT(highest - lowest, 0.5f * motion->bobAmount);
    EXPECT_GE(highest, -1e-3f) << "a bob dips below the rest place, never above it";
    rig.Seconds(1.5f);
    EXPECT_NEAR(motion->offset().y, 0, 1e-3f);
}

TEST(KitWeaponMotion, AReloadDipsTheWeaponUntilItIsDone) {
    FpsRig rig;
    KitWeaponMotion* motion = AddMotion(rig);
    // Makes room in the magazine. The result of Reload is asserted, so a reload that never began
    // is not mistaken for a missing dip.
    rig.guns[0]->ammo = 1;
    ASSERT_TRUE(rig.guns[0]->Reload());
    rig.Seconds(0.5f);
    EXPECT_LT(motion->offset().y, -0.5f * motion->reloadDrop);
    EXPECT_GT(motion->turn().z, 0.5f * motion->reloadTilt);
    // Half a second of the reload has already run, so the weapon gets about 1.5 s after its end to
    // rise again.
    rig.Seconds(rig.guns[0]->reloadTime + 1);
    EXPECT_FALSE(rig.guns[0]->reloading());
    EXPECT_NEAR(glm::length(motion->offset()), 0, 1e-3f);
}

TEST(KitWeaponMotion, ASwitchLowersTheOldWeaponAndRaisesTheNewOne) {
    FpsRig rig;
    KitWeaponMotion* motion = AddMotion(rig);
    EXPECT_NEAR(motion->lowered(), 0, 1e-3f);
    rig.weapons->StartSelectWeapon(2);
    // The swap falls between frame 8 (0.16 s) and frame 11 (0.22 s), and the weapon must be low on
    // both sides of it. These counts depend on the switcher's holster time and have to change with
    // it.
    rig.Frames(8);  // holstering the pistol
    EXPECT_EQ(rig.weapons->currentWeapon, 0);
    EXPECT_GT(motion->lowered(), 0.4f);
    rig.Frames(3);  // the rifle is drawn from below
    EXPECT_EQ(rig.weapons->currentWeapon, 2);
    EXPECT_GT(motion->lowered(), 0.5f);
    rig.Seconds(1);
    EXPECT_NEAR(motion->lowered(), 0, 1e-3f);
}

TEST(KitMuzzleFlash, EachShotShowsTheFlashForItsFramesAtANewRoll) {
    FpsRig rig;
    KitMuzzleFlash* flash = AddMuzzle(rig, 3);
    GameObject* shape = flash->flash.get();
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->activeSelf());

    // One roll per shot, compared at the end: equal rolls would show the same flash twice.
    float rolls[2] = {};
    for (int shot = 0; shot < 2; ++shot) {
        ASSERT_TRUE(rig.guns[0]->Fire());
        for (int frame = 1; frame <= 3; ++frame) {
            rig.Frames(1);
            EXPECT_TRUE(shape->activeSelf()) << "shot " << shot << ", frame " << frame;
        }
        rolls[shot] = flash->lastRoll();
        rig.Frames(1);
        EXPECT_FALSE(shape->activeSelf()) << "shot " << shot << ": three frames, no more";
        rig.Seconds(0.5f);
    }
    EXPECT_EQ(flash->flashes(), 2);
    EXPECT_NE(rolls[0], rolls[1]);
}

TEST(KitMuzzleFlash, AWeaponPutAwayMidFlashComesBackWithoutOne) {
    FpsRig rig;
    // Thirty frames are 0.6 s, longer than the holster takes, so the pistol goes away with its
    // flash still due.
    KitMuzzleFlash* flash = AddMuzzle(rig, 30);
    ASSERT_TRUE(rig.guns[0]->Fire());
    rig.Frames(1);
    ASSERT_TRUE(flash->showing());
    rig.weapons->StartSelectWeapon(2);
    rig.Seconds(1);
    rig.weapons->StartSelectWeapon(0);
    rig.Seconds(1);
    EXPECT_FALSE(flash->showing());
    EXPECT_FALSE(flash->flash->activeSelf());
    // Coming back into the hand is not a shot and must not count as a flash.
    EXPECT_EQ(flash->flashes(), 1);
}

namespace {
// The authored player holding its weapons.
struct HeldModels : AuthoredPlayer {
    KitWeaponSwitcher* switcher = nullptr;
    HeldModels() {
        // Stays null when there is no player; the test asserts on it before its first use.
        if (player) switcher = player->FindInChildren<KitWeaponSwitcher>();
        Seconds(1);
    }
    // The weapon objects whose first-person shapes are being drawn.
    std::set<std::string> Drawn() {
        // A set, because a weapon made of several shapes would otherwise be listed once for each.
        std::set<std::string> names;
        for (const Renderer* r : engine.Service<RenderWorld>().Renderers()) {
            if (!r->firstPerson) continue;
            // Climbs from the shape, its own object included, to the nearest one with a KitWeapon.
            // A root has no parent, which ends the climb, and a shape with no weapon above it adds
            // no name.
            for (GameObject* o = &r->gameObject(); o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
                if (o->Find<KitWeapon>()) {
                    names.insert(o->name);
                    break;
                }
        }
        return names;
    }
};
}  // namespace

TEST(KitPlayerTemplate, EveryWeaponHasAModelAndTheOneInHandIsTheOneDrawn) {
    HeldModels s;
    ASSERT_NE(s.switcher, nullptr);
    for (const char* name : {"Knife", "Pistol M1911", "Rifle MP5", "Shotgun M870", "Sniper M24", "RGP"}) {
        SCOPED_TRACE(name);
        const int index = s.switcher->IndexOf(name);
        ASSERT_GE(index, 0);
        s.switcher->StartSelectWeapon(index);
        s.Seconds(1);
        // Comparing the whole set fails both for a missing model and for an old weapon that is
        // still drawn.
        EXPECT_EQ(s.Drawn(), std::set<std::string>{name});
        KitWeapon* weapon = s.switcher->CurrentKitWeapon();
        ASSERT_NE(weapon, nullptr);
        EXPECT_NE(weapon->gameObject().FindInChildren<KitWeaponRecoil>(true), nullptr);
        KitMuzzleFlash* flash = weapon->gameObject().FindInChildren<KitMuzzleFlash>(true);
        EXPECT_EQ(flash != nullptr, std::string(name) != "Knife") << "every gun flashes, the knife does not";
        if (!flash) continue;
        // A shot (the launcher's counted by the game) lights the flash's emissive shapes.
        weapon->CountShot();
        s.engine.Step(0.02);
        int lit = 0;
        for (const Renderer* r : s.engine.Service<RenderWorld>().Renderers()) lit += r->emissive;
        EXPECT_GT(lit, 0);
        s.Seconds(0.5f);
        lit = 0;
        for (const Renderer* r : s.engine.Service<RenderWorld>().Renderers()) lit += r->emissive;
        // None at all, so no shape in the scene may be emissive outside a flash, or this count
        // would never return to zero.
        EXPECT_EQ(lit, 0);
    }
}
