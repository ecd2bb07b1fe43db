/*
 * Puts firearms, the switcher, grenades, explosives and pick-ups through whole actions and checks
 * them from both sides: the kit's own state, and the calls and hits the hooks recorded. An action
 * starts with an input or a direct call, then engine time runs, and only then are the results
 * read. The hooks also play the game's answers, through takeHits and grenadesAllowed, so a test
 * must set these before the action begins. Each test, and each pass over a list of cases, builds a
 * new rig where counts must start from zero.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FpsRig.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/core/ContentLibrary.h"
#include "platform/input/CrossInput.h"
#include "platform/kits/fps/KitExplosive.h"
#include "platform/kits/fps/KitWeaponPickup.h"

using namespace sortie;
using namespace sortie::fpstest;

using Calls = std::vector<std::string>;

namespace {
// Holds the press for one frame only, which gives one shot even from an automatic gun. The pressed
// frame is part of the count, so frames must be at least 1.
void PullTrigger(FpsRig& rig, int frames) {
    rig.input->firePress = true;
    rig.Frames(1);
    rig.input->firePress = false;
    rig.Frames(frames - 1);
}
}  // namespace

TEST(KitFirearm, AHitOnASoldierPartReachesTheGameWithTheWeaponsDamage) {
    for (bool gameTakesIt : {true, false}) {
        SCOPED_TRACE(gameTakesIt ? "game takes the hit" : "game leaves it to the kit");
        FpsRig rig(2);  // the rifle, damage 35
        rig.hooks.takeHits = gameTakesIt;
        BoxCollider* part = rig.PanelAhead("Chest", 20, 22);
        auto* target = part->gameObject().Add<TestTarget>();
        rig.Frames(1);
        PullTrigger(rig, 2);

        ASSERT_EQ(rig.hooks.hits.size(), 1u);
        const KitHit& hit = rig.hooks.hits[0];
        EXPECT_EQ(hit.object.get(), &part->gameObject());
        EXPECT_EQ(hit.object->layer, 22);
        EXPECT_FLOAT_EQ(hit.damage, 35);
        EXPECT_NEAR(hit.direction.z, 1, 1e-4f);
        // The shooter's position is the camera's, where the aim starts, and not that of the gun or
        // the player object.
        EXPECT_NEAR(glm::length(hit.shooterPosition - rig.camera->transform().position()), 0, 1e-4f);
        EXPECT_EQ(hit.shooter.get(), rig.player);
        EXPECT_FALSE(hit.explosion);
        EXPECT_NEAR(hit.point.z, 20, 0.01f);
        // A hit the game has taken must not be dealt by the kit as well, or one shot would hurt
        // the target twice.
        EXPECT_EQ(target->taken.size(), gameTakesIt ? 0u : 1u);
        EXPECT_EQ(rig.guns[2]->ammo, rig.guns[2]->magazineSize - 1);
        EXPECT_EQ(rig.kit->shotsLanded(), 1) << "taken by the game or by the kit, the shot landed";
    }
}

TEST(KitFirearm, AShotIntoAWallDoesNotCountAsLanded) {
    FpsRig rig(2);
    rig.PanelAhead("Wall", 20);
    rig.Frames(1);
    PullTrigger(rig, 2);
    // Shows that a shot did go off, so the zero below is not just a gun that never fired.
    EXPECT_EQ(rig.guns[2]->shotsFired(), 1);
    EXPECT_EQ(rig.kit->shotsLanded(), 0);
}

TEST(KitFirearm, FiresAtItsRateWhileHeldAndReloadsFromTheReserve) {
    FpsRig rig(2);
    KitFirearm& rifle = *rig.guns[2];
    rifle.fireRate = 10;
    rifle.magazineSize = rifle.ammo = 5;
    rifle.reserveAmmo = 7;
    rifle.reloadTime = 1;
    auto* mesh = rig.engine.New("Mesh", &rifle.gameObject());
    auto* anim = mesh->Add<LegacyAnimation>();
    anim->AddClip("Reload", 1);
    // The reload clip plays on this object's animation, so the link has to be there before the
    // magazine runs out.
    rifle.weaponMesh = mesh;
    rig.PanelAhead("Wall", 10);
    rig.Frames(1);

    CrossInput::SetButtonDown("Fire");
    rig.Seconds(0.5f);  // five shots 0.1 s apart: the magazine is empty
    EXPECT_EQ(rifle.shotsFired(), 5);
    EXPECT_TRUE(rifle.reloading());
    EXPECT_TRUE(anim->IsPlaying("Reload"));
    rig.Seconds(1.1f);  // reloaded (5 from the reserve of 7), firing again
    CrossInput::SetButtonUp("Fire");
    rig.Frames(2);
    EXPECT_GT(rifle.shotsFired(), 5);
    // Shots after the fifth come from the new magazine, so they and the rounds left add up to 5.
    // With two of them fired: 3 + 7 - 5 = 5.
    EXPECT_EQ(rifle.ammo + rifle.shotsFired() - 5, 5);
    // One reload took 7 - 5 = 2 down from the reserve; a second would have emptied it.
    EXPECT_EQ(rifle.reserveAmmo, 2);
}

TEST(KitFirearm, ASemiGunFiresOncePerPull) {
    FpsRig rig;
    KitFirearm& pistol = *rig.guns[0];
    pistol.fireMode = KitFireMode::Semi;
    rig.Frames(1);
    CrossInput::SetButtonDown("Fire");
    // Fifty frames with the button down. A gun reading the held state instead of the press would
    // fire again as soon as its rate allowed.
    rig.Seconds(1);
    CrossInput::SetButtonUp("Fire");
    rig.Frames(3);
    EXPECT_EQ(pistol.shotsFired(), 1);
}

TEST(KitWeaponSwitcher, SelectingHolstersTheOldWeaponThenDrawsTheNew) {
    FpsRig rig;
    GameObject* pistol = &rig.guns[0]->gameObject();
    GameObject* rifle = &rig.guns[2]->gameObject();
    EXPECT_TRUE(pistol->activeSelf());
    rig.weapons->StartSelectWeapon(2);
    rig.Frames(2);
    EXPECT_TRUE(pistol->activeSelf());  // still being holstered
    // Not ready from the start of the holster until the new weapon is fully drawn.
    EXPECT_FALSE(rig.weapons->ready());
    rig.Seconds(rig.weapons->holsterTime);
    EXPECT_FALSE(pistol->activeSelf());
    EXPECT_TRUE(rifle->activeSelf());
    EXPECT_EQ(rig.weapons->currentWeapon, 2);
    // Take also empties the record. The Take at the end therefore sees only later calls, and shows
    // that the stopped switch reported no weapon.
    EXPECT_EQ(rig.hooks.Take(), Calls{"WeaponShown:Rifle MP5"});
    rig.Seconds(rig.weapons->drawTime + 0.05f);
    EXPECT_TRUE(rig.weapons->ready());

    // Stopping the switcher's routines mid-holster leaves the weapon in hand.
    rig.weapons->StartSelectWeapon(0);
    rig.Frames(2);
    rig.weapons->StopAllRoutines();
    rig.Seconds(1);
    EXPECT_TRUE(rifle->activeSelf());
    EXPECT_FALSE(pistol->activeSelf());

    // A routine run by someone else works the same, and a newer choice wins.
    Component* game = rig.engine.New("Game")->Add<TestTarget>();
    // SelectWeapon returns the routine for the caller to run, so stopping the switcher's own
    // routines would not end it. Both start in the same frame, and the pistol's must give way
    // without ever being reported as shown.
    game->StartRoutine(rig.weapons->SelectWeapon(0));
    game->StartRoutine(rig.weapons->SelectWeapon(1));
    rig.Seconds(1);
    EXPECT_EQ(rig.weapons->currentWeapon, 1);
    EXPECT_EQ(rig.hooks.Take(), Calls{"WeaponShown:Knife"});
}

TEST(KitExplosive, DamagesEveryColliderInRangeOncePerCollider) {
    FpsRig rig;
    const Vec3 centre{0, 1, 20};
    // A two-part target, a one-part target at the rim, a damageable out of
    // range, and a plain wall.
    GameObject* soldier = rig.engine.New("Soldier");
    // The target sits on the parent while the colliders are its children, so damage has to find
    // its way up. Two parts in range mean two helpings.
    auto* soldierDamage = soldier->Add<TestTarget>();
    rig.Solid("Torso", centre + Vec3(2, 0, 0), {0.5f, 0.5f, 0.5f}, 22, "Untagged", soldier);
    rig.Solid("Head", centre + Vec3(2, 0.6f, 0), {0.3f, 0.3f, 0.3f}, 22, "Untagged", soldier);
    // Range is measured to the collider, not its centre: the crate's centre is 5.2 away but its
    // near face 4.7, inside the radius of 5. The far box's near face is at 6.5.
    auto* rim = rig.Solid("Crate", centre + Vec3(0, 0, 5.2f), {1, 1, 1})->gameObject().Add<TestTarget>();
    auto* far = rig.Solid("Far", centre + Vec3(-7, 0, 0), {1, 1, 1})->gameObject().Add<TestTarget>();
    rig.Solid("Wall", centre + Vec3(0, 0, -3), {4, 2, 0.2f});
    GameObject* bomb = rig.engine.New("Barrel");
    bomb->transform().SetPosition(centre);
    bomb->Add<SphereCollider>()->radius = 0.4f;
    auto* barrel = bomb->Add<KitExplosive>();
    barrel->radius = 5;
    barrel->damage = 40;
    rig.Frames(1);

    barrel->Detonate();
    barrel->Detonate();  // once only
    rig.Frames(1);

    std::vector<std::string> names;
    for (const KitHit& h : rig.hooks.hits) {
        names.push_back(h.object ? h.object->name : "?");
        EXPECT_TRUE(h.explosion);
        // The damage does not fall off with distance; the crate at the rim takes the same 40 as
        // the torso.
        EXPECT_FLOAT_EQ(h.damage, 40);
        EXPECT_NEAR(glm::length(h.shooterPosition - centre), 0, 1e-4f);
    }
    // The order in which the blast finds colliders is not part of the rule, so the names are
    // sorted first.
    std::sort(names.begin(), names.end());
    // Floor and wall are reported too, though neither has a target to damage. The barrel is
    // missing from its own list.
    EXPECT_EQ(names, (std::vector<std::string>{"Crate", "Floor", "Head", "Torso", "Wall"}));
    EXPECT_EQ(soldierDamage->taken.size(), 2u);
    EXPECT_EQ(rim->taken.size(), 1u);
    EXPECT_TRUE(far->taken.empty());
    EXPECT_EQ(rig.hooks.Count("ExplosionReached:Torso"), 1);
    EXPECT_EQ(rig.hooks.Count("ExplosionReached:Crate"), 1);
    EXPECT_EQ(rig.hooks.Count("ExplosionReached:Far"), 0);
    EXPECT_EQ(rig.engine.FindByName("Barrel"), nullptr);  // gone with the blast
}

TEST(KitExplosive, DamageSetsItOffAndSetsOffTheNextOne) {
    FpsRig rig;
    auto barrelAt = [&](const std::string& name, Vec3 at) {
        GameObject* o = rig.engine.New(name);
        o->transform().SetPosition(at);
        o->Add<SphereCollider>()->radius = 0.4f;
        return o->Add<KitExplosive>();
    };
    KitExplosive* first = barrelAt("First", {0, 1, 30});
    KitExplosive* second = barrelAt("Second", {0, 1, 33});
    // The barrel is destroyed during the test, which leaves the plain pointer dangling. The Ref
    // turns empty instead and can still be asked.
    Ref<KitExplosive> secondRef(second);
    rig.Frames(1);
    // The game must leave the hits to the kit, or the first blast would never damage the second
    // barrel.
    rig.hooks.takeHits = false;
    first->ApplyDamage(1000);  // the bomb's blast
    EXPECT_FALSE(first->detonated());  // a short fuse first
    // Long enough for both fuses, which burn one after the other.
    rig.Seconds(0.5f);
    EXPECT_FALSE(secondRef);  // set off by the first one's blast, and gone
    EXPECT_EQ(rig.hooks.Count("ExplosionReached:Second"), 1);
    EXPECT_EQ(rig.engine.FindByName("First"), nullptr);
}

TEST(KitWeaponSwitcher, TellsTheGameOfEachGrenadeOnceItHasLeftTheHandAndTheWeaponIsBack) {
    FpsRig rig;
    std::string error;
    rig.weapons->grenadeTemplate = rig.engine.content().LoadTemplate("Kit/Weapons/Grenade", error);
    ASSERT_TRUE(rig.weapons->grenadeTemplate) << error;
    GameObject* pistol = &rig.guns[0]->gameObject();
    auto grenades = [&] { return rig.engine.FindAllInScene<KitGrenade>().size(); };

    for (int throwNo = 1; throwNo <= 2; ++throwNo) {
        SCOPED_TRACE(throwNo);
        rig.input->grenadeHold = true;  // held down all through the throw: one grenade
        rig.Frames(2);
        EXPECT_FALSE(pistol->activeSelf());
        // With the two frames before, this stops 0.06 s short of the moment the grenade leaves the
        // hand; the next wait ends 0.09 s past it.
        rig.Seconds(rig.weapons->grenadeLeaveTime - 0.1f);
        EXPECT_EQ(grenades(), 0u);
        rig.Seconds(0.15f);
        EXPECT_EQ(grenades(), 1u);  // out of the hand
        // The grenade is in flight but the game has not been told: the report waits for the
        // weapon's return.
        EXPECT_EQ(rig.hooks.Count("GrenadeThrown"), throwNo - 1);
        rig.Seconds(rig.weapons->grenadeReturnTime);
        EXPECT_TRUE(pistol->activeSelf());
        EXPECT_EQ(rig.hooks.Count("GrenadeThrown"), throwNo);
        // The key is still down here, so a throw that repeated while held would show up.
        rig.Seconds(0.5f);
        EXPECT_EQ(rig.hooks.Count("GrenadeThrown"), throwNo);
        rig.input->grenadeHold = false;
        // The switcher has to see a frame with the key up, or the next pass would not count as a
        // new press.
        rig.Frames(1);
        rig.Seconds(2.5f);  // the fuse burns down far ahead
        EXPECT_EQ(grenades(), 0u);
    }
    EXPECT_FALSE(rig.kit->dead());
}

TEST(KitWeaponSwitcher, AsksTheGameOncePerPressAndThrowsNothingWhenRefused) {
    FpsRig rig;
    std::string error;
    rig.weapons->grenadeTemplate = rig.engine.content().LoadTemplate("Kit/Weapons/Grenade", error);
    ASSERT_TRUE(rig.weapons->grenadeTemplate) << error;
    rig.hooks.grenadesAllowed = false;
    rig.input->grenadeHold = true;
    rig.Seconds(1.0f);
    // Asked on the press and not on each of the 50 frames the key is down, so a game that reacts
    // to the question reacts once.
    EXPECT_EQ(rig.hooks.Count("GrenadeThrowAllowed"), 1) << "held: one press";
    EXPECT_FALSE(rig.weapons->throwingGrenade());
    EXPECT_TRUE(rig.guns[0]->gameObject().activeSelf()) << "the weapon stays in hand";
    EXPECT_EQ(rig.engine.FindAllInScene<KitGrenade>().size(), 0u);
    EXPECT_EQ(rig.hooks.Count("GrenadeThrown"), 0);
}

TEST(KitWeaponPickup, GivesAmmunitionOrTheWeaponOrAsksTheGameToAddAndSelectIt) {
    struct Case {
        const char* name;
        int weapon;
        bool have;
        int reserve;  // of 240
        bool removeOnUse;
        KitWeaponPickup::Outcome outcome;
        int reserveAfter;
    };
    using O = KitWeaponPickup::Outcome;
    // A pick-up holds 30 rounds: 100 becomes 130, and 230 stops at the limit of 240 instead of
    // reaching 260. Ammunition is given only for a carried firearm with room in reserve, from a
    // pick-up that goes away; when one of these fails the game is asked and the reserve stays as
    // it was. A weapon not carried yet is given together with its rounds.
    const Case cases[] = {
        {"carried, room for more", 2, true, 100, true, O::GaveAmmo, 130},
        {"carried, nearly full", 2, true, 230, true, O::GaveAmmo, 240},
        {"carried, full", 2, true, 240, true, O::AskedGame, 240},
        {"a pick-up that stays", 2, true, 100, false, O::AskedGame, 100},
        {"a knife", 1, true, 100, true, O::AskedGame, 100},
        {"not carried yet", 2, false, 100, true, O::GaveWeapon, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FpsRig rig;
        KitFirearm& gun = *rig.guns[c.weapon];
        gun.have = c.have;
        gun.reserveAmmo = c.reserve;
        auto* pickup = rig.engine.New("Pickup")->Add<KitWeaponPickup>();
        pickup->weaponNumber = c.weapon;
        pickup->removeOnUse = c.removeOnUse;
        EXPECT_EQ(pickup->PickUp(*rig.weapons), c.outcome);
        // Gives a weapon switch time to finish and a used pick-up time to be removed.
        rig.Seconds(1);
        EXPECT_EQ(gun.reserveAmmo, c.reserveAfter);
        // The comparison yields 1 or 0, so this also demands that the game is not called when the
        // kit has handled the pick-up itself.
        EXPECT_EQ(rig.hooks.Count("AddAndSelectWeapon:" + std::to_string(c.weapon)), c.outcome == O::AskedGame);
        // Asking the game changes nothing by itself here, because the hook only records the call.
        EXPECT_EQ(rig.weapons->currentWeapon, c.outcome == O::GaveWeapon ? c.weapon : 0);
        // Removal follows removeOnUse alone, whatever the outcome was.
        EXPECT_EQ(rig.engine.FindByName("Pickup") == nullptr, c.removeOnUse);
    }
}

TEST(KitWeaponPickup, IsPickedUpByWalkingIntoIt) {
    FpsRig rig;
    // A full reserve sends the pick-up down the path that asks the game, which leaves a call to
    // count.
    rig.guns[0]->reserveAmmo = rig.guns[0]->maxReserveAmmo;
    BoxCollider* zone = rig.Solid("Pickup", {0, 0.5f, 2}, {1, 1, 1});
    // A trigger lets the player walk in; a solid box would stop it at the edge.
    zone->isTrigger = true;
    zone->gameObject().Add<KitWeaponPickup>()->weaponNumber = 0;
    rig.input->moveY = 1;
    rig.Seconds(1);
    EXPECT_EQ(rig.hooks.Count("AddAndSelectWeapon:0"), 1);
}
