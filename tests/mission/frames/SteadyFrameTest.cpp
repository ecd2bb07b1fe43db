// A fighting level's steady frames, counted by a replaced allocator: once
// the enemies of a wave are out and nothing new is made, a frame of game
// logic asks the heap for nothing. This program is its own test binary, so
// the counting allocator sees only this test.
#include <gtest/gtest.h>

#include <execinfo.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "menus/MissionManager.h"
#include "mission/InGameController.h"
#include "mission/MissionAutoPlay.h"
#include "mission/_LevelManager.h"
#include "platform/audio/AudioWorld.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/PreferenceStore.h"

namespace {
bool g_counting = false;
bool g_recordSites = false;
size_t g_allocations = 0;
constexpr int kDepth = 10;
struct Site {
    void* frames[kDepth];
    int depth;
};
Site g_sites[4096];
size_t g_siteCount = 0;

void* Counted(std::size_t n) {
    if (g_counting) {
        ++g_allocations;
        if (g_recordSites && g_siteCount < 4096) {
            g_counting = false;
            Site& s = g_sites[g_siteCount++];
            s.depth = backtrace(s.frames, kDepth);
            g_counting = true;
        }
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Every form of the global allocator is replaced, so each new is paired
// with the delete of the same family (the sanitizers check that).
void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Counted(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace sortie;

TEST(SteadyFrame, AFightingLevelsSteadyFramesAllocateNothing) {
    Preferences().DeleteAll();
    EngineConfig config;
    config.contentRoot = SORTIE_CONTENT_DIR;
    Engine engine(config);
    std::string error;
    ASSERT_TRUE(SelectMissionLevel(engine, "Mission 1", 5, error)) << error;  // a fight that outlasts the frames counted
    ASSERT_TRUE(engine.LoadSceneNow(MissionManager::Instance()->GetSceneName(), &error)) << error;
    InGameController* mission = InGameController::Instance();
    ASSERT_NE(mission, nullptr);
    mission->Player->Add<MissionAutoPlayer>();
    const double frame = 1.0 / 60;
    engine.Step(frame);
    mission->StartGameLevel();
    Time::SetTimeScale(1);
    if (mission->_levelManager && mission->_levelManager->currentLevel.ShowTargetOnStart) mission->BeginGameBtnPressed();
    // Let the first wave come out, the fight start and the HUD's opening
    // screens (the objective typed out letter by letter) finish.
    for (int i = 0; i < 420; ++i) engine.Step(frame);
    // A frame is steady when nothing is made or goes, nothing new starts (a
    // screen's parts switched on), no sound starts (a shot), no two colliders begin to touch and nobody dies; the others are counted too, for the figure per frame.
    // SORTIE_ALLOCATION_SITES=1 prints the call stack (offsets into this
    // program, for addr2line) of each allocation of a steady frame.
    g_recordSites = std::getenv("SORTIE_ALLOCATION_SITES") != nullptr;
    const NullAudioBackend* sounds = engine.Service<AudioWorld>().recorder();
    ASSERT_NE(sounds, nullptr);
    size_t frames = 0, allAllocations = 0, steady = 0, steadyAllocations = 0;
    for (int i = 0; i < 900 && !mission->isMissionComplete && !mission->isGameOver; ++i) {
        const size_t objects = engine.ObjectCount();
        const uint64_t made = engine.ObjectsMade();
        const uint64_t started = engine.ComponentsStarted();
        const size_t soundsBefore = sounds->events().size();
        const uint64_t pairsBegun = engine.Service<PhysicsWorld>().PairsBegun();
        const int killed = mission->_levelManager ? mission->_levelManager->GetTotalEnemiesKilled() : 0;
        g_allocations = 0;
        const size_t sitesBefore = g_siteCount;
        g_counting = true;
        engine.Step(frame);
        g_counting = false;
        ++frames;
        allAllocations += g_allocations;
        const bool eventful = engine.ObjectCount() != objects || engine.ObjectsMade() != made ||
                              engine.ComponentsStarted() != started || sounds->events().size() != soundsBefore ||
                              engine.Service<PhysicsWorld>().PairsBegun() != pairsBegun ||
                              (mission->_levelManager ? mission->_levelManager->GetTotalEnemiesKilled() : 0) != killed;
        if (eventful) {
            g_siteCount = sitesBefore;  // only a steady frame's sites are of interest
            continue;
        }
        ++steady;
        steadyAllocations += g_allocations;
    }
    std::printf("%zu frames, %.2f allocations a frame; %zu steady frames, %zu allocations in them\n", frames,
                frames ? double(allAllocations) / double(frames) : 0.0, steady, steadyAllocations);
    if (std::getenv("SORTIE_ALLOCATION_SITES")) {
        uintptr_t base = 0;
        dl_iterate_phdr([](dl_phdr_info* info, size_t, void* out) {
            *static_cast<uintptr_t*>(out) = info->dlpi_addr;
            return 1;
        }, &base);
        for (size_t i = 0; i < g_siteCount; ++i) {
            for (int d = 2; d < g_sites[i].depth; ++d)
                std::printf("%lx ", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(g_sites[i].frames[d]) - base));
            std::printf("\n");
        }
    }
    EXPECT_GT(steady, 250u);
    // What may be left is a kept list growing past its longest length so far
    // or a routine frame the pool had not made yet: a few in a whole fight,
    // never one a frame (SORTIE_ALLOCATION_SITES=1 shows where).
    EXPECT_LE(steadyAllocations, steady / 20);
}
