/*
 * Runs bullets, enemy soldiers, squads, positional sound and arrows inside a simulated game and
 * checks what they do to the objects around them. Each test builds a fresh TacticalRig, places
 * figures and boxes, then advances time by frames or seconds. Damage that the weapons report to
 * the game lands in rig.hooks.hits, which the tests read back to learn what was struck, by whom
 * and how hard. A Ref to an object turns false once that object is destroyed, which separates
 * destruction from a mere return to a pool.
 */
#include <gtest/gtest.h>

#include "TacticalRig.h"
#include "platform/audio/AudioSource.h"
#include "platform/kits/fps/KitPlayer.h"
#include "platform/kits/pool/ObjectPool.h"
#include "platform/kits/tactical/EnemyBullet.h"
#include "platform/kits/tactical/KitBodies.h"
#include "platform/kits/tactical/PositionalAudioPlayer.h"
#include "platform/kits/tactical/TacticalAI.h"
#include "platform/kits/tactical/TacticalBullet.h"

using namespace sortie;
using namespace sortie::tactest;

namespace {

// Gives a test a pool of one bullet kind, registered under the name that the agents also use to
// ask for their ammunition. The struct keeps a plain pointer; the ObjectPool itself is a component
// of an object made by the rig's engine, so the rig has to outlive this helper.
struct PooledBullets {
    ObjectPool* pool;
    explicit PooledBullets(TacticalRig& rig) {
        pool = rig.engine.New("Pool")->Add<ObjectPool>();
        PoolEntry entry;
        entry.templateRef = rig.Template("Bullet_MachineGun");
        pool->pools.push_back(entry);
        EXPECT_TRUE(pool->Register("Bullet_MachineGun", entry.templateRef));
    }
    TacticalBullet* Take(Vec3 at, Quat aim) {
        // The pool places and aims the object as it hands it out. A failed Take comes back as null
        // instead of being dereferenced, so callers can assert on the result.
        GameObject* o = pool->Take("Bullet_MachineGun", at, aim);
        return o ? o->Find<TacticalBullet>() : nullptr;
    }
};

}  // namespace

TEST(TacticalBullet, HomesOnItsTargetAndItsDamageReachesTheGameThenGoesBackToThePool) {
    TacticalRig rig;
    PooledBullets bullets(rig);
    GameObject* player = rig.Figure("Player", {0, 0, 30}, "Player", 8);
    player->SetActive(true);
    rig.Frames(1);

    // Fired 4 degrees wide of the player: flying straight it would pass 2 m to the side.
    const Vec3 muzzle{0, 1, 0};
    TacticalBullet* bullet = bullets.Take(muzzle, math::Euler({0, 4, 0}));
    ASSERT_NE(bullet, nullptr);
    bullet->SetDamage(0.5f);
    bullet->SetTarget(player);
    // Holding the object through a Ref lets the end of the test tell apart a bullet that was
    // destroyed from one that was only switched off.
    Ref<GameObject> object(&bullet->gameObject());
    // This angle is taken to the player's feet, so it holds about 1.9 degrees of pitch (1 down
    // over 30) besides the 4 of yaw, roughly 4.4 in all. The later angle is taken to a point 0.9
    // above the feet.
    const float startOff = math::Angle(bullet->transform().forward(), player->transform().position() - muzzle);
    rig.Frames(3);
    // Three frames must be too few to reach the player 30 units away, or there would be no flight
    // left to measure.
    ASSERT_TRUE(bullet->flying());
    const float nowOff = math::Angle(bullet->transform().forward(), player->transform().position() + Vec3(0, 0.9f, 0) -
                                                                           bullet->transform().position());
    EXPECT_LT(nowOff, startOff);

    ASSERT_TRUE(rig.RunUntil([&] { return !rig.hooks.hits.empty(); }, 2));
    const KitHit& hit = rig.hooks.hits[0];
    EXPECT_EQ(hit.object.get(), player);
    EXPECT_FLOAT_EQ(hit.damage, 0.5f);
    EXPECT_FALSE(hit.explosion);
    // The three checks belong together: the object still exists, is inactive, and is counted as
    // idle. That combination means it was handed back and not destroyed.
    EXPECT_TRUE(object);
    EXPECT_FALSE(object->activeInHierarchy());
    EXPECT_EQ(bullets.pool->IdleCount("Bullet_MachineGun"), 1);

    // Taken again it starts a new flight with no target.
    TacticalBullet* again = bullets.Take(muzzle, math::Identity());
    // The pool's one idle bullet is reused, so state from the first flight could leak into the
    // second. The old target was the player; it must be null now, and flying() must be true again
    // although the first flight ended in a hit.
    EXPECT_EQ(again, bullet);
    EXPECT_EQ(again->target(), nullptr);
    EXPECT_TRUE(again->flying());
}

