/*
 * Checks the authored player twice: once for the parts, weapon order and clips it carries, and
 * once by playing it with nothing but key presses. Both tests let engine time pass before they
 * look, and both end on results: the weapon shown, the distance walked, the damage taken.
 */
#include <gtest/gtest.h>

#include "FpsRig.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/core/ContentLibrary.h"
#include "platform/input/Input.h"

using namespace sortie;
using namespace sortie::fpstest;

TEST(KitPlayerTemplate, HasTheWeaponOrderTheGameBindsToByName) {
    AuthoredPlayer s;
    ASSERT_NE(s.player, nullptr);
    s.Seconds(0.1f);
    EXPECT_EQ(s.player->tag, "Player");
    auto* kit = s.player->Find<KitPlayer>();
    ASSERT_NE(kit, nullptr);
    ASSERT_TRUE(kit->camera && kit->weapons && kit->crosshair);
    EXPECT_EQ(kit->camera->gameObject().tag, "MainCamera");
    KitWeaponSwitcher& w = *kit->weapons;
    std::vector<std::string> names;
    // An empty slot becomes "?", so the comparison fails at its position in the list.
    for (auto& o : w.weapons) names.push_back(o ? o->name : "?");
    EXPECT_EQ(names, (std::vector<std::string>{"!Unarmed", "Knife", "Pistol M1911", "Rifle MP5", "Shotgun M870",
                                               "Sniper M24", "RGP"}));
    EXPECT_EQ(w.currentWeapon, w.firstWeapon);
    EXPECT_EQ(s.hooks.Count("WeaponShown:" + names[w.firstWeapon]), 1);
    // Each active weapon adds 1, so the sum catches both an empty hand and two weapons shown
    // together.
    int active = 0;
    for (auto& o : w.weapons) active += o->activeSelf();
    EXPECT_EQ(active, 1);
    KitWeapon* rgp = w.weapons[w.IndexOf("RGP")]->Find<KitWeapon>();
    ASSERT_TRUE(rgp && rgp->weaponMesh);
    LegacyAnimation* anim = rgp->meshAnimation();
    ASSERT_NE(anim, nullptr);
    EXPECT_NE(anim->GetClip("Reload"), nullptr);
    EXPECT_TRUE(w.grenadeTemplate);
}

TEST(KitPlayerTemplate, APlayerWalksUpToATargetAndShootsItDead) {
    AuthoredPlayer s;
    ASSERT_NE(s.player, nullptr);
    GameObject* dummy = s.engine.New("Dummy");
    dummy->layer = 22;
    dummy->transform().SetPosition({0, 1.2f, 14});
    dummy->Add<BoxCollider>()->size = {0.8f, 1.6f, 0.5f};
    auto* target = dummy->Add<TestTarget>();
    s.Seconds(0.2f);

    InputSource& keys = Input::Source();
    keys.PressKey("w");
    s.Seconds(1.2f);
    keys.ReleaseKey("w");
    s.Seconds(0.5f);
    const float walked = s.player->transform().position().z;
    EXPECT_GT(walked, 4);
    // The dummy's near face is at 14 - 0.25 = 13.75, so a player below 13 has stopped short of it.
    EXPECT_LT(walked, 13);

    // Each pass is a fresh press and release, 0.4 s in all, and eight passes leave room for
    // misses.
    for (int shot = 0; shot < 8 && !target->dead(); ++shot) {
        keys.PressKey("mouse 0");
        s.Seconds(0.1f);
        keys.ReleaseKey("mouse 0");
        s.Seconds(0.3f);
    }
    EXPECT_TRUE(target->dead());
    EXPECT_GE(target->taken.size(), 4u);  // the pistol deals 25 a shot
    EXPECT_FALSE(s.player->Find<KitPlayer>()->dead());
}
