#pragma once
// Placement of a scene object in its parent's space, and the hierarchy.
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace sortie {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    // Local placement (relative to the parent).
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; Touch(); }
    void SetLocalRotation(Quat q) { localRotation_ = glm::normalize(q); Touch(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(math::Euler(degrees)); }
    void SetLocalScale(Vec3 s) {
        if (watched_ && s != localScale_) WatchedChanged();
        localScale_ = s;
        Touch();
    }

    // World placement.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
    Vec3 globalScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 degrees) { SetRotation(math::Euler(degrees)); }
    void SetPositionAndRotation(Vec3 p, Quat q) { SetPosition(p); SetRotation(q); }

    Vec3 forward() const { return rotation() * math::Forward(); }
    Vec3 up() const { return rotation() * math::Up(); }
    Vec3 right() const { return rotation() * math::Right(); }
    void SetForward(Vec3 f) { SetRotation(math::LookRotation(f, math::Up())); }

    Mat4 LocalMatrix() const;
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    Vec3 TransformPoint(Vec3 p) const { return Vec3(LocalToWorld() * Vec4(p, 1)); }
    Vec3 InverseTransformPoint(Vec3 p) const { return Vec3(WorldToLocal() * Vec4(p, 1)); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

    void Translate(Vec3 delta) { SetPosition(position() + delta); }  // in world space
    void Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * math::Euler(eulerDegrees)); }
    void LookAt(Vec3 worldTarget, Vec3 worldUp = math::Up());

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Keeping the world placement (the default) recomputes the local one.
    void SetParent(Transform* newParent, bool keepWorldPlacement = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view nameOrPath) const;
    // Depth-first search of every descendant by name.
    Transform* FindDeep(std::string_view name) const;
    Transform* root();
    const Transform* root() const;
    bool IsChildOf(const Transform* ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    // Counts every change to the local placement; services compare it to
    // tell whether an object was moved by game code.
    uint64_t Version() const { return version_; }
    // Sum of this and all ancestors' versions changes when the world pose may have.
    uint64_t WorldVersion() const;
    // Counts changes of parent anywhere; with WorldVersion it tells a cached
    // world placement is still the one the chain of parents gives.
    static uint64_t HierarchyEpoch() { return hierarchyEpoch_; }
    static void HierarchyChanged() { ++hierarchyEpoch_; }
    // Counts changes of sibling order anywhere (draw order of UI elements).
    static uint64_t SiblingOrderEpoch() { return siblingOrderEpoch_; }
    // A service that lays objects out by their local scale and activation
    // (the UI) marks the transforms it reads and compares one count of their
    // changes instead of every transform. A scale change of an object not
    // active in the hierarchy is not counted (nothing lays it out; its
    // activation is counted when it comes).
    void Watch() { watched_ = true; }
    static uint64_t WatchedChanges() { return watchedChanges_; }

private:
    friend class GameObject;
    friend class Engine;
    void Touch() { ++version_; }
    void WatchedChanged();
    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_ = math::Identity();
    Vec3 localScale_{1};
    uint64_t version_ = 0;
    bool watched_ = false;

    // The world matrix and rotation, computed the same way as without a
    // cache (so the numbers are the very same) and kept until this object
    // or an ancestor moves or the hierarchy changes.
    const Mat4& CachedLocalToWorld() const;
    bool WorldCacheCurrent(uint64_t& key) const;
    mutable Mat4 worldMatrix_{1};
    mutable Quat worldRotation_ = math::Identity();
    mutable uint64_t matrixKey_ = ~uint64_t(0), matrixEpoch_ = ~uint64_t(0);
    mutable uint64_t rotationKey_ = ~uint64_t(0), rotationEpoch_ = ~uint64_t(0);
    static inline uint64_t hierarchyEpoch_ = 0;
    static inline uint64_t siblingOrderEpoch_ = 0;
    static inline uint64_t watchedChanges_ = 0;
};

}  // namespace sortie
