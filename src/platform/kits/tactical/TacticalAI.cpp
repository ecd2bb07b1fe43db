/*
 * Runs agents that scan for targets, chase and shoot, and squads that keep a wedge behind their
 * leader. Each agent frame first obeys the controller, then checks the current target, scans when
 * due, and finally either walks closer or turns and fires. Agent and follower can share one
 * NavMeshAgent: while the follower is following, the agent leaves the path alone. Agents enter a
 * session-wide list on creation, through which the controller reaches them.
 */
#include "platform/kits/tactical/TacticalAI.h"

#include <algorithm>
#include <limits>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/SessionStatic.h"
#include "platform/core/Time.h"
#include "platform/kits/pool/ObjectPool.h"
#include "platform/kits/tactical/KitTargeting.h"
#include "platform/kits/tactical/TacticalBullet.h"
#include "platform/navigation/NavMeshAgent.h"

namespace sortie {

SORTIE_REGISTER(TacticalAIController) {
    t.method("DropAllTargets", &TacticalAIController::DropAllTargets)
        .method("AllowTargets", &TacticalAIController::AllowTargets);
}

SORTIE_REGISTER(TacticalAgent) {
    t.field("targetTags", &TacticalAgent::targetTags)
        .field("sightRange", &TacticalAgent::sightRange)
        .field("attackRange", &TacticalAgent::attackRange)
        .field("fireRate", &TacticalAgent::fireRate)
        .field("inaccuracy", &TacticalAgent::inaccuracy)
        .field("bulletDamage", &TacticalAgent::bulletDamage)
        .field("homingBullets", &TacticalAgent::homingBullets)
        .field("bulletTemplate", &TacticalAgent::bulletTemplate)
        .field("bulletPoolName", &TacticalAgent::bulletPoolName)
        .field("eyeHeight", &TacticalAgent::eyeHeight)
        .field("turnSpeed", &TacticalAgent::turnSpeed)
        .field("scanInterval", &TacticalAgent::scanInterval)
        .field("repathInterval", &TacticalAgent::repathInterval)
        .field("chaseTarget", &TacticalAgent::chaseTarget)
        .field("sightMask", &TacticalAgent::sightMask)
        .field("muzzle", &TacticalAgent::muzzle)
        .field("fireSound", &TacticalAgent::fireSound)
        .field("agent", &TacticalAgent::agent)
        .method("DropTarget", &TacticalAgent::DropTarget);
}

SORTIE_REGISTER(TacticalAgentHealth) { t.base<KitCharacterHealth>(); }

SORTIE_REGISTER(TacticalSquadLeader) {
    t.field("squadMembers", &TacticalSquadLeader::squadMembers).field("spacing", &TacticalSquadLeader::spacing);
}

SORTIE_REGISTER(TacticalFollower) {
    t.field("leader", &TacticalFollower::leader)
        .field("formationOffset", &TacticalFollower::formationOffset)
        .field("repathInterval", &TacticalFollower::repathInterval)
        .field("slotTolerance", &TacticalFollower::slotTolerance)
        .field("agent", &TacticalFollower::agent);
}

namespace kt = kit_targeting;

namespace {
SessionStatic<std::vector<Ref<TacticalAgent>>> g_agents{{}};

// Only the turn about the vertical of a rotation.
Quat Heading(const Transform& t) {
    // Flattening the forward axis keeps a leader's tilt from lifting or sinking the formation. A
    // forward axis pointing straight up or down has no heading and gives the identity.
    Vec3 f = t.forward();
    f.y = 0;
    return glm::length(f) < 1e-4f ? math::Identity() : math::LookRotation(math::Normalized(f));
}
}  // namespace

// ------------------------------------------------------------ controller

std::vector<TacticalAgent*> TacticalAIController::Agents() {
    // Entries whose agent is gone are purged first, so the returned pointers are non-null. They
    // are plain pointers, meant for use at once and not for keeping.
    std::erase_if(g_agents.get(), [](const Ref<TacticalAgent>& r) { return !r; });
    std::vector<TacticalAgent*> out;
    for (const Ref<TacticalAgent>& r : g_agents.get()) out.push_back(r.get());
    return out;
}

void TacticalAIController::DropAllTargets() {
    // The flag stays down after the loop, so an agent given a target later through SetTarget drops
    // it on its next frame.
    targetsAllowed_ = false;
    for (TacticalAgent* a : Agents()) a->DropTarget();
}

void TacticalAIController::AllowTargets() { targetsAllowed_ = true; }

// ------------------------------------------------------------ agent

void TacticalAgent::OnCreated() {
    // Listed from creation and not from enabling, so disabled agents can be reached too.
    g_agents->emplace_back(this);
    if (!agent) agent = gameObject().Find<NavMeshAgent>();
}

void TacticalAgent::OnDestroyed() {
    std::erase_if(g_agents.get(), [&](const Ref<TacticalAgent>& r) { return !r || r.get() == this; });
}

void TacticalAgent::OnDisabled() { DropTarget(); }

void TacticalAgent::SetTarget(GameObject* newTarget) { target_ = newTarget; }

void TacticalAgent::DropTarget() {
    target_.Reset();
    // In formation the path belongs to the follower, and resetting it here would halt the walk to
    // its slot.
    if (NavMeshAgent* legs = agent.get(); legs && legs->IsLive() && !InFormation()) legs->ResetPath();
}

bool TacticalAgent::InFormation() const {
    const TacticalFollower* f = gameObject().Find<TacticalFollower>();
    return f && f->following();
}

Vec3 TacticalAgent::EyePosition() const {
    if (GameObject* m = muzzle.get()) return m->transform().position();
    return transform().position() + math::Up() * eyeHeight;
}

// Tests activity, death and range but not sight, so a target that steps behind a wall is kept and
// can be chased.
bool TacticalAgent::StillValid(const GameObject& t) const {
    return t.activeInHierarchy() && !kt::IsDead(t) &&
           math::Distance(t.transform().position(), transform().position()) <= sightRange;
}

void TacticalAgent::LookForTarget() {
    nextScanTime_ = Time::time() + scanInterval;
    const Vec3 eye = EyePosition();
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const std::string& tag : targetTags)
        for (GameObject* candidate : Engine::Current().FindAllWithTag(tag)) {
            if (!StillValid(*candidate)) continue;
            const float d = math::Distance(eye, kt::AimPointOf(*candidate));
            // The distance test comes before the sight ray, so candidates no nearer than the best
            // so far cost no ray. On a tie the earlier one stays.
            if (d >= bestDistance) continue;
            if (!kt::CanSee(eye, gameObject(), *candidate, sightRange, static_cast<LayerMask>(sightMask))) continue;
            best = candidate;
            bestDistance = d;
        }
    // A scan that finds nobody leaves the current target in place; OnFrame drops it when it stops
    // being valid.
    if (best) target_ = best;
}

