#pragma once
// What a rocket soldier needs of its launcher: one shot. The launcher of the
// rocket weapon system implements it; until a soldier is given one, its
// controller fires its own bullet from the muzzle instead, so a rocket
// soldier is never unarmed.
namespace sortie {

class EnemyRocketLauncher {
public:
    virtual ~EnemyRocketLauncher() = default;
    virtual void Shoot() = 0;
};

}  // namespace sortie
