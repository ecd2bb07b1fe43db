/*
 * Checks how MissionManager looks up levels in its campaign catalogue and how it keeps a player's
 * progress through them. A test fills the preference store first, then creates a manager, whose
 * start-up reads the store and sets the selected campaign and level; the expectations then read
 * both the manager and the store. Progress is one integer per campaign, the index of its furthest
 * unlocked level, stored under the campaign's own name. The store and the log are shared by the
 * whole process, so tests that loop over cases must empty the store themselves between cases.
 */
#include <gtest/gtest.h>

#include <optional>

#include "MenusTestSupport.h"
#include "menus/MissionManager.h"
#include "menus/PrefKeys.h"

using namespace sortie;
using namespace sortie::menus_test;

namespace {

using Mission = MissionManager::Mission;

// A campaign whose per-level values tell the levels apart.
Mission Campaign(const std::string& name, int levels) {
    Mission m;
    m.MissionName = name;
    // Level i gets reward 100 * (i + 1), Xp 10 * (i + 1) and objective number i + 5. Level 1
    // therefore has reward 200 and Xp 20, so a lookup that is off by one level, or reads the wrong
    // list, gives a different number.
    for (int i = 0; i < levels; ++i) {
        m.SceneName.push_back(name + " scene " + std::to_string(i));
        m.reward.push_back(100 * (i + 1));
        m.Xp.push_back(10 * (i + 1));
        m.MSG.push_back(name + " objective " + std::to_string(i));
        m.ObjectiveTimeOrKill.push_back(i + 5);
    }
    return m;
}

// Offers two kinds of manager: Make builds one from a catalogue written in the test, in whichever
// session is current, while SpawnAuthored loads the real template and always uses the fixture's
// own engine.
struct MissionManagerTest : MenusTest {
    // A manager holding `catalogue`, created the way a scene load creates it:
    // with its catalogue already in place. Made in the running session.
    MissionManager* Make(std::vector<Mission> catalogue) {
        GameObject* object = Engine::Current().New("MissionManager");
        // The object stays inactive while it is put together, so that start-up runs at the
        // SetActive(true) below and sees the catalogue. Were it active during Add, start-up would
        // meet an empty catalogue and select nothing.
        object->SetActive(false);
        auto* manager = object->Add<MissionManager>();
        manager->TotalMissions = std::move(catalogue);
        object->SetActive(true);
        return manager;
    }
    // Eight levels each, so the valid level indices run from 0 to 7.
    MissionManager* MakeTwoCampaigns() { return Make({Campaign("Mission 1", 8), Campaign("Mission 2", 8)}); }
    MissionManager* SpawnAuthored() { return SpawnManagerComponent<MissionManager>(engine, "MissionManager"); }
};

}  // namespace

TEST_F(MissionManagerTest, FirstRunStartsEveryCampaignAtItsFirstLevelWithTheBasicOneSelected) {
    MissionManager* missions = SpawnAuthored();
    ASSERT_NE(missions, nullptr);
    ASSERT_GE(missions->TotalMissions.size(), 2u);
    for (const Mission& m : missions->TotalMissions) {
        EXPECT_TRUE(prefs().HasKey(m.MissionName)) << m.MissionName;
        // The fallback of -1 tells a stored 0 apart from a missing key.
        EXPECT_EQ(prefs().GetInt(m.MissionName, -1), 0) << m.MissionName;
    }
    EXPECT_EQ(missions->GetSelectedMission(), "Mission 1");
    EXPECT_EQ(missions->SelectedLevel, 0);
    EXPECT_EQ(prefs().GetString(PrefKeys::kUpdateReferenceSet), "True");
    EXPECT_FALSE(prefs().HasKey(PrefKeys::kObjective)) << "the old progress key is never written";
    EXPECT_EQ(missions->CurrentMenu, "MainMenu");
    EXPECT_EQ(missions->GetSceneName(), "GamePlay");
    EXPECT_FALSE(missions->CheckToSeeIfAnyLevelOneCleared());
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(MissionManagerTest, AuthoredCatalogueHasTheTwoCampaignsTheGameExpects) {
    MissionManager* missions = SpawnAuthored();
    ASSERT_NE(missions, nullptr);
    ASSERT_GE(missions->TotalMissions.size(), 2u);
    EXPECT_EQ(missions->TotalMissions[0].MissionName, "Mission 1");
    EXPECT_EQ(missions->TotalMissions[1].MissionName, "Mission 2");
    EXPECT_GE(missions->GetTotalLevel("Mission 1"), 8) << "the tutorial and at least seven levels";
    EXPECT_GE(missions->GetTotalLevel("Mission 2"), 7);
    for (const Mission& m : missions->TotalMissions) {
        SCOPED_TRACE(m.MissionName);
        // MSG serves as the reference length; the other four lists must match it, because one
        // level index is used to read all five.
        const size_t n = m.MSG.size();
        EXPECT_EQ(m.SceneName.size(), n);
        EXPECT_EQ(m.reward.size(), n);
        EXPECT_EQ(m.Xp.size(), n);
        EXPECT_EQ(m.ObjectiveTimeOrKill.size(), n);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(m.SceneName[i], "GamePlay");
            EXPECT_GT(m.reward[i], 0);
            EXPECT_GT(m.Xp[i], 0);
            EXPECT_FALSE(m.MSG[i].empty());
        }
        // Campaign names and fixed keys share one key space in the store, since progress is saved
        // under the bare campaign name.
        for (std::string_view key : PrefKeys::kFixedKeys)
            EXPECT_NE(key, m.MissionName) << "a campaign's progress would overwrite a fixed key";
    }
}

