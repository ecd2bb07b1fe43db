#pragma once
// One event of a soldier's hub: a list of handlers, each a component and one
// of its methods, called in the order they subscribed.
//
//   hub.EventEnemyHit += EnemyHandler<&Enemy_Animation::HitAnimation>(this);
//   hub.EventEnemyHit -= EnemyHandler<&Enemy_Animation::HitAnimation>(this);
//
// Rules the soldier's components rely on:
// - Subscribing twice adds two entries; unsubscribing takes away the first
//   entry of that component and method, and one never added changes nothing.
// - A handler removed while the event is being raised is not called after
//   that; one added during a raise is first called by the next raise.
// - A handler whose component was destroyed, or is about to be, is skipped.
// - A handler may raise further events of the same hub, this one included.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace sortie {

template <class... Args>
class EnemyEvent {
public:
    using Call = void (*)(Component&, Args...);
    struct Handler {
        Ref<Component> owner;
        Call call = nullptr;  // one per method, so it also names the method
    };

    EnemyEvent& operator+=(const Handler& h) {
        if (h.call) entries_.push_back({h, false});
        return *this;
    }
    EnemyEvent& operator-=(const Handler& h) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (e.removed || e.handler.call != h.call || e.handler.owner.Id() != h.owner.Id()) continue;
            if (raising_ > 0) {
                e.removed = true;  // the raise in progress steps over it; swept afterwards
                dirty_ = true;
            } else {
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            }
            break;
        }
        return *this;
    }

    void Raise(Args... args) {
        ++raising_;
        const size_t count = entries_.size();  // later subscribers wait for the next raise
        for (size_t i = 0; i < count; ++i) {
            if (entries_[i].removed) continue;
            Component* c = entries_[i].handler.owner.get();
            if (!c || c->IsDestroyRequested() || c->gameObject().IsDestroyRequested()) continue;
            const Call call = entries_[i].handler.call;  // the list may grow inside the call
            call(*c, args...);
        }
        if (--raising_ == 0 && dirty_) {
            std::erase_if(entries_, [](const Entry& e) { return e.removed; });
            dirty_ = false;
        }
    }

    size_t HandlerCount() const {
        size_t n = 0;
        for (const Entry& e : entries_) n += e.removed ? 0 : 1;
        return n;
    }

private:
    struct Entry {
        Handler handler;
        bool removed = false;
    };
    std::vector<Entry> entries_;
    int raising_ = 0;
    bool dirty_ = false;
};

namespace enemy_event_detail {
template <auto Method>
struct Bound;
template <class C, class... A, void (C::*M)(A...)>
struct Bound<M> {
    using Event = EnemyEvent<A...>;
    static void Call(Component& c, A... a) { (static_cast<C&>(c).*M)(a...); }
};
}  // namespace enemy_event_detail

// The handler that calls `Method` on `self`.
template <auto Method, class C>
typename enemy_event_detail::Bound<Method>::Event::Handler EnemyHandler(C* self) {
    return {Ref<Component>(self), &enemy_event_detail::Bound<Method>::Call};
}

}  // namespace sortie
