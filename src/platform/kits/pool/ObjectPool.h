#pragma once
// Reusable copies of often-spawned templates (bullets, shells, effects).
//
// An ObjectPool is a scene component. Templates are registered under a name,
// from the authored `pools` list or by code; Take hands out an idle copy at a
// pose, instantiating a new one when none is idle, and Return puts a copy
// back to sleep for the next Take.
//
// Where the copies live, and why nothing leaks across scene loads:
//   - idle copies sit, inactive, under a hidden child of the pool's object;
//   - taken copies are root objects of the scene they were taken in.
//   Both therefore go with their scene. Destroying the pool (or its scene)
//   also destroys every taken copy, and EmptyAll does the same on demand:
//   the mission controller calls it before it leaves a level.
//
// What a copy taken again keeps, and what starts afresh:
//   - it is re-activated, so every component gets OnEnabled again (OnCreated
//     and OnFirstFrame ran once, with the first Take, and do not repeat);
//   - the root's world position and rotation are the Take pose, its local
//     scale is the template's again; children keep whatever poses they had;
//   - routines of its components were stopped and their pending delayed
//     calls cancelled when it was returned;
//   - every field value persists: components that need a fresh state set it
//     in OnEnabled.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Singleton.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class GameObject;

// One authored pool: the template and how many copies to make up front.
struct PoolEntry {
    SORTIE_TYPE(PoolEntry)
public:
    std::string name;    // what Take asks for; empty: the template file's name
    TemplateRef templateRef;  // content key "template"
    int preload = 0;     // idle copies made when the pool is created
};

class ObjectPool : public Component, public SceneSingleton<ObjectPool> {
    SORTIE_TYPE(ObjectPool)
public:
    std::vector<PoolEntry> pools;

    // Instance() (inherited): the first one in the loaded scenes, while it lasts; null when there is none.
    // Returns a taken copy to whichever pool made it (see Return). Objects
    // that did not come from a pool are left alone with a warning.
    static bool ReturnToPool(GameObject* object);

    // Registers a template under `name` and makes `preload` idle copies. A
    // name registered already, or an empty template, is refused with an
    // error and changes nothing.
    bool Register(std::string name, const TemplateRef& tmpl, int preload = 0);
    bool IsRegistered(std::string_view name) const;

    // An active copy of the template registered as `name`, at the world
    // pose, as a root object (or under `parent`). Null, with an error, for a
    // name nothing is registered under or a template that fails to load.
    GameObject* Take(std::string_view name, Vec3 position, Quat rotation, GameObject* parent = nullptr);
    // Deactivates a taken copy and keeps it for reuse. True when it was
    // taken; returning an idle copy again does nothing and gives false; an
    // object of another pool goes to that pool; any other object is left
    // alone with a warning.
    bool Return(GameObject* object);
    // Destroys every copy of every pool, taken or idle, and forgets them
    // (the registered templates stay, so Take works again afterwards).
    void EmptyAll();

    // --- registry of live copies ---
    bool IsPooled(const GameObject* object) const;  // made by this pool, taken or idle
    bool IsTaken(const GameObject* object) const;
    int IdleCount(std::string_view name) const;
    int TakenCount(std::string_view name) const;
    int TotalCount() const;  // every live copy of every pool
    std::vector<GameObject*> PooledObjects() const;

    void OnCreated() override;
    void OnDestroyed() override;

private:
    struct Pool {
        std::string name;
        TemplateRef tmpl;
        std::vector<Ref<GameObject>> copies;  // every live copy, taken or idle
        std::vector<Ref<GameObject>> idle;    // a stack: the last returned is taken first
    };
    Pool* FindPool(std::string_view name);
    const Pool* FindPool(std::string_view name) const;
    GameObject* IdleHolder();
    GameObject* MakeCopy(Pool& pool, Vec3 position, Quat rotation);
    GameObject* PopIdle(Pool& pool);
    void Prune(Pool& pool) const;

    std::vector<Pool> pools_;
    Ref<GameObject> idleHolder_;
};

// Put on every copy a pool makes: which pool it belongs to, and a way for
// the copy (or authored actions) to send itself back.
class PooledObject : public Component {
    SORTIE_TYPE(PooledObject)
public:
    const std::string& poolName() const { return poolName_; }
    bool taken() const { return taken_; }
    ObjectPool* pool() const { return pool_.get(); }
    // Back to the pool; a copy whose pool is gone is destroyed instead.
    void ReturnToPool();
    // The same after `seconds` of game time (a bullet's lifetime).
    void ReturnAfter(float seconds);

private:
    friend class ObjectPool;
    Ref<ObjectPool> pool_;
    std::string poolName_;
    Vec3 restScale_{1};
    bool taken_ = false;
};

}  // namespace sortie
