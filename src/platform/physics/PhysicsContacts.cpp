// Contact reports: which pairs of colliders touch after a step, and the
// enter / stay / exit calls that follow from comparing with the step before.
#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletGlue.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace sortie {

namespace {

// A pair starts touching when its shapes come this close, and keeps touching
// until they are further apart than Bullet keeps contact points for (so a
// body rocking on a floor or tipping over an edge does not flicker).
constexpr float kTouchDistance = 0.005f;
constexpr float kKeepDistance = 0.02f;

bool IdLess(ObjectId a, ObjectId b) { return a.index != b.index ? a.index < b.index : a.generation < b.generation; }

}  // namespace

bool PhysicsWorld::PairKey::operator<(const PairKey& o) const {
    if (!(a == o.a)) return IdLess(a, o.a);
    return IdLess(b, o.b);
}

PhysicsWorld::PairKey PhysicsWorld::KeyOf(const Collider& a, const Collider& b) {
    return IdLess(a.Id(), b.Id()) ? PairKey{a.Id(), b.Id()} : PairKey{b.Id(), a.Id()};
}

Vec3 PhysicsWorld::VelocityOf(const Collider& c) const {
    if (c.Identity() && c.Identity()->Is(StaticTypeOf<CharacterMover>()))
        return static_cast<const CharacterMover&>(c).velocity();
    if (!c.body_ || !c.body_->inWorld_) return Vec3(0);
    if (c.body_->isKinematic) return bullet::FromBt(c.body_->body_->getLinearVelocity());
    return c.body_->stepStartVelocity_;
}

// ------------------------------------------------------------------ gathering

void PhysicsWorld::GatherContacts() {
    touchPoints_.clear();
    touches_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        auto* p0 = static_cast<const PhysicsProxy*>(o0->getUserPointer());
        auto* p1 = static_cast<const PhysicsProxy*>(o1->getUserPointer());
        if (!p0 || !p1) continue;
        const bool trigger = p0->trigger || p1->trigger;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kKeepDistance) continue;
            // A body's compound says which of its colliders the point is on.
            Collider* c0 = ColliderFor(o0, pt.m_index0);
            Collider* c1 = ColliderFor(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            TouchPoint tp;
            tp.key = KeyOf(*c0, *c1);
            const bool c0First = tp.key.a == c0->Id();
            tp.first = c0First ? c0 : c1;
            tp.second = c0First ? c1 : c0;
            tp.trigger = trigger;
            Vec3 towardC0 = bullet::FromBt(pt.m_normalWorldOnB);  // Bullet's normal points from body 1 to body 0
            tp.normal = c0First ? towardC0 : -towardC0;
            tp.point = bullet::FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
            tp.separation = pt.getDistance();
            tp.impulse = pt.getAppliedImpulse();
            tp.close = pt.getDistance() <= kTouchDistance;
            tp.order = static_cast<uint32_t>(touchPoints_.size());
            touchPoints_.push_back(tp);
        }
    }
    // Sorted as a stable sort would (the gathering order breaks ties), without
    // the temporary buffer a stable sort allocates every step.
    std::sort(touchPoints_.begin(), touchPoints_.end(), [](const TouchPoint& x, const TouchPoint& y) {
        if (x.key < y.key) return true;
        if (y.key < x.key) return false;
        return x.order < y.order;
    });
    for (size_t i = 0; i < touchPoints_.size();) {
        size_t end = i;
        while (end < touchPoints_.size() && touchPoints_[end].key == touchPoints_[i].key) ++end;
        const TouchPoint& tp = touchPoints_[i];
        Touch t;
        t.key = tp.key;
        t.first = tp.first;
        t.second = tp.second;
        t.trigger = tp.trigger;
        t.firstVelocity = VelocityOf(*tp.first);
        t.secondVelocity = VelocityOf(*tp.second);
        t.pointBegin = i;
        t.pointEnd = end;
        for (size_t p = i; p < end; ++p) t.close = t.close || touchPoints_[p].close;
        touches_.push_back(t);
        i = end;
    }
}

// ------------------------------------------------------------------ delivery