TEST(TacticalBullet, WithoutATargetFliesStraightAndLeavesAfterItsLifeTime) {
    TacticalRig rig;
    PooledBullets bullets(rig);
    GameObject* player = rig.Figure("Player", {8, 0, 30}, "Player", 8);  // off the line of flight
    player->SetActive(true);
    TacticalBullet* bullet = bullets.Take({0, 1, 0}, math::Identity());
    // Set after the bullet was taken but before any frame runs, so the bullet has to honour a
    // value that changes after it leaves the pool.
    bullet->lifeTime = 0.5f;
    rig.Seconds(0.3f);
    EXPECT_NEAR(bullet->transform().position().x, 0, 1e-4f);
    // The tolerance is a tenth of the distance, which is 0.03 s of flight, and leaves room for how
    // the frames divide the 0.3 s.
    EXPECT_NEAR(bullet->transform().position().z, bullet->speed * 0.3f, bullet->speed * 0.03f);
    // Total flight is now 0.6 s, past the 0.5 s life. The empty hit list afterwards shows that
    // expiry is not reported as a hit.
    rig.Seconds(0.3f);
    EXPECT_FALSE(bullet->gameObject().activeInHierarchy());
    EXPECT_EQ(bullets.pool->IdleCount("Bullet_MachineGun"), 1);
    EXPECT_TRUE(rig.hooks.hits.empty());

    // One that did not come from a pool is destroyed instead.
    GameObject* loose = rig.engine.New("Loose");
    loose->Add<TacticalBullet>()->lifeTime = 0.1f;
    Ref<GameObject> ref(loose);
    rig.Seconds(0.2f);
    EXPECT_FALSE(ref);
}

TEST(TacticalBullet, NeverHitsItsShooter) {
    TacticalRig rig;
    GameObject* shooter = rig.Figure("Nest", {0, 0, 0}, "Enemy", 13);
    shooter->SetActive(true);
    GameObject* wall = rig.Box("Wall", {0, 1, 10}, {4, 4, 0.5f});
    GameObject* b = rig.engine.New("Bullet");
    // With no rotation the bullet flies along +Z, from -2 through the shooter at 0 to the wall,
    // whose near face is at 9.75. Were the shooter not ignored, it would be the first entry in the
    // hit list.
    b->transform().SetPosition({0, 0.9f, -2});  // behind the shooter, flying through it
    auto* bullet = b->Add<TacticalBullet>();
    // The shooter has two uses: the bullet passes through it, and the hit carries it along so that
    // the game knows who fired.
    bullet->SetShooter(shooter);
    bullet->SetDamage(3);
    ASSERT_TRUE(rig.RunUntil([&] { return !rig.hooks.hits.empty(); }, 1));
    EXPECT_EQ(rig.hooks.hits[0].object.get(), wall);
    EXPECT_EQ(rig.hooks.hits[0].shooter.get(), shooter);
}

