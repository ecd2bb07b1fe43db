#include "platform/kits/tactical/KitCharacterHealth.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/kits/KitHooks.h"
#include "platform/kits/minimap/Minimap.h"
#include "platform/kits/tactical/KitAICharacter.h"
#include "platform/kits/tactical/KitBodies.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"

namespace sortie {

SORTIE_REGISTER(KitCharacterHealth) {
    t.base<KitDamageable>()
        .field("hitPoints", &KitCharacterHealth::hitPoints)
        .field("isSpecialEnemy", &KitCharacterHealth::isSpecialEnemy)
        .field("dropBomb", &KitCharacterHealth::dropBomb)
        .field("bombTemplate", &KitCharacterHealth::bombTemplate)
        .field("removeBody", &KitCharacterHealth::removeBody)
        .field("bodyStayTime", &KitCharacterHealth::bodyStayTime)
        .field("onDie", &KitCharacterHealth::onDie)
        .method("ApplyDamage", &KitCharacterHealth::ApplyDamage);
}

SORTIE_REGISTER(KitEnemyHealth) { t.base<KitCharacterHealth>(); }

SORTIE_REGISTER(KitBodyPart) {
    t.base<KitDamageable>()
        .field("damageMultiplier", &KitBodyPart::damageMultiplier)
        .field("health", &KitBodyPart::health)
        .method("ApplyDamage", &KitBodyPart::ApplyDamage);
}

void KitBodyPart::TakeKitDamage(const KitHit& hit) { Forward(hit.damage, hit.explosion, &hit); }

void KitBodyPart::Forward(float damage, bool explosion, const KitHit* hit) {
    if (!health) health = gameObject().FindInParents<KitCharacterHealth>();
    KitCharacterHealth* h = health.get();
    if (!h) {
        LogError("Kit body part \"" + gameObject().name + "\" was hit but belongs to no character's health");
        return;
    }
    const float amount = explosion ? damage : damage * damageMultiplier;
    if (!hit) {
        h->ApplyDamage(amount);
        return;
    }
    KitHit scaled = *hit;
    scaled.damage = amount;
    h->TakeKitDamage(scaled);
}

void KitCharacterHealth::OnCreated() {
    // A body remover waits for the death.
    if (removeBody)
        if (CorpseRemover* remover = gameObject().Find<CorpseRemover>()) remover->SetEnabled(false);
}

void KitCharacterHealth::TakeKitDamage(const KitHit& hit) {
    if (dead_) return;
    lastHit_ = hit;
    lastHit_.collider = nullptr;  // only good during the call
    ApplyDamage(hit.damage);
}

void KitCharacterHealth::ApplyDamage(float damage) {
    if (dead_ || damage <= 0) return;
    hitPoints = std::max(0.0f, hitPoints - damage);
    if (hitPoints <= 0) Die();
}

void KitCharacterHealth::Die() {
    dead_ = true;
    // The game may end the mission while it counts this death and switch
    // every character off, this one included; the rest of the death must
    // still happen, so nothing below depends on this object being active.
    Ref<KitCharacterHealth> self(this);
    KitHooksInstalled().EnemyDied(gameObject(), isSpecialEnemy);
    if (!self) return;
    if (MinimapItem* icon = gameObject().FindInChildren<MinimapItem>(/*includeInactive=*/true))
        icon->DestroyItem();
    if (!self) return;
    DropBomb();
    if (!self) return;
    StopActing();
    LieDown();
    onDie.Invoke();
    if (!self || !removeBody) return;
    CorpseRemover* remover = gameObject().Find<CorpseRemover>();
    if (!remover) remover = gameObject().Add<CorpseRemover>();
    remover->stayTime = bodyStayTime;
    remover->SetEnabled(true);
}

void KitCharacterHealth::DropBomb() {
    if (!dropBomb || !bombTemplate) return;
    dropBomb = false;
    Engine::Current().Spawn(bombTemplate, transform().position(), math::Identity());
}

void KitCharacterHealth::LieDown() {
    GameObject& o = gameObject();
    if (NavMeshAgent* legs = o.Find<NavMeshAgent>()) legs->SetEnabled(false);
    // The body no longer stops shots, sight or the player's auto-fire ray.
    std::vector<Collider*> colliders;
    o.FindAllInChildren<Collider>(colliders, /*includeInactive=*/true);
    for (Collider* c : colliders) c->SetEnabled(false);
    // Falls backwards about its feet.
    Transform& t = transform();
    t.SetRotation(math::AngleAxis(-90, t.right()) * t.rotation());
}

void KitEnemyHealth::StopActing() {
    std::vector<KitAICharacter*> brains;
    gameObject().FindAll<KitAICharacter>(brains);
    for (KitAICharacter* b : brains) {
        b->SetEnabled(false);
        // The dead are no longer the kit's AI characters: the body stays where it fell.
        KitAIRegistry::Remove(*b);
    }
}

}  // namespace sortie