void TacticalAgent::OnFrame() {
    // (The registered controller only: agents do not search the scene every frame.)
    const TacticalAIController* brain = TacticalAIController::Instance();
    if (brain && !brain->targetsAllowed()) {
        if (target_) DropTarget();
        return;
    }
    if (GameObject* t = target_.get(); t && !StillValid(*t)) DropTarget();
    if (Time::time() >= nextScanTime_) LookForTarget();
    GameObject* t = target_.get();
    if (!t) return;

    // Sight and distance are both measured from the muzzle or eye, the point bullets start from.
    // With the default ranges, a target 30 m away is chased but not shot at until it is within 25
    // m and visible.
    const Vec3 eye = EyePosition();
    const Vec3 aim = kt::AimPointOf(*t);
    const bool inReach = math::Distance(eye, aim) <= attackRange &&
                         kt::CanSee(eye, gameObject(), *t, attackRange, static_cast<LayerMask>(sightMask));
    NavMeshAgent* legs = agent.get();
    const bool mayWalk = chaseTarget && legs && legs->IsLive() && !InFormation();
    if (!inReach) {
        if (mayWalk && Time::time() >= nextPathTime_) {
            nextPathTime_ = Time::time() + repathInterval;
            // Undoes the stop set while shooting; otherwise the new destination would be given to
            // legs still told to stand.
            legs->SetStopped(false);
            legs->SetDestination(t->transform().position());
        }
        return;
    }
    if (mayWalk) legs->SetStopped(true);
    const float off = kt::TurnTowards(transform(), aim, turnSpeed * Time::deltaTime());
    // The body need only face within 20 degrees, because the shot is aimed from the eye to the aim
    // point and not along the body. The small time allowance keeps rounding from delaying a due
    // shot by a frame.
    if (off <= 20 && Time::time() + 1e-4 >= nextShotTime_) FireBullet();
}

GameObject* TacticalAgent::FireBullet() {
    const Vec3 eye = EyePosition();
    GameObject* t = target_.get();
    // Without a target the bullet goes straight ahead, so this can also be called directly; range,
    // sight and fire rate are not checked here.
    const Vec3 toward = t ? kt::AimPointOf(*t) - eye : transform().forward();
    const Vec3 direction = kt::Scatter(toward, inaccuracy);
    // A rate of 3 sets the next shot a third of a second ahead, and a rate of 0 or less sets no
    // wait at all. The time is set before the bullet is made, so a failed attempt waits as well.
    nextShotTime_ = Time::time() + (fireRate > 0 ? 1.0 / fireRate : 0.0);
    GameObject* bullet = MakeBullet(eye, math::LookRotation(direction));
    if (!bullet) return nullptr;
    ++shotsFired_;
    if (TacticalBullet* b = bullet->Find<TacticalBullet>()) {
        // These must follow the taking of the bullet, since enabling it clears its target and
        // shooter. The root is passed so that colliders anywhere in the shooter's hierarchy are
        // ignored.
        b->SetDamage(bulletDamage);
        b->SetShooter(&gameObject().root());
        b->SetTarget(homingBullets ? t : nullptr);
    }
    if (fireSound)
        if (AudioSource* s = gameObject().Find<AudioSource>()) s->PlayOnce(fireSound);
    return bullet;
}

