#pragma once
// Small helpers placed in level content.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace sortie {

class BoxCollider;
class GameObject;
class TacticalSquadLeader;
class TacticalFollower;

// Gives a tactical squad leader its squad when the level is created.
class SquadMemberSetter : public Component {
    SORTIE_TYPE(SquadMemberSetter)
public:
    Ref<TacticalSquadLeader> captain;
    std::vector<Ref<TacticalFollower>> squadMembers;

    void OnCreated() override;
};

// Removes its object a while after it first runs (spent effects, corpses).
class DestroyThis : public Component {
    SORTIE_TYPE(DestroyThis)
public:
    float DestoryTime = 5;  // seconds of game time

    void OnFirstFrame() override;
    void DestroyThisObject();
};

// Arms a further trigger once anything passes through this one (the edge
// to climb only counts after the player has reached its foot).
class EdgeClimbTriggerActivate : public Component {
    SORTIE_TYPE(EdgeClimbTriggerActivate)
public:
    Ref<BoxCollider> triggerToActivate;

    void OnTriggerEnter(Collider& other) override;
};

// A level-authoring tool: lines up the children of targetObject with those
// of sourceObject, child by child.
class GObjTransformSeter : public Component {
    SORTIE_TYPE(GObjTransformSeter)
public:
    Ref<GameObject> sourceObject;
    Ref<GameObject> targetObject;

    void CallEventTransformSeter();
};

// Markers that older level content carries; they do nothing.
class EnemiesActivator : public Component {
    SORTIE_TYPE(EnemiesActivator)
};

class Level_Manager : public Component {
    SORTIE_TYPE(Level_Manager)
};

}  // namespace sortie
