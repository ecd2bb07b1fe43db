#include "mission/MissionSoldiers.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/kits/KitHooks.h"

namespace sortie::mission_soldiers {

namespace {

template <class I>
I* FindOn(GameObject& object) {
    for (const auto& c : object.Components())
        if (!c->IsDestroyRequested())
            if (I* i = dynamic_cast<I*>(c.get())) return i;
    return nullptr;
}

}  // namespace

int SetEverySoldierToDefaultState() {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return 0;
    // Collected first: a reset may start or stop routines, never objects.
    std::vector<Ref<Component>> soldiers;
    engine->ForEachObject([&](GameObject* object) {
        if (object->IsDestroyRequested() || !object->activeInHierarchy()) return;
        for (const auto& c : object->Components())
            if (!c->IsDestroyRequested() && dynamic_cast<MissionSoldier*>(c.get())) soldiers.emplace_back(c.get());
    });
    int n = 0;
    for (const Ref<Component>& ref : soldiers)
        if (Component* c = ref.get()) {
            dynamic_cast<MissionSoldier*>(c)->SetEnemytoDefualtState();
            ++n;
        }
    return n;
}

bool DeliverToBodyPart(const KitHit& hit) {
    GameObject* object = hit.object.get();
    if (!object || object->layer != kBodyPartLayer) return false;
    MissionBodyPart* part = FindOn<MissionBodyPart>(*object);
    if (!part) return false;
    part->ApplyDamage(hit.damage, hit.direction, hit.shooterPosition, hit.shooter.get(), !hit.explosion, hit.explosion);
    return true;
}

bool IsSoldier(GameObject& enemy) { return FindOn<MissionLivingEnemy>(enemy) != nullptr; }

bool IsLivingSoldier(GameObject& enemy) {
    MissionLivingEnemy* life = FindOn<MissionLivingEnemy>(enemy);
    return life && life->IsAlive();
}

}  // namespace sortie::mission_soldiers
