/*
 * These components do their work on their first frame, except the hit points, which wait for
 * messages. A ray shot finds where it ends, spawns its explosion there, hands it its own target
 * tags and sends "ApplyDamage" to what it struck. The hit points component answers that message
 * and, once spent, spawns its effect, removes the object and sends "OnDead". The blasts push
 * bodies or throw debris. Chains draw on one shared count, so what one spawns leaves less for the
 * next.
 */
#include "launcher/WS_Explosion.h"

#include "launcher/WeaponBase.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/SessionStatic.h"
#include "platform/physics/Physics.h"
#include "platform/render/LineRenderer.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(WS_ChainDamage) {
    t.base<WS_WeaponBase>()
        .field("ChainObject", &WS_ChainDamage::ChainObject)
        .field("NumberChain", &WS_ChainDamage::NumberChain)
        .field("Distance", &WS_ChainDamage::Distance)
        .field("Direction", &WS_ChainDamage::Direction);
}

SORTIE_REGISTER(WS_RayShoot) {
    t.base<WS_WeaponBase>()
        .field("Range", &WS_RayShoot::Range).range(0, 100000)
        .field("Explosion", &WS_RayShoot::Explosion)
        .field("LifeTime", &WS_RayShoot::LifeTime).atLeast(0)
        .field("Trail", &WS_RayShoot::Trail);
}

// WS_RayShoot sends "ApplyDamage" by name, so the two names must stay the same. Its float loses
// the fraction in the int parameter: 20.9 takes off 20 points.
SORTIE_REGISTER(WS_DamageManager) {
    t.field("HitSound", &WS_DamageManager::HitSound)
        .field("Effect", &WS_DamageManager::Effect)
        .field("HP", &WS_DamageManager::HP)
        .method("ApplyDamage", &WS_DamageManager::ApplyDamage)
        .method("Dead", &WS_DamageManager::Dead);
}

SORTIE_REGISTER(WS_Explosion) {
    t.field("Force", &WS_Explosion::Force).range(0, 1000000)
        .field("Radius", &WS_Explosion::Radius).range(0, 1000)
        .field("Sounds", &WS_Explosion::Sounds);
}

SORTIE_REGISTER(WS_ExplosionObject) {
    t.field("Force", &WS_ExplosionObject::Force)
        .field("Debris", &WS_ExplosionObject::Debris)
        .field("Num", &WS_ExplosionObject::Num).range(0, 1000)
        .field("Scale", &WS_ExplosionObject::Scale).range(0, 1000)
        .field("Sounds", &WS_ExplosionObject::Sounds)
        .field("LifeTimeObject", &WS_ExplosionObject::LifeTimeObject).atLeast(0)
        .field("RandomScale", &WS_ExplosionObject::RandomScale);
}

namespace {

// Chain objects of the whole run: every chain adds to the same count.
SessionStatic<int> chainsMade(0);

// Integer Range has to leave out its upper bound here, or the index could run past the list. An
// empty slot may be picked and is silent.
void PlayOneAt(const std::vector<AssetRef<AudioClip>>& sounds, Vec3 at) {
    if (sounds.empty()) return;
    const auto& clip = sounds[static_cast<size_t>(Random::Range(0, static_cast<int>(sounds.size())))];
    if (clip) AudioSource::PlayAt(clip, at);
}

}  // namespace

// ------------------------------------------------------------------ chain

int WS_ChainDamage::ChainsMade() { return chainsMade; }

// Only ever nearer objects qualify: each one looked at (in front or not)
// tightens the bound for the next.
void WS_ChainDamage::OnFirstFrame() {
    const Vec3 here = transform().position();
    const Vec3 forward = transform().forward();
    for (const std::string& tag : TargetTag) {
        // The list is complete before anything is spawned, so chain objects made below are not
        // visited for this tag even if they carry it.
        const std::vector<GameObject*> tagged = Engine::Current().FindAllWithTag(tag);
        if (tagged.empty()) continue;
        // The bound starts afresh for each tag. With Distance 100 and objects ahead at 50, 80 and
        // 30, in that order, the ones at 50 and 30 qualify; in the order 30, 50, 80 only the first
        // does.
        float bound = static_cast<float>(Distance);
        for (GameObject* object : tagged) {
            const Vec3 there = object->transform().position();
            const float distance = math::Distance(here, there);
            if (distance >= bound) continue;
            if (launcher_detail::CosineToward(forward, here, there) >= Direction && ChainObject &&
                chainsMade <= NumberChain) {
                GameObject* chain = Spawn(ChainObject, here, transform().rotation());
                // An object at this very spot gives no direction to normalise; the chain object
                // then keeps this one's rotation.
                if (chain && distance > 1e-5f) chain->transform().SetRotation(math::LookRotation(glm::normalize(there - here)));
                chainsMade = chainsMade + 1;
            }
            bound = distance;
        }
    }
}