void PhysicsWorld::DeliverContacts() {
    ++delivering_;
    // Both lists are sorted by pair: one walk tells enters, stays and exits apart.
    // Only the outermost delivery may use the kept lists: a nested one would
    // empty them under the walk that is still reading them.
    std::vector<PairKey> nestedExits;
    std::vector<size_t> nestedEnters, nestedStays;
    const bool outermost = delivering_ == 1;
    std::vector<PairKey>& exits = outermost ? exitsScratch_ : nestedExits;
    std::vector<size_t>& enters = outermost ? entersScratch_ : nestedEnters;
    std::vector<size_t>& stays = outermost ? staysScratch_ : nestedStays;
    exits.clear();
    enters.clear();
    stays.clear();
    auto it = pairs_.begin();
    size_t k = 0;
    while (it != pairs_.end() || k < touches_.size()) {
        if (k == touches_.size() || (it != pairs_.end() && it->first < touches_[k].key)) {
            // Bullet now and then loses a contact for a single step (a body
            // tipping over an edge): a pair gets one step to find it again.
            if (it->second.lost || it->second.missedStep) exits.push_back(it->first);
            else it->second.missedStep = true;
            ++it;
        } else if (it == pairs_.end() || touches_[k].key < it->first) {
            if (touches_[k].close) enters.push_back(k);
            ++k;
        } else {
            // A pair that left the world and is back (re-enabled), or that turned
            // from trigger to solid or back, starts over.
            if (it->second.lost || it->second.trigger != touches_[k].trigger) {
                exits.push_back(it->first);
                if (touches_[k].close) enters.push_back(k);
            } else {
                it->second.missedStep = false;
                stays.push_back(k);
            }
            ++it;
            ++k;
        }
    }
    for (const PairKey& key : exits) DeliverExit(key);
    for (size_t i : enters) DeliverTouch(touches_[i], Event::Enter);
    for (size_t i : stays) DeliverTouch(touches_[i], Event::Stay);
    --delivering_;
}

void PhysicsWorld::DeliverTouch(const Touch& t, Event e) {
    Collider* a = t.first.get();
    Collider* b = t.second.get();
    if (!a || !b || !a->isInWorld() || !b->isInWorld()) return;
    PairState* st = nullptr;
    if (e == Event::Enter) {
        if (pairs_.count(t.key)) return;  // its exit could not be sent yet
        st = &pairs_[t.key];
        ++pairsBegun_;
        st->a = a;
        st->b = b;
        st->trigger = t.trigger;
        ++a->pairCount_;
        ++b->pairCount_;
        st->enteredA = true;
        if (!SendToSide(*a, *b, e, &t, t.trigger)) return;
        st->enteredB = true;
        SendToSide(*b, *a, e, &t, t.trigger);
        return;
    }
    auto it = pairs_.find(t.key);
    if (it == pairs_.end() || it->second.lost) return;
    st = &it->second;
    if (st->enteredA && !SendToSide(*a, *b, e, &t, t.trigger)) return;
    if (st->enteredB) SendToSide(*b, *a, e, &t, t.trigger);
}

void PhysicsWorld::DeliverExit(const PairKey& key) {
    auto it = pairs_.find(key);
    if (it == pairs_.end()) return;
    const PairState st = it->second;
    Collider* a = st.a.get();
    Collider* b = st.b.get();
    if (st.enteredA && a && b && a->isInWorld()) SendToSide(*a, *b, Event::Exit, nullptr, st.trigger);
    a = st.a.get();
    b = st.b.get();
    if (st.enteredB && a && b && b->isInWorld()) SendToSide(*b, *a, Event::Exit, nullptr, st.trigger);
    // The entry goes only now that its exits ran.
    it = pairs_.find(key);
    if (it != pairs_.end()) ErasePair(it);
}

void PhysicsWorld::FlushPairsOf(Collider& dying) {
    if (dying.pairCount_ == 0) return;
    std::vector<PairKey> keys;
    for (const auto& [key, st] : pairs_)
        if (key.a == dying.Id() || key.b == dying.Id()) keys.push_back(key);
    for (const PairKey& key : keys) {
        auto it = pairs_.find(key);
        if (it == pairs_.end()) continue;
        const PairState st = it->second;
        const bool dyingIsA = key.a == dying.Id();
        Collider* survivor = (dyingIsA ? st.b : st.a).get();
        const bool entered = dyingIsA ? st.enteredB : st.enteredA;
        if (entered && survivor && survivor->isInWorld()) SendToSide(*survivor, dying, Event::Exit, nullptr, st.trigger);
        // A delivery under way still walks the table; the entry is dropped after it.
        if (delivering_ > 0) continue;
        it = pairs_.find(key);
        if (it != pairs_.end()) ErasePair(it);
    }
}

