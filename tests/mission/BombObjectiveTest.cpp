// The bomb objective: collecting, planting with the held button, the
// countdown, and levels that name no planting site.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MissionTestSupport.h"
#include "mission/BombHandler.h"
#include "mission/InGameUIController.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/TempDir.h"

using namespace sortie;
using namespace sortie::mission_test;

namespace {

struct BombTest : MissionTest {
    InGameUIController* hud = nullptr;
    InGameController* controller = nullptr;
    _LevelManager* level = nullptr;
    GameObject* plantButton = nullptr;
    GameObject* plantBar = nullptr;
    Image* plantFill = nullptr;
    GameObject* grab = nullptr;
    Text* countDown = nullptr;

    // The HUD and the controller are both built inactive and switched on once their fields are
    // filled, so whatever runs on activation finds its references. A new field that start-up code
    // needs belongs before the SetActive(true) calls.
    BombTest() {
        GameObject* h = engine.New("HUD");
        h->SetActive(false);
        hud = h->Add<InGameUIController>();
        plantButton = engine.New("PlantButton");
        plantBar = engine.New("PlantingBar");
        plantFill = engine.New("Fill", plantBar)->Add<Image>();
        grab = engine.New("BombGrabButton");
        grab->Add<Button>();
        // The order matters, as the entries are told apart by position: the button, then the bar,
        // then the fill inside it.
        hud->bombPlantingObj = {plantButton, plantBar, &plantFill->gameObject()};
        hud->GrabButton = grab;
        GameObject* c = engine.New("InGameController");
        c->SetActive(false);
        controller = c->Add<InGameController>();
        controller->BeginGamePanel = engine.New("BeginGamePanel");
        countDown = engine.New("CountDown")->Add<Text>();
        countDown->gameObject().SetActive(false);
        controller->countDownExplosion = countDown;
        c->SetActive(true);
        h->SetActive(true);
        controller->ref_InGameUIController = hud;
    }
    // Builds a level that is won by its special tasks: each finished task lowers totalSpecialTask,
    // and reaching 0 completes the mission. No test here kills the level's enemies, so completion
    // comes from the tasks alone.
    void Level(int tasks) {
        level = BuildLevel({3}, {3});
        level->currentLevel.isSpecialTask = true;
        level->currentLevel.totalSpecialTask = tasks;
        UseLevel(*controller, *level);
        level->SetIntialReference();
    }
    // Makes a site that can be planted, inactive until its flags are set. With `countdown` false
    // the finished hold closes the task at once; with it true the hold only starts the countdown,
    // and the task closes when that runs out after `explodeTime` seconds.
    BombHandler* Site(bool countdown, float explodeTime = 5) {
        GameObject* o = engine.New("Site");
        o->tag = "Bomb";
        o->SetActive(false);
        auto* b = o->Add<BombHandler>();
        b->isToActivateBomb = true;
        b->isBombShouldExplode = countdown;
        b->explodeTime = explodeTime;
        b->bombMesh = engine.New("Charge", o);
        o->SetActive(true);
        return b;
    }
    void Seconds(double s) {
        // The small tolerance keeps rounding in the summed `t` from adding a step: 4.9 s is 245
        // steps of 0.02 s.
        for (double t = 0; t < s - 1e-9; t += 0.02) engine.Step(0.02);
    }
};

}  // namespace