TEST(EnemyBullet, HurtsThePlayerItMeetsAndGoesOnAnyContactOrWithTime) {
    struct Case {
        const char* name;
        bool wallInTheWay;
        float playerZ;
        // Expressed as the loss from the player's 100 hit points: 8 leaves 92, and 0 leaves all
        // 100.
        float expectedDamage;
        float lifeTime;
    };
    // In the first two rows the life of 3 s is longer than the one second simulated, so the bullet
    // can only have gone through contact. In the last row the player stands 100 away and the
    // bullet's half second ends before it gets there.
    const Case cases[] = {
        {"meets the player", false, 20, 8, 3},
        {"meets a wall first", true, 20, 0, 3},
        {"runs out of time first", false, 100, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TacticalRig rig;
        GameObject* player = rig.Figure("Player", {0, 0, c.playerZ}, "Player", 8);
        auto* kit = player->Add<KitPlayer>();
        player->SetActive(true);
        if (c.wallInTheWay) rig.Box("Wall", {0, 1, 10}, {4, 4, 0.5f});
        rig.Frames(1);

        GameObject* b = rig.engine.Spawn(rig.Template("Kit/EnemyBullet"), {0, 1.3f, 0}, math::Identity());
        auto* bullet = b->Find<EnemyBullet>();
        bullet->damage = 8;
        bullet->lifeTime = c.lifeTime;
        Ref<GameObject> ref(b);
        rig.Seconds(1);
        // Checked for all the cases: whether it met the player, the wall or nothing, the bullet
        // must be destroyed, since it was spawned directly and not taken from a pool.
        EXPECT_FALSE(ref);
        EXPECT_FLOAT_EQ(kit->hitPoints, 100 - c.expectedDamage);
    }
}

TEST(TacticalAgent, FiresAtWhatItSeesUntilTheControllerDropsAllTargets) {
    TacticalRig rig;
    PooledBullets bullets(rig);
    auto* controller = rig.engine.New("TacticalAI")->Add<TacticalAIController>();
    GameObject* player = rig.Figure("Player", {0, 0, 15}, "Player", 8);
    player->Add<Dummy>();
    player->SetActive(true);
    GameObject* soldier = rig.Figure("Soldier", {0, 0, 0}, "Enemy", 9);
    rig.Legs(soldier);
    soldier->Add<TacticalAgentHealth>();
    auto* agent = soldier->Add<TacticalAgent>();
    // The name must match the one PooledBullets registered, because the agent finds its bullets by
    // name and holds no reference to the pool.
    agent->bulletPoolName = "Bullet_MachineGun";
    agent->bulletDamage = 2;
    // Without spread the shots go where the agent aims, so the number of hits does not depend on
    // chance.
    agent->inaccuracy = 0;
    // Activated last, after its legs, health and weapon settings are in place.
    soldier->SetActive(true);

    ASSERT_TRUE(rig.RunUntil([&] { return rig.hooks.hits.size() >= 2; }, 3));
    EXPECT_EQ(agent->target(), player);
    EXPECT_FLOAT_EQ(rig.hooks.hits[0].damage, 2);
    EXPECT_EQ(rig.hooks.hits[0].shooter.get(), soldier);
    ASSERT_EQ(TacticalAIController::Agents().size(), 1u);
    EXPECT_EQ(TacticalAIController::Instance(), controller);

    // No frame runs between this call and the next check, so the target must be gone when the call
    // returns, not at the agent's next update.
    controller->DropAllTargets();
    EXPECT_EQ(agent->target(), nullptr);
    // Counted after the drop. The player stays in plain view for the two seconds that follow, so
    // an unchanged count means that the agent may not pick a new target either, until AllowTargets
    // lifts the ban.
    const int fired = agent->shotsFired();
    rig.Seconds(2);
    EXPECT_EQ(agent->shotsFired(), fired);
    EXPECT_EQ(agent->target(), nullptr);

    controller->AllowTargets();
    rig.Seconds(1);
    EXPECT_EQ(agent->target(), player);
    EXPECT_GT(agent->shotsFired(), fired);
}

TEST(TacticalSquad, FollowersKeepToTheirSlotsBehindTheLeaderAsItWalks) {
    TacticalRig rig(80);
    GameObject* captain = rig.Figure("Captain", {0, 0, -20});
    // The captain walks at 2.5 and the followers at 4, so a follower that falls behind can catch
    // up. The walk from -20 to 15 is 35 units, or 14 s; the first check comes after 7 s and the
    // second after 19 s, when the captain has arrived.
    NavMeshAgent* captainLegs = rig.Legs(captain, 2.5f);
    auto* leader = captain->Add<TacticalSquadLeader>();
    captain->SetActive(true);
    std::vector<Ref<TacticalFollower>> members;
    for (int i = 0; i < 3; ++i) {
        GameObject* f = rig.Figure("Follower" + std::to_string(i), {float(i * 2 - 2), 0, -26});
        rig.Legs(f, 4);
        members.emplace_back(f->Add<TacticalFollower>());
        f->SetActive(true);
    }
    // SetSquad links both sides at once: each member learns its leader and gets the offset of the
    // slot that matches its index in the list. The checks below run before any frame.
    leader->SetSquad(members);
    EXPECT_EQ(leader->squadMembers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(members[i]->leader.get(), leader);
        EXPECT_EQ(members[i]->formationOffset, leader->SlotOffset(i));
    }
    rig.Frames(1);
    ASSERT_TRUE(captainLegs->SetDestination({0, 0, 15}));
    // Halfway and at the end, every follower is close to its slot.
    for (float wait : {7.0f, 12.0f}) {
        rig.Seconds(wait);
        for (const Ref<TacticalFollower>& m : members) {
            SCOPED_TRACE(m->gameObject().name);
            // On the move a follower chases a slot that keeps shifting, so 2 units are allowed.
            // Once the captain stands still the gap must close to 0.8.
            EXPECT_LT(Flat(m->transform().position(), m->SlotPosition()), wait < 10 ? 2.0f : 0.8f);
        }
    }
    // Guards the checks above: had the captain not walked, followers close to their slots would
    // prove little.
    EXPECT_GT(captain->transform().position().z, 13);

    // A new squad without the last follower lets it go its own way.
    leader->SetSquad({members[0], members[1]});
    // Leaving is immediate too. The member missing from the new list is released, while those
    // named in it keep following.
    EXPECT_FALSE(members[2]->following());
    EXPECT_TRUE(members[0]->following());
}

TEST(TacticalSquad, FollowersStopFollowingALeaderWhoDied) {
    TacticalRig rig;
    GameObject* captain = rig.Figure("Captain", {0, 0, 0});
    rig.Legs(captain);
    auto* leader = captain->Add<TacticalSquadLeader>();
    auto* health = captain->Add<TacticalAgentHealth>();
    GameObject* f = rig.Figure("Follower", {0, 0, -3});
    rig.Legs(f);
    leader->squadMembers.emplace_back(f->Add<TacticalFollower>());  // the authored list, given at creation
    f->SetActive(true);
    captain->SetActive(true);
    // The squad was given as a plain list and not through SetSquad, so the leader needs this frame
    // to take its members on.
    rig.Frames(1);
    auto* follower = f->Find<TacticalFollower>();
    EXPECT_TRUE(follower->following());
    // No frame passes before the check, so the follower must already see the death when
    // ApplyDamage returns.
    health->ApplyDamage(500);
    EXPECT_FALSE(follower->following());
}

TEST(PositionalAudioPlayer, PlaysAtThePointWithItsSettingsAndClearsUpAfterwards) {
    TacticalRig rig;
    // The arguments after the position are volume, spatial blend, pitch, and the minimum and
    // maximum distance, as the checks below pair them. Several are plain floats, so swapping two
    // would still compile.
    AudioSource* source = PositionalAudioPlayer::PlayAt(AudioClip::Make(0.5f), {4, 0, 2}, 0.7f, 1, 1.5f, 2, 300);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->transform().position(), Vec3(4, 0, 2));
    EXPECT_FLOAT_EQ(source->volume, 0.7f);
    EXPECT_FLOAT_EQ(source->spatialBlend, 1);
    EXPECT_FLOAT_EQ(source->pitch, 1.5f);
    EXPECT_FLOAT_EQ(source->minDistance, 2);
    EXPECT_FLOAT_EQ(source->maxDistance, 300);
    Ref<GameObject> holder(&source->gameObject());
    // The holder must survive this point, because the clip lasts 0.5 / 1.5 = 0.33 s and only 0.2 s
    // have passed. After the next wait 0.5 s have passed and it must be gone.
    rig.Seconds(0.2f);
    EXPECT_TRUE(holder);
    rig.Seconds(0.3f);  // 0.5 s at pitch 1.5 lasts a third of a second
    EXPECT_FALSE(holder);
    // A missing clip gives no source at all, so callers have to be ready for null.
    EXPECT_EQ(PositionalAudioPlayer::PlayAt(nullptr, {0, 0, 0}), nullptr);
}

