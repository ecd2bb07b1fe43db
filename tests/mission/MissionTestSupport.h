#pragma once
// Shared set-up for the mission tests: a session on the real content folder
// with an empty in-memory preference store, recording stand-ins for the HUD,
// the analytics hub and the tutorial, and levels built in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mission/InGameController.h"
#include "mission/MissionPeers.h"
#include "mission/_LevelManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PreferenceStore.h"

namespace sortie::mission_test {

inline EngineConfig RealContent() {
    EngineConfig config;
    config.contentRoot = SORTIE_CONTENT_DIR;
    return config;
}

// Counts the end screens the controller starts. Each routine keeps running
// (as the real screens wait before showing), so a second start would count.
class RecordingHud : public MissionHud, public ReachableAs<RecordingHud, MissionHud> {
public:
    int completedStarts = 0;
    int failedStarts = 0;
    Routine MissionCompleted() override {
        ++completedStarts;
        co_await WaitSeconds(1000);
    }
    Routine LevelFailed() override {
        ++failedStarts;
        co_await WaitSeconds(1000);
    }
};

// Every report, as one line each.
class RecordingAnalytics : public Component,
                           public MissionAnalytics,
                           public ReachableAs<RecordingAnalytics, MissionAnalytics> {
public:
    std::vector<std::string> calls;
    void AnalyticsScreenVisit(const std::string& screen) override { calls.push_back("ScreenVisit " + screen); }
    void Analytics_LevelComplete(int level) override { calls.push_back("LevelComplete " + std::to_string(level)); }
    void Analytics_LevelFailed(int level) override { calls.push_back("LevelFailed " + std::to_string(level)); }
    void Analytics_CustomEvent(const std::string& name, const std::string& key, const std::string& value) override {
        calls.push_back("Custom " + name + " " + key + "=" + value);
    }
    void LogEvent(const std::string& name) override { calls.push_back("Log " + name); }
    void LogEventMissionComplete(const std::string& mission, int level) override {
        calls.push_back("LogComplete " + mission + " " + std::to_string(level));
    }
    void LogEventMissionFailed(const std::string& mission, int level) override {
        calls.push_back("LogFailed " + mission + " " + std::to_string(level));
    }
};

class RecordingTutorial : public Component, public MissionTutorial, public ReachableAs<RecordingTutorial, MissionTutorial> {
public:
    int starts = 0;
    void StartTutorial() override { ++starts; }
};

struct MissionTest : ::testing::Test {
    Engine engine{RealContent()};
    MissionTest() {
        InstallPreferences(PreferenceStore::OpenInMemory());
        LogSink::Instance().Clear();
    }
    ~MissionTest() override { InstallPreferences(nullptr); }
    PreferenceStore& prefs() { return Preferences(); }
};

// A mission controller made in code, with a recording HUD found at its
// creation. Without a mission catalogue it takes the tutorial level, so it
// loads nothing; tests give it a level of their own with UseLevel.
struct ControllerInScene {
    RecordingHud* hud = nullptr;
    InGameController* controller = nullptr;
    GameObject* beginPanel = nullptr;

    ControllerInScene() {
        Engine& engine = Engine::Current();
        hud = engine.New("HUD")->Add<RecordingHud>();
        beginPanel = engine.New("BeginGamePanel");
        GameObject* object = engine.New("InGameController");
        object->SetActive(false);
        controller = object->Add<InGameController>();
        controller->BeginGamePanel = beginPanel;
        object->SetActive(true);
    }
};

// A level root whose wave groups hold the given numbers of enemies (plain
// objects named "Enemy w.i"), with a spawn point.
inline _LevelManager* BuildLevel(const std::vector<int>& groupSizes, const std::vector<int>& nextWave) {
    Engine& engine = Engine::Current();
    GameObject* root = engine.New("Level");
    auto* level = root->Add<_LevelManager>();
    level->currentLevel.playerPos = engine.New("SpawnPoint", root);
    for (size_t w = 0; w < groupSizes.size(); ++w) {
        GameObject* group = engine.New("Wave " + std::to_string(w), root);
        for (int i = 0; i < groupSizes[w]; ++i)
            engine.New("Enemy " + std::to_string(w) + "." + std::to_string(i), group);
        level->currentLevel.Enemies.push_back(group);
    }
    level->currentLevel.nextWave = nextWave;
    return level;
}

inline void UseLevel(InGameController& controller, _LevelManager& level) {
    controller._levelManager = &level;
    controller.currentLevelObj = &level.gameObject();
}

inline bool WaveShown(const _LevelManager& level, int wave) {
    return level.currentLevel.Enemies[static_cast<size_t>(wave)]->activeSelf();
}

}  // namespace sortie::mission_test
