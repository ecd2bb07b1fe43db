/*
 * Answers mesh questions for code without an agent by passing each one to the NavigationWorld
 * service of the current engine, so nothing is stored here.
 */
#include "platform/navigation/NavMesh.h"

#include "platform/core/Engine.h"
#include "platform/navigation/NavigationWorld.h"

namespace sortie {

// An empty path or a single corner gives zero, since the loop starts at the second corner.
float NavMeshPath::Length() const {
    float sum = 0;
    for (size_t i = 1; i < corners.size(); ++i) sum += glm::length(corners[i] - corners[i - 1]);
    return sum;
}

std::optional<Vec3> NavMesh::SamplePosition(Vec3 source, float maxDistance) {
    return Engine::Current().Service<NavigationWorld>().SamplePosition(source, maxDistance);
}

bool NavMesh::CalculatePath(Vec3 from, Vec3 to, NavMeshPath& path) {
    return Engine::Current().Service<NavigationWorld>().CalculatePath(from, to, path);
}

NavMeshHit NavMesh::Raycast(Vec3 from, Vec3 to) {
    return Engine::Current().Service<NavigationWorld>().Raycast(from, to);
}

}  // namespace sortie
