// The readouts in the real gameplay scene follow the game: health after a
// hit, the rounds after firing and reloading, the red edge on the side a hit
// came from, the crosshair on a target, the hit marker, grenades and the
// objective line; and they show only while a mission is being played.
#include <gtest/gtest.h>

#include "MissionTestSupport.h"
#include "menus/MissionManager.h"
#include "menus/WeaponsStoreController.h"
#include "mission/HudReadouts.h"
#include "mission/MissionAutoPlay.h"
#include "mission/InGameUIController.h"
#include "platform/core/Time.h"
#include "platform/kits/ads/AdSettings.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/fps/KitWeapon.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace sortie;
using namespace sortie::mission_test;

namespace {

// The same step as a game at sixty frames a second, fine enough to see a fade part way through.
constexpr double kFrame = 1.0 / 60;

// Play brings the scene to a point where the player stands alone and nothing changes unless the
// test does it. The pointers are into that scene and are valid once Play has succeeded.
struct ReadoutsTest : MissionTest {
    InGameController* mission = nullptr;
    InGameUIController* hud = nullptr;
    HudReadouts* readouts = nullptr;
    KitPlayer* player = nullptr;

    // Without ad fills no advertisement can interrupt a test and hold its game time; the
    // destructor puts the test settings back.
    ReadoutsTest() { ads_sim::InstallAdSettings(ads_sim::NoAdSettings()); }
    ~ReadoutsTest() override { ads_sim::InstallAdSettings(ads_sim::TestAdSettings()); }

    // Mission 1 level 1, played: the objective typed, tap to play pressed.
    void Play() {
        std::string error;
        ASSERT_TRUE(SelectMissionLevel(engine, "Mission 1", 1, error)) << error;
        ASSERT_TRUE(engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error)) << error;
        mission = InGameController::Instance();
        hud = engine.FindInScene<InGameUIController>();
        readouts = engine.FindInScene<HudReadouts>();
        ASSERT_TRUE(mission && hud && readouts);
        // Cuts the typing short, so that the wait for the tap takes a few frames. It is set before
        // the first step, while nothing has been typed yet.
        hud->typingInterval = 0.001f;
        Frames(2);
        EXPECT_FALSE(readouts->shown()) << "the objective panel comes first";
        for (int i = 0; i < 600 && !hud->waitingForTap(); ++i) engine.Step(kFrame);
        ASSERT_TRUE(hud->waitingForTap());
        hud->objectiveBtn->Find<Button>()->Press();
        Frames(1);
        // Taken from the readouts themselves after play has begun, so the tests act on the same
        // player that the readouts show.
        player = readouts->player.get();
        ASSERT_NE(player, nullptr);
        // The soldiers stay out of it: nothing but the test hurts the player,
        // and nothing fires but the test.
        mission->_levelManager->DisableAllEnemies();
        mission->isAutoFire = false;
        // One more frame, so that the readouts have caught up with the changes above before a test
        // reads them.
        Frames(1);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(kFrame);
    }
    // Rounds to whole frames, and 0 seconds gives no frame at all, which the steps without a wait
    // rely on.
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
    // Looked up on each call, so after a switch it gives the new weapon. It is null if nothing is
    // held or the object has no firearm, so a test checks it before use.
    KitFirearm* Gun() const {
        GameObject* weapon = player->weapons->CurrentWeaponObject();
        return weapon ? weapon->Find<KitFirearm>() : nullptr;
    }
    const Transform& Eye() const { return player->camera->transform(); }
    // A thing standing `metres` along the view, turned `degrees` to the right.
    GameObject* PlaceAround(const std::string& name, float degrees, float metres) {
        // Angles run clockwise seen from above: 0 is ahead, 90 right, 180 behind and -90 left.
        const float r = degrees * math::kDeg2Rad;
        // The view is flattened to the ground and brought back to length 1, so looking up or down
        // changes neither the distance nor the height of the thing placed. It needs a view that is
        // not straight up or down.
        const Vec3 flatForward = glm::normalize(Vec3(Eye().forward().x, 0, Eye().forward().z));
        const Vec3 flatRight = glm::normalize(Vec3(Eye().right().x, 0, Eye().right().z));
        GameObject* o = engine.New(name);
        // At 90 degrees the cosine is 0 and the sine 1, so only the right-hand part is left: 12
        // metres to the right at eye height.
        o->transform().SetPosition(Eye().position() + (flatForward * std::cos(r) + flatRight * std::sin(r)) * metres);
        return o;
    }
    // The parameter names sortie::Text in full because, inside this struct, Text means this
    // method. A missing label gives "(none)", so the comparison fails with a readable message
    // instead of following null.
    std::string Text(const Ref<sortie::Text>& label) const { return label ? label->text : "(none)"; }
};

}  // namespace

