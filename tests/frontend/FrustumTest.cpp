/*
 * Builds a view volume from a perspective camera and asks it about spheres on both sides of its
 * planes. A sphere that reaches in at all has to count as showing.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "frontend/Frustum.h"

using namespace sortie;
using sortie::frontend::Frustum;

TEST(Frustum, PassesOverOnlyShapesWhollyOutOfView) {
    // At the origin looking down -z, 60 degrees up and down, 16:9, from 0.1 m to 100 m.
    const Mat4 viewProjection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f) *
                                glm::lookAt(Vec3(0), Vec3(0, 0, -1), Vec3(0, 1, 0));
    const Frustum view(viewProjection);
    struct Case {
        const char* what;
        Vec3 center;
        float radius;
        bool mayShow;
    };
    // The left plane leans about 45.7 degrees, so sideways distance shrinks by about 0.7: x = -11
    // is 0.74 * 0.7 = 0.5 m outside, within the radius of 1, and x = -12 is 1.2 m outside.
    const Case cases[] = {
        {"straight ahead", {0, 0, -10}, 1, true},
        {"behind the camera", {0, 0, 10}, 1, false},
        {"behind but reaching past the eye", {0, 0, 0.5f}, 1, true},
        {"far to the left", {-40, 0, -10}, 1, false},
        {"just over the left edge (x = -10.26 there), still reaching in", {-11, 0, -10}, 1, true},
        {"a little further left, no longer reaching in", {-12, 0, -10}, 1, false},
        {"above the top", {0, 20, -10}, 1, false},
        {"beyond the far plane", {0, 0, -150}, 10, false},
        {"across the far plane", {0, 0, -105}, 10, true},
    };
    for (const Case& c : cases) EXPECT_EQ(view.MayShow(c.center, c.radius), c.mayShow) << c.what;
}
