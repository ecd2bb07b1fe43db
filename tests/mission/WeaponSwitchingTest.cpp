// The mission's weapon list (equipped, owned, tutorial arsenal, picked up),
// next and previous, and launcher mode with its reload and the way back.
#include <gtest/gtest.h>

#include "MissionTestSupport.h"
#include "menus/PrefKeys.h"
#include "menus/WeaponsStoreController.h"
#include "mission/KitRocketLauncher.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/core/ContentLibrary.h"
#include "platform/kits/fps/KitWeapon.h"
#include "platform/kits/fps/KitWeaponSwitcher.h"

using namespace sortie;
using namespace sortie::mission_test;

namespace {

constexpr double kFrame = 1.0 / 60;

// Records the weapon images the controller asks for.
class ImageHud : public MissionHud, public ReachableAs<ImageHud, MissionHud> {
public:
    std::vector<std::string> images;
    void UpdateWeaponBtnImage(const std::string& name) override { images.push_back(name); }
};

// A launcher that counts its shots.
class CountingLauncher : public Component, public MissionLauncher {
public:
    int shots = 0;
    void Shoot() override { ++shots; }
};

// Fixture for the weapon tests, on top of the empty preferences of MissionTest. The three pointers
// are null until Arsenal is called. A second call builds a new set and points them at it, while
// the engine keeps the objects.
struct WeaponsTest : MissionTest {
    KitWeaponSwitcher* switcher = nullptr;
    InGameController* controller = nullptr;
    ImageHud* hud = nullptr;

    // A weapon order of these names, the catalogue, and a controller made
    // after them (so at creation it builds nothing: the tutorial level with
    // an empty order). Each test then builds its list itself.
    void Arsenal(const std::vector<std::string>& names) {
        GameObject* hands = engine.New("Weapons");
        // The holder stays inactive until its weapon list is full, so the switcher never wakes up
        // with a partial one. The controller below is held back in the same way until it has its
        // switcher.
        hands->SetActive(false);
        switcher = hands->Add<KitWeaponSwitcher>();
        switcher->holsterTime = 0.1f;
        switcher->drawTime = 0.1f;
        for (const std::string& n : names) {
            GameObject* w = engine.New(n, hands);
            w->SetActive(false);
            w->Add<KitWeapon>();
            // Only the launcher weapon gets a reload clip. Its 3 s length is what the launcher
            // test's speed of 1.5 is worked out from.
            if (n == "RGP") w->Add<LegacyAnimation>()->AddClip("Reload", 3.0f);
            switcher->weapons.push_back(w);
        }
        hands->SetActive(true);
        std::string error;
        TemplateRef catalogue = engine.content().LoadTemplate("Managers/WeaponsStoreController", error);
        // ASSERT_TRUE returns from the function it stands in, which is why Arsenal returns void
        // and reports through the fixture's fields.
        ASSERT_TRUE(catalogue) << error;
        engine.Spawn(catalogue);
        // The HUD must exist before the controller, which looks for it at its creation.
        hud = engine.New("HUD")->Add<ImageHud>();
        GameObject* object = engine.New("InGameController");
        object->SetActive(false);
        controller = object->Add<InGameController>();
        controller->ref_PlayerWeapon = switcher;
        object->SetActive(true);
        Clear();
    }
    // Puts the controller back to an empty weapon list, so several cases can run on one arsenal.
    // The weapons and their kit positions are parallel lists and must be emptied together.
    void Clear() {
        controller->UnlockedWeapons.clear();
        controller->UnlockedWeaponsIndex.clear();
        controller->isCurrentWeaponSet = false;
        controller->currentWeaponIndex = 0;
        hud->images.clear();
    }
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        // A missing weapon is listed as "?", so it fails the comparison instead of crashing the
        // test.
        for (const auto& w : controller->UnlockedWeapons) names.push_back(w ? w->name : "?");
        return names;
    }
    // Steps whole frames until the time is covered: Run(0.5) is about 30 frames, enough for the
    // 0.1 s holster and 0.1 s draw set in Arsenal.
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += kFrame) engine.Step(kFrame);
    }
    // Gives an empty name when the switcher has no current weapon or when that weapon's object is
    // switched off, so a name means the weapon is really shown.
    std::string InHand() const {
        GameObject* w = switcher->CurrentWeaponObject();
        return w && w->activeSelf() ? w->name : "";
    }
};

