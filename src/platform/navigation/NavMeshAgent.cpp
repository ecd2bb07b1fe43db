/*
 * Connects an agent component to the NavigationWorld, which plans and moves. The world pointer is
 * set on enabling and cleared on disabling, so calls that need it test it first and fall back to a
 * plain answer such as no path, zero velocity or an infinite distance. Path details come either
 * straight from the agent's state or through the world.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/navigation/AgentState.h"
#include "platform/navigation/NavigationWorld.h"

namespace sortie {

SORTIE_REGISTER(NavMeshAgent) {
    t.field("speed", &NavMeshAgent::speed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("autoBraking", &NavMeshAgent::autoBraking)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .method("Stop", &NavMeshAgent::Stop)
        .method("Resume", &NavMeshAgent::Resume)
        .method("ResetPath", &NavMeshAgent::ResetPath);
}

// The header just forward-declares AgentState, so construction and destruction both sit here,
// where the type is complete and unique_ptr can delete it.
NavMeshAgent::NavMeshAgent() : state_(std::make_unique<nav::AgentState>()) {}
NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::OnEnabled() {
    world_ = &Engine::Current().Service<NavigationWorld>();
    world_->AddAgent(this);
}

// The check covers an agent that was not enabled; clearing the pointer afterwards switches the
// queries to their fallback answers.
void NavMeshAgent::OnDisabled() {
    if (world_) world_->RemoveAgent(this);
    world_ = nullptr;
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    if (!world_) {
        LogWarning("NavMeshAgent on \"" + gameObject().name + "\" is switched off; its destination is ignored");
        return false;
    }
    return world_->SetAgentDestination(*this, target);
}

// Reads the end of the corridor instead of state_->destination, so the answer is where the path
// leads and not the point that was asked for.
Vec3 NavMeshAgent::destination() const {
    if (!world_ || !state_->hasPath) return transform().position();
    return nav::FromFloats(state_->corridor.getTarget());
}

float NavMeshAgent::remainingDistance() const {
    if (!world_) return std::numeric_limits<float>::infinity();
    return world_->AgentRemainingDistance(*this);
}

// False while switched off, which agrees with remainingDistance() being infinite for a finite
// distance.
bool NavMeshAgent::RemainingDistanceAtMost(float distance) const {
    if (!world_) return false;
    return world_->AgentRemainingDistanceAtMost(*this, distance);
}

bool NavMeshAgent::pathPending() const { return false; }

NavMeshPathStatus NavMeshAgent::pathStatus() const {
    return world_ && state_->hasPath ? state_->status : NavMeshPathStatus::PathInvalid;
}

bool NavMeshAgent::hasPath() const { return world_ && state_->hasPath; }

NavMeshPath NavMeshAgent::path() const { return world_ ? world_->AgentPath(*this) : NavMeshPath{}; }

Vec3 NavMeshAgent::velocity() const { return world_ ? world_->AgentVelocity(*this) : Vec3(0); }

bool NavMeshAgent::Warp(Vec3 position) {
    if (!world_) {
        LogWarning("NavMeshAgent on \"" + gameObject().name + "\" is switched off and cannot be warped");
        return false;
    }
    return world_->WarpAgent(*this, position);
}

void NavMeshAgent::ResetPath() {
    if (world_) world_->ResetAgentPath(*this);
}

bool NavMeshAgent::isOnNavMesh() const { return world_ && world_->AgentOnMesh(*this); }
bool NavMeshAgent::isFar() const { return world_ && state_ && state_->far; }

}  // namespace sortie