TEST(HurtEdges, LightTheSideTheHitCameFrom) {
    struct Case {
        const char* name;
        Vec3 source;
        // The four values stand in the order left, right, front, back.
        HurtEdges expected;
    };
    // The view looks along +Z with +X to its right.
    const Case cases[] = {
        {"ahead", {0, 0, 10}, {0, 0, 1, 0}},
        {"behind", {0, 0, -10}, {0, 0, 0, 1}},
        {"left", {-10, 0, 0}, {1, 0, 0, 0}},
        {"right", {10, 0, 0}, {0, 1, 0, 0}},
        {"ahead and to the left", {-10, 0, 10}, {1, 0, 1, 0}},
        {"mostly right, a little behind", {10, 0, -5}, {0, 1, 0, 0.5f}},
        {"above, a little to the right", {1, 30, 0}, {0, 1, 0, 0}},
        {"on the player", {0, 5, 0}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The eye is 1.6 up and each source is raised by the same amount, so the table's positions
        // are relative to the eye. The larger sideways or forward part is scaled to 1 and the
        // other follows: 10 right and 5 behind gives 1 and 0.5. Height is left out, so a source
        // straight above has no direction and lights all four edges.
        const HurtEdges e = HurtEdgesFrom({0, 1.6f, 0}, {0, 0, 1}, {1, 0, 0}, c.source + Vec3(0, 1.6f, 0));
        EXPECT_NEAR(e.left, c.expected.left, 1e-4f);
        EXPECT_NEAR(e.right, c.expected.right, 1e-4f);
        EXPECT_NEAR(e.front, c.expected.front, 1e-4f);
        EXPECT_NEAR(e.back, c.expected.back, 1e-4f);
    }
    // Turned round, the view's own left is the world's right.
    const HurtEdges turned = HurtEdgesFrom({0, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {10, 0, 0});
    // The source is still at +X, but the right-hand vector now points to -X, so the hit shows on
    // the left. The edges must follow the view, not the world.
    EXPECT_NEAR(turned.left, 1, 1e-4f);
    EXPECT_NEAR(turned.right, 0, 1e-4f);
}

TEST_F(ReadoutsTest, ShowOnlyWhileAMissionIsPlayedWithNoScreenUp) {
    Play();
    EXPECT_TRUE(readouts->shown());
    EXPECT_EQ(readouts->group->alpha(), 1);
    // Opening a screen has to hide the readouts even though the mission is still under way behind
    // it.
    hud->PauseMenu();
    Frames(1);
    EXPECT_FALSE(readouts->shown());
    EXPECT_EQ(readouts->group->alpha(), 0);
}

TEST_F(ReadoutsTest, AmmunitionFollowsFiringAndReloading) {
    Play();
    KitFirearm* gun = Gun();
    ASSERT_NE(gun, nullptr);
    // Starts from a full magazine, so that the counts below can be worked out from its size
    // whatever weapon the level gives.
    gun->ammo = gun->magazineSize;
    Frames(1);
    // Kept as they were at the start, since firing and reloading change the gun's own values.
    const int magazine = gun->magazineSize, reserve = gun->reserveAmmo;
    EXPECT_EQ(Text(readouts->magazineText), std::to_string(magazine));
    EXPECT_EQ(Text(readouts->reserveText), "/ " + std::to_string(reserve));
    const Color normal = readouts->magazineText->color();

    // The steps build on each other: each begins with the rounds the one before left, so their
    // order matters.
    struct Step {
        const char* what;
        int shots;          // fired this step, one a frame
        bool reload;        // then a reload is asked for
        double wait;        // then the game runs this long
        int magazineShown;  // -1: the gun's own count
        bool reloadingShown;
        bool lowShown;
    };
    const float reloadTime = gun->reloadTime;
    // Whole-number division. A magazine of 30 would give 7: one shot leaves 29, 22 more leave 7,
    // and that is low.
    const int quarter = magazine / 4;  // a quarter or less is low
    // With fewer than four rounds to a magazine the quarter would be 0, and the low-ammunition
    // step would test an empty gun instead.
    ASSERT_GE(quarter, 1);
    const Step steps[] = {
        {"one shot", 1, false, 0, magazine - 1, false, false},
        {"down to a quarter", magazine - quarter - 1, false, 0, quarter, false, true},
        {"reloading", 0, true, reloadTime / 2, quarter, true, true},
        {"reloaded", 0, false, reloadTime, magazine, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (int i = 0; i < s.shots; ++i) {
            gun->Fire();
            Frames(1);
        }
        if (s.reload) {
            EXPECT_TRUE(gun->Reload());
        }
        // Half the reload time catches the gun in the middle of reloading, with the old count
        // still showing. The next step waits a full reload time more, so the reload is surely
        // over.
        Seconds(s.wait);
        Frames(1);
        EXPECT_EQ(Text(readouts->magazineText), std::to_string(s.magazineShown));
        EXPECT_EQ(Text(readouts->reserveText), "/ " + std::to_string(gun->reserveAmmo));
        EXPECT_EQ(readouts->reloadingLabel->activeSelf(), s.reloadingShown);
        // The low colour stays on during the reload, because the rounds are not in the magazine
        // until it ends.
        EXPECT_EQ(readouts->magazineText->color() == readouts->lowAmmoColor, s.lowShown);
        if (!s.lowShown) {
            EXPECT_EQ(readouts->magazineText->color(), normal);
        }
    }
    // For a magazine of 30 reloaded at 7 rounds, the reserve falls by 23, not by a whole magazine.
    EXPECT_EQ(gun->reserveAmmo, reserve - (magazine - quarter)) << "the reload took what the magazine lacked";
    EXPECT_FALSE(readouts->noAmmoLabel->activeSelf());
    // Both counts have to be 0 for this label; an empty magazine with rounds in reserve is a
    // matter for reloading.
    gun->reserveAmmo = 0;
    gun->ammo = 0;
    Frames(1);
    EXPECT_TRUE(readouts->noAmmoLabel->activeSelf()) << "out of rounds altogether";
    EXPECT_FALSE(readouts->reloadingLabel->activeSelf());
}

TEST_F(ReadoutsTest, ASwitchShowsTheWeaponDrawnALauncherItsRocketsAndAKnifeNothing) {
    Play();
    // Taken before the switch starts, to compare with what is shown while no weapon is ready.
    const std::string before = Text(readouts->magazineText);
    KitWeaponSwitcher& switcher = *player->weapons;
    const int rifle = switcher.IndexOf("Rifle MP5");
    ASSERT_GE(rifle, 0);
    KitFirearm* rifleGun = switcher.weapons[static_cast<size_t>(rifle)]->Find<KitFirearm>();
    // A number set by hand, so that the readout can be matched to this gun's count after the
    // switch.
    rifleGun->ammo = 17;
    switcher.StartSelectWeapon(rifle);
    Frames(1);
    ASSERT_FALSE(switcher.ready());
    EXPECT_EQ(Text(readouts->magazineText), before) << "the last count stays while the weapons change hands";
    // At most 300 frames, or 5 s. The extra frame after the loop lets the readouts pick up the
    // weapon just made ready.
    for (int i = 0; i < 300 && !switcher.ready(); ++i) Frames(1);
    Frames(1);
    EXPECT_EQ(Text(readouts->magazineText), "17");
    EXPECT_EQ(Text(readouts->reserveText), "/ " + std::to_string(rifleGun->reserveAmmo));
    // Remembered before the launcher changes it, to check that the size is put back and does not
    // stay small.
    const int countSize = readouts->reserveText->fontSize;

    // While the launcher is loaded its rockets take the place of the held gun's rounds, though
    // that gun has not changed.
    mission->isRGPLoaded = true;
    mission->totalRGP = 3;
    Frames(1);
    EXPECT_EQ(Text(readouts->magazineText), "3");
    EXPECT_EQ(Text(readouts->reserveText), "rockets");
    EXPECT_EQ(readouts->reserveText->fontSize, readouts->rocketsFontSize) << "the word fits the count's box";
    EXPECT_TRUE(readouts->ammoPanel->activeSelf());
    mission->isRGPLoaded = false;
    Frames(1);
    EXPECT_EQ(readouts->reserveText->fontSize, countSize) << "a count goes back to its own size";
    // Turns the gun in hand into a melee weapon, which is enough to test the rule without finding
    // a knife. The whole panel goes, not just its numbers.
    Gun()->melee = true;
    Frames(1);
    EXPECT_FALSE(readouts->ammoPanel->activeSelf());
}

TEST_F(ReadoutsTest, HealthFollowsHitsAndLowHealthGlowsOnEveryEdge) {
    Play();
    EXPECT_EQ(Text(readouts->healthText), "100");
    EXPECT_FLOAT_EQ(readouts->healthFill->fill(), 1);
    struct Case {
        // Hits add up from case to case: 100 falls to 70, then 54.5, then 24.5. The text rounds
        // those halves up to 55 and 25, while the bar keeps the exact share, 0.545 and 0.245.
        float damage;
        const char* shown;
        float fill;
        // A pointer to one of the colour members of HudReadouts, so the test follows the colours
        // set on the object instead of repeating their values.
        Color HudReadouts::*colour;
    };
    const Case cases[] = {
        {30, "70", 0.7f, &HudReadouts::healthyColor},
        {15.5f, "55", 0.545f, &HudReadouts::woundedColor},
        {30, "25", 0.245f, &HudReadouts::criticalColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        player->ApplyDamage(c.damage);
        Frames(1);
        EXPECT_EQ(Text(readouts->healthText), c.shown);
        EXPECT_NEAR(readouts->healthFill->fill(), c.fill, 1e-3f);
        const Color want = readouts->*c.colour;
        // Alpha is set to 1 on both sides, so that only red, green and blue are compared and the
        // bar may be see-through.
        EXPECT_EQ(Color(readouts->healthFill->color().r, readouts->healthFill->color().g, readouts->healthFill->color().b, 1),
                  Color(want.r, want.g, want.b, 1));
    }
    // Long after the last hit, low health still shows on all four edges.
    Seconds(3);
    // At 24.5 health the glow comes from the health itself. The last hit had no source and its
    // flash has had 3 s to fade.
    for (Image* edge : {readouts->hurtLeft.get(), readouts->hurtRight.get(), readouts->hurtFront.get(),
                        readouts->hurtBack.get()})
        EXPECT_GT(edge->color().a, 0.15f);
}

TEST_F(ReadoutsTest, TheRedEdgeShowsTheSideOfTheHitAndFades) {
    Play();
    // Each case's shooter stands `degrees` to the right of the view; the
    // edge of the same index lights.
    struct Case {
        const char* name;
        float degrees;
    };
    const Case cases[] = {{"ahead", 0}, {"right", 90}, {"behind", 180}, {"left", -90}};
    // Pointers to members, in the same order as the cases. Changing one list means changing the
    // other.
    Ref<Image> HudReadouts::* const edges[] = {&HudReadouts::hurtFront, &HudReadouts::hurtRight, &HudReadouts::hurtBack,
                                              &HudReadouts::hurtLeft};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        Seconds(readouts->hurtSeconds + 0.1);  // the last case's edge is gone
        // Full health before each hit keeps the low-health glow away, which would light all four
        // edges and hide the side being tested.
        player->hitPoints = player->maximumHitPoints;
        GameObject* shooter = PlaceAround("Shooter", c.degrees, 12);
        player->ApplyDamage(25, shooter);  // a quarter of the health: the edge at its strongest
        Frames(1);
        for (size_t e = 0; e < std::size(edges); ++e) {
            const float alpha = (readouts->*edges[e])->color().a;
            // One frame of fading has passed by now, so the edge is a little below its full
            // strength.
            if (e == i) EXPECT_GT(alpha, 0.8f) << "the side of the hit";
            else EXPECT_LT(alpha, 0.05f) << "edge " << e;
        }
        Seconds(readouts->hurtSeconds / 2);
        // The fade is even: after half its time, half the strength is left, give or take the frame
        // already stepped.
        EXPECT_NEAR((readouts->*edges[i])->color().a, readouts->hurtAlpha / 2, 0.05f) << "half way faded";
        Seconds(readouts->hurtSeconds / 2 + 0.05);
        EXPECT_EQ((readouts->*edges[i])->color().a, 0);
        // Removed so that the shooters of earlier cases don't gather around the player.
        engine.Destroy(shooter);
    }
    // A graze shows a little weaker.
    Seconds(readouts->hurtSeconds + 0.1);
    player->hitPoints = player->maximumHitPoints;
    player->ApplyDamage(1, PlaceAround("Grazer", -90, 12));
    Frames(1);
    // 0.712 is 0.7 plus 0.3 times 1/25. On that scale the 25 damage used above gives the full 1,
    // so even the smallest hit stays easy to see.
    EXPECT_NEAR(readouts->hurtLeft->color().a, readouts->hurtAlpha * 0.712f, 0.03f);
}

TEST_F(ReadoutsTest, TheCrosshairTurnsOnATargetAndALandedShotMarksIt) {
    Play();
    GameObject* crosshair = player->crosshair.get();
    ASSERT_NE(crosshair, nullptr);
    // The scene could hold another crosshair; this makes sure that the one the player switches is
    // the one the readouts own.
    ASSERT_EQ(crosshair->transform().parent()->gameObject().name, "HudReadouts") << "the readouts' own crosshair";
    GameObject* normal = &crosshair->transform().Find("Normal")->gameObject();
    GameObject* red = &crosshair->transform().Find("Red")->gameObject();

    // A panel right in the sights: plain, then a kit target.
    GameObject* panel = PlaceAround("Panel", 0, 3);
    // PlaceAround works on the flattened view, so the panel is moved onto the true line of sight,
    // which may tilt up or down.
    panel->transform().SetPosition(Eye().position() + Eye().forward() * 3.0f);
    panel->transform().SetRotation(Eye().rotation());
    panel->Add<BoxCollider>()->size = {3, 3, 0.2f};
    // The panel was moved and given its collider by the test, so the physics world is brought up
    // to date before the next frame looks for what is in the sights.
    engine.Service<PhysicsWorld>().SyncTransforms();
    Frames(1);
    EXPECT_TRUE(normal->activeSelf());
    EXPECT_FALSE(red->activeSelf());
    // Nothing but the tag changes, so it is the tag that makes the panel a target.
    panel->tag = "Flesh";
    Frames(1);
    EXPECT_FALSE(normal->activeSelf());
    EXPECT_TRUE(red->activeSelf());
    // Aiming at a target turns the crosshair but must not show a hit.
    EXPECT_EQ(readouts->hitMarker->color().a, 0);

    player->NoteShotLanded();
    Frames(1);
    EXPECT_GT(readouts->hitMarker->color().a, 0.9f);
    EXPECT_FALSE(readouts->killMarked());
    Seconds(readouts->hitMarkerSeconds + 0.05);
    EXPECT_EQ(readouts->hitMarker->color().a, 0) << "the mark fades";

    // A death counted along with a landed shot marks a kill; one long after does not.
    _LevelManager& level = *mission->_levelManager;
    // The shot and the death come before the same frame, so the readouts see both together and
    // count the death as the player's.
    player->NoteShotLanded();
    level.EnemyDead(false);
    Frames(1);
    EXPECT_TRUE(readouts->killMarked());
    EXPECT_EQ(Color(readouts->hitMarker->color().r, readouts->hitMarker->color().g, readouts->hitMarker->color().b, 1),
              Color(readouts->killColor.r, readouts->killColor.g, readouts->killColor.b, 1));
    Seconds(readouts->hitMarkerSeconds + 0.05);
    EXPECT_FALSE(readouts->killMarked());
    // The earlier mark has run out, so this death has no shot to go with and must not bring the
    // marker back in either colour.
    level.EnemyDead(false);
    Frames(1);
    EXPECT_FALSE(readouts->killMarked()) << "a death with no shot of the player's";
    EXPECT_EQ(readouts->hitMarker->color().a, 0);

    panel->tag = "Untagged";
    Frames(1);
    EXPECT_TRUE(normal->activeSelf());
}

TEST_F(ReadoutsTest, GrenadesAndTheObjectiveLineFollowTheStockAndTheLevel) {
    Play();
    WeaponsStoreController* store = WeaponsStoreController::Instance();
    // Read from the store, so the test does not depend on how many grenades a first run gives.
    const int grenades = store->GetGrenadeCount();
    EXPECT_EQ(Text(readouts->grenadeText), "x" + std::to_string(grenades));
    // Uses one up through the store, without a throw; the readout has to follow the stock wherever
    // the change comes from.
    store->consumeGrenade(1);
    Frames(1);
    EXPECT_EQ(Text(readouts->grenadeText), "x" + std::to_string(grenades - 1));

    EXPECT_EQ(Text(readouts->objectiveText), MissionManager::Instance()->GetCurrentObjective("Mission 1", 1));
    EXPECT_TRUE(readouts->objectiveLine->activeSelf());
    _LevelManager& level = *mission->_levelManager;
    // More than one must be left, so that the death below still leaves an enemy and the mission is
    // not over.
    ASSERT_GT(level.totalEnemiesLeft, 1);
    EXPECT_EQ(Text(readouts->objectiveCount), std::to_string(level.totalEnemiesLeft) + " left");
    level.EnemyDead(false);
    Frames(1);
    // Compared with the level's own count after the death, so the line must show the current
    // number and not the one it started with.
    EXPECT_EQ(Text(readouts->objectiveCount), std::to_string(level.totalEnemiesLeft) + " left");
}