TEST_F(BombTest, PlantingNeedsTheButtonHeldForFiveSecondsInOneGo) {
    Level(1);
    BombHandler* site = Site(false);
    engine.Step(0.02);
    EXPECT_FALSE(site->bombMesh->activeSelf()) << "the charge shows once placed";
    site->AddButtonListner();
    EXPECT_TRUE(plantButton->activeSelf());
    // The hold is a state and not a repeated event: one call with true lets time build up on each
    // step until a call with false.
    hud->CallEventPlanting(true);
    Seconds(4.9);
    // 4.9 s of the 5 s needed is 0.98 of the bar.
    EXPECT_NEAR(plantFill->fill(), 0.98f, 0.01f);
    hud->CallEventPlanting(false);  // let go at 4.9 s
    engine.Step(0.02);
    EXPECT_EQ(site->totalTimeToPlant, 0);
    EXPECT_FALSE(plantBar->activeSelf());
    hud->CallEventPlanting(true);
    Seconds(4.9);
    EXPECT_FALSE(site->planted()) << "the next try needs the whole 5 s again";
    site->RemoveButtonListner();  // looking away resets it too
    EXPECT_EQ(site->totalTimeToPlant, 0);
    EXPECT_FALSE(plantButton->activeSelf());
    site->AddButtonListner();
    hud->CallEventPlanting(true);
    // A little over 5 s, so that rounding in the summed frame times does not decide the result.
    Seconds(5.1);
    EXPECT_TRUE(site->planted());
    EXPECT_TRUE(site->bombMesh->activeSelf());
    EXPECT_TRUE(controller->isMissionComplete);
    EXPECT_FALSE(level->enabled()) << "the level manager stops with the last task";
}

TEST_F(BombTest, ThePlantingButtonReadsWhatTheSiteOfferedAsksForABombToDefuseAsMuch) {
    Level(2);
    Text* label = engine.New("Label", plantButton)->Add<Text>();
    label->text = "PLANT";
    BombHandler* armed = Site(false);
    armed->buttonLabel = "DEFUSE";
    // This site keeps the default buttonLabel, so offering it has to replace the "DEFUSE" left by
    // the one before.
    BombHandler* site = Site(false);
    engine.Step(0.02);
    armed->AddButtonListner();
    EXPECT_EQ(label->text, "DEFUSE");
    hud->CallEventPlanting(true);
    Seconds(5.1);
    EXPECT_TRUE(armed->planted()) << "disarmed by the same 5 s hold";
    EXPECT_EQ(level->currentLevel.totalSpecialTask, 1);
    hud->CallEventPlanting(false);
    site->AddButtonListner();
    EXPECT_EQ(label->text, "PLANT") << "the next site offered has its own word";
}

// A planted site must not take the button from the open one: whichever of
// the two comes first in the frame, the second is planted too.
class TwoBombSites : public BombTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TwoBombSites, AreWorkedOneAfterTheOther) {
    Level(2);
    BombHandler* made[2] = {Site(false), Site(false)};
    // The parameter picks which of the two is planted first, by order of creation: true starts
    // with made[0], false with made[1].
    BombHandler* first = made[GetParam() ? 0 : 1];
    BombHandler* second = made[GetParam() ? 1 : 0];
    engine.Step(0.02);
    first->AddButtonListner();
    hud->CallEventPlanting(true);
    Seconds(5.1);
    // Letting go here means the second site starts from a new press, so its time is counted from
    // zero.
    hud->CallEventPlanting(false);
    ASSERT_TRUE(first->planted());
    first->RemoveButtonListner();
    engine.Step(0.02);

    second->AddButtonListner();
    // Both sites are updated in this step while the button is on offer, which is when the planted
    // one could wrongly hide it.
    engine.Step(0.02);
    EXPECT_TRUE(plantButton->activeSelf()) << "the planted site leaves the button offered";
    hud->CallEventPlanting(true);
    // Half of the 5 s, so the bar should stand at 0.5. The 2.6 s that follow bring the hold to 5.1
    // s.
    Seconds(2.5);
    EXPECT_NEAR(plantFill->fill(), 0.5f, 0.02f) << "the bar fills for the open site";
    Seconds(2.6);
    EXPECT_TRUE(second->planted());
    EXPECT_TRUE(controller->isMissionComplete);
}

// Bool() runs the test with false and with true. The names returned must be unique and free of
// spaces and punctuation, as GoogleTest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(EitherOrder, TwoBombSites, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("FirstMadePlantedFirst") : std::string("LastMadePlantedFirst");
});

