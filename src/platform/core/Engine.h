#pragma once
// One game session: the frame loop, time, the object set and its scenes,
// routines, content and the engine services. The running engine is reached
// with Engine::Current(); a new Engine starts a fresh session (every
// session-static value is reset), so each test starts like a new program.
#include <functional>
#include <memory>
#include <span>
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

// $XDG_CACHE_HOME/sortie, else ~/.cache/sortie; empty when neither is known.
std::string DefaultCacheFolder();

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
    // Where work that only depends on content is kept between launches (built
    // navigation meshes); empty (the default) keeps nothing on disk. Set it
    // before the first scene loads; DefaultCacheFolder() is the user's.
    void SetCacheFolder(std::string folder) { cacheFolder_ = std::move(folder); }
    const std::string& cacheFolder() const { return cacheFolder_; }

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
    // Objects made so far in the session (destroyed ones included).
    uint64_t ObjectsMade() const { return objectsMade_; }
    // Components that have had their first frame so far in the session.
    uint64_t ComponentsStarted() const { return componentsStarted_; }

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

    // --- live components ---
    // The enabled components of type T (and of its reflected subtypes) on
    // active objects, in the order they were enabled. Kept up to date as
    // components are enabled and disabled, so a system that visits them every
    // frame (minimaps, indicators) scans nothing. The first call for a type
    // starts keeping its list. Enabling or disabling a T while walking the
    // list is allowed: the walk reads each slot once, by index.
    template <class T>
    class LiveList {
    public:
        explicit LiveList(const std::vector<Component*>& items) : items_(&items) {}
        struct iterator {
            const std::vector<Component*>* items;
            size_t i;
            T* operator*() const { return static_cast<T*>((*items)[i]); }
            iterator& operator++() {
                ++i;
                return *this;
            }
            bool operator!=(const iterator& o) const { return i < items->size() && i != o.i; }
        };
        iterator begin() const { return {items_, 0}; }
        iterator end() const { return {items_, items_->size()}; }
        size_t size() const { return items_->size(); }
        bool empty() const { return items_->empty(); }
        T* operator[](size_t i) const { return static_cast<T*>((*items_)[i]); }

    private:
        const std::vector<Component*>* items_;
    };
    template <class T>
    LiveList<T> Live();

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
    // Counts re-parentings anywhere in the session, so a cache of what an
    // object's ancestors hold knows when to look again.
    uint64_t HierarchyVersion() const { return hierarchyVersion_; }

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
    void ActivateAll(std::span<GameObject* const> roots);
    static void MarkNewlyActive(GameObject& o, std::vector<GameObject*>& order);
    static void MarkNewlyInactive(GameObject& o, std::vector<GameObject*>& order);
    std::vector<GameObject*>& WalkList(int depth);
    struct WalkDepth {
        int& depth;
        int level;
        explicit WalkDepth(int& d) : depth(d), level(d++) {}
        ~WalkDepth() { --depth; }
    };
    void Deactivate(GameObject& object);
    void ClaimSingletonRoles(Component& c);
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
    // Each service type gets a small number the first time it is asked for,
    // so a lookup is an index, not a hash of the type's name.
    static size_t NextServiceSlot();
    template <class S>
    static size_t ServiceSlot() {
        static const size_t slot = NextServiceSlot();
        return slot;
    }
    void RememberServiceSlot(size_t slot, EngineService* service) const;
    const std::vector<Component*>& LiveOf(const TypeInfo& type);
    void AddToLiveLists(Component& c);
    void RemoveFromLiveLists(Component& c);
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
    std::string cacheFolder_;
    uint64_t hierarchyVersion_ = 0;
    std::vector<std::unique_ptr<std::vector<GameObject*>>> walkLists_;
    int walkDepth_ = 0;
    Clock clock_;
    RandomSource random_;
    RoutineScheduler routines_;
    std::unique_ptr<ContentLibrary> content_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;

    std::vector<GameObject*> allObjects_;  // owning; null holes until compacted
    size_t liveObjects_ = 0;
    uint64_t objectsMade_ = 0;
    uint64_t componentsStarted_ = 0;
    bool objectHoles_ = false;
    std::vector<Component*> hookLists_[4];
    bool hookListDirty_[4] = {};
    std::vector<Component*> pendingFirstFrame_;
    std::vector<Component*> firstFrameBatch_;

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
    mutable std::vector<EngineService*> serviceSlots_;
    struct LiveSet {
        bool kept = false;
        std::vector<Component*> items;
    };
    std::vector<std::unique_ptr<LiveSet>> live_;  // by TypeInfo::index; a list stays put once made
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

template <class T>
Engine::LiveList<T> Engine::Live() {
    static_assert(Reflected<T> && std::is_base_of_v<Component, T>, "live lists are kept for reflected component types");
    return LiveList<T>(LiveOf(*StaticTypeOf<T>()));
}

template <class S>
S& Engine::Service() {
    const size_t slot = ServiceSlot<S>();
    if (slot < serviceSlots_.size() && serviceSlots_[slot]) return static_cast<S&>(*serviceSlots_[slot]);
    EngineService* s = ServiceAt(typeid(S));
    if (!s) s = AddService(typeid(S), std::make_unique<S>());
    RememberServiceSlot(slot, s);
    return static_cast<S&>(*s);
}

template <class S>
S* Engine::FindService() const {
    const size_t slot = ServiceSlot<S>();
    if (slot < serviceSlots_.size() && serviceSlots_[slot]) return static_cast<S*>(serviceSlots_[slot]);
    EngineService* s = ServiceAt(typeid(S));
    if (s) RememberServiceSlot(slot, s);
    return static_cast<S*>(s);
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
