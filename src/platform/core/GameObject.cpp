/*
 * Changes to an object's active state, components and parent are handed to the current engine,
 * while named messages are delivered here, straight to the object's own components.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace sortie {

GameObject::~GameObject() {
    // Components go before the transform they point at.
    components_.clear();
}

void GameObject::SetActive(bool active) { Engine::Current().SetActive(*this, active); }

Component* GameObject::AddByType(const TypeInfo& type) {
    // Null for a type that is not a component or has no factory; nothing is attached then.
    if (type.kind != TypeKind::Component || !type.createComponent) return nullptr;
    return Engine::Current().AttachComponent(*this, type.createComponent(), &type, type.hooks);
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo* type, uint32_t hooks) {
    return Engine::Current().AttachComponent(*this, std::move(c), type, hooks);
}

void GameObject::Remove(Component* component) {
    // A null component, or one that belongs to another object, is ignored.
    if (component && &component->gameObject() == this) Engine::Current().Destroy(component);
}

void GameObject::OnParentChanged() {
    if (Engine* e = Engine::CurrentOrNull()) e->OnParentChanged(*this);
}

void GameObject::Send(std::string_view method, const MessageArg& arg, SendOptions options) {
    if (!activeInHierarchy_) return;
    bool received = false;
    // A receiver may add components; walk by index over the ones present now.
    const size_t count = components_.size();
    // The second bound stops the walk if a receiver shortens the list.
    for (size_t i = 0; i < count && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->Type() || c->IsDestroyRequested()) continue;
        if (const MethodInfo* m = c->Type()->FindMethod(method)) {
            // The call may destroy the component and this object with it, so an empty guard ends
            // the walk before any member is touched again.
            Ref<Component> guard(c);
            m->call(c, arg);
            received = true;
            if (!guard) break;
        }
    }
    if (!received && options == SendOptions::RequireReceiver)
        LogError("Message \"" + std::string(method) + "\" has no receiver on \"" + name + "\"");
}

}  // namespace sortie
