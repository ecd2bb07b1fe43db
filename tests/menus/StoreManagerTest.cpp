/*
 * Checks the player's cash, experience and medikit counters, which live in the preferences under
 * their PrefKeys names, through the component that reads and changes them. The fixture tests write
 * or read the preferences directly around a component call, so the stored value and the getter can
 * be compared from either side. Spawning the component runs the first-time initialisation, so a
 * profile that should count as already initialised must have its marker written before the spawn.
 * The restart test instead opens one file store twice, with a new engine each time.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

#include "MenusTestSupport.h"
#include "menus/PrefKeys.h"
#include "menus/StoreManager.h"

using namespace sortie;
using namespace sortie::menus_test;

namespace {

struct StoreManagerTest : MenusTest {
    StoreManager* SpawnStore() { return SpawnManagerComponent<StoreManager>(engine, "StoreManager"); }
};

}  // namespace

TEST_F(StoreManagerTest, NewPlayerHasNoCashNoExperienceAndTwoMedikits) {
    StoreManager* store = SpawnStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetTotalCoins(), 0);
    // Cash and experience both read 0 here for different reasons: cash has no key and falls back
    // to 0, while experience has a key written by the initialisation.
    EXPECT_FALSE(prefs().HasKey(PrefKeys::kTotalCoins)) << "cash is not initialised";
    EXPECT_EQ(store->GetTotalXP(), 0);
    EXPECT_TRUE(prefs().HasKey(PrefKeys::kTotalXP));
    EXPECT_EQ(store->GetMediKit(), 2);
    EXPECT_EQ(prefs().GetString(PrefKeys::kSetInitialCurrency), "Set");
    EXPECT_EQ(store->mediKitItemPrice, (std::vector<int>{500, 1000, 1500}));
    EXPECT_EQ(store->mediKitItemCount, (std::vector<int>{1, 3, 5}));
}

TEST_F(StoreManagerTest, AMarkedProfileIsNeverInitialisedAgain) {
    // A profile that has the marker but lost its medikit key keeps reading 0.
    prefs().SetString(PrefKeys::kSetInitialCurrency, "Set");
    StoreManager* store = SpawnStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetMediKit(), 0);
    EXPECT_FALSE(prefs().HasKey(PrefKeys::kMediKitPack));
    EXPECT_FALSE(prefs().HasKey(PrefKeys::kTotalXP));
    // The marker stops a direct call as well: the medikits stay at 0 instead of becoming 2.
    store->defualtCoins();
    EXPECT_EQ(store->GetMediKit(), 0);
}

TEST(StoreManagerRestart, TheProfileSurvivesARestartWithoutASecondInitialisation) {
    ScratchDir dir;
    const std::string path = dir / "prefs.sqlite";
    {
        // The inner scope ends the first engine before the second is built, so only the file at
        // `path` can carry values across.
        ASSERT_TRUE(UseFileStore(path));
        Engine engine(RealContent());
        StoreManager* store = SpawnManagerComponent<StoreManager>(engine, "StoreManager");
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetMediKit(), 2);
        store->addCoins(750);
        store->AddXP(40);
        store->GiveMediKit(-2);  // the stock was spent down to nothing
        CloseStore();
    }
    ASSERT_TRUE(UseFileStore(path));
    Engine engine(RealContent());
    StoreManager* store = SpawnManagerComponent<StoreManager>(engine, "StoreManager");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetTotalCoins(), 750);
    EXPECT_EQ(store->GetTotalXP(), 40);
    EXPECT_EQ(store->GetMediKit(), 0) << "no second first-run gift of medikits";
    CloseStore();
}

TEST_F(StoreManagerTest, CountersChangeByTheAmountAndAreWrittenAtOnce) {
    using Op = std::function<void(StoreManager&)>;
    struct Case {
        const char* what;
        std::string_view key;
        std::optional<int> stored;  // before; nullopt = absent
        Op op;
        int expected;
    };
    // Spending first lifts a negative balance to 0, so -50 less 300 gives -300, while adding works
    // on the balance as it is, so -50 plus 100 gives 50. Results stop at the int limits: 0 minus
    // INT_MIN would be one more than INT_MAX and ends as INT_MAX.
    const Case cases[] = {
        {"cash added to an absent balance", PrefKeys::kTotalCoins, std::nullopt, [](StoreManager& s) { s.addCoins(200); }, 200},
        {"cash added", PrefKeys::kTotalCoins, 150, [](StoreManager& s) { s.addCoins(100); }, 250},
        {"cash spent", PrefKeys::kTotalCoins, 1000, [](StoreManager& s) { s.consumeCoins(300); }, 700},
        {"a negative balance counts as 0 before spending", PrefKeys::kTotalCoins, -50, [](StoreManager& s) { s.consumeCoins(300); }, -300},
        {"spending from an absent balance", PrefKeys::kTotalCoins, std::nullopt, [](StoreManager& s) { s.consumeCoins(10000); }, -10000},
        {"adding to a negative balance does not clear it", PrefKeys::kTotalCoins, -50, [](StoreManager& s) { s.addCoins(100); }, 50},
        {"a huge reward stops at the top of the range", PrefKeys::kTotalCoins, INT_MAX - 5, [](StoreManager& s) { s.addCoins(100); }, INT_MAX},
        {"spending never wraps round", PrefKeys::kTotalCoins, 0, [](StoreManager& s) { s.consumeCoins(INT_MIN); }, INT_MAX},
        {"experience added", PrefKeys::kTotalXP, 40, [](StoreManager& s) { s.AddXP(75); }, 115},
        {"medikits given", PrefKeys::kMediKitPack, 2, [](StoreManager& s) { s.GiveMediKit(5); }, 7},
    };
    StoreManager* store = SpawnStore();
    ASSERT_NE(store, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case sets or removes its own key first, so it does not depend on what earlier cases
        // left in the shared store.
        if (c.stored) prefs().SetInt(c.key, *c.stored);
        else prefs().DeleteKey(c.key);
        c.op(*store);
        // The fallback 12345 is no case's expected result, so a key that was never written cannot
        // pass for a right answer.
        EXPECT_EQ(prefs().GetInt(c.key, 12345), c.expected);
    }
    prefs().SetInt(PrefKeys::kTotalCoins, 321);
    prefs().SetInt(PrefKeys::kTotalXP, 654);
    prefs().SetInt(PrefKeys::kMediKitPack, 9);
    EXPECT_EQ(store->GetTotalCoins(), 321) << "reads go to the store, nothing is cached";
    EXPECT_EQ(store->GetTotalXP(), 654);
    EXPECT_EQ(store->GetMediKit(), 9);
}
