#include <gtest/gtest.h>

#include <DetourCrowd.h>

#include "platform/core/Engine.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "support/Levels.h"

using namespace sortie;
using namespace sortie::testing;

// Agents far from the player steer with the cheaper avoidance, and turn near
// again only once well inside the far distance, so one walking along the
// border does not switch every frame.
TEST(CrowdDetail, AgentsFarFromThePlayerSteerCheaplyAndComeBackNearPastTheMargin) {
    Engine engine;
    AddFloor(engine, 100, 100);
    GameObject* player = engine.New("Player");
    player->tag = "Player";
    NavMeshAgent* agent = AddAgent(engine, "Soldier", {40, 0, 0});
    auto& nav = engine.Service<NavigationWorld>();
    engine.Step(0.02);
    EXPECT_TRUE(nav.AgentIsFar(*agent));
    EXPECT_EQ(nav.crowd()->getAgent(0)->params.obstacleAvoidanceType, 1);

    struct Step {
        float playerX;
        bool far;
    };
    // The agent stands at x = 40; the player walks toward it and back.
    const Step steps[] = {{10, true}, {13, false}, {9, false}, {7, true}, {9, true}, {20, false}};
    for (const Step& s : steps) {
        player->transform().SetPosition({s.playerX, 0, 0});
        engine.Step(0.02);
        EXPECT_EQ(nav.AgentIsFar(*agent), s.far) << "player at x = " << s.playerX;
    }
    EXPECT_EQ(nav.crowd()->getAgent(0)->params.obstacleAvoidanceType, 0);
}

TEST(CrowdDetail, TheGameMayNameTheFocusAndWithoutOneEveryAgentIsNear) {
    Engine engine;
    AddFloor(engine, 100, 100);
    NavMeshAgent* agent = AddAgent(engine, "Soldier", {40, 0, 0});
    auto& nav = engine.Service<NavigationWorld>();
    engine.Step(0.02);
    EXPECT_FALSE(nav.AgentIsFar(*agent)) << "no player: no focus";
    GameObject* camera = engine.New("Camera");
    camera->transform().SetPosition({-30, 0, 0});
    nav.SetFocus(camera);
    engine.Step(0.02);
    EXPECT_TRUE(nav.AgentIsFar(*agent));
    engine.Destroy(camera);
    engine.Step(0.02);
    engine.Step(0.02);
    EXPECT_FALSE(nav.AgentIsFar(*agent)) << "the named focus gone: every agent near";
}