TEST(KitArrow, SticksInWhatItStrikesAndFallsWhenReleased) {
    TacticalRig rig;
    GameObject* target = rig.Box("Target", {0, 1, 6}, {2, 2, 0.5f});
    target->Add<Dummy>();
    GameObject* arrow = rig.engine.New("Arrow");
    // Kept inactive while the collider, body and arrow are put together, so that none of them runs
    // half configured.
    arrow->SetActive(false);
    arrow->transform().SetPosition({0, 1, 0});
    auto* shaft = arrow->Add<BoxCollider>();
    shaft->size = {0.05f, 0.05f, 0.6f};
    auto* body = arrow->Add<RigidBody>();
    body->useGravity = false;
    body->mass = 0.1f;
    auto* kitArrow = arrow->Add<KitArrow>();
    kitArrow->damage = 25;
    arrow->SetActive(true);
    // At 30 units a second the tip, 0.3 ahead of the centre, reaches the target's face at 5.75
    // after about 0.18 s, well inside the limit of the wait below.
    body->SetVelocity({0, 0, 30});

    ASSERT_TRUE(rig.RunUntil([&] { return kitArrow->stuck(); }, 1));
    // Sticking means three changes at once: the arrow becomes a child of what it struck, its body
    // stops being driven by physics, and its collider stops blocking.
    EXPECT_EQ(arrow->transform().parent(), &target->transform());
    EXPECT_TRUE(body->isKinematic);
    EXPECT_TRUE(shaft->isTrigger);
    EXPECT_FLOAT_EQ(rig.hooks.DamageOn(target), 25);
    EXPECT_FLOAT_EQ(target->Find<Dummy>()->hitPoints, 75);
    // It moves with what it is stuck in.
    const Vec3 before = arrow->transform().position();
    target->transform().Translate({1, 0, 0});
    EXPECT_NEAR(arrow->transform().position().x, before.x + 1, 1e-4f);

    // Returns how many arrows were let go. Releasing undoes all three changes of sticking, and
    // adds the "Usable" tag and the falling state.
    EXPECT_EQ(KitArrow::ReleaseAllIn(*target), 1);
    EXPECT_EQ(arrow->transform().parent(), nullptr);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_FALSE(shaft->isTrigger);
    EXPECT_EQ(arrow->tag, "Usable");
    EXPECT_TRUE(kitArrow->falling());
    EXPECT_FALSE(kitArrow->stuck());
}
