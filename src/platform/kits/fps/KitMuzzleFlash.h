#pragma once
// The flash at a held weapon's muzzle: on each shot of the weapon it sits
// under, the `flash` object (bright emissive shapes, authored inactive) is
// shown for `frames` drawn frames, turned to a random roll and scaled a
// little at random, so no two shots look alike. It counts frames, not
// seconds: a flash is a picture or two, at any frame rate.
#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class KitWeapon;

class KitMuzzleFlash : public Component {
    SORTIE_TYPE(KitMuzzleFlash)
public:
    int frames = 3;
    float minScale = 0.8f, maxScale = 1.25f;  // of the authored size, chosen per shot
    Ref<GameObject> flash;   // shown and hidden; this object's first child when empty
    Ref<KitWeapon> weapon;   // whose shots it shows; found in the parents when empty

    bool showing() const { return framesLeft_ > 0; }
    int flashes() const { return flashes_; }  // shown since creation
    float lastRoll() const { return roll_; }  // degrees, of the flash shown last

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnAfterFrame() override;

private:
    void FindParts();
    void Show();
    void Hide();

    int seenShots_ = 0;
    int framesLeft_ = 0;
    int flashes_ = 0;
    float roll_ = 0;
    Vec3 authoredScale_{1};
    RandomSource random_{11};  // its own: a flash never shifts the fight's random draws
};

}  // namespace sortie
