#pragma once
// The picture of one weapon in the weapon store's carousel: the weapon's
// own model, rendered by the game's renderer (`sortie make-weapon-pictures`
// writes the pictures), shown on the carousel object named like the weapon.
// The object's image is authored with the weapon's drawn picture; when the
// model picture is missing that one stays, with one warning naming what is
// missing. The store's logic never looks at either picture.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class StoreWeaponPicture : public Component {
    SORTIE_TYPE(StoreWeaponPicture)
public:
    // The Sprite asset of the model picture ("ui/store/RifleMP5").
    std::string modelPicture;

    // True once the image shows the model picture.
    bool showsModel() const { return showsModel_; }

    void OnCreated() override;

private:
    bool showsModel_ = false;
};

}  // namespace sortie