void PhysicsWorld::MarkPairsLost(Collider& c) {
    if (c.pairCount_ == 0) return;
    for (auto& [key, st] : pairs_)
        if (key.a == c.Id() || key.b == c.Id()) st.lost = true;
}

void PhysicsWorld::ErasePair(std::map<PairKey, PairState>::iterator it) {
    if (Collider* a = it->second.a.get()) --a->pairCount_;
    if (Collider* b = it->second.b.get()) --b->pairCount_;
    pairs_.erase(it);
}

Collision PhysicsWorld::CollisionFor(Collider& self, Collider& other, const Touch* t) const {
    Collision col;
    col.collider = &other;
    col.rigidbody = other.body_;
    col.gameObject = &other.gameObject();
    col.thisCollider = &self;
    if (!t) {
        col.relativeVelocity = VelocityOf(other) - VelocityOf(self);
        return col;
    }
    const bool selfFirst = t->key.a == self.Id();
    col.relativeVelocity = selfFirst ? t->secondVelocity - t->firstVelocity : t->firstVelocity - t->secondVelocity;
    for (size_t i = t->pointBegin; i < t->pointEnd; ++i) {
        const TouchPoint& tp = touchPoints_[i];
        ContactPoint cp;
        cp.point = tp.point;
        cp.normal = selfFirst ? tp.normal : -tp.normal;
        cp.separation = tp.separation;
        cp.thisCollider = &self;
        cp.otherCollider = &other;
        // Every point's impulse counts, even one past the record's room.
        col.impulse += cp.normal * tp.impulse;
        col.contacts.push_back(cp);
    }
    return col;
}

bool PhysicsWorld::SendToSide(Collider& self, Collider& other, Event e, const Touch* t, bool trigger) {
    Ref<Collider> selfRef(&self), otherRef(&other);
    // Still worth telling this side: for an exit only this side must be in
    // the world; otherwise both must.
    auto deliverable = [&] {
        Collider* s = selfRef.get();
        Collider* o = otherRef.get();
        if (!s || !o || !s->isInWorld()) return false;
        return e == Event::Exit || o->isInWorld();
    };
    // The record is made for the first component that can hear it: most
    // sides (level geometry) have nobody listening.
    Collision col;
    bool built = trigger;
    RigidBody* ownBody = self.body_;

    Ref<GameObject> targets[2] = {&self.gameObject(), nullptr};
    if (self.body_ && &self.body_->gameObject() != &self.gameObject()) targets[1] = &self.body_->gameObject();
    for (const Ref<GameObject>& target : targets) {
        GameObject* o = target.get();
        if (!o) continue;
        // Components added by a callback hear from the next step on.
        const size_t count = o->Components().size();
        for (size_t i = 0; i < count; ++i) {
            o = target.get();
            if (!o || i >= o->Components().size()) break;
            Component* comp = o->Components()[i].get();
            // The side's own collider and body have nothing to do with their contacts.
            if (comp == selfRef.get() || comp == ownBody || !(comp->Hooks() & Component::kHookContacts) ||
                !comp->IsLive())
                continue;
            Collider& otherNow = *otherRef.get();
            if (!built) {
                col = CollisionFor(*selfRef.get(), otherNow, t);
                built = true;
            }
            switch (e) {
                case Event::Enter: trigger ? comp->OnTriggerEnter(otherNow) : comp->OnCollisionEnter(col); break;
                case Event::Stay: trigger ? comp->OnTriggerStay(otherNow) : comp->OnCollisionStay(col); break;
                case Event::Exit: trigger ? comp->OnTriggerExit(otherNow) : comp->OnCollisionExit(col); break;
            }
            if (!deliverable()) return false;
        }
    }
    return deliverable();
}

}  // namespace sortie
