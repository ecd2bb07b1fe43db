#pragma once
// The one way to reach a manager or a scene singleton: `X::Instance()`.
//
//   class InGameController : public Component, public SceneSingleton<InGameController> { ... };
//   class StoreManager : public Component, public LongLivedSingleton<StoreManager> { ... };
//   class UltimatePluginManager : public Component, public MissionAnalytics,
//                                 public LongLivedSingleton<UltimatePluginManager, MissionAnalytics> {
//       using LongLivedSingleton::Instance;  // beside the interface's own
//   };
//   class MissionAnalytics : public SingletonRole<MissionAnalytics> { ... };  // MissionAnalytics::Instance()
//   class StoreController : public Component, public CashLabelScreen,
//                           public ReachableAs<StoreController, CashLabelScreen> { ... };
//
// A component claims its roles (its own class and the interfaces it lists)
// the moment its object comes to life: at activation, before any component
// of the same load is created, so a component created earlier in a scene
// file already finds a singleton further down. `Instance()` is then the
// first claimant still there, or null: one check of a generational
// reference, no hashing and no scene search. A destroyed claimant tests
// false at once, the next one in line (if any) takes over, and a scene load
// brings the new scene's copy. A component whose destruction was asked for
// is passed over.
//
// A second claimant of a scene singleton is a mistake in the content: it
// logs one warning and waits, unused, until the first is gone. Long-lived
// managers get a copy in every scene that can be played on its own; the
// game's own rule destroys those copies, so they wait quietly. Interfaces
// that several screens implement (the cash labels) just give the first.
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/SessionStatic.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

template <class I>
class SingletonRole;

// Who holds a role, in the order they claimed it. Starts empty with every session.
template <class Role>
class SingletonSlot {
public:
    // A class's own role is held while the component exists; an interface's
    // (a SingletonRole) only while it is enabled on an active object, since
    // the screens that implement one come and go.
    static Role* Get() {
        std::vector<Holder>& holders = Holders();
        for (size_t i = 0; i < holders.size();) {
            const Component* c = holders[i].component.get();
            if (!c) {
                holders.erase(holders.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (Holds(*c)) return holders[i].role;
            ++i;
        }
        return nullptr;
    }

    // Puts `component` (which is `role`) in line; once is enough. With
    // `warnIfTaken`, a second live claimant is reported by name.
    static void Claim(Role& role, Component& component, bool warnIfTaken) {
        std::vector<Holder>& holders = Holders();
        for (const Holder& h : holders)
            if (h.component.get() == &component) return;
        if (warnIfTaken)
            if (Role* first = Get()) {
                const Component* holder = HolderOf(first);
                const TypeInfo* type = component.Identity();
                LogWarning("A second " + (type ? type->name : std::string("singleton")) + " on \"" +
                           component.gameObject().name +
                           "\" is not used: the one on \"" + (holder ? holder->gameObject().name : "?") +
                           "\" stays in charge");
            }
        holders.push_back({Ref<Component>(&component), &role});
    }

private:
    static bool Holds(const Component& c) {
        if (c.IsDestroyRequested()) return false;
        if constexpr (std::is_base_of_v<SingletonRole<Role>, Role>)
            return c.enabled() && c.gameObject().activeInHierarchy() && !c.gameObject().IsDestroyRequested();
        return true;
    }
    struct Holder {
        Ref<Component> component;
        Role* role;  // read only while `component` is alive
    };
    static std::vector<Holder>& Holders() {
        static SessionStatic<std::vector<Holder>> holders{std::vector<Holder>()};
        return holders.get();
    }
    static const Component* HolderOf(const Role* role) {
        for (const Holder& h : Holders())
            if (h.role == role) return h.component.get();
        return nullptr;
    }
};

namespace singleton_detail {

enum class SecondCopy { Warns, Waits };

// `kOwnSlot`: the class itself is a role (`Self::Instance()`), besides the
// interfaces it lists.
template <class Self, bool kOwnSlot, SecondCopy kSecond, class... Roles>
class Claims {
public:
    // Called by the engine when the component's object comes to life.
    static void ClaimSingletonRoles(Component& component) {
        Self& self = static_cast<Self&>(component);
        if constexpr (kOwnSlot)
            SingletonSlot<Self>::Claim(self, component, kSecond == SecondCopy::Warns);
        (SingletonSlot<Roles>::Claim(static_cast<Roles&>(self), component, false), ...);
    }
};

}  // namespace singleton_detail

// One per scene; lives and goes with its scene.
template <class Self, class... Roles>
class SceneSingleton : public singleton_detail::Claims<Self, true, singleton_detail::SecondCopy::Warns, Roles...> {
public:
    static Self* Instance() { return SingletonSlot<Self>::Get(); }
};

// One for the whole run; the class keeps its own rule for the copies each
// scene brings (destroyed at creation, see menus/LongLivedManager.h).
template <class Self, class... Roles>
class LongLivedSingleton : public singleton_detail::Claims<Self, true, singleton_detail::SecondCopy::Waits, Roles...> {
public:
    static Self* Instance() { return SingletonSlot<Self>::Get(); }
};

// An interface a mission or a reward reaches without knowing who implements
// it: `I::Instance()` is the first live component that lists it.
template <class I>
class SingletonRole {
public:
    static I* Instance() { return SingletonSlot<I>::Get(); }
};

// A component reached only through interfaces it implements, of which a
// scene may hold several (the first is the one reached).
template <class Self, class... Roles>
class ReachableAs : public singleton_detail::Claims<Self, false, singleton_detail::SecondCopy::Waits, Roles...> {};

}  // namespace sortie
