#pragma once
// A scene object: a name, a tag, a physics layer, an active flag, a place in
// the transform hierarchy and a list of components. Objects are made by the
// engine (New, Spawn, scene and template loading) and destroyed through it.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Messages.h"
#include "platform/core/Object.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/Transform.h"

namespace sortie {

class Scene;
struct TypeInfo;

class GameObject final : public Object {
public:
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // physics layer, 0 ... 31

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool HasTag(std::string_view t) const { return tag == t; }
    Scene* scene() const { return scene_; }
    // The top-most object of this object's hierarchy (itself when it has no parent).
    GameObject& root() { return transform_.root()->gameObject(); }
    const GameObject& root() const { return transform_.root()->gameObject(); }

    // --- components ---
    template <class T, class... Args>
    T* Add(Args&&... args);
    Component* AddByType(const TypeInfo& type);
    // Removes (destroys) a component at the end of the frame.
    void Remove(Component* component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // The first component of type T on this object (enabled or not).
    template <class T>
    T* Find() const;
    template <class T>
    void FindAll(std::vector<T*>& out) const;
    // This object and its descendants; inactive descendants only when asked.
    template <class T>
    T* FindInChildren(bool includeInactive = false) const;
    template <class T>
    void FindAllInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // Calls `f` on each component of type T on this object, without making a list.
    template <class T, class F>
    void ForEach(F&& f) const;
    // The first component of type T on this object for which `pred` holds.
    template <class T, class P>
    T* FindWhere(P&& pred) const;
    // The same over this object and its descendants, in FindAllInChildren's
    // order, without making a list.
    template <class T, class P>
    T* FindInChildrenWhere(P&& pred, bool includeInactive = false) const;
    // This object and its ancestors.
    template <class T>
    T* FindInParents() const;
    // The root of this object's hierarchy, then its descendants.
    template <class T>
    T* FindFromRoot() const;

    // Calls method `method` on every component of this object that has a
    // registered method of that name. Without a receiver, logs an error
    // unless told none is required.
    void Send(std::string_view method, const MessageArg& arg = {}, SendOptions options = SendOptions::RequireReceiver);

    // Engine bookkeeping, called when the hierarchy changes.
    void OnParentChanged();

private:
    friend class Engine;
    friend class ContentLoader;
    explicit GameObject(std::string objectName) : name(std::move(objectName)), transform_(*this) {}
    Component* Attach(std::unique_ptr<Component> c, const TypeInfo* type, uint32_t hooks);

    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool everActive_ = false;  // components were created (the object has been active once)
    bool building_ = false;    // being built by a load; lifecycle waits for the whole load
    int32_t allIndex_ = -1;    // slot in the engine's list of live objects
};

template <class T, class... Args>
T* GameObject::Add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "only components can be added to an object");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    raw->identity_ = IdentityTypeOf<T>();
    raw->claimSingletonRoles_ = SingletonClaimOf<T>();
    Attach(std::move(c), StaticTypeOf<T>(), HooksOf<T>());
    return raw;
}

namespace lookup_detail {
// Reflected component types are told apart by the reflected type chain (no
// run-time cast); interfaces and classes made only in code, which have no
// place in the chain, fall back to the language's cast.
template <class T>
constexpr bool kByChain = Reflected<T> && std::is_base_of_v<Component, T>;

// What a lookup for T compares each component with: T's type for the chain,
// nothing for the cast.
template <class T>
const TypeInfo* Wanted() {
    if constexpr (kByChain<T>) return StaticTypeOf<T>();
    else return nullptr;
}

template <class T>
T* As(Component* c, [[maybe_unused]] const TypeInfo* want) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else if constexpr (kByChain<T>) {
        const TypeInfo* id = c->Identity();
        return id && id->depth >= want->depth && id->chain[want->depth] == want ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}
}  // namespace lookup_detail

template <class T>
T* GameObject::Find() const {
    const TypeInfo* want = lookup_detail::Wanted<T>();
    for (const auto& c : components_)
        if (T* t = lookup_detail::As<T>(c.get(), want); t && !c->IsDestroyRequested()) return t;
    return nullptr;
}

template <class T>
void GameObject::FindAll(std::vector<T*>& out) const {
    const TypeInfo* want = lookup_detail::Wanted<T>();
    for (const auto& c : components_)
        if (T* t = lookup_detail::As<T>(c.get(), want); t && !c->IsDestroyRequested()) out.push_back(t);
}

template <class T, class F>
void GameObject::ForEach(F&& f) const {
    const TypeInfo* want = lookup_detail::Wanted<T>();
    for (const auto& c : components_)
        if (T* t = lookup_detail::As<T>(c.get(), want); t && !c->IsDestroyRequested()) f(*t);
}

template <class T, class P>
T* GameObject::FindWhere(P&& pred) const {
    const TypeInfo* want = lookup_detail::Wanted<T>();
    for (const auto& c : components_)
        if (T* t = lookup_detail::As<T>(c.get(), want); t && !c->IsDestroyRequested() && pred(*t)) return t;
    return nullptr;
}

template <class T, class P>
T* GameObject::FindInChildrenWhere(P&& pred, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = FindWhere<T>(pred)) return t;
    for (Transform* c : transform_.children())
        if (T* t = c->gameObject().FindInChildrenWhere<T>(pred, includeInactive)) return t;
    return nullptr;
}

template <class T>
T* GameObject::FindInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = Find<T>()) return t;
    for (Transform* c : transform_.children())
        if (T* t = c->gameObject().FindInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::FindAllInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    FindAll<T>(out);
    for (Transform* c : transform_.children()) c->gameObject().FindAllInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::FindInParents() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->gameObject().Find<T>()) return c;
    return nullptr;
}

template <class T>
T* GameObject::FindFromRoot() const {
    const Transform* r = &transform_;
    while (r->parent()) r = r->parent();
    return r->gameObject().FindInChildren<T>(true);
}

}  // namespace sortie
