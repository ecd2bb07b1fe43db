// The managers that live for the whole run: one copy claims the role and
// survives scene loads, copies carried by later scenes remove themselves.
#include <gtest/gtest.h>

#include <filesystem>

#include "MenusTestSupport.h"
#include "menus/MissionManager.h"
#include "menus/PrefKeys.h"
#include "menus/SoundController.h"
#include "menus/StoreManager.h"
#include "platform/core/Reflection.h"

using namespace sortie;
using namespace sortie::menus_test;

namespace {

// Asks for every manager while the scene is still being created, before
// the managers placed after it have run their own creation.
class ManagerProbe : public Component {
    SORTIE_TYPE(ManagerProbe)
public:
    // Each probe that is created overwrites these, so after the second load they hold what the
    // "Level" object found, not what "Menu" found. They are plain pointers and are only compared,
    // not followed.
    static inline StoreManager* store = nullptr;
    static inline MissionManager* missions = nullptr;
    static inline SoundController* sound = nullptr;
    void OnCreated() override {
        store = StoreManager::Instance();
        missions = MissionManager::Instance();
        sound = SoundController::Instance();
    }
};

SORTIE_REGISTER(ManagerProbe) {}

// The list has no brackets of its own because each scene pastes it in after the probe's object and
// a comma. That puts the probe first in the scene, so its lookups run before the managers' own
// creation.
constexpr const char* kManagers = R"(
    {"template": "Managers/StoreManager", "id": "store"},
    {"template": "Managers/MissionManager", "id": "missions"},
    {"template": "Managers/SoundController", "id": "sound"})";

// A content folder with the real manager templates and clips and two
// scenes that each carry a copy of every manager, as the game's scenes do.
struct TwoScenes {
    ScratchDir root;
    TwoScenes() {
        namespace fs = std::filesystem;
        // The engine's content root is the scratch folder, so the templates and their sounds must
        // be copied there before a scene can name them.
        const fs::path real = SORTIE_CONTENT_DIR;
        fs::create_directories(root.path() / "resources");
        fs::create_directories(root.path() / "assets");
        fs::copy(real / "resources/Managers", root.path() / "resources/Managers", fs::copy_options::recursive);
        fs::copy(real / "assets/sounds", root.path() / "assets/sounds", fs::copy_options::recursive);
        // The two scenes differ only in the name of the probe's object. "Menu" and "Level" are how
        // the test tells whose objects are present.
        root.Write("scenes/MainMenuUI.json",
                   std::string(R"({"objects": [{"name": "Menu", "components": [{"type": "ManagerProbe"}]},)") + kManagers + "]}");
        root.Write("scenes/GamePlay.json",
                   std::string(R"({"objects": [{"name": "Level", "components": [{"type": "ManagerProbe"}]},)") +
                       kManagers + "]}");
    }
    EngineConfig config() const {
        EngineConfig c;
        c.contentRoot = root.path().string();
        return c;
    }
};

struct LongLivedManagersTest : ::testing::Test {
    // The in-memory store has to be installed before a test body builds its Engine. The log is
    // shared by the whole process, so it is emptied here for the LoggedErrors() check to see this
    // test's entries only.
    LongLivedManagersTest() {
        InstallPreferences(PreferenceStore::OpenInMemory());
        LogSink::Instance().Clear();
    }
    // A test's Engine is a local of the test body, so it is already gone when this runs and does
    // not outlive the store.
    ~LongLivedManagersTest() override { InstallPreferences(nullptr); }
};

template <class T>
size_t LiveCopies(Engine& engine) {
    // FindAllInScene still returns an object whose destruction has only been requested, so the
    // flag has to be checked to tell a leaving copy from one that stays.
    size_t n = 0;
    for (T* t : engine.FindAllInScene<T>())
        if (!t->gameObject().IsDestroyRequested()) ++n;
    return n;
}

}  // namespace

