/*
 * Moves a character capsule from the input and tells the game which tagged hostages it touches.
 * The frame callback latches a jump press and slides the eye; the physics step picks the stance,
 * then walks, then gathers contacts. That order lets speed and jumping follow the new stance, and
 * takes contacts where the move ended. `stance_`, `verticalSpeed_` and `touching_` carry over from
 * step to step. Disabling drops a waiting jump and ends the open contacts.
 */
#include "platform/kits/fps/KitWalker.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/kits/KitHooks.h"
#include "platform/kits/fps/KitInput.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace sortie {

SORTIE_REGISTER(KitWalker) {
    t.field("walkSpeed", &KitWalker::walkSpeed)
        .field("sprintSpeed", &KitWalker::sprintSpeed)
        .field("crouchSpeed", &KitWalker::crouchSpeed)
        .field("proneSpeed", &KitWalker::proneSpeed)
        .field("jumpSpeed", &KitWalker::jumpSpeed)
        .field("standHeight", &KitWalker::standHeight)
        .field("crouchHeight", &KitWalker::crouchHeight)
        .field("proneHeight", &KitWalker::proneHeight)
        .field("eyeBelowTop", &KitWalker::eyeBelowTop)
        .field("stanceSpeed", &KitWalker::stanceSpeed)
        .field("contactMargin", &KitWalker::contactMargin)
        .field("mover", &KitWalker::mover)
        .field("input", &KitWalker::input)
        .field("eye", &KitWalker::eye);
}

namespace {
// The hostage a collider belongs to: its object or the nearest ancestor tagged "Hostage".
GameObject* HostageOf(Collider& c) {
    for (Transform* t = &c.transform(); t; t = t->parent())
        if (t->gameObject().HasTag("Hostage")) return &t->gameObject();
    return nullptr;
}
}  // namespace

void KitWalker::OnCreated() {
    FindParts();
    if (mover) {
        mover->height = standHeight;
        // Half the height as centre keeps the capsule's foot at the object's origin: 1.8 tall
        // gives a centre at 0.9. ChangeStance keeps the same rule.
        mover->center = {0, standHeight / 2, 0};
    }
}

void KitWalker::FindParts() {
    if (!mover) mover = gameObject().Find<CharacterMover>();
    if (!input) input = gameObject().Find<KitInput>();
    if (!eye)
        if (Camera* c = gameObject().FindInChildren<Camera>(true)) eye = &c->gameObject();
}

bool KitWalker::grounded() const { return mover && mover->isGrounded(); }

void KitWalker::OnFrame() {
    // Presses last one frame; physics steps may not fall in that frame.
    if (input && input->jumpPress) jumpRequested_ = true;
    FollowWithEye(Time::deltaTime());
}

void KitWalker::OnPhysicsStep() {
    FindParts();
    if (!mover || !mover->IsLive()) return;
    const float dt = Time::deltaTime();
    ChangeStance();
    Walk(dt);
    ReportHostageContacts();
}

void KitWalker::OnDisabled() {
    jumpRequested_ = false;
    EndHostageContacts();
}

// ------------------------------------------------------------ stance

KitStance KitWalker::WantedStance() const {
    if (!input) return KitStance::Standing;
    if (input->proneHold) return KitStance::Prone;
    if (input->crouchHold) return KitStance::Crouching;
    return KitStance::Standing;
}

float KitWalker::HeightOf(KitStance s) const {
    switch (s) {
        case KitStance::Crouching: return crouchHeight;
        case KitStance::Prone: return proneHeight;
        default: return standHeight;
    }
}

// When the room check fails, `stance_` stays as it was, so the wish is tried again on the next
// step and the player rises once there is space.
void KitWalker::ChangeStance() {
    KitStance wanted = WantedStance();
    if (wanted == stance_) return;
    const float height = HeightOf(wanted);
    // Getting up needs room above; stay low under a ceiling.
    if (height > mover->height && !mover->CanResizeTo(height)) return;
    stance_ = wanted;
    mover->height = height;
    mover->center = {0, height / 2, 0};
}

void KitWalker::FollowWithEye(float dt) {
    if (!eye || !mover) return;
    Transform& e = eye->transform();
    Vec3 p = e.localPosition();
    // With the default sizes the eye goes from 1.65 standing to 1.05 crouching; at 4 metres per
    // second that takes 0.15 seconds, though the capsule itself shrinks at once.
    const float target = mover->height - eyeBelowTop;
    if (p.y == target) return;
    p.y = math::MoveTowards(p.y, target, stanceSpeed * dt);
    e.SetLocalPosition(p);
}

