/*
 * Runs the life of an explosive from damage to blast, with two triggers that set one off: a
 * grenade's fuse and a mine's tagged contact. Damage wears down hitPoints, and the fatal hit
 * detonates at once or after chainDelay. Every route ends in Detonate, which works once per
 * explosive, so a fuse, a mine and a shot can overlap without a second blast. Neighbouring
 * explosives take the blast as ordinary damage, which is how chains form.
 */
#include "platform/kits/fps/KitExplosive.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/kits/KitHooks.h"
#include "platform/physics/Physics.h"

namespace sortie {

SORTIE_REGISTER(KitExplosive) {
    t.base<KitDamageable>()
        .field("radius", &KitExplosive::radius)
        .field("damage", &KitExplosive::damage)
        .field("force", &KitExplosive::force)
        .field("upwardsModifier", &KitExplosive::upwardsModifier)
        .field("hitPoints", &KitExplosive::hitPoints)
        .field("chainDelay", &KitExplosive::chainDelay)
        .field("destroyOnDetonate", &KitExplosive::destroyOnDetonate)
        .field("hitMask", &KitExplosive::hitMask)
        .field("effect", &KitExplosive::effect)
        .field("sound", &KitExplosive::sound)
        .field("shooter", &KitExplosive::shooter)
        .method("ApplyDamage", &KitExplosive::ApplyDamage)
        .method("Detonate", &KitExplosive::Detonate);
}

SORTIE_REGISTER(KitGrenade) { t.field("fuseTime", &KitGrenade::fuseTime); }

SORTIE_REGISTER(KitMine) { t.field("triggerTags", &KitMine::triggerTags).field("delay", &KitMine::delay); }

// ------------------------------------------------------------ explosives

void KitExplosive::ApplyDamage(float amount) {
    // Once the chain fuse burns, more damage neither restarts nor shortens it. With hitPoints at
    // 1, a hit of 0.5 leaves 0.5 and a second one reaches 0 and sets it off.
    if (detonated_ || fused_ || amount <= 0) return;
    hitPoints -= amount;
    if (hitPoints > 0) return;
    if (chainDelay <= 0 || !IsLive()) {
        Detonate();
        return;
    }
    // A short fuse, so that a row of barrels goes off one after another
    // rather than all inside one blast.
    fused_ = true;
    Invoke("Detonate", chainDelay, [this] { Detonate(); });
}

void KitExplosive::TakeKitDamage(const KitHit& hit) {
    // The first known shooter is kept. Detonate copies it into its own hits, so a whole chain of
    // barrels is credited to whoever started it.
    if (!shooter && hit.shooter) shooter = hit.shooter;
    ApplyDamage(hit.damage);
}

void KitExplosive::Detonate() {
    if (detonated_) return;
    // Must be set before any hit goes out: a neighbour with no chain delay detonates inside
    // DeliverKitHit and may hit this explosive back, and the two would otherwise call each other
    // without end.
    detonated_ = true;
    const Vec3 centre = transform().position();
    Physics::SyncTransforms();
    std::vector<Ref<Collider>> inRange;
    // Held as Refs because a hit can destroy other objects in range, and the loop below skips
    // those that are gone. The explosive's own child colliders are left out.
    for (Collider* c : Physics::OverlapSphere(centre, radius, static_cast<LayerMask>(hitMask)))
        if (!c->transform().IsChildOf(&transform())) inRange.emplace_back(c);

    // Damage: once per collider.
    std::vector<Ref<GameObject>> reached;
    std::vector<Ref<RigidBody>> bodies;
    for (const Ref<Collider>& ref : inRange) {
        Collider* c = ref.get();
        if (!c) continue;
        GameObject& object = c->gameObject();
        KitHit hit;
        hit.object = &object;
        hit.collider = c;
        hit.damage = damage;
        hit.point = c->bounds().center();
        hit.direction = math::Normalized(hit.point - centre);
        hit.shooterPosition = centre;
        hit.shooter = shooter;
        hit.explosion = true;
        // An object with two colliders takes damage twice but is listed once here, so the game
        // hears of it once. Bodies are listed once too, or several colliders would multiply the
        // push.
        if (std::find(reached.begin(), reached.end(), Ref<GameObject>(&object)) == reached.end())
            reached.emplace_back(&object);
        if (RigidBody* b = c->attachedRigidbody();
            b && std::find(bodies.begin(), bodies.end(), Ref<RigidBody>(b)) == bodies.end())
            bodies.emplace_back(b);
        DeliverKitHit(hit);
    }
    // Then the push, and the game's word of every object reached.
    for (const Ref<RigidBody>& b : bodies)
        if (b && force > 0) b->AddExplosionForce(force, centre, radius, upwardsModifier, ForceMode::Impulse);
    for (const Ref<GameObject>& o : reached)
        if (o) KitHooksInstalled().ExplosionReached(*o, centre);

    if (effect) Engine::Current().Spawn(effect, centre, transform().rotation());
    if (sound) AudioSource::PlayAt(sound, centre);
    // Comes last, since the effect above still reads this object's transform.
    if (destroyOnDetonate) Engine::Current().Destroy(&gameObject());
}

// ------------------------------------------------------------ grenades and mines

void KitGrenade::OnFirstFrame() {
    Invoke("Fuse", fuseTime, [this] {
        // The explosive is looked up when the fuse runs out, so one that has gone by then is
        // simply skipped.
        if (KitExplosive* e = gameObject().FindInChildren<KitExplosive>(true)) e->Detonate();
    });
}

void KitMine::OnTriggerEnter(Collider& other) {
    if (tripped_) return;
    bool tagged = false;
    // The tag may sit on a parent of the collider that entered, such as a character's root above a
    // limb, so the whole parent chain is searched.
    for (Transform* t = &other.transform(); t && !tagged; t = t->parent())
        for (const std::string& tag : triggerTags)
            if (t->gameObject().HasTag(tag)) tagged = true;
    if (!tagged) return;
    KitExplosive* e = gameObject().FindInChildren<KitExplosive>(true);
    if (!e) return;
    // Set only after a tagged visitor and an explosive are both found; until then, later contacts
    // still get their chance.
    tripped_ = true;
    if (delay <= 0) {
        e->Detonate();
        return;
    }
    // The explosive can be shot and destroyed during the delay, so the timer holds a Ref and
    // checks it.
    Ref<KitExplosive> ref(e);
    Invoke("Trip", delay, [ref] {
        if (ref) ref->Detonate();
    });
}

}  // namespace sortie