// The positions matter, because the tests use them as numbers: 2 is the pistol, 3 the rifle, 5 the
// sniper and 6 the launcher. A new weapon in the middle would shift them.
const std::vector<std::string> kOrder = {"!Unarmed", "Knife", "Pistol M1911", "Rifle MP5", "Shotgun M870",
                                         "Sniper M24", "RGP"};

}  // namespace

TEST_F(WeaponsTest, TheListComesFromTheEquippedThenTheOwnedWeapons) {
    struct Case {
        const char* what;
        std::string equipped;
        std::vector<std::string> owned;
        std::vector<std::string> listed;
        int firstWeapon;  // -1: the kit keeps its own
    };
    const Case cases[] = {
        {"nothing yet", "", {}, {}, -1},
        {"equipped only", "Rifle MP5", {}, {"Rifle MP5"}, 3},
        {"equipped and owned: listed once", "Rifle MP5", {"Rifle MP5"}, {"Rifle MP5"}, 3},
        {"owned in weapon order after the equipped", "Sniper M24", {"Shotgun M870", "Pistol M1911", "Sniper M24"},
         {"Sniper M24", "Pistol M1911", "Shotgun M870"}, 5},
        {"owned without an equip", "", {"Pistol M1911"}, {"Pistol M1911"}, -1},
        {"an equipped name the kit does not have", "Laser Cannon", {"Knife"}, {"Knife"}, -1},
    };
    Arsenal(kOrder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        // Every weapon is first marked as not owned, since the preferences outlive a case and
        // would carry its purchases into the next.
        for (const auto& w : kOrder) prefs().SetString(w, "NON");
        for (const auto& w : c.owned) prefs().SetString(w, "Purchase");
        prefs().SetString(PrefKeys::kEquiped, c.equipped);
        // Reset to -1, so a case in which the controller leaves the first weapon alone can be told
        // from one in which it picks one.
        switcher->firstWeapon = -1;
        // The order of these two calls makes the order of the list. The first puts the equipped
        // weapon at the head, the second appends the owned ones in kit order and skips those
        // listed. With the sniper equipped, the list starts with position 5, then gets 2 and 4,
        // and the sniper is not added again.
        controller->SetPlayerWeapon();
        controller->AllUnlockedWeapons();
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(switcher->firstWeapon, c.firstWeapon);
        for (size_t i = 0; i < controller->UnlockedWeapons.size(); ++i)
            EXPECT_EQ(kOrder[static_cast<size_t>(controller->UnlockedWeaponsIndex[i])], c.listed[i]);
        if (c.firstWeapon >= 0) {
            EXPECT_EQ(hud->images, std::vector<std::string>{c.equipped});
        }
        // CheckIfNotAdded returns true when the name is already in the list, the reverse of what
        // it is called. Knife is listed only in the last case, where it is also the last entry.
        EXPECT_EQ(controller->CheckIfNotAdded("Knife"), !c.listed.empty() && Listed().back() == "Knife");
        EXPECT_FALSE(controller->CheckIfNotAdded("No Such Weapon"));
    }
}

TEST_F(WeaponsTest, TheTutorialArsenalIsAllButTheLastThreeAndTheUnarmedOne) {
    Arsenal({"!Unarmed", "Knife", "Pistol M1911", "Rifle MP5", "Grenade Launcher", "Shotgun M870", "Sniper M24",
             "RGP"});
    // No weapon is marked as owned, so this list does not depend on purchases. Of eight weapons
    // the last three drop out, which leaves positions 0 to 4, and without the unarmed one four
    // remain.
    controller->AddAllWeapons();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Knife", "Pistol M1911", "Rifle MP5", "Grenade Launcher"}));
    controller->AddAllWeapons();
    EXPECT_EQ(Listed().size(), 4u) << "a second pass adds nothing listed already";
}

