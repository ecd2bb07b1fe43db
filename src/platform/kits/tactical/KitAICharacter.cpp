/*
 * Drives an enemy soldier frame by frame and keeps the list of such soldiers. OnFrame settles on a
 * target, then sight decides between walking toward it and stopping to turn and fire. Three
 * game-time stamps space out target searches, path requests and shots. Characters join the list
 * when created or enabled; being disabled does not take them off it, which is how EnableAll can
 * still find them.
 */
#include "platform/kits/tactical/KitAICharacter.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/SessionStatic.h"
#include "platform/core/Time.h"
#include "platform/kits/fps/KitDamage.h"
#include "platform/kits/tactical/KitCharacterHealth.h"
#include "platform/kits/tactical/KitTargeting.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Physics.h"

namespace sortie {

SORTIE_REGISTER(KitAICharacter) {
    t.field("target", &KitAICharacter::target)
        .field("targetTag", &KitAICharacter::targetTag)
        .field("damage", &KitAICharacter::damage)
        .field("fireRate", &KitAICharacter::fireRate)
        .field("range", &KitAICharacter::range)
        .field("accuracy", &KitAICharacter::accuracy)
        .field("wildAngle", &KitAICharacter::wildAngle)
        .field("turnSpeed", &KitAICharacter::turnSpeed)
        .field("aimAngle", &KitAICharacter::aimAngle)
        .field("eyeHeight", &KitAICharacter::eyeHeight)
        .field("repathInterval", &KitAICharacter::repathInterval)
        .field("hitMask", &KitAICharacter::hitMask)
        .field("muzzle", &KitAICharacter::muzzle)
        .field("muzzleFlash", &KitAICharacter::muzzleFlash)
        .field("flashTime", &KitAICharacter::flashTime)
        .field("fireSound", &KitAICharacter::fireSound)
        .field("agent", &KitAICharacter::agent)
        .method("Shoot", &KitAICharacter::Shoot);
}

namespace kt = kit_targeting;

namespace {
// Seconds between looks for a target that is not there yet.
constexpr double kSearchInterval = 0.5;

// Holds references rather than plain pointers: the entry of a destroyed character reads as null
// until Prune or Remove drops it.
SessionStatic<std::vector<Ref<KitAICharacter>>> g_characters{{}};

void Prune() {
    std::erase_if(g_characters.get(), [](const Ref<KitAICharacter>& r) { return !r; });
}
}  // namespace

// ------------------------------------------------------------ registry

void KitAIRegistry::Add(KitAICharacter& character) {
    Prune();
    // OnCreated and OnEnabled both add the character, so a second call must change nothing or
    // Count would be too high.
    for (const Ref<KitAICharacter>& r : g_characters.get())
        if (r.get() == &character) return;
    g_characters->emplace_back(&character);
}

void KitAIRegistry::Remove(KitAICharacter& character) {
    std::erase_if(g_characters.get(), [&](const Ref<KitAICharacter>& r) { return !r || r.get() == &character; });
}

std::vector<KitAICharacter*> KitAIRegistry::All() {
    Prune();
    std::vector<KitAICharacter*> out;
    for (const Ref<KitAICharacter>& r : g_characters.get()) out.push_back(r.get());
    return out;
}

int KitAIRegistry::Count() { return static_cast<int>(All().size()); }

void KitAIRegistry::DisableAll() {
    // Switching an object off runs its components' OnDisabled, which may
    // touch the list; walk a copy of references.
    const std::vector<Ref<KitAICharacter>> all = g_characters.get();
    // Each reference is tested just before use, because switching one object off may destroy a
    // character further along the copy.
    for (const Ref<KitAICharacter>& r : all)
        if (KitAICharacter* c = r.get()) c->gameObject().SetActive(false);
}

// A kit enemy that has died is not switched on here, since KitEnemyHealth::StopActing took it off
// the list.
void KitAIRegistry::EnableAll() {
    const std::vector<Ref<KitAICharacter>> all = g_characters.get();
    for (const Ref<KitAICharacter>& r : all)
        if (KitAICharacter* c = r.get()) c->gameObject().SetActive(true);
}

// ------------------------------------------------------------ the character

void KitAICharacter::OnCreated() {
    KitAIRegistry::Add(*this);
    if (!agent) agent = gameObject().Find<NavMeshAgent>();
    if (muzzleFlash) muzzleFlash->SetActive(false);
}

void KitAICharacter::OnEnabled() {
    const KitCharacterHealth* health = gameObject().Find<KitCharacterHealth>();
    // Without this test, a corpse whose object is switched on again would rejoin the list its
    // death removed it from.
    if (!health || !health->dead()) KitAIRegistry::Add(*this);
}

void KitAICharacter::OnDisabled() {
    engaging_ = false;
    if (NavMeshAgent* a = agent.get(); a && a->IsLive()) a->ResetPath();
}

void KitAICharacter::OnDestroyed() { KitAIRegistry::Remove(*this); }

GameObject* KitAICharacter::CurrentTarget() {
    // The search runs only while the reference is empty. A target that is dead or inactive is
    // kept, not replaced, and the soldier stands still until it can be used again.
    if (!target && !targetTag.empty() && Time::time() >= nextSearchTime_) {
        nextSearchTime_ = Time::time() + kSearchInterval;
        target = Engine::Current().FindWithTag(targetTag);
    }
    GameObject* t = target.get();
    if (!t || !t->activeInHierarchy() || kt::IsDead(*t)) return nullptr;
    return t;
}

Vec3 KitAICharacter::EyePosition() const {
    if (GameObject* m = muzzle.get()) return m->transform().position();
    return transform().position() + math::Up() * eyeHeight;
}

void KitAICharacter::OnFrame() {
    GameObject* t = CurrentTarget();
    if (!t) {
        StandStill();
        return;
    }
    const bool inSight = kt::CanSee(EyePosition(), gameObject(), *t, range, static_cast<LayerMask>(hitMask));
    if (inSight)
        Engage(*t);
    else
        Pursue(*t);
}

void KitAICharacter::Pursue(GameObject& t) {
    engaging_ = false;
    NavMeshAgent* legs = agent.get();
    if (!legs || !legs->IsLive()) return;
    // Comes before the timer check because Engage or StandStill may have stopped the agent. A
    // soldier that loses sight of its target can then move on along the path it has, without
    // waiting up to repathInterval for a new one.
    legs->SetStopped(false);
    if (Time::time() < nextPathTime_) return;
    nextPathTime_ = Time::time() + repathInterval;
    legs->SetDestination(t.transform().position());
}

void KitAICharacter::Engage(GameObject& t) {
    engaging_ = true;
    if (NavMeshAgent* legs = agent.get(); legs && legs->IsLive()) legs->SetStopped(true);
    const Vec3 aim = kt::AimPointOf(t);
    const float off = kt::TurnTowards(transform(), aim, turnSpeed * Time::deltaTime());
    // With the defaults, a target 90 degrees off needs 75 degrees of turning to come within 15,
    // which at 270 degrees per second takes about 0.28 s.
    if (off > aimAngle) return;
    // The small slack absorbs rounding, so a shot due exactly on this frame does not slip to the
    // next one.
    if (Time::time() + 1e-4 < nextShotTime_) return;
    Shoot();
}

void KitAICharacter::StandStill() {
    engaging_ = false;
    if (NavMeshAgent* legs = agent.get(); legs && legs->IsLive()) legs->SetStopped(true);
}

// Makes no check of range, sight, facing or fire rate; Engage does that first. A direct call still
// pushes nextShotTime_ back, so it delays the next automatic shot. With no target it fires
// straight ahead.
void KitAICharacter::Shoot() {
    GameObject* t = target.get();
    const Vec3 origin = EyePosition();
    const Vec3 aim = t ? kt::AimPointOf(*t) : origin + transform().forward();
    // The defaults give (1 - 0.8) * 10 = 2 degrees. The clamp keeps an accuracy above 1 from
    // making the error negative.
    const float error = (1 - math::Clamp01(accuracy)) * wildAngle;
    const Vec3 direction = kt::Scatter(aim - origin, error);
    ++shotsFired_;
    // A rate of 2 makes the next shot due in 0.5 s. A rate of zero or less skips the division and
    // leaves no wait, so Engage can fire every frame.
    nextShotTime_ = Time::time() + (fireRate > 0 ? 1.0 / fireRate : 0.0);
    FlashMuzzle();
    if (fireSound)
        if (AudioSource* s = gameObject().Find<AudioSource>()) s->PlayOnce(fireSound);

    GameObject& self = gameObject().root();
    // The ray reaches past the engaging range, 37.5 m for a range of 25, so a shot that misses can
    // still strike something behind the target.
    auto hit = kt::FirstHit(origin, direction, range * 1.5f, 0, static_cast<LayerMask>(hitMask), &self);
    if (!hit || !hit->gameObject) return;
    DeliverKitHit(KitHit::Shot(hit->gameObject.get(), hit->collider.get(), damage, hit->point, direction, origin, &self));
}

void KitAICharacter::FlashMuzzle() {
    GameObject* flash = muzzleFlash.get();
    if (!flash) return;
    flash->SetActive(true);
    // The flash object may be destroyed before the delay ends, so the delayed call holds a
    // reference it can test.
    Ref<GameObject> r(flash);
    Invoke("HideFlash", flashTime, [r] {
        if (r) r->SetActive(false);
    });
}

}  // namespace sortie
