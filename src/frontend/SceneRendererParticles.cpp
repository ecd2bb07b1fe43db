#include "frontend/SceneRenderer.h"

#include "platform/render/RenderWorld.h"

namespace sortie::frontend {

// The particle pass. Called once per camera after the world and its
// see-through shapes are drawn, with the depth buffer still holding the
// world (test against it, write nothing to it) and blending off; bind your
// own program and vertex array, and leave blending off and the depth mask on.
// Only cameras that draw the world from a clear picture show particles: an
// overlay camera (the weapon's) would draw the near ones twice.
void SceneRenderer::DrawParticles(const Camera& camera, const RenderWorld& world) {
    Color clear;
    if (world.ClearColorFor(camera, clear)) particles_.Draw(camera);
}

}  // namespace sortie::frontend
