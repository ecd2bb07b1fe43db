#pragma once
// One game session: the frame loop, time, the object set and its scenes,
// routines, content and the engine services. The running engine is reached
// with Engine::Current(); a new Engine starts a fresh session (every
// session-static value is reset), so each test starts like a new program.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/AsyncOperation.h"
#include "platform/core/EngineService.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Time.h"

namespace sortie {

class ContentLibrary;
class Scene;

struct EngineConfig {
    uint64_t seed = 1;
    std::string contentRoot;  // empty: the built-in content folder
    double fixedDeltaTime = 0.02;
    int maxPhysicsStepsPerFrame = 8;
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    // Runs one frame that took `realDeltaSeconds` of real time.
    void Step(double realDeltaSeconds);
    // Runs `frames` frames of `realDeltaSeconds` each.
    void Run(int frames, double realDeltaSeconds);

    Clock& clock() { return clock_; }
    RandomSource& random() { return random_; }
    RoutineScheduler& routines() { return routines_; }
    ContentLibrary& content() { return *content_; }
    const EngineConfig& config() const { return config_; }

    // --- objects ---
    // A new empty, active object in the active scene (or under `parent`).
    GameObject* New(std::string name, GameObject* parent = nullptr);
    // Instantiates a template at a world pose (under `parent` if given).
    GameObject* Spawn(const TemplateRef& tmpl, Vec3 position, Quat rotation, GameObject* parent = nullptr);
    // Instantiates a template under `parent` keeping its own local layout.
    GameObject* Spawn(const TemplateRef& tmpl, GameObject* parent = nullptr);
    // Destruction happens at the end of the frame (or `delay` seconds of
    // game time later); children go with their parent.
    void Destroy(GameObject* object, float delay = 0);
    void Destroy(Component* component, float delay = 0);
    // The object (a root) survives scene loads.
    void KeepAcrossLoads(GameObject* object);