TEST_F(BombTest, ACountdownCountsItsTaskOnceWhenItReachesZero) {
    Level(2);
    BombHandler* site = Site(true, 5);
    engine.Step(0.02);
    site->AddButtonListner();
    hud->CallEventPlanting(true);
    Seconds(5.02);
    ASSERT_TRUE(site->countDownStarted);
    EXPECT_TRUE(countDown->gameObject().activeSelf());
    engine.Step(0.02);
    EXPECT_EQ(countDown->text, "COUNT DOWN: 5");
    // Longer than the 5 s countdown, so it has run out and the tasks have gone from 2 to 1. The
    // further second shows that standing at zero does not count the task again.
    Seconds(5.2);
    EXPECT_EQ(countDown->text, "COUNT DOWN: 0");
    EXPECT_EQ(level->currentLevel.totalSpecialTask, 1) << "counted once";
    Seconds(1);
    EXPECT_EQ(level->currentLevel.totalSpecialTask, 1);
    EXPECT_FALSE(controller->isMissionComplete) << "another task is open";
}

TEST_F(BombTest, NoPlantingOnceTheMissionHasEnded) {
    Level(1);
    BombHandler* site = Site(false);
    engine.Step(0.02);
    controller->MissionComplete();
    site->AddButtonListner();
    hud->CallEventPlanting(true);
    // Six seconds would be enough to plant in a running mission, so only the ended mission can be
    // what prevents it.
    Seconds(6);
    EXPECT_FALSE(site->planted());
}

TEST_F(BombTest, CollectingTheLastTaskCompletesOtherwiseItRevealsTheSite) {
    // Both passes share one engine and one controller, which is why each pass destroys its level
    // and objects and clears isMissionComplete at the end.
    for (int tasks : {1, 2}) {
        SCOPED_TRACE(tasks);
        Level(tasks);
        GameObject* hidden = engine.New("Site hidden");
        BombHandler* site = Site(false);
        // Site() hands back an active object, so it is switched off again to act as the site still
        // to be revealed.
        site->gameObject().SetActive(false);
        level->currentLevel.hasBombObj = true;
        // Entry 0 is hidden and entry 1 shown when the site is revealed. With two tasks,
        // collecting leaves one open and the swap happens; with one task the mission completes and
        // both objects stay as they were.
        level->currentLevel.bombObject = {hidden, &site->gameObject()};
        GameObject* o = engine.New("Bomb");
        o->tag = "Bomb";
        auto* bomb = o->Add<BombHandler>();
        bomb->isCollectable = true;
        // The Ref reads as false once its object is destroyed, so it can be tested after the step
        // where the plain pointer `o` could not.
        const Ref<GameObject> collected(o);
        engine.Step(0.02);
        bomb->AddButtonListner();
        EXPECT_TRUE(grab->activeSelf());
        grab->Find<Button>()->Press();
        engine.Step(0.02);
        EXPECT_FALSE(collected) << "a collected bomb goes";
        EXPECT_FALSE(grab->activeSelf());
        EXPECT_EQ(controller->isMissionComplete, tasks == 1);
        EXPECT_EQ(site->gameObject().activeSelf(), tasks == 2);
        EXPECT_EQ(hidden->activeSelf(), tasks == 1);
        engine.Destroy(&level->gameObject());
        engine.Destroy(&site->gameObject());
        engine.Destroy(hidden);
        engine.Step(0.02);
        controller->isMissionComplete = false;
    }
}

TEST(BombContent, ALevelThatRevealsASiteItDoesNotNameIsAContentError) {
    sortie::testing::TempDir dir;
    const std::string root = dir.path().string();
    std::filesystem::create_directories(root + "/scenes");
    std::filesystem::create_directories(root + "/resources");
    std::ofstream(root + "/scenes/Empty.json") << R"({"objects": []})";
    // bombObject has only entry 0, the marker. The site to reveal would be entry 1, which is the
    // entry the error has to name.
    std::ofstream(root + "/resources/Mission_1.json") << R"({"objects": [{"id": "level", "name": "Mission_1",
        "components": [{"type": "_LevelManager", "currentLevel": {"hasBombObj": true, "bombObject": ["marker"]}}],
        "children": [{"id": "marker", "name": "Marker"}]}]})";
    const std::vector<std::string> errors = CheckContent(root);
    // Exactly one error also shows that the rest of this small content root is accepted.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("has a bomb site to reveal (hasBombObj) but bombObject names no site (entry 1)"),
              std::string::npos)
        << errors[0];
}