// ------------------------------------------------------------------ ray shot

void WS_RayShoot::OnFirstFrame() {
    const Vec3 origin = transform().position();
    const Vec3 forward = transform().forward();
    GameObject* explosion = nullptr;
    if (auto hit = Physics::Raycast(origin, forward, static_cast<float>(Range))) {
        AimPoint = hit->point;
        if (Explosion) explosion = Spawn(Explosion, AimPoint, transform().rotation());
        // Whatever was struck gets the message; neither the tags nor Owner are consulted here.
        if (GameObject* struck = hit->collider ? &hit->collider->gameObject() : nullptr)
            struck->Send("ApplyDamage", Damage, SendOptions::DontRequireReceiver);
    } else {
        // A miss still ends in an explosion, in mid-air at full range.
        AimPoint = origin + forward * static_cast<float>(Range);
        if (Explosion) explosion = Spawn(Explosion, AimPoint, transform().rotation());
    }
    if (explosion)
        if (auto* damage = explosion->Find<WS_WeaponBase>()) damage->TargetTag = TargetTag;
    if (LineRenderer* trail = Trail.get()) trail->SetPositions({origin, AimPoint});
    Destroy(&gameObject(), LifeTime);
}

// ------------------------------------------------------------------ hit points

// Only a negative count ignores hits, so a second hit in the frame the
// thing reaches 0 runs its death again (the object is not gone yet).
void WS_DamageManager::ApplyDamage(int damage) {
    if (HP < 0) return;
    PlayOneAt(HitSound, transform().position());
    HP -= damage;
    if (HP <= 0) Dead();
}

void WS_DamageManager::Dead() {
    if (Effect) Spawn(Effect, transform().position(), transform().rotation());
    Destroy(&gameObject());
    gameObject().Send("OnDead", {}, SendOptions::DontRequireReceiver);
}

// ------------------------------------------------------------------ blasts

void WS_Explosion::OnFirstFrame() {
    const Vec3 centre = transform().position();
    // Brings physics up to date with transforms moved since the last step, so the query finds
    // colliders where they are now.
    Physics::SyncTransforms();
    std::vector<Ref<Collider>> inRange;
    for (Collider* c : Physics::OverlapSphere(centre, static_cast<float>(Radius))) inRange.emplace_back(c);
    PlayOneAt(Sounds, centre);
    std::vector<RigidBody*> pushed;
    for (const Ref<Collider>& ref : inRange) {
        Collider* c = ref.get();
        RigidBody* body = c ? c->attachedRigidbody() : nullptr;
        // Colliders can share a body; without the list, one with four colliders in range would be
        // pushed four times.
        if (!body || std::find(pushed.begin(), pushed.end(), body) != pushed.end()) continue;
        pushed.push_back(body);
        body->useGravity = true;
        // Forces do not move a kinematic body, so it is freed first. Nothing here makes it
        // kinematic again.
        body->isKinematic = false;
        body->AddExplosionForce(static_cast<float>(Force), centre, static_cast<float>(Radius), 3);
    }
}

void WS_ExplosionObject::OnFirstFrame() {
    const Vec3 centre = transform().position();
    PlayOneAt(Sounds, centre);
    if (!Debris) return;
    for (int i = 0; i < Num; ++i) {
        // Whole tenths, upper bound left out: x and z run from -1.0 to 0.9, y from -1.0 to 1.9, so
        // debris starts more above the centre than below.
        const Vec3 offset(static_cast<float>(Random::Range(-10, 10)) / 10, static_cast<float>(Random::Range(-10, 20)) / 10,
                          static_cast<float>(Random::Range(-10, 10)) / 10);
        GameObject* piece = Spawn(Debris, centre + offset, Random::Rotation());
        if (!piece) continue;
        Destroy(piece, LifeTimeObject);
        // With RandomScale, a Scale of 20 gives 1 to 19. Without it, a Scale of 0 leaves the
        // template's own size.
        const int s = RandomScale ? Random::Range(1, Scale) : Scale;
        if (s > 0) piece->transform().SetLocalScale(Vec3(static_cast<float>(s)));
        if (auto* body = piece->Find<RigidBody>())
            body->AddForce(Vec3(Random::Range(-Force.x, Force.x), Random::Range(-Force.y, Force.y),
                                Random::Range(-Force.z, Force.z)));
    }
}

}  // namespace sortie
