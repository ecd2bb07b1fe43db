#pragma once
// The player's legs: walks the CharacterMover on the same object by the
// input's moveX/moveY relative to where the player faces, runs while
// sprint is held, jumps, crouches and goes prone (lowering the capsule and
// the eye, standing up again only where there is room).
//
// It also tells the game, every physics step, which objects tagged
// "Hostage" the capsule is touching (HostageContact(..., true)), and once
// when such a contact ends (false).
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class CharacterMover;
class KitInput;

enum class KitStance { Standing, Crouching, Prone };

class KitWalker : public Component {
    SORTIE_TYPE(KitWalker)
public:
    float walkSpeed = 4;
    float sprintSpeed = 6.5f;
    float crouchSpeed = 2;
    float proneSpeed = 1;
    float jumpSpeed = 5;
    float standHeight = 1.8f;
    float crouchHeight = 1.2f;
    float proneHeight = 0.8f;
    float eyeBelowTop = 0.15f;  // the eye sits this far under the top of the capsule
    float stanceSpeed = 4;      // metres per second the eye moves between stances
    float contactMargin = 0.08f;  // a hostage this close to the capsule counts as touching

    Ref<CharacterMover> mover;  // on this object when empty
    Ref<KitInput> input;        // on this object when empty
    Ref<GameObject> eye;        // the camera's object, moved with the stance

    KitStance stance() const { return stance_; }
    bool grounded() const;
    float verticalSpeed() const { return verticalSpeed_; }
    // The hostages touched in the last physics step.
    const std::vector<Ref<GameObject>>& hostagesTouching() const { return touching_; }

    void OnCreated() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnDisabled() override;

private:
    void FindParts();
    KitStance WantedStance() const;
    void ChangeStance();
    float HeightOf(KitStance s) const;
    void Walk(float dt);
    void FollowWithEye(float dt);
    void ReportHostageContacts();
    void EndHostageContacts();

    KitStance stance_ = KitStance::Standing;
    float verticalSpeed_ = 0;
    bool jumpRequested_ = false;
    std::vector<Ref<GameObject>> touching_;
    std::vector<Ref<GameObject>> touchingNow_, touchingBefore_;  // kept between steps
    std::vector<Collider*> overlaps_;
};

}  // namespace sortie

SORTIE_ENUM_NAMES(sortie::KitStance, {sortie::KitStance::Standing, "Standing"},
                  {sortie::KitStance::Crouching, "Crouching"}, {sortie::KitStance::Prone, "Prone"})
