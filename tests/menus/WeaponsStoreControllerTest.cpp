// The weapon catalogue: first-run values, ownership and the equipped
// weapon under their keys, lookups by name, grenade stock.
#include <gtest/gtest.h>

#include "MenusTestSupport.h"
#include "menus/PrefKeys.h"
#include "menus/WeaponsStoreController.h"

using namespace sortie;
using namespace sortie::menus_test;

namespace {

// Spawning is left to each test because the initialisation acts on whatever preferences exist at
// that moment.
struct WeaponsStoreTest : MenusTest {
    WeaponsStoreController* Spawn() {
        return SpawnManagerComponent<WeaponsStoreController>(engine, "WeaponsStoreController");
    }
};

}  // namespace

TEST_F(WeaponsStoreTest, AFreshProfileOwnsNothingEquipsNothingAndHasTwoGrenades) {
    WeaponsStoreController* store = Spawn();
    ASSERT_NE(store, nullptr);
    ASSERT_FALSE(store->AllWeapons.empty());
    // "NON" is a stored status for a weapon that is not owned. It differs from the empty string,
    // which is what a name without a key reads.
    for (const auto& w : store->AllWeapons) EXPECT_EQ(store->GetWeaponStatus(w.WeaponName), "NON") << w.WeaponName;
    EXPECT_EQ(store->GetEquipedWeapon(), "");
    EXPECT_EQ(store->GetGrenadeCount(), 2);
    EXPECT_EQ(prefs().GetString(PrefKeys::kSetWeaponsRef), "Set");
    // The names the store screens and the menu tutorial rely on.
    EXPECT_NE(store->FindWeapon("Pistol M1911"), nullptr);
    EXPECT_NE(store->FindWeapon("Rifle MP5"), nullptr);
}

TEST_F(WeaponsStoreTest, ARestartKeepsPurchasesAndStockAndGivesANewWeaponItsKey) {
    prefs().SetString("Rifle MP5", "Purchase");
    // The marker keeps the stock at 7 instead of the first-run 2, yet the catalogue is still gone
    // through: the sniper rifle, which has no key here, gets "NON" while the bought rifle keeps
    // its status.
    prefs().SetString(PrefKeys::kSetWeaponsRef, "Set");
    prefs().SetInt(PrefKeys::kTotalGrenades, 7);
    WeaponsStoreController* store = Spawn();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetWeaponStatus("Rifle MP5"), "Purchase");
    EXPECT_EQ(store->GetWeaponStatus("Sniper M24"), "NON");
    EXPECT_EQ(store->GetGrenadeCount(), 7);
    EXPECT_EQ(store->GetWeaponStatus("Laser Cannon"), "") << "a name with no key reads empty";
}

TEST_F(WeaponsStoreTest, PurchaseEquipAndUnlockAllWriteTheirKeysOnly) {
    WeaponsStoreController* store = Spawn();
    ASSERT_NE(store, nullptr);
    store->PurchaseWeapon("Shotgun M870");
    store->EquipWeapon("Shotgun M870");
    // A weapon's own name is its preference key, so renaming a catalogue entry would lose the
    // purchase. The equipped weapon is a single key holding a name.
    EXPECT_EQ(prefs().GetString("Shotgun M870"), "Purchase");
    EXPECT_EQ(prefs().GetString("_Equiped"), "Shotgun M870");
    store->UnlockAllWeapons();
    for (const auto& w : store->AllWeapons) EXPECT_EQ(store->GetWeaponStatus(w.WeaponName), "Purchase");
    EXPECT_EQ(store->GetEquipedWeapon(), "Shotgun M870") << "unlocking all leaves the equipped weapon";
    store->EquipWeapon("Not A Weapon");  // ownership is the screen's to check
    EXPECT_EQ(store->GetEquipedWeapon(), "Not A Weapon");
}

TEST_F(WeaponsStoreTest, LookupsTakeTheLastEntryOfANameAndZeroForAnUnknownOne) {
    WeaponsStoreController* store = Spawn();
    ASSERT_NE(store, nullptr);
    // The twin goes in behind the catalogue's own entry of the same name, so a lookup that stopped
    // at the first match would return the other one's numbers. Its five values all differ, so a
    // getter that reads the wrong field fails too.
    WeaponsStoreController::Weapons twin;
    twin.WeaponName = "Rifle MP5";
    twin.Price = 9;
    twin.Damage = 8;
    twin.Accuracy = 7;
    twin.Reload = 6;
    twin.FireRate = 5;
    store->AllWeapons.push_back(twin);
    EXPECT_EQ(store->GetWeaponPrice("Rifle MP5"), 9);
    EXPECT_EQ(store->GetWeaponDamage("Rifle MP5"), 8);
    EXPECT_EQ(store->GetWeaponAccuracy("Rifle MP5"), 7);
    EXPECT_EQ(store->GetWeaponReload("Rifle MP5"), 6);
    EXPECT_EQ(store->GetWeaponFireRate("Rifle MP5"), 5);
    EXPECT_EQ(store->GetWeaponPrice("rifle mp5"), 0) << "names match exactly";
    EXPECT_EQ(store->GetWeaponDamage(""), 0);
}

TEST_F(WeaponsStoreTest, GrenadeStockGoesDownByTheAmountButNeverBelowZeroFromNothing) {
    struct Case {
        int stock, amount, after;
    };
    // A stock of 0 or less ends at 0 whatever is used, as with -3 less 1. A positive stock is
    // reduced without a lower limit, so 1 less 3 gives -2.
    const Case cases[] = {{0, 1, 0}, {1, 1, 0}, {5, 1, 4}, {-3, 1, 0}, {1, 3, -2}};
    WeaponsStoreController* store = Spawn();
    ASSERT_NE(store, nullptr);
    for (const Case& c : cases) {
        prefs().SetInt(PrefKeys::kTotalGrenades, c.stock);
        store->consumeGrenade(c.amount);
        EXPECT_EQ(store->GetGrenadeCount(), c.after) << c.stock << " - " << c.amount;
    }
    prefs().SetInt(PrefKeys::kTotalGrenades, 2);
    store->GiveGrenade(3);
    EXPECT_EQ(store->GetGrenadeCount(), 5);
}

TEST_F(WeaponsStoreTest, ASecondCopyGoesAndTheFirstStaysTheInstance) {
    WeaponsStoreController* first = Spawn();
    WeaponsStoreController* second = Spawn();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(WeaponsStoreController::Instance(), first);
    // The extra copy is still there when its spawn returns and is gone after this step, so
    // `second` must not be used from here on.
    engine.Step(1.0 / 60);
    EXPECT_EQ(WeaponsStoreController::Instance(), first);
    EXPECT_EQ(engine.FindAllInScene<WeaponsStoreController>(true).size(), 1u);
}