// ------------------------------------------------------------ walking

void KitWalker::Walk(float dt) {
    Vec2 move{0};
    bool sprint = false;
    if (input) {
        move = {input->moveX, input->moveY};
        sprint = input->sprintHold;
    }
    // Only longer input is cut: (1, 1) becomes about (0.71, 0.71), so diagonals are no faster,
    // while a half-pushed stick keeps its half speed.
    if (glm::length(move) > 1) move = glm::normalize(move);

    const Transform& body = transform();
    Vec3 ahead = body.forward();
    ahead.y = 0;
    ahead = math::Normalized(ahead);
    const Vec3 right{ahead.z, 0, -ahead.x};  // +X when facing +Z
    float speed = walkSpeed;
    if (stance_ == KitStance::Crouching) speed = crouchSpeed;
    else if (stance_ == KitStance::Prone) speed = proneSpeed;
    else if (sprint) speed = sprintSpeed;
    const Vec3 horizontal = (ahead * move.y + right * move.x) * speed;

    const bool onGround = mover->isGrounded();
    // Without this reset gravity would pile up while standing, and stepping off an edge would
    // start with a huge fall speed.
    if (onGround && verticalSpeed_ < 0) verticalSpeed_ = -1;  // keeps it pressed to slopes and steps down
    if (jumpRequested_ && onGround && stance_ == KitStance::Standing) verticalSpeed_ = jumpSpeed;
    // Cleared whether or not it led to a jump, so a press in mid-air or while crouched does not
    // fire later.
    jumpRequested_ = false;
    verticalSpeed_ += Physics::gravity().y * dt;

    const int flags = mover->Move((horizontal + Vec3(0, verticalSpeed_, 0)) * dt);
    // Hitting a ceiling ends the rise at once; otherwise the player would hang there until gravity
    // had used up the speed.
    if ((flags & kCollisionAbove) && verticalSpeed_ > 0) verticalSpeed_ = 0;
    if ((flags & kCollisionBelow) && verticalSpeed_ < 0) verticalSpeed_ = -1;
}

// ------------------------------------------------------------ hostages

void KitWalker::ReportHostageContacts() {
    // Spheres down the capsule, each a little wider than it.
    const float r = mover->radius + contactMargin;
    const Vec3 base = transform().position() + mover->center;
    // Distance from the capsule's middle to the centre of either end cap; zero when the capsule is
    // no taller than its two caps, which puts all three spheres in one place.
    const float half = std::max(0.0f, mover->height / 2 - mover->radius);
    // The lists are kept between steps: a step with nothing new to touch asks the heap for nothing.
    std::vector<Ref<GameObject>>& now = touchingNow_;
    now.clear();
    for (float dy : {-half, 0.0f, half}) {
        Physics::World().OverlapSphere(base + Vec3(0, dy, 0), r, overlaps_, kAllLayers, QueryTriggers::Include);
        for (Collider* c : overlaps_) {
            if (c->transform().IsChildOf(&transform())) continue;
            GameObject* h = HostageOf(*c);
            // A hostage may have several colliders or meet more than one sphere, but is listed
            // once.
            if (h && std::find(now.begin(), now.end(), Ref<GameObject>(h)) == now.end()) now.push_back(h);
        }
    }
    if (now.empty() && touching_.empty()) return;
    std::vector<Ref<GameObject>>& before = touchingBefore_;
    // If A was touched before and only B is now, A gets false and B gets true; a hostage in both
    // lists just gets true again.
    before.swap(touching_);
    touching_ = now;
    KitHooks& hooks = KitHooksInstalled();
    for (const Ref<GameObject>& h : before)
        if (h && std::find(now.begin(), now.end(), h) == now.end()) hooks.HostageContact(*h, false);
    for (const Ref<GameObject>& h : now)
        if (h) hooks.HostageContact(*h, true);
}

void KitWalker::EndHostageContacts() {
    // The list is emptied before the hooks run, so a hook that asks for the touched hostages
    // already sees none.
    std::vector<Ref<GameObject>> before = std::move(touching_);
    touching_.clear();
    for (const Ref<GameObject>& h : before)
        if (h) KitHooksInstalled().HostageContact(*h, false);
}

}  // namespace sortie