TEST_F(MissionManagerTest, StartsOnTheSavedCampaignAtItsFurthestUnlockedLevel) {
    prefs().SetString(PrefKeys::kCurrentUnLockedMission, "Mission 2");
    prefs().SetInt("Mission 2", 3);
    prefs().SetInt("Mission 1", 6);
    // Marks the old single-campaign progress as already carried over, so that start-up has no
    // reason to touch the value of 6 stored for "Mission 1".
    prefs().SetString(PrefKeys::kUpdateReferenceSet, "True");
    MissionManager* missions = MakeTwoCampaigns();
    EXPECT_EQ(missions->GetSelectedMission(), "Mission 2");
    EXPECT_EQ(missions->SelectedLevel, 3);
    EXPECT_EQ(missions->GetSceneName(), "Mission 2 scene 3");
    EXPECT_EQ(prefs().GetInt("Mission 1"), 6) << "existing progress is kept";
}

// Start-up copies the old progress value into the first campaign unless the marker is exactly
// "True", then sets the marker. The value is limited to the campaign's level indices: with eight
// levels, 40 becomes 7 and -3 becomes 0. The second campaign gets nothing from it.
TEST_F(MissionManagerTest, OldSingleCampaignProgressIsCarriedIntoTheFirstCampaignOnce) {
    struct Case {
        const char* what;
        std::optional<std::string> marker;  // "UpdateReferenceSet" before start-up
        std::optional<int> objective;
        int expectedUnlock;                 // of "Mission 1"
    };
    const Case cases[] = {
        {"old save", std::nullopt, 4, 4},
        {"already carried over", "True", 4, 0},
        {"the marker's case matters", "true", 4, 4},
        {"nothing to carry over", std::nullopt, std::nullopt, 0},
        {"old progress past the campaign's end stops at its last level", std::nullopt, 40, 7},
        {"negative old progress counts as none", std::nullopt, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine session(RealContent());  // a fresh run on a fresh store
        // The fixture installs its store once per test, not once per case, so without this the
        // marker written by one case would stop the carry-over in the next.
        prefs().DeleteAll();
        if (c.marker) prefs().SetString(PrefKeys::kUpdateReferenceSet, *c.marker);
        if (c.objective) prefs().SetInt(PrefKeys::kObjective, *c.objective);
        MissionManager* missions = MakeTwoCampaigns();
        EXPECT_EQ(prefs().GetInt("Mission 1"), c.expectedUnlock);
        EXPECT_EQ(missions->SelectedLevel, c.expectedUnlock) << "the start-up selection follows the carried progress";
        EXPECT_EQ(prefs().GetInt("Mission 2"), 0);
        EXPECT_EQ(prefs().GetString(PrefKeys::kUpdateReferenceSet), "True");
    }
}

// Uses a plain TEST with a file store, because the store has to outlive two sessions and be closed
// and opened again between them. The first run carries 4 over and sets the marker; the second
// finds the marker on disk and leaves the later 7 alone.
TEST(MissionManagerRestart, ALaterChangeOfTheOldProgressKeyIsIgnored) {
    ScratchDir dir;
    const std::string path = dir / "prefs.sqlite";
    auto run = [](int& selectedLevel) {
        // The engine lives only as long as this call, so each run ends its session before the
        // caller closes the store. A level of -1 means that the manager could not be created.
        Engine engine(RealContent());
        auto* missions = SpawnManagerComponent<MissionManager>(engine, "MissionManager");
        selectedLevel = missions ? missions->SelectedLevel : -1;
    };
    ASSERT_TRUE(UseFileStore(path));
    Preferences().SetInt(PrefKeys::kObjective, 4);
    int selected = -1;
    run(selected);
    EXPECT_EQ(Preferences().GetInt("Mission 1"), 4);
    EXPECT_EQ(selected, 4);
    Preferences().SetInt(PrefKeys::kObjective, 7);
    CloseStore();

    ASSERT_TRUE(UseFileStore(path));
    run(selected);
    EXPECT_EQ(Preferences().GetInt("Mission 1"), 4);
    EXPECT_EQ(selected, 4);
    EXPECT_EQ(Preferences().GetString(PrefKeys::kCurrentUnLockedMission), "Mission 1");
    CloseStore();
}

// The unlock index grows by one only when the selected level is the furthest unlocked one and
// another level follows. The selection steps forward as long as the next level is unlocked: with
// unlocked 5 and selected 1, the unlock stays 5 and the selection becomes 2. On the last level, or
// with a selection beyond the unlock index, both values stay as they are.
TEST_F(MissionManagerTest, NextLevelUnlocksStepsForwardOrStaysOnTheLast) {
    struct Case {
        const char* what;
        int levels, unlocked, selected;
        int expectedUnlocked, expectedSelected;
    };
    const Case cases[] = {
        {"furthest level beaten", 8, 2, 2, 3, 3},
        {"first level on a first run", 8, 0, 0, 1, 1},
        {"the last level gets unlocked", 8, 6, 6, 7, 7},
        {"replay of an earlier level", 8, 5, 1, 5, 2},
        {"replay of the level before the furthest", 8, 5, 4, 5, 5},
        {"replay on a fully unlocked campaign", 8, 7, 3, 7, 4},
        {"the last level", 8, 7, 7, 7, 7},
        {"a one-level campaign", 1, 0, 0, 0, 0},
        {"a selection past the unlock index is left alone", 8, 3, 5, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine session(RealContent());
        prefs().DeleteAll();
        MissionManager* missions = Make({Campaign("Mission 1", 8), Campaign("Solo", c.levels)});
        prefs().SetInt("Mission 1", 2);
        missions->SetSelectedMission("Solo");
        prefs().SetInt("Solo", c.unlocked);
        // Must come after SetSelectedMission, which sets SelectedLevel to the campaign's unlock
        // index and would overwrite the value of the case.
        missions->SelectedLevel = c.selected;

        missions->SetNextLevel();
        EXPECT_EQ(prefs().GetInt("Solo"), c.expectedUnlocked);
        EXPECT_EQ(missions->SelectedLevel, c.expectedSelected);
        EXPECT_EQ(missions->GetSceneName(), "Solo scene " + std::to_string(c.expectedSelected))
            << "the next scene load already names the next level";
        EXPECT_EQ(prefs().GetInt("Mission 1"), 2) << "other campaigns are untouched";
    }
}

// SetSelectedMission accepts a name that the catalogue lacks. The level then stays 0, no progress
// key is created for the name, and the scene name is empty.
TEST_F(MissionManagerTest, NextLevelOnACampaignOutsideTheCatalogueChangesNothing) {
    MissionManager* missions = MakeTwoCampaigns();
    missions->SetSelectedMission("Mission 9");
    missions->SetNextLevel();
    EXPECT_EQ(missions->SelectedLevel, 0);
    EXPECT_FALSE(prefs().HasKey("Mission 9"));
    EXPECT_EQ(missions->GetSceneName(), "");
}

TEST_F(MissionManagerTest, LookupsReadTheNamedCampaignAndYieldNothingForUnknownNames) {
    MissionManager* missions = Make({Campaign("Mission 1", 8), Campaign("Mission 2", 3)});
    EXPECT_EQ(missions->GetTotalLevel("Mission 2"), 3);
    EXPECT_EQ(missions->GetCurrentObjective("Mission 2", 2), "Mission 2 objective 2");
    EXPECT_EQ(missions->GetReward("Mission 2", 1), 200);
    EXPECT_EQ(missions->GetXP("Mission 2", 0), 10);
    EXPECT_EQ(missions->ObjectiveTimerOrTotalKill("Mission 1", 7), 12);

    prefs().SetInt(PrefKeys::kTotalCoins, 5000);  // a key that is not a campaign
    // Names match exactly, including case and trailing spaces. The coins key holds 5000 in the
    // store, yet GetunLockedLevels must return 0 for it, which shows that the name is checked
    // against the catalogue and not just read from the store.
    const std::vector<std::string> unknown = {"", "mission 1", "Mission 1 ", "Mission 3", std::string(PrefKeys::kTotalCoins)};
    for (const std::string& name : unknown) {
        SCOPED_TRACE("\"" + name + "\"");
        EXPECT_EQ(missions->GetTotalLevel(name), 0);
        EXPECT_EQ(missions->GetCurrentObjective(name, 0), "");
        EXPECT_EQ(missions->GetReward(name, 0), 0);
        EXPECT_EQ(missions->GetXP(name, 0), 0);
        EXPECT_EQ(missions->ObjectiveTimerOrTotalKill(name, 0), 0);
        EXPECT_EQ(missions->GetunLockedLevels(name), 0);
    }
    EXPECT_TRUE(LoggedErrors().empty()) << "unknown names are not reported";
}

// The earlier entry has eight levels and the later one two, so a total of 2 and the text "later 1"
// can come only from the later entry.
TEST_F(MissionManagerTest, TheLastOfTwoCampaignsWithTheSameNameWins) {
    Mission later = Campaign("Mission 1", 2);
    later.MSG = {"later 0", "later 1"};
    MissionManager* missions = Make({Campaign("Mission 1", 8), later});
    EXPECT_EQ(missions->GetTotalLevel("Mission 1"), 2);
    EXPECT_EQ(missions->GetCurrentObjective("Mission 1", 1), "later 1");
}

// Selecting the current campaign again is not a no-op: it moves SelectedLevel from 1 back to the
// unlock index 4. Code that picks an earlier level must therefore do so after choosing the
// campaign.
TEST_F(MissionManagerTest, ChoosingACampaignSelectsItsFurthestLevelEvenWhenChosenAgain) {
    MissionManager* missions = MakeTwoCampaigns();
    prefs().SetInt("Mission 2", 4);
    missions->SetSelectedMission("Mission 2");
    EXPECT_EQ(prefs().GetString(PrefKeys::kCurrentUnLockedMission), "Mission 2");
    EXPECT_EQ(missions->SelectedLevel, 4);
    missions->SelectedLevel = 1;  // the level screen picked an earlier level
    missions->SetSelectedMission("Mission 2");
    EXPECT_EQ(missions->SelectedLevel, 4);
}

// An unlock index of 1 is the smallest that means the first level was beaten. Each campaign is
// tried alone, which is why "Mission 2" goes back to 0 before "Mission 1" is raised.
TEST_F(MissionManagerTest, AnyClearedFirstLevelCountsOnlyForCatalogueCampaigns) {
    MissionManager* missions = MakeTwoCampaigns();
    EXPECT_FALSE(missions->CheckToSeeIfAnyLevelOneCleared());
    prefs().SetInt("Bonus Mission", 3);  // not in this catalogue
    EXPECT_FALSE(missions->CheckToSeeIfAnyLevelOneCleared());
    prefs().SetInt("Mission 2", 1);
    EXPECT_TRUE(missions->CheckToSeeIfAnyLevelOneCleared());
    prefs().SetInt("Mission 2", 0);
    prefs().SetInt("Mission 1", 1);
    EXPECT_TRUE(missions->CheckToSeeIfAnyLevelOneCleared());
}

TEST_F(MissionManagerTest, BadCatalogueDataIsReportedAndNeverReadPastTheEnd) {
    Mission uneven = Campaign("Mission 1", 4);
    // Leaves reward with three entries against four in the other lists, so index 3 is a valid
    // level everywhere but there.
    uneven.reward.pop_back();
    MissionManager* missions = Make({uneven});
    ASSERT_EQ(LoggedErrors().size(), 1u);
    EXPECT_EQ(LoggedErrors()[0],
              "MissionManager: the per-level lists of \"Mission 1\" differ in length "
              "(SceneName 4, reward 3, Xp 4, MSG 4, ObjectiveTimeOrKill 4)");

    EXPECT_EQ(missions->GetReward("Mission 1", 3), 0);
    EXPECT_EQ(missions->GetCurrentObjective("Mission 1", 4), "");
    EXPECT_EQ(missions->GetXP("Mission 1", -1), 0);
    // SelectedLevel is a plain field that takes any value; the range check happens when
    // GetSceneName reads it.
    missions->SelectedLevel = 9;
    EXPECT_EQ(missions->GetSceneName(), "");
    // One error from start-up plus four from the out-of-range reads above: reward 3, MSG 4, Xp -1
    // and SceneName 9. Unlike an unknown campaign name, a bad level index in a known campaign is
    // logged.
    EXPECT_EQ(LoggedErrors().size(), 5u);
    EXPECT_TRUE(LogSink::Instance().Contains(
        "MissionManager: level 3 is not in reward of \"Mission 1\" (3 entries)"));
}

// With no first campaign to fall back on, start-up logs the problem and leaves the selection key
// unwritten, and the lookups still return empty results.
TEST_F(MissionManagerTest, AnEmptyCatalogueSelectsNothing) {
    MissionManager* missions = Make({});
    EXPECT_TRUE(LogSink::Instance().Contains("MissionManager: the mission catalogue is empty"));
    EXPECT_FALSE(prefs().HasKey(PrefKeys::kCurrentUnLockedMission));
    EXPECT_EQ(missions->GetSceneName(), "");
    EXPECT_FALSE(missions->CheckToSeeIfAnyLevelOneCleared());
}
