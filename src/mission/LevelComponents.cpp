/*
 * Independent level helpers that share no state, each doing its work in a single callback or, for
 * GObjTransformSeter, when its method is called.
 */
#include "mission/LevelComponents.h"

#include "mission/KitBridge.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/kits/tactical/TacticalAI.h"
#include "platform/physics/Collider.h"

namespace sortie {

SORTIE_REGISTER(SquadMemberSetter) {
    t.field("captain", &SquadMemberSetter::captain).field("squadMembers", &SquadMemberSetter::squadMembers);
}

SORTIE_REGISTER(DestroyThis) {
    t.field("DestoryTime", &DestroyThis::DestoryTime).method("DestroyThisObject", &DestroyThis::DestroyThisObject);
}

SORTIE_REGISTER(EdgeClimbTriggerActivate) {
    t.field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate);
}

SORTIE_REGISTER(GObjTransformSeter) {
    t.field("sourceObject", &GObjTransformSeter::sourceObject)
        .field("targetObject", &GObjTransformSeter::targetObject)
        .method("CallEventTransformSeter", &GObjTransformSeter::CallEventTransformSeter);
}

SORTIE_REGISTER(EnemiesActivator) {}

SORTIE_REGISTER(Level_Manager) {}

void SquadMemberSetter::OnCreated() { kit_bridge::SetSquad(captain, squadMembers); }

// The delayed call goes by name, so this string has to stay the same as the one registered for the
// method above.
void DestroyThis::OnFirstFrame() { Invoke("DestroyThisObject", DestoryTime); }

void DestroyThis::DestroyThisObject() { Destroy(&gameObject()); }

// Whichever collider enters is accepted, without a check that it is the player. The trigger is
// only ever switched on here, so further entries change nothing.
void EdgeClimbTriggerActivate::OnTriggerEnter(Collider& /*other*/) {
    if (triggerToActivate) triggerToActivate->SetEnabled(true);
}

// Pairs direct children by their order, not by name, so both parents must list them in the same
// sequence.
void GObjTransformSeter::CallEventTransformSeter() {
    if (!sourceObject || !targetObject) return;
    const std::vector<Transform*>& sources = sourceObject->transform().children();
    const std::vector<Transform*>& targets = targetObject->transform().children();
    // Compared before anything moves, because the loop indexes targets by the source count: 3
    // sources and 2 targets would read past the end.
    if (sources.size() != targets.size()) {
        LogError("Source count is not matched with target count");
        return;
    }
    for (size_t i = 0; i < sources.size(); ++i)
        targets[i]->SetPositionAndRotation(sources[i]->position(), sources[i]->rotation());
    Log("Finish");
    // With both references cleared, another call returns at the first check until they are set
    // again.
    sourceObject.Reset();
    targetObject.Reset();
}

}  // namespace sortie
