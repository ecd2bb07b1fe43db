/*
 * Changes a small tree of transforms step by step and compares the leaf's world placement with one
 * worked out from scratch. Multiplied and Rotated walk up the parents on each call and keep
 * nothing, so they serve as the reference. The steps share one tree and run in order, each
 * starting from what the earlier ones left.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Engine.h"

using namespace sortie;

namespace {

// The world placement multiplied out from the parents, the way it is
// defined; a kept placement must be this, to the last bit.
Mat4 Multiplied(const Transform& t) {
    Mat4 m = t.LocalMatrix();
    // Parents go on the left, so c under b under a gives a * (b * c). The grouping matters as well
    // as the order: float products round differently when grouped otherwise, and the test compares
    // exactly.
    for (const Transform* p = t.parent(); p; p = p->parent()) m = p->LocalMatrix() * m;
    return m;
}
Quat Rotated(const Transform& t) {
    Quat q = t.localRotation();
    for (const Transform* p = t.parent(); p; p = p->parent()) q = p->localRotation() * q;
    // Normalized once, after the whole product; doing it at each level could change the last bits.
    return glm::normalize(q);
}

}  // namespace

TEST(Transform, AKeptWorldPlacementFollowsEveryChangeAboveIt) {
    Engine engine;
    GameObject* a = engine.New("a");
    GameObject* b = engine.New("b", a);
    GameObject* c = engine.New("c", b);
    GameObject* other = engine.New("other");
    other->transform().SetPosition({5, 0, -3});
    other->transform().SetEulerAngles({0, 90, 0});
    b->transform().SetLocalPosition({1, 2, 3});
    c->transform().SetLocalPosition({0.5f, 0, 1});
    Transform& leaf = c->transform();
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The leaf hangs under b. While b is under other, moving a must change nothing, which catches
    // a link to the old parent that was not cut.
    const Step steps[] = {
        {"nothing yet", [] {}},
        {"the root moves", [&] { a->transform().SetPosition({3, 1, 0}); }},
        {"the root turns", [&] { a->transform().SetEulerAngles({10, 40, 0}); }},
        {"the middle scales", [&] { b->transform().SetLocalScale({2, 1, 2}); }},
        {"the leaf itself moves", [&] { leaf.SetLocalPosition({0, 1, 0}); }},
        {"the middle goes under another parent", [&] { b->transform().SetParent(&other->transform(), false); }},
        {"the new parent moves", [&] { other->transform().SetPosition({-4, 2, 8}); }},
        {"the old root moves (no longer above)", [&] { a->transform().SetPosition({100, 0, 0}); }},
        {"the middle comes back keeping its place", [&] { b->transform().SetParent(&a->transform()); }},
        {"the middle becomes a root", [&] { b->transform().SetParent(nullptr); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Asked before and after the change, so a stale answer would show.
        (void)leaf.position();
        (void)leaf.rotation();
        s.change();
        EXPECT_EQ(leaf.LocalToWorld(), Multiplied(leaf));
        // The leaf's local position goes through the parent's matrix as a point, with w = 1 so
        // that the parent's translation counts. A root has no parent matrix, and its local
        // position is already its world position.
        EXPECT_EQ(leaf.position(), leaf.parent() ? Vec3(Multiplied(*leaf.parent()) * Vec4(leaf.localPosition(), 1))
                                                 : leaf.localPosition());
        EXPECT_EQ(leaf.rotation(), Rotated(leaf));
    }
}
