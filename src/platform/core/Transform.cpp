/*
 * Works out where an object stands in the world by combining its local placement with that of each
 * ancestor, and keeps the parent and child lists consistent. Setters turn world values into local
 * ones and raise the object's version; nothing is pushed down to descendants. Instead, readers
 * compare a sum of versions along the parent chain, plus a global hierarchy epoch, with the pair
 * saved beside the cached matrix or rotation, and recompute when either differs.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace sortie {

Mat4 Transform::LocalMatrix() const {
    Mat4 m = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

const Mat4& Transform::CachedLocalToWorld() const {
    const uint64_t key = WorldVersion();
    // Both tests are needed: versions only grow, so the sum catches any change along a fixed
    // chain, but a new chain can give an old sum. Own version 2 under a parent at 3 makes 5, and
    // so does a different parent at 3; only the epoch tells them apart.
    if (key == matrixKey_ && hierarchyEpoch_ == matrixEpoch_) return worldMatrix_;
    Mat4 m = LocalMatrix();
    for (const Transform* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
    worldMatrix_ = m;
    matrixKey_ = key;
    matrixEpoch_ = hierarchyEpoch_;
    return worldMatrix_;
}

Mat4 Transform::LocalToWorld() const { return CachedLocalToWorld(); }

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    // The parent's matrix is enough, since an object's own rotation and scale do not move its
    // origin.
    return Vec3(parent_->CachedLocalToWorld() * Vec4(localPosition_, 1));
}

Quat Transform::rotation() const {
    if (!parent_) return glm::normalize(localRotation_);
    const uint64_t key = WorldVersion();
    if (key == rotationKey_ && hierarchyEpoch_ == rotationEpoch_) return worldRotation_;
    Quat q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    worldRotation_ = glm::normalize(q);
    rotationKey_ = key;
    rotationEpoch_ = hierarchyEpoch_;
    return worldRotation_;
}

// Multiplies the scales axis by axis and ignores rotations between the levels, so it can differ
// from the scale in the world matrix when a rotated child sits under an unevenly scaled parent.
Vec3 Transform::globalScale() const {
    Vec3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(Quat q) {
    // World rotation is parent * local, so the local one is inverse(parent) * world.
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    Touch();
}

void Transform::LookAt(Vec3 worldTarget, Vec3 worldUp) {
    Vec3 d = worldTarget - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(math::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* newParent, bool keepWorldPlacement) {
    if (newParent == parent_ || newParent == this) return;
    if (newParent && newParent->IsChildOf(this)) return;  // would make a cycle
    // The world placement must be read before parent_ changes, while the old chain still defines
    // it.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = globalScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    HierarchyChanged();
    if (parent_) parent_->children_.push_back(this);
    if (keepWorldPlacement) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent_ ? parent_->globalScale() : Vec3(1);
        // Divides out the new parent's scale: world 6 under a parent of 2 becomes local 3. Under a
        // parent scale near zero the world value is kept as the local one, which avoids dividing
        // by zero.
        auto safe = [](float a, float b) { return std::abs(b) > 1e-8f ? a / b : a; };
        localScale_ = Vec3(safe(worldScale.x, ps.x), safe(worldScale.y, ps.y), safe(worldScale.z, ps.z));
    }
    Touch();
    owner_.OnParentChanged();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Follows the first child that matches each name and never backtracks: with two children "A",
// "A/B" fails if only the second has a "B". An empty path gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->owner_.name == name) { next = c; break; }
        if (!next) return nullptr;
        t = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return t == this ? nullptr : const_cast<Transform*>(t);
}

Transform* Transform::FindDeep(std::string_view name) const {
    for (Transform* c : children_) {
        if (c->owner_.name == name) return c;
        if (Transform* t = c->FindDeep(name)) return t;
    }
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

const Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Counts an object as a child of itself, and gives false for a null ancestor.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    std::erase(v, this);
    // The index refers to the list without this object: in A, B, C, moving A to 1 gives B, A, C.
    // Too large an index puts it last.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
    ++siblingOrderEpoch_;
}

void Transform::WatchedChanged() {
    if (owner_.activeInHierarchy()) ++watchedChanges_;
}

uint64_t Transform::WorldVersion() const {
    uint64_t v = 0;
    for (const Transform* p = this; p; p = p->parent_) v += p->version_;
    return v;
}

}  // namespace sortie
