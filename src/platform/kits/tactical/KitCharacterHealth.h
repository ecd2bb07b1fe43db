#pragma once
// Hit points of the kit's own characters: the kit enemies (KitEnemyHealth)
// and the tactical AI's agents (TacticalAgentHealth, TacticalAI.h).
//
// Hits come from the kit's weapons and explosions (TakeKitDamage, after the
// game passed on them) or from a "ApplyDamage" message with the damage as a
// float. When the hit points run out the character dies, once, and in this
// order:
//   1. the game hears of it (KitHooks::EnemyDied with the special-enemy
//      flag): it takes the off-screen marker away and counts the death;
//   2. the character's minimap icon goes (MinimapItem::DestroyItem);
//   3. with `dropBomb` set and a `bombTemplate`, the flag is cleared and
//      the bomb appears at the character's feet;
//   4. the character stops: its brain and legs are switched off, its
//      colliders leave the world, it falls over and `onDie` runs;
//   5. with `removeBody`, its CorpseRemover (one is added if missing)
//      deletes the body `bodyStayTime` seconds later.
// Hits on a dead character do nothing.
#include "platform/core/Actions.h"
#include "platform/core/Asset.h"
#include "platform/core/TypeInfo.h"
#include "platform/kits/fps/KitDamage.h"

namespace sortie {

class KitCharacterHealth : public KitDamageable {
    SORTIE_TYPE(KitCharacterHealth)
public:
    float hitPoints = 100;
    bool isSpecialEnemy = false;  // its death counts as one of the level's special tasks
    bool dropBomb = false;        // leaves `bombTemplate` behind when it dies
    TemplateRef bombTemplate;
    bool removeBody = true;
    float bodyStayTime = 10;      // seconds the body lies before it is removed
    ActionList onDie;

    bool dead() const { return dead_; }
    // The last hit taken (its shooter, direction, whether it was a blast).
    const KitHit& lastHit() const { return lastHit_; }

    void ApplyDamage(float damage);
    void TakeKitDamage(const KitHit& hit) override;

    void OnCreated() override;

protected:
    // Switches off what makes this kind of character act.
    virtual void StopActing() {}

private:
    void Die();
    void DropBomb();
    void LieDown();

    bool dead_ = false;
    KitHit lastHit_;
};

// A body part of a kit character (the head, a limb) with a collider of its
// own: a hit on it counts `damageMultiplier` times toward the character's
// hit points; blasts count once, wherever they land.
class KitBodyPart : public KitDamageable {
    SORTIE_TYPE(KitBodyPart)
public:
    float damageMultiplier = 1;
    Ref<KitCharacterHealth> health;  // the nearest one on this object or above it when empty

    // A shot of `damage` on this part (the "ApplyDamage" message).
    void ApplyDamage(float damage) { Forward(damage, false); }
    void TakeKitDamage(const KitHit& hit) override;

private:
    void Forward(float damage, bool explosion, const KitHit* hit = nullptr);
};

// The damage side of a kit enemy; its brain is the KitAICharacter on the same object.
class KitEnemyHealth : public KitCharacterHealth {
    SORTIE_TYPE(KitEnemyHealth)

protected:
    void StopActing() override;
};

}  // namespace sortie
