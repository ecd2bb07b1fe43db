/*
 * Drives one game session: it advances the clock, runs component and service callbacks in a fixed
 * order each frame, and owns the game objects from Register to deletion. Step is the spine; it
 * runs first-frame calls, physics steps, the frame hooks, queued destruction and then a pending
 * scene load. A component is created, enabled, given its first frame and only then put on the hook
 * lists that the passes walk. Callbacks can change the same object and component lists that are
 * being walked, so loops go by index, removals leave null holes, and the holes are closed once a
 * pass is over.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/core/Application.h"
#include "platform/core/ContentLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

namespace {
// The session that Engine::Current() answers with. The constructor puts itself here and the
// destructor puts the earlier one back, so nested engines must end in reverse order of creation.
Engine* g_engine = nullptr;
// These numbers index kHookBits, hookLists_, hookListDirty_ and each component's listIndex_, so
// all of them must keep the same order and the same length of four.
constexpr int kFrameHook = 0, kPhysicsHook = 1, kAfterFrameHook = 2, kGuiHook = 3;
constexpr uint32_t kHookBits[4] = {Component::kHookFrame, Component::kHookPhysicsStep, Component::kHookAfterFrame,
                                   Component::kHookGui};
}  // namespace

// Tries XDG_CACHE_HOME first, then HOME. With XDG_CACHE_HOME=/var/tmp/c the answer is
// /var/tmp/c/sortie; with the relative value "c" it is passed over and HOME=/home/u gives
// /home/u/.cache/sortie.
std::string DefaultCacheFolder() {
    // Relative values are invalid for the XDG variables and are ignored.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/sortie";
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0') return std::string(home) + "/.cache/sortie";
    return {};
}

// The seed is read from config_, not from the parameter, which has been moved from by then. This
// relies on config_ and clock_ being declared before random_ and routines_ in the class, since
// members are initialised in declaration order.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)), random_(config_.seed), routines_(clock_) {
    SessionStatics::ResetAll();
    Application::ResetForSession();
    clock_.fixedDeltaTime = config_.fixedDeltaTime;
    // Saved so that an engine made while another runs can hand the session back when it ends.
    previous_ = g_engine;
    g_engine = this;
    routines_.MakeCurrent();
    content_ = std::make_unique<ContentLibrary>(config_.contentRoot.empty() ? ContentLibrary::DefaultRoot()
                                                                            : config_.contentRoot);
    activeScene_ = std::make_unique<Scene>("Untitled");
    pendingFirstFrame_.reserve(256);  // a wave's worth of new components without growing mid-fight
    persistentScene_ = std::make_unique<Scene>("KeptAcrossLoads", true);
}

// g_engine still points here until the last line, so callbacks and service destructors that run
// during the teardown can still reach this session through Current().
Engine::~Engine() {
    DestroyAll(false);
    // Destruction callbacks may have queued more; finish them.
    ProcessDestruction();
    // Deletes whatever the two steps above left, such as objects made by a late callback. Holes
    // are null, and deleting null does nothing.
    for (GameObject* o : allObjects_) delete o;
    allObjects_.clear();
    // Services go after every object, so components can unregister from them.
    live_.clear();
    // The slots and the order list hold plain pointers into services_, so they are emptied before
    // the services themselves are freed.
    serviceSlots_.clear();
    serviceOrder_.clear();
    services_.clear();
    content_.reset();
    g_engine = previous_;
}

// Aborts when there is no session, so callers may use the reference without a check. Code that can
// run outside a session should ask CurrentOrNull() and test for null.
Engine& Engine::Current() {
    if (!g_engine) {
        std::fprintf(stderr, "fatal: no game session is running\n");
        std::abort();
    }
    return *g_engine;
}

Engine* Engine::CurrentOrNull() { return g_engine; }

// ------------------------------------------------------------------ frame loop

void Engine::Step(double realDelta) {
    if (realDelta < 0) realDelta = 0;
    ++clock_.frameCount;
    clock_.realDeltaTime = realDelta;
    clock_.realTime += realDelta;
    // The frame is capped before it is scaled: with a cap of 0.1 and a timeScale of 0.5, a 1 s
    // hitch gives 0.05 s of game time. realTime above still takes the full second.
    double gameDelta = std::min(realDelta, clock_.maximumDeltaTime) * clock_.timeScale;
    clock_.deltaTime = gameDelta;
    clock_.frameDeltaTime = gameDelta;
    clock_.time += gameDelta;
    // Moves a fifth of the way to the new value each frame, so a 0.04 s frame after a steady 0.02
    // gives 0.024. The first frame has nothing to blend with and is taken as it is.
    smoothDelta_ = clock_.frameCount == 1 ? gameDelta : smoothDelta_ + (gameDelta - smoothDelta_) * 0.2;
    clock_.smoothedDeltaTime = smoothDelta_;

    RunFirstFrames();
    PhysicsSteps(gameDelta);
    // PhysicsSteps leaves the fixed step in deltaTime, so the frame's own value is put back before
    // the frame hooks read it.
    clock_.deltaTime = gameDelta;
    // Runs again for components enabled during the physics steps, so that they have their first
    // frame before this frame's OnFrame pass.
    RunFirstFrames();
    RunHookPass(kFrameHook);
    ForEachService([&](EngineService* s) { s->FrameUpdate(gameDelta); });
    routines_.ResumeFramePass();
    routines_.RunDueCalls();
    RunHookPass(kAfterFrameHook);
    RunHookPass(kGuiHook);
    routines_.ResumeEndOfFramePass();
    ForEachService([](EngineService* s) { s->EndOfFrame(); });
    ProcessDestruction();
    ProcessSceneLoad();
}

void Engine::Run(int frames, double realDelta) {
    for (int i = 0; i < frames; ++i) Step(realDelta);
}

// Carries unused time over between frames. With a fixed step of 0.02, a 0.05 s frame runs two
// steps and leaves 0.01; the next 0.05 s frame then has 0.06 and runs three. A fixed step of zero
// or less runs none.
void Engine::PhysicsSteps(double gameDelta) {
    physicsAccumulator_ += gameDelta;
    int steps = 0;
    const double fixed = clock_.fixedDeltaTime;
    // A tiny tolerance keeps 0.02 s frames at exactly one step each.
    while (fixed > 0 && physicsAccumulator_ + 1e-9 >= fixed && steps < config_.maxPhysicsStepsPerFrame) {
        physicsAccumulator_ -= fixed;
        ++steps;
        clock_.inPhysicsStep = true;
        clock_.deltaTime = fixed;
        clock_.fixedTime += fixed;
        RunHookPass(kPhysicsHook);
        ForEachService([&](EngineService* s) { s->PhysicsStep(fixed); });
        ForEachService([](EngineService* s) { s->AfterPhysicsStep(); });
        clock_.inPhysicsStep = false;
    }
    // Reaching the limit drops the time still owed, so physics falls behind game time instead of
    // making the next frame slower too. With the default of 8 steps of 0.02, at most 0.16 s is
    // simulated per frame.
    if (steps == config_.maxPhysicsStepsPerFrame) physicsAccumulator_ = 0;  // do not spiral after a hitch
}

// Each round takes the whole pending list and runs it, while components enabled by those calls
// collect in the other list for the next round. After 64 rounds the rest wait for the next call,
// so a chain that keeps making components cannot hang the frame.
void Engine::RunFirstFrames() {
    // First-frame calls may create components that need one too.
    for (int guard = 0; guard < 64 && !pendingFirstFrame_.empty(); ++guard) {
        // The two lists trade places, so neither loses the room it has grown.
        std::vector<Component*>& batch = firstFrameBatch_;
        batch.clear();
        batch.swap(pendingFirstFrame_);
        // The stored indices referred to the pending list, which has just been swapped away.
        // Clearing them all before any callback runs lets a component that is disabled and enabled
        // again be queued anew.
        for (Component* c : batch)
            if (c) c->pendingStartIndex_ = -1;
        for (Component* c : batch) {
            // A component disabled while it waited is skipped without being marked as started, so
            // enabling it later queues it again. The started_ test drops a second entry for one
            // that has already run.
            if (!c || c->started_ || !c->enabledCalled_) continue;
            c->started_ = true;
            ++componentsStarted_;
            c->OnFirstFrame();
            // OnFirstFrame may have disabled the component, which must then stay off the lists. If
            // it was disabled and enabled again, it is listed already and AddToHookLists skips it.
            if (c->enabledCalled_) AddToHookLists(*c);
        }
    }
}

// Holds the list by reference but reads each slot by index, because a callback may add components
// and make the vector move its storage. A component removed during the pass leaves a null, which
// is skipped.
void Engine::RunHookPass(int hook) {
    auto& list = hookLists_[hook];
    const size_t count = list.size();  // added during the pass: from the next one
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c) continue;
        switch (hook) {
            case kFrameHook: c->OnFrame(); break;
            case kPhysicsHook: c->OnPhysicsStep(); break;
            case kAfterFrameHook: c->OnAfterFrame(); break;
            default: c->OnGui(); break;
        }
    }
    if (hookListDirty_[hook]) CompactHookList(hook);
}

// Adding is idempotent: a listIndex_ of zero or more means the component is already on that list,
// so it cannot be called twice in one pass.
void Engine::AddToHookLists(Component& c) {
    for (int h = 0; h < 4; ++h) {
        if (!(c.hooks_ & kHookBits[h]) || c.listIndex_[h] >= 0) continue;
        c.listIndex_[h] = static_cast<int32_t>(hookLists_[h].size());
        hookLists_[h].push_back(&c);
    }
}

// Blanks the slot instead of erasing it. Erasing would shift later components under a running
// pass, which would then skip one, and would make their stored indices wrong.
void Engine::RemoveFromHookLists(Component& c) {
    for (int h = 0; h < 4; ++h) {
        if (c.listIndex_[h] < 0) continue;
        hookLists_[h][static_cast<size_t>(c.listIndex_[h])] = nullptr;
        c.listIndex_[h] = -1;
        hookListDirty_[h] = true;
    }
}

// Closes the holes while keeping the call order and rewrites each moved component's index: in [A,
// null, B], B goes from 2 to 1. It must not run during a pass over the same list, so RunHookPass
// calls it after its loop.
void Engine::CompactHookList(int hook) {
    auto& list = hookLists_[hook];
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[out] = list[i];
        list[out]->listIndex_[hook] = static_cast<int32_t>(out);
        ++out;
    }
    list.resize(out);
    hookListDirty_[hook] = false;
}

// ------------------------------------------------------------------ lifecycle

void Engine::ClaimSingletonRoles(Component& c) {
    if (c.claimSingletonRoles_ && !c.IsDestroyRequested()) c.claimSingletonRoles_(c);
}

void Engine::CreateComponent(Component& c) {
    if (c.created_) return;
    // Set before the callback, so that an activation started from inside OnCreated does not create
    // the component a second time.
    c.created_ = true;
    c.OnCreated();
}

void Engine::EnableComponent(Component& c) {
    if (c.enabledCalled_ || !c.created_) return;
    c.enabledCalled_ = true;
    c.OnEnabled();
    if (!c.enabledCalled_) return;  // disabled itself while being enabled
    AddToLiveLists(c);
    // Only a component that has had its first frame goes straight back on the hook lists. Others
    // wait in the pending list, and the index test keeps one that was toggled while waiting from
    // being queued twice.
    if (c.started_) {
        AddToHookLists(c);
    } else if (c.pendingStartIndex_ < 0) {
        c.pendingStartIndex_ = static_cast<int32_t>(pendingFirstFrame_.size());
        pendingFirstFrame_.push_back(&c);
    }
}

void Engine::DisableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    // Cleared before OnDisabled runs, so a nested call returns at once, and the component is off
    // every list by the time its callback is told.
    c.enabledCalled_ = false;
    RemoveFromHookLists(c);
    RemoveFromLiveLists(c);
    c.OnDisabled();
}

// ------------------------------------------------------------------ live lists

const std::vector<Component*>& Engine::LiveOf(const TypeInfo& type) {
    if (live_.size() <= type.index) live_.resize(std::max<size_t>(type.index + 1, TypeRegistry::Instance().Count()));
    if (!live_[type.index]) live_[type.index] = std::make_unique<LiveSet>();
    LiveSet& set = *live_[type.index];
    if (!set.kept) {
        // From now on enabling and disabling keep this list; start it with
        // what is enabled already, in creation order.
        set.kept = true;
        for (GameObject* o : allObjects_) {
            if (!o) continue;
            for (const auto& c : o->components_)
                if (c->enabledCalled_ && c->identity_ && c->identity_->Is(&type)) {
                    set.items.push_back(c.get());
                    c->inLiveLists_ = true;
                }
        }
    }
    return set.items;
}

void Engine::AddToLiveLists(Component& c) {
    const TypeInfo* id = c.identity_;
    if (!id || live_.empty()) return;
    // Walks the type's chain from the base down to the type itself, so a component of depth 2 is
    // offered to three lists. A missing entry means that nobody has asked for that type, and it
    // costs nothing more.
    for (int d = 0; d <= id->depth; ++d) {
        const uint32_t index = id->chain[static_cast<size_t>(d)]->index;
        if (index >= live_.size() || !live_[index]) continue;
        live_[index]->items.push_back(&c);
        c.inLiveLists_ = true;
    }
}

void Engine::RemoveFromLiveLists(Component& c) {
    // The flag spares components that are on no live list the walk up their type chain and the
    // linear searches.
    if (!c.inLiveLists_) return;
    c.inLiveLists_ = false;
    const TypeInfo* id = c.identity_;
    for (int d = 0; d <= id->depth; ++d) {
        const uint32_t index = id->chain[static_cast<size_t>(d)]->index;
        if (index >= live_.size() || !live_[index]) continue;
        std::vector<Component*>& items = live_[index]->items;
        if (auto it = std::find(items.begin(), items.end(), &c); it != items.end()) items.erase(it);
    }
}

void Engine::Activate(GameObject& root) {
    GameObject* one[1] = {&root};
    ActivateAll(std::span<GameObject* const>(one));
}

// Lists for the objects one activation or deactivation walks, kept between
// uses (one per level of nesting, since a callback may activate another
// object), so showing and hiding a muzzle flash asks the heap for nothing.
std::vector<GameObject*>& Engine::WalkList(int depth) {
    while (walkLists_.size() <= static_cast<size_t>(depth)) {
        walkLists_.push_back(std::make_unique<std::vector<GameObject*>>());
        walkLists_.back()->reserve(256);  // a soldier or a HUD screen at a time, without growing
    }
    // The lists are held by pointer, so an outer walk's reference stays valid when a nested
    // activation adds a level to walkLists_.
    std::vector<GameObject*>& list = *walkLists_[static_cast<size_t>(depth)];
    list.clear();
    return list;
}

// Collects parents before their children and stops at an object that is switched off itself, so
// everything under it stays inactive. One that is active already is passed over with its subtree
// and gets no second round of callbacks.
void Engine::MarkNewlyActive(GameObject& o, std::vector<GameObject*>& order) {
    if (!o.activeSelf_ || o.activeInHierarchy_) return;
    o.activeInHierarchy_ = true;
    if (o.transform_.watched_) ++Transform::watchedChanges_;
    order.push_back(&o);
    for (Transform* t : o.transform_.children()) MarkNewlyActive(t->gameObject(), order);
}

void Engine::MarkNewlyInactive(GameObject& o, std::vector<GameObject*>& order) {
    if (!o.activeInHierarchy_) return;
    o.activeInHierarchy_ = false;
    if (o.transform_.watched_) ++Transform::watchedChanges_;
    order.push_back(&o);
    for (Transform* t : o.transform_.children()) MarkNewlyInactive(t->gameObject(), order);
}

void Engine::ActivateAll(std::span<GameObject* const> roots) {
    // Mark every newly active object first, across all roots of a load, so
    // that components created now see the whole load as active (a scene
    // singleton's search for itself finds objects further down the file).
    WalkDepth depth(walkDepth_);
    std::vector<GameObject*>& order = WalkList(depth.level);
    for (GameObject* r : roots) MarkNewlyActive(*r, order);
    // Singletons of the load take their roles before anything is created, so
    // Instance() answers a component created earlier in the file.
    for (GameObject* o : order)
        for (const auto& c : o->components_) ClaimSingletonRoles(*c);
    for (size_t k = 0; k < order.size(); ++k) {
        GameObject* o = order[k];
        o->everActive_ = true;
        // Components added by a callback are handled by Attach itself.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            // A component destroyed before it was ever created is skipped, so it sees neither
            // OnCreated nor OnEnabled.
            if (c->IsDestroyRequested() && !c->created_) continue;
            CreateComponent(*c);
            // Components not reached here are picked up at the next activation, which walks the
            // whole object again; created_ and enabledCalled_ make the repeat harmless for those
            // already done.
            if (!o->activeInHierarchy_) break;  // a callback deactivated the object
            if (c->enabled_) EnableComponent(*c);
        }
    }
}

void Engine::Deactivate(GameObject& root) {
    WalkDepth depth(walkDepth_);
    std::vector<GameObject*>& order = WalkList(depth.level);
    MarkNewlyInactive(root, order);
    for (size_t k = 0; k < order.size(); ++k) {
        GameObject* o = order[k];
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            DisableComponent(*c);
            // Routines end with the object's activity, but delayed calls are not cancelled here;
            // CancelCalls is used only on destruction.
            routines_.StopAll(c);
        }
    }
}

// activeSelf_ is recorded even when nothing else can happen yet. Under an inactive parent the
// object waits until the parent's activation walks down to it, and during a build FinishBuild
// reads the flag.
void Engine::SetActive(GameObject& o, bool active) {
    if (o.activeSelf_ == active) return;
    o.activeSelf_ = active;
    if (o.building_) return;
    Transform* p = o.transform_.parent();
    bool parentActive = !p || p->gameObject().activeInHierarchy_;
    if (active && parentActive) Activate(o);
    if (!active && o.activeInHierarchy_) Deactivate(o);
}

// Before creation, or on an inactive object, only the flag changes, and ActivateAll acts on it
// later. Unlike Deactivate, this path does not stop the component's routines.
void Engine::SetComponentEnabled(Component& c, bool on) {
    if (c.enabled_ == on) return;
    c.enabled_ = on;
    if (!c.created_ || !c.owner_->activeInHierarchy_) return;
    if (on) EnableComponent(c);
    else DisableComponent(c);
}

// Takes ownership and fills in the component's type data before any callback can see it. On an
// object that is being built or is inactive, the lifecycle calls are left to ActivateAll.
Component* Engine::AttachComponent(GameObject& o, std::unique_ptr<Component> c, const TypeInfo* type, uint32_t hooks) {
    Component* raw = c.get();
    raw->owner_ = &o;
    raw->type_ = type;
    if (!raw->identity_) raw->identity_ = type;
    if (!raw->claimSingletonRoles_ && type) raw->claimSingletonRoles_ = type->claimSingletonRoles;
    raw->hooks_ = hooks;
    o.components_.push_back(std::move(c));
    if (!o.building_ && o.activeInHierarchy_) {
        ClaimSingletonRoles(*raw);
        CreateComponent(*raw);
        // Activity is tested again because OnCreated may have deactivated the object.
        if (raw->enabled_ && o.activeInHierarchy_) EnableComponent(*raw);
    }
    return raw;
}

void Engine::RemoveComponent(Component& c) { Destroy(&c); }

// ------------------------------------------------------------------ objects

void Engine::Register(GameObject* o, Scene* scene) {
    o->allIndex_ = static_cast<int32_t>(allObjects_.size());
    allObjects_.push_back(o);
    ++liveObjects_;
    ++objectsMade_;
    o->scene_ = scene;
}

void Engine::Unregister(GameObject* o) {
    if (o->allIndex_ >= 0 && static_cast<size_t>(o->allIndex_) < allObjects_.size() &&
        allObjects_[static_cast<size_t>(o->allIndex_)] == o) {
        // Leaves a hole so that loops over allObjects_ keep their place; ProcessDestruction closes
        // the holes later.
        allObjects_[static_cast<size_t>(o->allIndex_)] = nullptr;
        objectHoles_ = true;
        --liveObjects_;
    }
    o->allIndex_ = -1;
}

GameObject* Engine::New(std::string name, GameObject* parent) {
    GameObject* o = NewForBuild(std::move(name), parent, nullptr);
    o->building_ = false;
    bool parentActive = !parent || parent->activeInHierarchy_;
    o->activeInHierarchy_ = false;
    if (parentActive) Activate(*o);
    return o;
}

// Makes an object whose building_ flag holds back all lifecycle calls until New or FinishBuild
// clears it. The scene is the one given, else the parent's, else the active one; with a parent,
// the parent's scene wins in the end.
GameObject* Engine::NewForBuild(std::string name, GameObject* parent, Scene* scene) {
    auto* o = new GameObject(std::move(name));
    o->building_ = true;
    o->activeInHierarchy_ = false;
    Scene* s = scene ? scene : (parent ? parent->scene_ : activeScene_.get());
    Register(o, s);
    if (parent) {
        o->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o->transform_);
        o->scene_ = parent->scene_;
    }
    return o;
}

void Engine::FinishBuild(const std::vector<GameObject*>& built) {
    // Cleared on the whole build first, so that callbacks run by the activation below can use
    // SetActive or add components on any of its objects with full effect.
    for (GameObject* o : built) o->building_ = false;
    // Activate the top-most objects of the build together; activation walks down.
    std::vector<GameObject*> roots;
    for (GameObject* o : built) {
        if (!o->activeSelf_) continue;
        Transform* p = o->transform_.parent();
        // Objects of the build are not active yet, so this keeps the top-most ones.
        bool parentActive = !p || p->gameObject().activeInHierarchy_;
        // For a new A with a child B, A has no parent and is kept, while B's parent A is not
        // active yet, so B is left for the walk down from A.
        if (parentActive) roots.push_back(o);
    }
    ActivateAll(roots);
}

// Expects parents ahead of their children in the list, as the reverse walk depends on it.
void Engine::DiscardBuild(const std::vector<GameObject*>& built) {
    // Nothing was created: drop the objects without any callbacks, children first.
    for (auto it = built.rbegin(); it != built.rend(); ++it) {
        GameObject* o = *it;
        if (Transform* p = o->transform_.parent_) std::erase(p->children_, &o->transform_);
        for (Transform* c : o->transform_.children_) c->parent_ = nullptr;
        o->transform_.children_.clear();
        Transform::HierarchyChanged();
        Unregister(o);
        delete o;
    }
}

// Brings the scene and the active state in line with the new parent. An object moved under an
// inactive parent is deactivated even though its own activeSelf_ stays true, and moving it out
// again reactivates it.
void Engine::OnParentChanged(GameObject& o) {
    ++hierarchyVersion_;
    Transform* p = o.transform_.parent();
    // An object that becomes a root keeps its scene, unless that is the persistent one: a child
    // taken out of a kept object moves to the active scene and no longer survives loads.
    SetScene(o, p ? p->gameObject().scene_ : (o.scene_ && !o.scene_->persistent() ? o.scene_ : activeScene_.get()));
    if (o.building_) return;
    bool parentActive = !p || p->gameObject().activeInHierarchy_;
    bool shouldBeActive = parentActive && o.activeSelf_;
    if (shouldBeActive && !o.activeInHierarchy_) Activate(o);
    if (!shouldBeActive && o.activeInHierarchy_) Deactivate(o);
}

void Engine::SetScene(GameObject& o, Scene* scene) {
    o.scene_ = scene;
    for (Transform* c : o.transform_.children()) SetScene(c->gameObject(), scene);
}

void Engine::KeepAcrossLoads(GameObject* o) {
    if (!o) return;
    if (o->transform_.parent()) {
        LogWarning("Only a root object can be kept across scene loads: \"" + o->name + "\"");
        return;
    }
    // The whole subtree changes scene, but DestroyAll tests only the root's, which is why a child
    // cannot be kept on its own.
    SetScene(*o, persistentScene_.get());
}

GameObject* Engine::FindByName(std::string_view name) const {
    for (GameObject* o : allObjects_)
        if (o && o->activeInHierarchy() && o->name == name) return o;
    return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
    for (GameObject* o : allObjects_)
        if (o && o->activeInHierarchy() && o->tag == tag) return o;
    return nullptr;
}

std::vector<GameObject*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : allObjects_)
        if (o && o->activeInHierarchy() && o->tag == tag) out.push_back(o);
    return out;
}

// ------------------------------------------------------------------ destruction

void Engine::Destroy(GameObject* o, float delay) {
    if (!o) return;
    if (delay <= 0) o->destroyRequested_ = true;
    // Queues the id, not the pointer, because the object may be gone when its turn comes. The
    // delay counts in game time: asked at 10 with a delay of 2.5, it is due at 12.5, and it waits
    // while timeScale is 0. Negative delays count as zero.
    destroyQueue_.push_back({o->Id(), false, clock_.time + std::max(0.0f, delay)});
}

void Engine::Destroy(Component* c, float delay) {
    if (!c) return;
    if (delay <= 0) {
        c->destroyRequested_ = true;
        ++Component::removalRequests_;
    }
    destroyQueue_.push_back({c->Id(), true, clock_.time + std::max(0.0f, delay)});
}

void Engine::ProcessDestruction() {
    // Destroyed callbacks may destroy more; keep going until nothing is due.
    for (int guard = 0; guard < 64; ++guard) {
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (const auto& d : destroyQueue_) (clock_.time + 1e-9 >= d.dueAt ? due : later).push_back(d);
        if (due.empty()) break;
        // The queue is replaced before any callback runs, so requests made by callbacks land in it
        // and are seen by the next round.
        destroyQueue_ = std::move(later);
        for (const auto& d : due) {
            Object* obj = ObjectTable::Instance().Get(d.id);  // looked up again: may be gone already
            if (!obj) continue;
            if (d.isComponent) DestroyComponentNow(static_cast<Component*>(obj));
            else DestroyNow(static_cast<GameObject*>(obj));
        }
    }
    if (objectHoles_) {
        // Erasing keeps creation order, which the Find functions and ForEachObject follow. Every
        // index after a hole shifts, so all of them are written again.
        std::erase(allObjects_, nullptr);
        for (size_t i = 0; i < allObjects_.size(); ++i) allObjects_[i]->allIndex_ = static_cast<int32_t>(i);
        objectHoles_ = false;
    }
}

void Engine::DestroyComponentNow(Component* c) {
    GameObject& o = *c->owner_;
    DisableComponent(*c);
    routines_.StopAll(c);
    routines_.CancelCalls(c);
    // OnDestroyed is paired with OnCreated: a component that was never created gets neither.
    // Clearing the flag first also stops EnableComponent from taking it back during the callback.
    if (c->created_) {
        c->created_ = false;
        c->OnDestroyed();
    }
    // Repeats the removal done by DisableComponent in case OnDisabled caused the component to be
    // enabled again; a list entry left behind would point to freed memory.
    RemoveFromHookLists(*c);
    RemoveFromLiveLists(*c);
    if (c->pendingStartIndex_ >= 0 && static_cast<size_t>(c->pendingStartIndex_) < pendingFirstFrame_.size() &&
        pendingFirstFrame_[static_cast<size_t>(c->pendingStartIndex_)] == c)
        pendingFirstFrame_[static_cast<size_t>(c->pendingStartIndex_)] = nullptr;
    auto it = std::find_if(o.components_.begin(), o.components_.end(),
                           [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    // Erasing the owning pointer frees the component, so c must not be used after this.
    if (it != o.components_.end()) o.components_.erase(it);
}

// Works in separate passes over the subtree: disable all, call OnDestroyed on all, then free.
// Every object therefore still exists while the callbacks run, and a component may look at its
// parent or children in OnDestroyed.
void Engine::DestroyNow(GameObject* root) {
    std::vector<GameObject*> subtree;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        subtree.push_back(&o);
        o.destroyRequested_ = true;
        for (Transform* t : o.transform_.children()) collect(t->gameObject());
    };
    collect(*root);
    // Disable everything first, then tell every component it is going.
    for (GameObject* o : subtree) {
        o->activeInHierarchy_ = false;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            DisableComponent(*c);
            routines_.StopAll(c);
        }
    }
    for (GameObject* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            routines_.StopAll(c);  // a disabled callback may have started one
            routines_.CancelCalls(c);
            if (c->created_) {
                c->created_ = false;
                c->OnDestroyed();
            }
        }
    }
    if (Transform* p = root->transform_.parent_) std::erase(p->children_, &root->transform_);
    root->transform_.parent_ = nullptr;
    Transform::HierarchyChanged();
    // The subtree was collected parents first, so the reverse order frees children first: A, B, C
    // with C under B is deleted as C, B, A.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        for (auto& c : o->components_) {
            RemoveFromHookLists(*c);
            RemoveFromLiveLists(*c);
            routines_.StopAll(c.get());
            if (c->pendingStartIndex_ >= 0 && static_cast<size_t>(c->pendingStartIndex_) < pendingFirstFrame_.size() &&
                pendingFirstFrame_[static_cast<size_t>(c->pendingStartIndex_)] == c.get())
                pendingFirstFrame_[static_cast<size_t>(c->pendingStartIndex_)] = nullptr;
        }
        o->transform_.children_.clear();
        Unregister(o);
        delete o;
    }
}

void Engine::DestroyAll(bool keepPersistent) {
    // Roots are gathered first because DestroyNow blanks entries of allObjects_ and its callbacks
    // may add new ones, which could move the vector during the loop.
    std::vector<GameObject*> roots;
    for (GameObject* o : allObjects_) {
        if (!o || o->transform_.parent()) continue;
        if (keepPersistent && o->scene_ && o->scene_->persistent()) continue;
        roots.push_back(o);
    }
    for (GameObject* r : roots) {
        if (ObjectTable::Instance().Get(r->Id())) DestroyNow(r);
    }
}

// ------------------------------------------------------------------ services

EngineService* Engine::ServiceAt(std::type_index type) const {
    auto it = services_.find(type);
    return it == services_.end() ? nullptr : it->second.get();
}

// Numbers are shared by all engines in the process and never reused, while each engine fills its
// own serviceSlots_. The atomic gives two types asking at the same time different numbers.
size_t Engine::NextServiceSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

// Const because FindService is, with serviceSlots_ mutable as a cache. Slot 5 in an empty table
// grows it to six entries; the null ones mean "not looked up yet" and send the caller to
// ServiceAt.
void Engine::RememberServiceSlot(size_t slot, EngineService* service) const {
    if (serviceSlots_.size() <= slot) serviceSlots_.resize(slot + 1, nullptr);
    serviceSlots_[slot] = service;
}

EngineService* Engine::AddService(std::type_index type, std::unique_ptr<EngineService> service) {
    EngineService* raw = service.get();
    services_[type] = std::move(service);
    serviceOrder_.push_back(raw);
    // Re-sorting while a pass walks the list would skip or repeat services.
    if (servicePassDepth_ > 0) serviceOrderDirty_ = true;
    else SortServices();
    return raw;
}

// The sort is stable, so services with equal Order() run in the order they were added: orders 10,
// 0, 10 become 0, 10, 10 with the older 10 first.
void Engine::SortServices() {
    std::stable_sort(serviceOrder_.begin(), serviceOrder_.end(),
                     [](EngineService* a, EngineService* b) { return a->Order() < b->Order(); });
    serviceOrderDirty_ = false;
}

}  // namespace sortie
