/*
 * Decides when a projectile goes off and whom it hurts. A timer in OnFrame or a contact in
 * OnCollisionEnter leads to Active, which runs once, spawns the effect, deals any blast damage,
 * frees the trails and destroys the object. A direct hit is dealt by NormalDamage before that, and
 * only when the projectile is not explosive. `wentOff_` is the shared guard that keeps the two
 * triggers from both firing.
 */
#include "launcher/WS_Damage.h"

#include <algorithm>

#include "launcher/WeaponBase.h"
#include "mission/MissionSoldiers.h"
#include "platform/core/Engine.h"
#include "platform/kits/fps/KitExplosive.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/tactical/KitCharacterHealth.h"
#include "platform/physics/Physics.h"
#include "platform/render/ParticleEffect.h"
#include "platform/core/Reflection.h"

namespace sortie {

SORTIE_REGISTER(WS_WeaponBase) {
    t.field("Effect", &WS_WeaponBase::Effect)
        .field("Owner", &WS_WeaponBase::Owner)
        .field("Damage", &WS_WeaponBase::Damage)
        .field("TargetTag", &WS_WeaponBase::TargetTag)
        .field("IgnoreTag", &WS_WeaponBase::IgnoreTag);
}

SORTIE_REGISTER(WS_Damage) {
    t.base<WS_WeaponBase>()
        .field("isPlayerBullet", &WS_Damage::isPlayerBullet)
        .field("Explosive", &WS_Damage::Explosive)
        .field("ExplosionRadius", &WS_Damage::ExplosionRadius).range(0, 1000)
        .field("HitedActive", &WS_Damage::HitedActive)
        .field("TimeActive", &WS_Damage::TimeActive).atLeast(0)
        .method("Active", &WS_Damage::Active)
        .method("ExplosionDamage", &WS_Damage::ExplosionDamage);
}

bool WS_WeaponBase::DoDamageCheck(const GameObject& object) const {
    return !launcher_detail::HasAnyTag(object, IgnoreTag);
}

namespace {

template <class I>
I* FindOn(GameObject& object) {
    for (const auto& c : object.Components())
        if (!c->IsDestroyRequested() && c->enabled())
            if (I* i = dynamic_cast<I*>(c.get())) return i;
    return nullptr;
}

// Starts at the object itself and climbs, so the nearest match wins.
template <class I>
I* FindOnOrAbove(GameObject& object) {
    for (Transform* t = &object.transform(); t; t = t->parent())
        if (I* i = FindOn<I>(t->gameObject())) return i;
    return nullptr;
}

}  // namespace

// The shooter's own body never sets off its projectile. That is the
// shooter's own hierarchy: a soldier or a vehicle stands inside its level,
// whose root holds the whole level's scenery.
void WS_Damage::OnFirstFrame() {
    timetemp = Time::time();
    GameObject* owner = Owner.get();
    Collider* mine = gameObject().Find<Collider>();
    if (!owner || !mine) return;
    std::vector<Collider*> theirs;
    owner->FindAllInChildren<Collider>(theirs, true);
    for (Collider* c : theirs) Physics::IgnoreCollision(mine, c);
}

void WS_Damage::OnFrame() {
    if (wentOff_) return;
    // Without HitedActive the timer alone decides, and a TimeActive of 0 means the first frame.
    // With HitedActive, 0 means no timer at all. Started at 12 s with TimeActive 5, it goes off on
    // the first frame at or after 17 s.
    if ((!HitedActive || TimeActive > 0) && Time::time() >= timetemp + TimeActive) Active();
}

void WS_Damage::OnCollisionEnter(const Collision& collision) {
    if (!HitedActive || wentOff_) return;
    GameObject* other = collision.gameObject.get();
    // Sharing a tag also blocks the hit, so projectiles tagged alike do not set each other off.
    if (!other || !DoDamageCheck(*other) || other->tag == gameObject().tag) return;
    // An explosive one skips this, as the blast in Active deals its damage.
    if (!Explosive) NormalDamage(*other);
    Active();
}

void WS_Damage::NormalDamage(GameObject& other) {
    if (other.HasTag("Player"))
        if (KitPlayer* player = other.Find<KitPlayer>()) player->ApplyDamage(Damage);
    if (auto* sphere = gameObject().Find<SphereCollider>()) sphere->SetEnabled(false);
}

void WS_Damage::Active() {
    if (wentOff_) return;
    // Set before anything is spawned or hurt, so a call that comes back here during the blast
    // returns at once.
    wentOff_ = true;
    const Vec3 here = transform().position();
    if (Effect)
        if (GameObject* effect = Spawn(Effect, here, transform().rotation())) Destroy(effect, 3);
    if (Explosive) ExplosionDamage();
    // Trails must be detached before the object that carries them is destroyed.
    LeaveTrailsBehind();
    Destroy(&gameObject());
}

// A smoke trail stays in the air after its rocket is gone, and fades.
void WS_Damage::LeaveTrailsBehind() {
    std::vector<ParticleEffect*> effects;
    gameObject().FindAllInChildren<ParticleEffect>(effects);
    for (ParticleEffect* effect : effects) {
        // Particles in local space move with their object, so they are left on it. An effect on
        // the projectile's own object cannot be detached from it.
        if (effect->space != ParticleEffect::Space::World || &effect->gameObject() == &gameObject()) continue;
        effect->gameObject().transform().SetParent(nullptr, true);
        effect->Stop();
        effect->destroyWhenDone = true;
    }
}

// Everyone in range takes the full Damage, with no falloff by distance.
void WS_Damage::ExplosionDamage() {
    const Vec3 centre = transform().position();
    // Brings the physics shapes up to date with transforms moved since the last step, before the
    // overlap query.
    Physics::SyncTransforms();
    std::vector<Ref<Collider>> inRange;
    for (Collider* c : Physics::OverlapSphere(centre, ExplosionRadius)) inRange.emplace_back(c);
    std::vector<LauncherDamageable*> hulls;
    for (const Ref<Collider>& ref : inRange) {
        Collider* c = ref.get();  // an earlier hit may have taken it away
        if (!c) continue;
        GameObject& object = c->gameObject();
        if (!DoDamageCheck(object)) continue;
        if (object.HasTag("Player"))
            if (KitPlayer* player = object.Find<KitPlayer>()) player->ApplyDamage(Damage);
        // From here on only the player's projectiles count; others hurt nobody but the player.
        if (!isPlayerBullet) continue;
        if (auto* part = FindOn<MissionBodyPart>(object))
            part->ApplyDamage(Damage, Vec3(0), centre, &gameObject(), false, true);
        if (auto* explosive = object.Find<KitExplosive>()) explosive->ApplyDamage(Damage);
        if (auto* kitPart = object.Find<KitBodyPart>()) {
            KitHit hit = KitHit::Shot(&object, c, Damage, c->bounds().center(), Vec3(0), centre, &gameObject());
            hit.explosion = true;
            kitPart->TakeKitDamage(hit);
        }
        // A hull can own several colliders, found from each by climbing to the same component. The
        // list lets it be hit once: four colliders in range and Damage 100 cost it 100, not 400.
        // Body parts above have no such list and are hit per collider.
        if (auto* hull = FindOnOrAbove<LauncherDamageable>(object);
            hull && std::find(hulls.begin(), hulls.end(), hull) == hulls.end()) {
            hulls.push_back(hull);
            hull->ApplyDamage(Damage);
        }
    }
}

}  // namespace sortie
