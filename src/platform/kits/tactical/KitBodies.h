#pragma once
// What is left of the kit's fights: the corpse remover that clears a body
// away after a while, and arrows that stick in bodies until released.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class Collider;
class RigidBody;

// Deletes its object once it has been enabled for `stayTime` seconds of game
// time in a row. Disabling it stops the count; enabling it starts afresh,
// so a body lies for the whole stay time after its death, whichever of the
// two (the time or the enabling) was set first.
class CorpseRemover : public Component {
    SORTIE_TYPE(CorpseRemover)
public:
    float stayTime = 15;

    // Seconds left before the object goes (while enabled).
    float timeLeft() const { return stayTime - elapsed_; }

    void OnEnabled() override;
    void OnFrame() override;

private:
    float elapsed_ = 0;
    bool removing_ = false;
};

// An arrow: while it flies its rigid body carries it; when it strikes
// something solid it deals `damage` (offered to the game first, like any kit
// hit) and sticks: it is parented to the struck collider's object, its body
// turns kinematic and its collider a trigger, so it moves with the body.
// Release() lets go of it again: detached, falling under physics with a
// solid collider, tagged "Usable" so the player can pick it up.
class KitArrow : public Component {
    SORTIE_TYPE(KitArrow)
public:
    float damage = 40;
    float penetration = 0.15f;  // metres the tip goes in past the surface
    Ref<RigidBody> body;        // on this object when empty
    Ref<Collider> shaft;        // on this object when empty
    Ref<GameObject> shooter;

    bool stuck() const { return stuck_; }
    bool falling() const { return falling_; }

    // Sticks into `object` at `point`, pointing along `direction`.
    void StickInto(GameObject& object, Vec3 point, Vec3 direction);
    void Release();
    // Releases every arrow stuck in `object` or its children.
    static int ReleaseAllIn(GameObject& object);

    void OnCreated() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    void FindParts();
    bool stuck_ = false;
    bool falling_ = false;
};

}  // namespace sortie