TEST_F(WeaponsTest, NextAndPreviousSkipTheWeaponInHandAndWrap) {
    Arsenal(kOrder);
    for (const char* w : {"Pistol M1911", "Rifle MP5", "Shotgun M870"}) prefs().SetString(w, "Purchase");
    controller->AllUnlockedWeapons();
    // firstWeapon is a position in the kit's order, not in the controller's list. It has to be set
    // before the first frame, when the switcher takes it up.
    switcher->firstWeapon = 3;  // the rifle, the second listed, in hand
    Run(0.5);
    ASSERT_EQ(InHand(), "Rifle MP5");

    controller->NextWeapon();
    Run(0.5);
    EXPECT_EQ(InHand(), "Shotgun M870");
    EXPECT_EQ(hud->images.back(), "Shotgun M870");
    controller->NextWeapon();
    Run(0.5);
    EXPECT_EQ(InHand(), "Pistol M1911") << "past the end wraps to the first";

    // From the pistol, the first entry, stepping back gives the shotgun, then the rifle, then the
    // pistol again: one full round of the three.
    controller->PreWeapon();
    Run(0.5);
    EXPECT_EQ(InHand(), "Shotgun M870") << "before the first wraps to the last";
    controller->PreWeapon();
    Run(0.5);
    EXPECT_EQ(InHand(), "Rifle MP5");
    controller->PreWeapon();
    Run(0.5);
    EXPECT_EQ(InHand(), "Pistol M1911");
}

TEST_F(WeaponsTest, NextAndPreviousWithAnEmptyListKeepTheKitsWeapon) {
    Arsenal(kOrder);
    switcher->firstWeapon = 2;
    Run(0.5);
    // Nothing is owned, so the list has no entry to move to or wrap around, and both calls must
    // leave the weapon in hand alone.
    controller->NextWeapon();
    controller->PreWeapon();
    Run(0.5);
    EXPECT_EQ(InHand(), "Pistol M1911");
}

TEST_F(WeaponsTest, APickedUpWeaponJoinsTheListAndIsTaken) {
    Arsenal(kOrder);
    prefs().SetString("Pistol M1911", "Purchase");
    controller->AllUnlockedWeapons();
    switcher->firstWeapon = 2;
    Run(0.5);
    // This overload takes a position in the kit's order. It adds the weapon to the list and
    // switches to it, without a look at the preferences.
    controller->SetPlayerWeapon(3);
    controller->SetPlayerWeapon(3);  // listed again: a pick-up always adds
    Run(0.5);
    EXPECT_EQ(InHand(), "Rifle MP5");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Pistol M1911", "Rifle MP5", "Rifle MP5"}));
    // The current entry is the second rifle, at 2, so the next is 3, past the end, and wraps to 0.
    // Counted from the first rifle, at 1, it would have stayed on a rifle.
    controller->NextWeapon();
    Run(0.5);
    EXPECT_EQ(InHand(), "Pistol M1911") << "the next one after the picked-up entry wraps to the first";
    controller->SetPlayerWeapon(42);
    EXPECT_EQ(Listed().size(), 3u) << "a weapon number out of the order is refused";
}