GameObject* TacticalAgent::MakeBullet(Vec3 at, Quat aim) {
    // A registered pool name settles the matter: whatever Take returns is the result, and the
    // template is used only without such a pool.
    if (!bulletPoolName.empty())
        if (ObjectPool* pool = ObjectPool::Instance(); pool && pool->IsRegistered(bulletPoolName))
            return pool->Take(bulletPoolName, at, aim);
    if (bulletTemplate) return Engine::Current().Spawn(bulletTemplate, at, aim);
    return nullptr;
}

void TacticalAgentHealth::StopActing() {
    GameObject& o = gameObject();
    if (TacticalAgent* a = o.Find<TacticalAgent>()) a->SetEnabled(false);
    if (TacticalFollower* f = o.Find<TacticalFollower>()) f->SetEnabled(false);
    // A fallen leader's followers go their own way.
    if (TacticalSquadLeader* l = o.Find<TacticalSquadLeader>()) l->SetEnabled(false);
}

// ------------------------------------------------------------ squads

void TacticalSquadLeader::OnCreated() { SetSquad(squadMembers); }

void TacticalSquadLeader::SetSquad(const std::vector<Ref<TacticalFollower>>& members) {
    // The old list is copied before the assignment because OnCreated passes squadMembers itself,
    // making `members` the same vector.
    const std::vector<Ref<TacticalFollower>> previous = squadMembers;
    squadMembers = members;
    for (const Ref<TacticalFollower>& old : previous) {
        TacticalFollower* f = old.get();
        // A follower that has since joined another leader is left alone.
        if (!f || f->leader.get() != this) continue;
        const bool kept = std::any_of(members.begin(), members.end(), [&](const auto& m) { return m.get() == f; });
        if (!kept) f->Follow(nullptr, Vec3(0));
    }
    // Empty entries use up no slot, so the wedge has no gaps for them. A follower listed twice
    // ends up with its later slot.
    int slot = 0;
    for (const Ref<TacticalFollower>& m : squadMembers)
        if (TacticalFollower* f = m.get()) f->Follow(this, SlotOffset(slot++));
}

Vec3 TacticalSquadLeader::SlotOffset(int index) const {
    // Two slots share each rank. With a spacing of 2.5, index 0 gives (-2.5, 0, -2.5), index 1
    // gives (2.5, 0, -2.5) and index 2 gives (-5, 0, -5).
    const int rank = index / 2 + 1;
    const float side = index % 2 == 0 ? -1.0f : 1.0f;
    return Vec3(side * spacing * rank, 0, -spacing * rank);
}

void TacticalFollower::Follow(TacticalSquadLeader* squadLeader, Vec3 offset) {
    leader = squadLeader;
    formationOffset = offset;
    // Clearing the time and placing the last destination absurdly far away makes the next frame
    // ask for a path at once, whatever the tolerance.
    nextPathTime_ = 0;
    lastDestination_ = Vec3(1e9f);
}

bool TacticalFollower::following() const {
    const TacticalSquadLeader* l = leader.get();
    return l && l->IsLive() && enabled();
}

Vec3 TacticalFollower::SlotPosition() const {
    const TacticalSquadLeader* l = leader.get();
    if (!l) return transform().position();
    const Transform& lt = l->transform();
    // A leader at (10, 0, 0) facing +X puts the offset (-2.5, 0, -2.5) at (7.5, 0, 2.5).
    return lt.position() + Heading(lt) * formationOffset;
}

void TacticalFollower::OnFrame() {
    if (!following()) return;
    if (!agent) agent = gameObject().Find<NavMeshAgent>();
    NavMeshAgent* legs = agent.get();
    if (!legs || !legs->IsLive() || Time::time() < nextPathTime_) return;
    nextPathTime_ = Time::time() + repathInterval;
    const Vec3 slot = SlotPosition();
    // Measured from the last accepted destination and not from the follower, so small shifts of
    // the leader add up until they pass the tolerance.
    if (math::Distance(slot, lastDestination_) < slotTolerance) return;
    // A refused destination is not remembered, so the same slot is tried again after the next
    // interval.
    if (legs->SetDestination(slot)) lastDestination_ = slot;
    legs->SetStopped(false);
}

}  // namespace sortie