    // Every live object, in creation order (destroyed ones are skipped).
    template <class F>
    void ForEachObject(F&& f, bool includeInactive = false) const {
        for (size_t i = 0; i < allObjects_.size(); ++i) {
            GameObject* o = allObjects_[i];
            if (o && (includeInactive || o->activeInHierarchy())) f(o);
        }
    }
    template <class T>
    T* FindInScene(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindAllInScene(bool includeInactive = false) const;
    GameObject* FindByName(std::string_view name) const;  // active objects only
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    size_t ObjectCount() const { return liveObjects_; }

    // --- scenes ---
    // Loads a scene by name at the end of the current frame.
    void LoadScene(std::string_view name);
    // Loads a scene in the background; the operation reports progress and
    // is done once the new scene is in place.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    // Replaces the scene at once (outside a frame: start-up and tests).
    bool LoadSceneNow(std::string_view name, std::string* error = nullptr);
    const std::string& ActiveSceneName() const;
    Scene& ActiveScene() { return *activeScene_; }
    Scene& PersistentScene() { return *persistentScene_; }

    // --- services ---
    template <class S>
    S& Service();
    template <class S>
    S* FindService() const;

    // --- engine internals used by objects and components ---
    void SetActive(GameObject& object, bool active);
    void SetComponentEnabled(Component& component, bool enabled);
    Component* AttachComponent(GameObject& object, std::unique_ptr<Component> c, const TypeInfo* type, uint32_t hooks);
    void RemoveComponent(Component& component);
    // Content loading builds objects without running their lifecycle, then
    // creates them together.
    GameObject* NewForBuild(std::string name, GameObject* parent, Scene* scene);
    void FinishBuild(const std::vector<GameObject*>& built);
    void DiscardBuild(const std::vector<GameObject*>& built);
    void OnParentChanged(GameObject& object);

private:
    friend class GameObject;
    void RunFirstFrames();
    void RunHookPass(int hook);
    void PhysicsSteps(double gameDelta);
    void ProcessDestruction();
    void ProcessSceneLoad();
    void DestroyNow(GameObject* object);
    void DestroyComponentNow(Component* component);
    void Activate(GameObject& object);
    void ActivateAll(const std::vector<GameObject*>& roots);
    void Deactivate(GameObject& object);
    void CreateComponent(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void AddToHookLists(Component& c);
    void RemoveFromHookLists(Component& c);
    void CompactHookList(int hook);
    void Register(GameObject* object, Scene* scene);
    void Unregister(GameObject* object);
    void DestroyAll(bool keepPersistent);
    void SetScene(GameObject& object, Scene* scene);
    EngineService* AddService(std::type_index type, std::unique_ptr<EngineService> service);
    EngineService* ServiceAt(std::type_index type) const;
    // Calls `f` on every service in order. A service made during the pass
    // (one service asking for another) is appended and joins the same pass;
    // it takes its place by Order() once the outermost pass is over.
    template <class F>
    void ForEachService(F&& f) {
        ++servicePassDepth_;
        for (size_t i = 0; i < serviceOrder_.size(); ++i) f(serviceOrder_[i]);
        if (--servicePassDepth_ == 0 && serviceOrderDirty_) SortServices();
    }
    void SortServices();

    EngineConfig config_;
    Clock clock_;
    RandomSource random_;
    RoutineScheduler routines_;
    std::unique_ptr<ContentLibrary> content_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;

    std::vector<GameObject*> allObjects_;  // owning; null holes until compacted
    size_t liveObjects_ = 0;
    bool objectHoles_ = false;
    std::vector<Component*> hookLists_[4];
    bool hookListDirty_[4] = {};
    std::vector<Component*> pendingFirstFrame_;

    struct PendingDestroy {
        ObjectId id;
        bool isComponent;
        double dueAt;
    };
    std::vector<PendingDestroy> destroyQueue_;

    struct PendingLoad {
        std::string name;
        std::shared_ptr<AsyncOperation> operation;
        int stage = 0;
    };
    std::unique_ptr<PendingLoad> pendingLoad_;

    std::unordered_map<std::type_index, std::unique_ptr<EngineService>> services_;
    std::vector<EngineService*> serviceOrder_;
    int servicePassDepth_ = 0;
    bool serviceOrderDirty_ = false;
    double physicsAccumulator_ = 0;
    double smoothDelta_ = 0;
    Engine* previous_ = nullptr;
};

class Scene {
public:
    explicit Scene(std::string name, bool persistent = false) : name_(std::move(name)), persistent_(persistent) {}
    const std::string& name() const { return name_; }
    bool persistent() const { return persistent_; }

private:
    friend class Engine;
    std::string name_;
    bool persistent_;
};

template <class T>
T* Engine::FindInScene(bool includeInactive) const {
    for (GameObject* o : allObjects_) {
        if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
        if (T* t = o->Find<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Engine::FindAllInScene(bool includeInactive) const {
    std::vector<T*> out;
    for (GameObject* o : allObjects_) {
        if (!o || (!includeInactive && !o->activeInHierarchy())) continue;
        o->FindAll<T>(out);
    }
    return out;
}

template <class S>
S& Engine::Service() {
    if (EngineService* s = ServiceAt(typeid(S))) return static_cast<S&>(*s);
    return static_cast<S&>(*AddService(typeid(S), std::make_unique<S>()));
}

template <class S>
S* Engine::FindService() const {
    return static_cast<S*>(ServiceAt(typeid(S)));
}

// Shorthands for game code, on the current session.
inline GameObject* Spawn(const TemplateRef& tmpl, Vec3 position, Quat rotation, GameObject* parent = nullptr) {
    return Engine::Current().Spawn(tmpl, position, rotation, parent);
}
inline GameObject* Spawn(const TemplateRef& tmpl, GameObject* parent = nullptr) {
    return Engine::Current().Spawn(tmpl, parent);
}
inline void Destroy(GameObject* object, float delay = 0) { Engine::Current().Destroy(object, delay); }
inline void Destroy(Component* component, float delay = 0) { Engine::Current().Destroy(component, delay); }
template <class T>
T* FindInScene(bool includeInactive = false) {
    return Engine::Current().FindInScene<T>(includeInactive);
}
template <class T>
std::vector<T*> FindAllInScene(bool includeInactive = false) {
    return Engine::Current().FindAllInScene<T>(includeInactive);
}

}  // namespace sortie
