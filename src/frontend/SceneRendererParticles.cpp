#include "frontend/SceneRenderer.h"

namespace sortie::frontend {

// The particle pass. Called once per camera after the world and its
// see-through shapes are drawn, with the depth buffer still holding the
// world (test against it, write nothing to it) and blending off; bind your
// own program and vertex array, and leave blending off and the depth mask on.
void SceneRenderer::DrawParticles(const Camera&, const RenderWorld&) {}

}  // namespace sortie::frontend