TEST_F(WeaponsTest, LauncherModeLoadsFiresReloadsAndGivesTheGunBack) {
    Arsenal(kOrder);
    GameObject* tube = engine.New("RocketLauncher");
    auto* launcher = tube->Add<CountingLauncher>();
    controller->RocketLauncher = tube;
    controller->FireButton = engine.New("FireButton");
    controller->GrenadeButtonn = engine.New("GrenadeButton");
    controller->RGPButton = engine.New("RGPButton");
    controller->RGPButton->SetActive(false);
    controller->totalRGP = 2;
    switcher->firstWeapon = 3;
    Run(0.5);

    controller->SwtichToRGP();
    EXPECT_TRUE(controller->isRGPLoaded);
    EXPECT_FALSE(controller->FireButton->activeSelf());
    EXPECT_FALSE(controller->GrenadeButtonn->activeSelf());
    EXPECT_TRUE(controller->RGPButton->activeSelf());
    // The shot is refused while the rocket loads, and a refused shot must not use up a rocket.
    controller->FireRGP();
    EXPECT_EQ(launcher->shots, 0) << "the first rocket is still loading";
    EXPECT_EQ(controller->totalRGP, 2);
    Run(1.2);
    EXPECT_EQ(InHand(), "RGP");
    AnimationClipState* clip = switcher->weapons[6]->Find<LegacyAnimation>()->GetClip("Reload");
    EXPECT_FLOAT_EQ(clip->speed, 1.5f) << "a 3 s clip plays in 2 s";
    // With the 1.2 s above this makes 2.2 s, just past the 2 s reload.
    Run(1.0);
    ASSERT_FALSE(controller->isRocketReload);

    // If this second call started the loading again, the shot right after it would be refused.
    controller->SwtichToRGP();  // already on: nothing
    controller->FireRGP();
    EXPECT_EQ(launcher->shots, 1);
    controller->FireRGP();
    EXPECT_EQ(launcher->shots, 1) << "no shot during the reload";
    Run(2.2);
    // This shot takes the counter from 1 to 0. The buttons change back at once, but isRGPLoaded
    // stays set until the gun returns, so the two are checked separately.
    controller->FireRGP();
    EXPECT_EQ(launcher->shots, 2);
    EXPECT_EQ(controller->totalRGP, 0);
    EXPECT_TRUE(controller->FireButton->activeSelf()) << "the last rocket ends launcher mode";
    EXPECT_FALSE(controller->RGPButton->activeSelf());
    EXPECT_TRUE(controller->isRGPLoaded) << "the gun comes back 2 s later";
    // Covers the 2 s wait and then the holster and draw of 0.1 s each, with some frames to spare.
    Run(2.6);
    EXPECT_FALSE(controller->isRGPLoaded);
    EXPECT_TRUE(controller->GrenadeButtonn->activeSelf());
    EXPECT_EQ(InHand(), "Rifle MP5");

    // The counter is never refilled: a second launcher mode fires once and ends.
    controller->totalRGP = 1;
    controller->SwtichToRGP();
    Run(2.2);
    controller->FireRGP();
    // The count goes on from the two shots above, so 3 means one new shot.
    EXPECT_EQ(launcher->shots, 3);
    EXPECT_TRUE(controller->FireButton->activeSelf());
}

TEST_F(WeaponsTest, LauncherModeIsNeverEnteredAfterTheEndOrWithoutALauncherWeapon) {
    Arsenal({"Knife", "Pistol M1911"});
    controller->SwtichToRGP();
    EXPECT_FALSE(controller->isRGPLoaded) << "no RGP in the weapon order";
    Arsenal(kOrder);
    // This arsenal does have the launcher weapon, so only the end of the mission can be the reason
    // for the refusal.
    controller->isMissionComplete = true;
    controller->SwtichToRGP();
    EXPECT_FALSE(controller->isRGPLoaded);
}

TEST_F(WeaponsTest, TheKitRocketLauncherThrowsTheKitsRocket) {
    std::string error;
    GameObject* tube = engine.New("Tube");
    auto* launcher = tube->Add<KitRocketLauncher>();
    launcher->rocketTemplate = engine.content().LoadTemplate("Kit/Weapons/Rocket", error);
    ASSERT_TRUE(launcher->rocketTemplate) << error;
    // Counted after the tube is made and the template loaded, and no frame is stepped before the
    // second count, so the one extra object is the rocket from Shoot.
    const size_t before = engine.ObjectCount();
    launcher->Shoot();
    EXPECT_EQ(engine.ObjectCount(), before + 1);
}
