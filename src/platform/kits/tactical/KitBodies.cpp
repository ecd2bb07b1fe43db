/*
 * Clears bodies away after a time and carries arrows through flying, stuck and falling. A
 * collision in flight delivers the arrow's hit and then calls StickInto, which freezes the arrow
 * and parents it to what it struck; Release undoes that and lets it drop. stuck_ and falling_ are
 * never both true.
 */
#include "platform/kits/tactical/KitBodies.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/kits/fps/KitDamage.h"
#include "platform/physics/Physics.h"

namespace sortie {

SORTIE_REGISTER(CorpseRemover) { t.field("stayTime", &CorpseRemover::stayTime); }

SORTIE_REGISTER(KitArrow) {
    t.field("damage", &KitArrow::damage)
        .field("penetration", &KitArrow::penetration)
        .field("body", &KitArrow::body)
        .field("shaft", &KitArrow::shaft)
        .field("shooter", &KitArrow::shooter)
        .method("Release", &KitArrow::Release);
}

// ------------------------------------------------------------ corpse remover

void CorpseRemover::OnEnabled() { elapsed_ = 0; }

void CorpseRemover::OnFrame() {
    if (removing_) return;
    elapsed_ += Time::deltaTime();
    if (elapsed_ < stayTime) return;
    // Keeps later frames from asking for the destruction again should the object still be running.
    removing_ = true;
    Engine::Current().Destroy(&gameObject());
}

// ------------------------------------------------------------ arrows

void KitArrow::OnCreated() { FindParts(); }

void KitArrow::FindParts() {
    if (!body) body = gameObject().Find<RigidBody>();
    if (!shaft) shaft = gameObject().Find<Collider>();
}

void KitArrow::OnCollisionEnter(const Collision& collision) {
    // Only an arrow in flight deals damage: one that is stuck, or dropping after Release, ignores
    // what it touches.
    if (stuck_ || falling_) return;
    GameObject* struck = collision.gameObject.get();
    if (!struck) return;
    if (GameObject* s = shooter.get(); s && struck->transform().IsChildOf(&s->transform())) return;
    Vec3 direction = body ? body->velocity() : Vec3(0);
    // The contact reaches us after the step that stopped the arrow: its
    // speed going in is the relative velocity.
    if (glm::length(collision.relativeVelocity) > 1e-3f) direction = -collision.relativeVelocity;
    // Both speeds can be close to zero, and a vector that short gives no usable direction when
    // normalized.
    if (glm::length(direction) < 1e-3f) direction = transform().forward();
    direction = math::Normalized(direction);
    const Vec3 point = collision.contacts.empty() ? transform().position() : collision.contacts[0].point;

    // Delivering the hit may destroy the arrow or the object it struck, so both are tested before
    // sticking.
    Ref<KitArrow> self(this);
    Ref<GameObject> target(struck);
    DeliverKitHit(KitHit::Shot(struck, collision.collider.get(), damage, point, direction,
                               shooter ? shooter->transform().position() : point - direction, shooter.get()));
    if (self && target) StickInto(*target, point, direction);
}

void KitArrow::StickInto(GameObject& object, Vec3 point, Vec3 direction) {
    // Fills only empty references, so calling it again keeps authored parts and covers a call made
    // before OnCreated.
    FindParts();
    stuck_ = true;
    falling_ = false;
    if (RigidBody* b = body.get()) {
        b->SetVelocity(Vec3(0));
        b->SetAngularVelocity(Vec3(0));
        b->isKinematic = true;
    }
    if (Collider* c = shaft.get()) c->isTrigger = true;
    const Vec3 along = math::Normalized(direction);
    // With the default penetration the arrow's origin ends 0.15 m beyond the contact point along
    // its flight.
    transform().SetPositionAndRotation(point + along * penetration, math::LookRotation(along));
    transform().SetParent(&object.transform(), /*keepWorldPlacement=*/true);
}

void KitArrow::Release() {
    FindParts();
    transform().SetParent(nullptr, /*keepWorldPlacement=*/true);
    if (RigidBody* b = body.get()) b->isKinematic = false;
    if (Collider* c = shaft.get()) {
        c->isTrigger = false;
        // Needed because KitCharacterHealth::LieDown disables every collider under a dying
        // character, including those of arrows stuck in it.
        c->SetEnabled(true);
    }
    gameObject().tag = "Usable";
    stuck_ = false;
    falling_ = true;
}

int KitArrow::ReleaseAllIn(GameObject& object) {
    std::vector<KitArrow*> arrows;
    // The arrows are gathered first because Release detaches each one, which changes the hierarchy
    // being searched. Inactive ones count too, so a switched-off body also gives up its arrows.
    object.FindAllInChildren<KitArrow>(arrows, /*includeInactive=*/true);
    int released = 0;
    for (KitArrow* a : arrows)
        if (a->stuck()) {
            a->Release();
            ++released;
        }
    return released;
}

}  // namespace sortie