TEST_F(LongLivedManagersTest, CopiesInALaterSceneGoAndTheFirstCopiesKeepTheirState) {
    TwoScenes content;
    Engine engine(content.config());
    ASSERT_TRUE(engine.LoadSceneNow("MainMenuUI"));
    // A Ref goes empty when its object is destroyed, so the later ASSERT_TRUE checks on these
    // three notice a first copy that was removed. A raw pointer would still look set.
    Ref<StoreManager> store = StoreManager::Instance();
    Ref<MissionManager> missions = MissionManager::Instance();
    Ref<SoundController> sound = SoundController::Instance();
    ASSERT_TRUE(store && missions && sound);
    EXPECT_EQ(ManagerProbe::store, store.get()) << "found in the scene before it registered itself";
    EXPECT_EQ(ManagerProbe::missions, missions.get());
    EXPECT_EQ(ManagerProbe::sound, sound.get());
    engine.Step(0.02);
    ASSERT_TRUE(store && missions && sound) << "the copy found early still claimed the role";

    store->addCoins(300);
    store->GiveMediKit(1);
    Preferences().SetInt("Mission 1", 5);
    missions->SelectedLevel = 3;
    missions->CurrentMenu = "LevelSelection";

    // No frame is stepped between this load and the next six checks. They look at the moment when
    // the new copies exist, are already marked for destruction, and have not yet been removed.
    ASSERT_TRUE(engine.LoadSceneNow("GamePlay"));
    EXPECT_EQ(engine.FindAllInScene<MissionManager>().size(), 2u) << "the new copy lives to the end of the frame";
    EXPECT_EQ(LiveCopies<MissionManager>(engine), 1u) << "... but is already on its way out";
    EXPECT_EQ(ManagerProbe::missions, missions.get()) << "the scene's components reach the first copy";
    EXPECT_EQ(ManagerProbe::store, store.get());
    EXPECT_EQ(ManagerProbe::sound, sound.get());
    engine.Step(0.02);

    EXPECT_EQ(engine.FindByName("Menu"), nullptr) << "the old scene is gone";
    EXPECT_NE(engine.FindByName("Level"), nullptr);
    EXPECT_EQ(engine.FindAllInScene<StoreManager>().size(), 1u);
    EXPECT_EQ(engine.FindAllInScene<MissionManager>().size(), 1u);
    EXPECT_EQ(engine.FindAllInScene<SoundController>().size(), 1u);
    ASSERT_TRUE(store && missions && sound) << "the first copies survived the load";
    EXPECT_EQ(StoreManager::Instance(), store.get());
    EXPECT_EQ(MissionManager::Instance(), missions.get());
    EXPECT_EQ(SoundController::Instance(), sound.get());

    EXPECT_EQ(missions->SelectedLevel, 3);
    EXPECT_EQ(missions->CurrentMenu, "LevelSelection");
    EXPECT_EQ(store->GetTotalCoins(), 300);
    EXPECT_EQ(store->GetMediKit(), 3) << "the new copy's first-run step did not reset the stock";

    // The recorder is not cleared between the two loads, so a count of one Play event covers both
    // scenes together.
    auto& recorder = *engine.Service<AudioWorld>().recorder();
    EXPECT_EQ(recorder.EventsOf(AudioEvent::Play, sound->mainMenuBg.get()).size(), 1u)
        << "the leaving copy did not start the menu music again";
    EXPECT_TRUE(recorder.EventsOf(AudioEvent::Stop).empty()) << "the music plays on through the load";
    EXPECT_TRUE(sound->audioSource->isPlaying());
    EXPECT_TRUE(LoggedErrors().empty());
}

TEST_F(LongLivedManagersTest, ASecondCopyInTheSameFrameIsDestroyedAtTheEndOfTheFrame) {
    Engine engine(RealContent());
    GameObject* firstStore = SpawnManager(engine, "StoreManager");
    GameObject* firstMissions = SpawnManager(engine, "MissionManager");
    ASSERT_TRUE(firstStore && firstMissions);
    auto* store = firstStore->Find<StoreManager>();
    auto* missions = firstMissions->Find<MissionManager>();
    store->GiveMediKit(4);
    // The progress is stored before the mission is selected because the selection picks it up:
    // SelectedLevel is expected to be 2 at the end, though this test does not assign it.
    Preferences().SetInt("Mission 2", 2);
    missions->SetSelectedMission("Mission 2");
    missions->CurrentMenu = "MissionSelection";

    // These are held as Ref because the step below destroys both objects. The first copies stay
    // alive, so raw pointers are enough for them.
    Ref<GameObject> secondStore = SpawnManager(engine, "StoreManager");
    Ref<GameObject> secondMissions = SpawnManager(engine, "MissionManager");
    ASSERT_TRUE(secondStore && secondMissions);
    EXPECT_TRUE(secondStore->IsDestroyRequested());
    EXPECT_TRUE(secondMissions->IsDestroyRequested());
    EXPECT_FALSE(firstStore->IsDestroyRequested());
    engine.Step(0.02);

    EXPECT_FALSE(secondStore);
    EXPECT_FALSE(secondMissions);
    EXPECT_EQ(StoreManager::Instance(), store);
    EXPECT_EQ(MissionManager::Instance(), missions);
    // A new store starts with 2 medikits and 4 were given, so 6 shows that the second copy neither
    // reset the stock nor added its own 2.
    EXPECT_EQ(store->GetMediKit(), 6);
    EXPECT_EQ(missions->SelectedLevel, 2);
    EXPECT_EQ(missions->CurrentMenu, "MissionSelection");
    EXPECT_EQ(missions->GetSelectedMission(), "Mission 2");
}

TEST_F(LongLivedManagersTest, EveryNewSessionStartsWithoutManagers) {
    {
        // The inner scope destroys the first engine before the second is built. The isCreated and
        // ObjCreated flags are static, so without a reset at the end of a session the second
        // engine's first copies would take themselves for duplicates.
        Engine first(RealContent());
        ASSERT_NE(SpawnManager(first, "StoreManager"), nullptr);
        ASSERT_NE(SpawnManager(first, "MissionManager"), nullptr);
        ASSERT_NE(SpawnManager(first, "SoundController"), nullptr);
        EXPECT_TRUE(StoreManager::isCreated);
    }
    Engine second(RealContent());
    EXPECT_FALSE(StoreManager::isCreated);
    EXPECT_FALSE(MissionManager::ObjCreated);
    EXPECT_FALSE(SoundController::isCreated);
    EXPECT_EQ(StoreManager::Instance(), nullptr);
    EXPECT_EQ(MissionManager::Instance(), nullptr);
    EXPECT_EQ(SoundController::Instance(), nullptr);
    GameObject* store = SpawnManager(second, "StoreManager");
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->IsDestroyRequested()) << "the first copy of the new session claims the role";
    EXPECT_EQ(StoreManager::Instance(), store->Find<StoreManager>());
}
