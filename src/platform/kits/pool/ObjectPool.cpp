/*
 * Keeps named pools of template copies, so that objects can be reused instead of spawned and
 * destroyed each time. Take hands out an idle copy or makes a new one; Return parks it under an
 * inactive holder until the next Take. A PooledObject marker on the copy ties the two together: it
 * records the owning pool, the pool's name, whether the copy is taken and its original scale. A
 * pool lists all its copies and, separately, the idle ones, so an idle copy stands in both lists.
 */
#include "platform/kits/pool/ObjectPool.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SessionStatic.h"

namespace sortie {

namespace {
// "props/crates/Box" gives "Box", and a path without a slash is returned whole. A path ending in a
// slash gives an empty name, which Register refuses.
std::string FileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A reference can still resolve while its object is waiting to be destroyed; such an object must
// not be handed out or counted.
bool Alive(const Ref<GameObject>& ref) { return ref && !ref->IsDestroyRequested(); }
}  // namespace

SORTIE_REGISTER(PoolEntry) {
    // Preloading makes every object at scene load: a count no level needs would stall it.
    t.field("name", &PoolEntry::name)
        .field("template", &PoolEntry::templateRef)
        .field("preload", &PoolEntry::preload)
        .range(0, 10000);
}

SORTIE_REGISTER(ObjectPool) { t.field("pools", &ObjectPool::pools).method("EmptyAll", &ObjectPool::EmptyAll); }

SORTIE_REGISTER(PooledObject) { t.method("ReturnToPool", &PooledObject::ReturnToPool); }

// ------------------------------------------------------------------ finding

bool ObjectPool::ReturnToPool(GameObject* object) {
    if (!object) return false;
    if (auto* marker = object->Find<PooledObject>(); marker && marker->pool_) return marker->pool_->Return(object);
    LogWarning("\"" + object->name + "\" was not taken from an object pool; left as it is");
    return false;
}

// ------------------------------------------------------------------ registration

void ObjectPool::OnCreated() {
    for (const PoolEntry& e : pools) {
        std::string name = e.name.empty() && e.templateRef ? FileNameOf(e.templateRef.path()) : e.name;
        // The result is ignored on purpose of order: a refused entry is logged by Register and the
        // entries after it are still registered.
        Register(std::move(name), e.templateRef, e.preload);
    }
}

void ObjectPool::OnDestroyed() {
    // Taken copies are not under the pool's object; they would outlive it.
    EmptyAll();
}

bool ObjectPool::Register(std::string name, const TemplateRef& tmpl, int preload) {
    if (!tmpl) {
        LogError("Object pool \"" + gameObject().name + "\": no template for \"" + name + "\"");
        return false;
    }
    if (name.empty()) {
        LogError("Object pool \"" + gameObject().name + "\": a pool needs a name (template \"" + tmpl.path() + "\")");
        return false;
    }
    if (FindPool(name)) {
        LogError("Object pool \"" + gameObject().name + "\": \"" + name + "\" is registered already");
        return false;
    }
    pools_.push_back({name, tmpl, {}, {}});
    Pool& pool = pools_.back();
    // A copy that cannot be made ends the preloading, but the pool stays registered and Register
    // still returns true; a later Take tries again. A preload of zero or less makes no copies.
    for (int i = 0; i < preload; ++i) {
        GameObject* copy = MakeCopy(pool, Vec3(0), math::Identity());
        if (!copy) break;
        pool.idle.push_back(Ref<GameObject>(copy));
    }
    return true;
}

bool ObjectPool::IsRegistered(std::string_view name) const { return FindPool(name) != nullptr; }

ObjectPool::Pool* ObjectPool::FindPool(std::string_view name) {
    for (Pool& p : pools_)
        if (p.name == name) return &p;
    return nullptr;
}

const ObjectPool::Pool* ObjectPool::FindPool(std::string_view name) const {
    for (const Pool& p : pools_)
        if (p.name == name) return &p;
    return nullptr;
}

// ------------------------------------------------------------------ copies

GameObject* ObjectPool::IdleHolder() {
    // The holder is made on first need, and made anew if the old one has been destroyed.
    if (Alive(idleHolder_)) return idleHolder_.get();
    // Inactive, so copies made under it are not created until first taken.
    GameObject* holder = Engine::Current().New("Idle", &gameObject());
    holder->SetActive(false);
    idleHolder_ = Ref<GameObject>(holder);
    return holder;
}

GameObject* ObjectPool::MakeCopy(Pool& pool, Vec3 position, Quat rotation) {
    GameObject* copy = Engine::Current().Spawn(pool.tmpl, position, rotation, IdleHolder());
    if (!copy) return nullptr;  // the engine logged why
    auto* marker = copy->Add<PooledObject>();
    marker->pool_ = Ref<ObjectPool>(this);
    marker->poolName_ = pool.name;
    // Noted before the copy is first used, so Take can undo whatever scaling was done to it in
    // play.
    marker->restScale_ = copy->transform().localScale();
    // Listed as a copy but not as idle: Register adds it to the idle list itself, while Take gives
    // it straight out.
    pool.copies.push_back(Ref<GameObject>(copy));
    return copy;
}

GameObject* ObjectPool::PopIdle(Pool& pool) {
    while (!pool.idle.empty()) {
        // Last in, first out: the copy returned most recently is the first to be reused.
        Ref<GameObject> ref = pool.idle.back();
        pool.idle.pop_back();
        // Game code may have destroyed an idle copy; skip it.
        if (Alive(ref)) return ref.get();
    }
    return nullptr;
}

void ObjectPool::Prune(Pool& pool) const {
    // Destroyed copies do not report to the pool, so their references stay until the next Take
    // prunes them. The counting methods therefore test Alive themselves.
    std::erase_if(pool.copies, [](const Ref<GameObject>& r) { return !Alive(r); });
    std::erase_if(pool.idle, [](const Ref<GameObject>& r) { return !Alive(r); });
}

GameObject* ObjectPool::Take(std::string_view name, Vec3 position, Quat rotation, GameObject* parent) {
    Pool* pool = FindPool(name);
    if (!pool) {
        LogError("Object pool \"" + gameObject().name + "\" has nothing named \"" + std::string(name) + "\"");
        return nullptr;
    }
    Prune(*pool);
    GameObject* copy = PopIdle(*pool);
    // There is no upper limit: a pool with nothing idle grows by one copy, which stays in it for
    // reuse.
    if (!copy) copy = MakeCopy(*pool, position, rotation);
    if (!copy) return nullptr;
    auto* marker = copy->Find<PooledObject>();
    marker->taken_ = true;
    // Pose first, while still asleep, so OnEnabled already sees it.
    copy->SetActive(true);  // no effect under the inactive holder
    Transform& t = copy->transform();
    // The scale that becomes the template's own local scale under the new parent.
    Vec3 parentScale = parent ? parent->transform().globalScale() : Vec3(1);
    Vec3 holderScale = t.parent() ? t.parent()->globalScale() : Vec3(1);
    // SetParent below keeps the world scale, so the local scale is chosen to give the right world
    // scale under the holder. With a rest scale of 2, a new parent at 3 and a holder at 0.5, it
    // becomes 2 * 3 / 0.5 = 12; that is 6 in the world, and 2 again under the new parent. The 1e-6
    // floor avoids a division by zero.
    t.SetLocalScale(marker->restScale_ * parentScale / glm::max(glm::abs(holderScale), Vec3(1e-6f)));
    t.SetPositionAndRotation(position, rotation);
    // Must come last: leaving the inactive holder is what wakes the copy, and by now its scale and
    // pose are final. With no parent it goes to the top level.
    t.SetParent(parent ? &parent->transform() : nullptr, true);
    return copy;
}

bool ObjectPool::Return(GameObject* object) {
    if (!object) return false;
    auto* marker = object->Find<PooledObject>();
    if (!marker || !marker->pool_) {
        LogWarning("\"" + object->name + "\" was not taken from an object pool; left as it is");
        return false;
    }
    if (marker->pool_.get() != this) return marker->pool_->Return(object);
    Pool* pool = FindPool(marker->poolName_);
    // The `taken_` test refuses a second return. Without it the copy would stand in the idle list
    // twice, and two calls of Take could hand out the same object.
    if (!pool || !marker->taken_ || object->IsDestroyRequested()) return false;
    marker->taken_ = false;
    std::vector<Component*> components;
    object->FindAllInChildren<Component>(components, true);
    // Drops pending timers, ReturnAfter's among them. If a copy due back after 5 seconds is
    // returned at 2 and taken again at 3, the old timer could otherwise end its new use at 5.
    for (Component* c : components) c->CancelInvoke();
    // Moving under the inactive holder deactivates it: OnDisabled runs, routines end.
    object->transform().SetParent(&IdleHolder()->transform(), true);
    pool->idle.push_back(Ref<GameObject>(object));
    return true;
}

void ObjectPool::EmptyAll() {
    Engine& engine = Engine::Current();
    // Destroys taken copies as well as idle ones. The pools themselves stay registered, so a later
    // Take makes fresh copies.
    for (Pool& pool : pools_) {
        for (const Ref<GameObject>& r : pool.copies)
            if (Alive(r)) engine.Destroy(r.get());
        pool.copies.clear();
        pool.idle.clear();
    }
}

// ------------------------------------------------------------------ registry

bool ObjectPool::IsPooled(const GameObject* object) const {
    if (!object || object->IsDestroyRequested()) return false;
    auto* marker = object->Find<PooledObject>();
    if (!marker || marker->pool_.get() != this) return false;
    // The marker alone is not enough: the object must also still be in its pool's list of copies,
    // which EmptyAll clears.
    const Pool* pool = FindPool(marker->poolName_);
    return pool && std::any_of(pool->copies.begin(), pool->copies.end(),
                               [object](const Ref<GameObject>& r) { return r.get() == object; });
}

bool ObjectPool::IsTaken(const GameObject* object) const {
    // IsPooled has to come first, as it establishes that the marker read after it exists.
    return IsPooled(object) && object->Find<PooledObject>()->taken_;
}

int ObjectPool::IdleCount(std::string_view name) const {
    const Pool* pool = FindPool(name);
    if (!pool) return 0;
    return static_cast<int>(std::count_if(pool->idle.begin(), pool->idle.end(), Alive));
}

int ObjectPool::TakenCount(std::string_view name) const {
    const Pool* pool = FindPool(name);
    if (!pool) return 0;
    int live = static_cast<int>(std::count_if(pool->copies.begin(), pool->copies.end(), Alive));
    // Works because idle copies are also in `copies`: with 10 live copies of which 7 are idle, 3
    // are taken.
    return live - IdleCount(name);
}

int ObjectPool::TotalCount() const {
    int n = 0;
    for (const Pool& pool : pools_) n += static_cast<int>(std::count_if(pool.copies.begin(), pool.copies.end(), Alive));
    return n;
}

// Lists idle and taken copies alike, pool by pool. The pointers are plain ones and do not follow
// an object's destruction, so use the list at once.
std::vector<GameObject*> ObjectPool::PooledObjects() const {
    std::vector<GameObject*> out;
    for (const Pool& pool : pools_)
        for (const Ref<GameObject>& r : pool.copies)
            if (Alive(r)) out.push_back(r.get());
    return out;
}

// ------------------------------------------------------------------ the copy's side

void PooledObject::ReturnToPool() {
    // An idle copy ignores the call, so calling this twice does no more than calling it once.
    if (!taken_) return;
    // A pool that is itself about to be destroyed is treated as gone, since a copy parked under it
    // would have no further use.
    if (ObjectPool* pool = pool_.get(); pool && !pool->IsDestroyRequested()) {
        pool->Return(&gameObject());
        return;
    }
    Engine::Current().Destroy(&gameObject());  // its pool went with its scene
}

void PooledObject::ReturnAfter(float seconds) {
    // The timer belongs to this component, so Return finds and cancels it when the copy goes back
    // early by another route.
    Invoke("ReturnToPool", seconds, [this] { ReturnToPool(); });
}

}  // namespace sortie
