#!/usr/bin/env python3
"""Writes the soldier: its animation clips and animator controller
(content/assets/soldier/), and its templates (content/resources/Enemies/:
the soldier, the rocket soldier, the ragdoll body left when one dies and
the health bar over its head).

The soldier's bones are direct children of its root, so every key is a pose
in the root's space. Poses are written here as joint angles and turned into
bone positions and rotations by walking the skeleton (hips, torso, head,
arms, legs, gun), so the clips stay consistent with the bone lengths of
content/resources/Enemies/Soldier.json.

    python3 scripts/make_soldier.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")
OUT = os.path.join(ROOT, "assets", "soldier")
TEMPLATES = os.path.join(ROOT, "resources", "Enemies")

# Joint offsets, each from its parent joint, in the parent's space.
HIPS_TO_WAIST = (0, 0.10, 0)
WAIST_TO_NECK = (0, 0.53, 0)
WAIST_TO_SHOULDER = {"L": (-0.27, 0.45, 0), "R": (0.27, 0.45, 0)}
SHOULDER_TO_ELBOW = (0, -0.30, 0)
HIPS_TO_LEG = {"L": (-0.10, -0.05, 0), "R": (0.10, -0.05, 0)}
LEG_TO_KNEE = (0, -0.43, 0)
WAIST_TO_GUN = (0.10, 0.28, 0.30)


def rx(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return [[1, 0, 0], [0, c, -s], [0, s, c]]


def ry(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return [[c, 0, s], [0, 1, 0], [-s, 0, c]]


def rz(a):
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return [[c, -s, 0], [s, c, 0], [0, 0, 1]]


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def apply(m, v):
    return tuple(sum(m[i][k] * v[k] for k in range(3)) for i in range(3))


def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def euler(x=0, y=0, z=0):
    """The engine's order: Z first, then X, then Y."""
    return mul(ry(y), mul(rx(x), rz(z)))


def to_euler(m):
    x = math.degrees(math.asin(max(-1.0, min(1.0, -m[1][2]))))
    if abs(m[1][2]) > 0.999999:  # pitched straight up or down: the turn is all about one axis
        y = 0.0
        z = math.degrees(math.atan2(-m[0][1], m[0][0]))
    else:
        y = math.degrees(math.atan2(m[0][2], m[2][2]))
        z = math.degrees(math.atan2(m[1][0], m[1][1]))
    back = euler(x, y, z)
    assert all(abs(back[i][j] - m[i][j]) < 1e-4 for i in range(3) for j in range(3)), "euler round trip"
    return [round(x, 2), round(y, 2), round(z, 2)]


STAND = dict(hipsY=0.95, hipsX=0, torso=(0, 0, 0), head=0,
             uaL=(-45, 25), laL=-65, uaR=(-50, -5), laR=-40,
             ulL=0, llL=0, ulR=0, llR=0, gun=(0, 0))
AIM = dict(STAND, uaL=(-80, 30), laL=-25, uaR=(-85, -8), laR=-5, gun=(0, 0))
CROUCH_LEGS = dict(hipsY=0.55, ulL=-85, llL=95, ulR=-30, llR=110)


def pose(**changes):
    p = dict(STAND)
    p.update(changes)
    return p


def skeleton(p):
    """Bone name -> (position, rotation matrix) in the root's space."""
    bones = {}
    hips_rot = euler(p["hipsX"])
    hips_pos = (0, p["hipsY"], 0)
    bones["Hips"] = (hips_pos, hips_rot)
    tx, ty, tz = p["torso"]
    torso_rot = mul(hips_rot, euler(tx, ty, tz))
    waist = add(hips_pos, apply(hips_rot, HIPS_TO_WAIST))
    bones["Torso"] = (waist, torso_rot)
    head_rot = mul(torso_rot, euler(p["head"]))
    bones["Head"] = (add(waist, apply(torso_rot, WAIST_TO_NECK)), head_rot)
    for side in "LR":
        ax, az = p["ua" + side]
        upper_rot = mul(torso_rot, euler(ax, 0, az))
        shoulder = add(waist, apply(torso_rot, WAIST_TO_SHOULDER[side]))
        bones["UpperArm" + side] = (shoulder, upper_rot)
        lower_rot = mul(upper_rot, euler(p["la" + side]))
        bones["LowerArm" + side] = (add(shoulder, apply(upper_rot, SHOULDER_TO_ELBOW)), lower_rot)
        leg_rot = mul(hips_rot, euler(p["ul" + side]))
        leg = add(hips_pos, apply(hips_rot, HIPS_TO_LEG[side]))
        bones["UpperLeg" + side] = (leg, leg_rot)
        shin_rot = mul(leg_rot, euler(p["ll" + side]))
        bones["LowerLeg" + side] = (add(leg, apply(leg_rot, LEG_TO_KNEE)), shin_rot)
    gx, gy = p["gun"]
    gun_rot = mul(torso_rot, euler(gx, gy))
    bones["Gun"] = (add(waist, apply(torso_rot, WAIST_TO_GUN)), gun_rot)
    return bones


def clip(name, length, keys, loop=True, events=None):
    """keys: [(time, pose)]; every bone gets a track of every key."""
    poses = [(t, skeleton(p)) for t, p in keys]
    tracks = []
    for bone in poses[0][1]:
        tracks.append({
            "bone": bone,
            "times": [round(t, 3) for t, _ in poses],
            "positions": [[round(c, 4) for c in s[bone][0]] for _, s in poses],
            "rotations": [to_euler(s[bone][1]) for _, s in poses],
        })
    doc = {"type": "AnimationClip", "length": length, "loop": loop, "tracks": tracks}
    if events:
        doc["events"] = events
    with open(os.path.join(OUT, name + ".json"), "w") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")


def stride(swing, knee, hipsY, lean, length):
    """A walk or run cycle: each leg forward, passing, back."""
    a = pose(hipsY=hipsY, torso=(lean, 0, 0), ulL=-swing, llL=knee * 0.2, ulR=swing, llR=knee)
    m1 = pose(hipsY=hipsY - 0.03, torso=(lean, 0, 0), ulL=0, llL=knee * 0.3, ulR=-swing * 0.2, llR=knee * 1.3)
    b = pose(hipsY=hipsY, torso=(lean, 0, 0), ulL=swing, llL=knee, ulR=-swing, llR=knee * 0.2)
    m2 = pose(hipsY=hipsY - 0.03, torso=(lean, 0, 0), ulL=-swing * 0.2, llL=knee * 1.3, ulR=0, llR=knee * 0.3)
    return [(0, a), (length * 0.25, m1), (length * 0.5, b), (length * 0.75, m2), (length, a)]


def main():
    os.makedirs(OUT, exist_ok=True)
    clip("Idle", 2.0, [(0, pose()), (1.0, pose(hipsY=0.94, torso=(3, 0, 0), head=-2)), (2.0, pose())])
    clip("Walk", 1.0, stride(25, 35, 0.95, 4, 1.0))
    clip("Run", 0.6, stride(45, 75, 0.9, 14, 0.6))
    crouch = pose(**CROUCH_LEGS, torso=(18, 0, 0), head=-12)
    clip("Crouch", 1.0, [(0, crouch), (0.5, dict(crouch, torso=(20, 0, 0))), (1.0, crouch)])
    aim = dict(AIM)
    clip("Engage", 1.0, [(0, aim), (0.5, dict(aim, torso=(1, 2, 0))), (1.0, aim)])
    kick = dict(aim, torso=(-4, 0, 0), gun=(-8, 0), uaR=(-88, -8))
    shot = [{"time": 0, "function": "Play"}, {"time": 0, "function": "MuzzuleFlash"},
            {"time": 0.06, "function": "MuzzuleFlashDisable"}]
    clip("Fire", 0.12, [(0, kick), (0.12, aim)], loop=False, events=shot)
    low_aim = dict(aim, **CROUCH_LEGS, torso=(10, 0, 0))
    clip("CrouchAim", 1.0, [(0, low_aim), (1.0, low_aim)])
    clip("CrouchFire", 0.12, [(0, dict(low_aim, torso=(6, 0, 0), gun=(-8, 0))), (0.12, low_aim)], loop=False, events=shot)
    lowered = dict(aim, gun=(35, 0), uaR=(-50, -5), laR=-40)
    reach = dict(lowered, uaL=(-30, 35), laL=-95)
    clip("Reload", 1.5, [(0, aim), (0.3, lowered), (0.6, reach), (1.0, reach), (1.25, lowered), (1.5, aim)],
         loop=False, events=[{"time": 0.3, "function": "PlayRandomAudio"}])
    shoulder = dict(aim, uaR=(-110, -20), laR=-60, gun=(0, 0), torso=(-4, 0, 0))
    clip("RocketFire", 1.0, [(0, aim), (0.3, shoulder), (0.7, dict(shoulder, torso=(-10, 0, 0))), (1.0, aim)],
         loop=False)
    clip("Hit1", 0.4, [(0, pose()), (0.1, pose(torso=(-22, 0, 0), head=-15)), (0.4, pose())], loop=False)
    clip("Hit2", 0.4, [(0, pose()), (0.1, pose(torso=(-10, 25, 0), head=-8)), (0.4, pose())], loop=False)
    clip("Hit3", 0.4, [(0, pose()), (0.1, pose(torso=(-8, -10, 18), head=10)), (0.4, pose())], loop=False)
    clip("HitWhileCrouch", 0.4, [(0, crouch), (0.1, dict(crouch, torso=(-5, 0, 0), head=-20)), (0.4, crouch)],
         loop=False)
    fallen = pose(hipsY=0.25, hipsX=-70, torso=(-10, 0, 0), head=-20, uaL=(-150, 40), laL=-10, uaR=(-150, -40),
                  laR=-10, ulL=-20, llL=10, ulR=-35, llR=20)
    clip("Death", 1.2, [(0, pose()), (0.4, pose(hipsY=0.7, hipsX=-20, torso=(-25, 0, 0), ulL=-30, llL=60)),
                        (1.2, fallen)], loop=False)


# ---------------------------------------------------------------- the controller

PARAMETERS = [("Crouching", "Bool"), ("Engaging", "Bool"), ("Forwards", "Float"), ("Horizontal", "Float"),
              ("Fire", "Trigger"), ("Reloading", "Trigger"), ("RocketFire", "Trigger"), ("Hit1", "Trigger"),
              ("Hit2", "Trigger"), ("Hit3", "Trigger"), ("hitWhileCrouch", "Trigger"), ("Sprinting", "Bool"),
              ("Melee", "Trigger"), ("DodgeRight", "Trigger"), ("DodgeLeft", "Trigger"), ("Die", "Trigger")]


def when(parameter, mode=None, threshold=None):
    c = {"parameter": parameter}
    if mode:
        c["mode"] = mode
    if threshold is not None:
        c["threshold"] = threshold
    return c


def controller():
    states = [
        {"name": "Move", "blendParameter": "Forwards",
         "blend": [{"threshold": 0, "motion": "soldier/Idle"}, {"threshold": 1.2, "motion": "soldier/Walk"},
                   {"threshold": 3.5, "motion": "soldier/Run"}]},
        {"name": "Crouch", "motion": "soldier/Crouch"},
        {"name": "Engage", "motion": "soldier/Engage"},
        {"name": "Fire", "motion": "soldier/Fire", "loop": False},
        {"name": "CrouchAim", "motion": "soldier/CrouchAim"},
        {"name": "CrouchFire", "motion": "soldier/CrouchFire", "loop": False},
        {"name": "Reload", "motion": "soldier/Reload", "loop": False},
        {"name": "RocketFire", "motion": "soldier/RocketFire", "loop": False},
        {"name": "Hit1", "motion": "soldier/Hit1", "loop": False},
        {"name": "Hit2", "motion": "soldier/Hit2", "loop": False},
        {"name": "Hit3", "motion": "soldier/Hit3", "loop": False},
        {"name": "HitWhileCrouch", "motion": "soldier/HitWhileCrouch", "loop": False},
        {"name": "Death", "motion": "soldier/Death", "loop": False},
    ]
    t = []

    def go(a, b, conditions=(), exit_time=None, duration=0.15):
        tr = {"from": a, "to": b, "duration": duration}
        if conditions:
            tr["conditions"] = list(conditions)
        if exit_time is not None:
            tr["exitTime"] = exit_time
        t.append(tr)

    # Reactions interrupt whatever the soldier is doing.
    go("*", "Death", [when("Die")], duration=0.1)
    for hit in ("Hit1", "Hit2", "Hit3"):
        go("*", hit, [when(hit)], duration=0.05)
    go("*", "HitWhileCrouch", [when("hitWhileCrouch")], duration=0.05)
    go("*", "Reload", [when("Reloading")], duration=0.1)
    go("*", "RocketFire", [when("RocketFire")], duration=0.1)
    for done in ("Hit1", "Hit2", "Hit3", "Reload", "RocketFire"):
        go(done, "Move", exit_time=1, duration=0.15)
    go("HitWhileCrouch", "Crouch", exit_time=1)
    # Standing, crouching, aiming and firing.
    go("Move", "Crouch", [when("Crouching")], duration=0.25)
    go("Move", "Engage", [when("Engaging")], duration=0.15)
    go("Crouch", "Move", [when("Crouching", "False")], duration=0.25)
    go("Crouch", "CrouchAim", [when("Engaging")], duration=0.15)
    go("Engage", "Crouch", [when("Crouching")], duration=0.25)
    go("Engage", "Move", [when("Engaging", "False")], duration=0.2)
    go("Engage", "Fire", [when("Fire")], duration=0.02)
    go("Fire", "Engage", exit_time=1, duration=0.03)
    go("CrouchAim", "Engage", [when("Crouching", "False")], duration=0.25)
    go("CrouchAim", "Crouch", [when("Engaging", "False")], duration=0.2)
    go("CrouchAim", "CrouchFire", [when("Fire")], duration=0.02)
    go("CrouchFire", "CrouchAim", exit_time=1, duration=0.03)
    doc = {"type": "AnimatorController",
           "parameters": [{"name": n, "kind": k} for n, k in PARAMETERS],
           "states": states, "defaultState": "Move", "transitions": t}
    write(os.path.join(OUT, "SoldierController.json"), doc, pretty=True)


# ---------------------------------------------------------------- the templates

# name, shape, size, shape centre (from the joint), mass, damage multiplier, colour, joint
BONES = [
    ("Hips", "Box", (0.34, 0.22, 0.22), (0, 0.02, 0), 10, 1.0, "#3d4530", None),
    ("Torso", "Box", (0.42, 0.5, 0.25), (0, 0.27, 0), 14, 1.0, "#55603a", ("ConeTwistJoint", "Hips", 15, 15, 10)),
    ("Head", "Sphere", (0.26, 0.26, 0.26), (0, 0.14, 0), 4, 3.0, "#c8a07a", ("ConeTwistJoint", "Torso", 30, 30, 20)),
    ("UpperArmL", "Box", (0.11, 0.31, 0.11), (0, -0.15, 0), 2.5, 0.8, "#4f5a36", ("ConeTwistJoint", "Torso", 70, 70, 30)),
    ("LowerArmL", "Box", (0.1, 0.3, 0.1), (0, -0.14, 0), 2, 0.6, "#4f5a36", ("HingeJoint", "UpperArmL", -120, 0)),
    ("UpperArmR", "Box", (0.11, 0.31, 0.11), (0, -0.15, 0), 2.5, 0.8, "#4f5a36", ("ConeTwistJoint", "Torso", 70, 70, 30)),
    ("LowerArmR", "Box", (0.1, 0.3, 0.1), (0, -0.14, 0), 2, 0.6, "#4f5a36", ("HingeJoint", "UpperArmR", -120, 0)),
    ("UpperLegL", "Box", (0.15, 0.42, 0.15), (0, -0.21, 0), 7, 0.8, "#3d4530", ("ConeTwistJoint", "Hips", 50, 25, 15)),
    ("LowerLegL", "Box", (0.13, 0.45, 0.14), (0, -0.23, 0.01), 4, 0.6, "#2b2f22", ("HingeJoint", "UpperLegL", 0, 120)),
    ("UpperLegR", "Box", (0.15, 0.42, 0.15), (0, -0.21, 0), 7, 0.8, "#3d4530", ("ConeTwistJoint", "Hips", 50, 25, 15)),
    ("LowerLegR", "Box", (0.13, 0.45, 0.14), (0, -0.23, 0.01), 4, 0.6, "#2b2f22", ("HingeJoint", "UpperLegR", 0, 120)),
]


def write(path, doc, pretty=False):
    with open(path, "w") as f:
        if pretty:
            json.dump(doc, f, indent=1)
        else:
            json.dump(doc, f, separators=(",", ":"))
        f.write("\n")


def rest_pose():
    return {name: (list(p), to_euler(r)) for name, (p, r) in skeleton(pose()).items()}


# The camouflage cloth's texture is coloured already; each part's colour is
# turned into a tint of it, so darker parts (trousers, boots) stay darker.
CAMOUFLAGE_AVERAGE = (0x5b / 255, 0x62 / 255, 0x3e / 255)


def cloth_tint(colour, shade=1.15):
    rgb = [int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5)]
    tint = [min(1.0, shade * c / a) for c, a in zip(rgb, CAMOUFLAGE_AVERAGE)]
    return "#" + "".join("%02x" % round(t * 255) for t in tint)


def uniform_renderer(shape, size, centre, colour):
    return {"type": "Renderer", "shape": shape, "size": list(size), "center": list(centre),
            "color": cloth_tint(colour), "material": "Camouflage", "textureScale": 0.5}


def bone_object(bone, rest, alive):
    name, shape, size, centre, mass, multiplier, colour, joint = bone
    position, rotation = rest[name]
    collider = ({"type": "BoxCollider", "size": list(size), "center": list(centre)} if shape == "Box"
                else {"type": "SphereCollider", "radius": size[0] / 2, "center": list(centre)})
    comps = [
        uniform_renderer(shape, size, centre, colour) if name != "Head" else
        {"type": "Renderer", "shape": shape, "size": list(size), "center": list(centre), "color": colour},
        collider,
        {"type": "RigidBody", "id": name + "Body", "mass": mass, "isKinematic": alive, "useGravity": not alive,
         "angularDrag": 0.6 if alive else 2.0, "drag": 0.05 if alive else 0.2},
    ]
    if joint:
        kind, parent = joint[0], joint[1]
        j = {"type": kind, "connectedBody": parent + "Body"}
        if kind == "ConeTwistJoint":
            j.update({"swingSpan1": joint[2], "swingSpan2": joint[3], "twistSpan": joint[4]})
        else:
            j.update({"axis": [1, 0, 0], "lowerAngle": joint[2], "upperAngle": joint[3]})
        comps.append(j)
    if alive:
        comps.append({"type": "Enemy_DamageHandler", "damageMultiplier": multiplier, "EnemyHealth": "health"})
        comps.append({"type": "Enemy_RagdollActivation"})
    o = {"name": name, "layer": 22, "position": position, "rotation": rotation, "components": comps}
    # A living soldier's parts are flesh to the player's sights: the
    # crosshair turns red on them and auto-fire pulls the trigger.
    if alive:
        o["tag"] = "Flesh"
    if name == "Head":
        o["children"] = [{"name": "Helmet", "position": [0, 0.2, -0.01], "components": [
            {"type": "Renderer", "shape": "Sphere", "size": [0.31, 0.17, 0.33], "color": "#3a4429"}]}]
    return o


def gun_object(rest, alive):
    position, rotation = rest["Gun"]
    o = {"id": "gun", "name": "Gun", "position": position, "rotation": rotation, "components": [
        {"type": "Renderer", "id": "gunRenderer", "shape": "Box", "size": [0.07, 0.11, 0.62], "center": [0, 0, 0.12],
         "color": "#1e1e1e"}]}
    if alive:
        o["children"] = [{"id": "muzzle", "name": "Muzzle", "position": [0, 0.02, 0.46], "children": [
            {"id": "flash", "name": "Flash", "components": [
                {"type": "Renderer", "id": "flashRenderer", "enabled": False, "shape": "Sphere",
                 "size": [0.2, 0.2, 0.3], "color": "#ffd040", "castShadows": False}]}]}]
    else:
        o["components"] += [{"type": "BoxCollider", "size": [0.07, 0.11, 0.62], "center": [0, 0, 0.12]},
                            {"type": "RigidBody", "mass": 3, "angularDrag": 0.5}]
    return o


def soldier():
    rest = rest_pose()
    root = {"id": "soldier", "name": "Soldier", "tag": "Enemy", "components": [
        {"type": "NavMeshAgent", "speed": 1.2, "acceleration": 12, "angularSpeed": 400, "stoppingDistance": 0.5,
         "radius": 0.35, "height": 1.8},
        {"type": "AudioSource", "clip": "kit/RifleShot", "playOnStart": False, "spatialBlend": 1, "minDistance": 2,
         "maxDistance": 120, "volume": 0.8},
        {"type": "Animator", "controller": "soldier/SoldierController"},
        {"type": "Ragdoll"},
        {"type": "Enemy_Master"},
        {"type": "Enemy_Controller", "loopType": "AI", "bulletObject": "Enemies/SoldierBullet", "bulletSpawn": "muzzle",
         "BulletMuzzle": "flash", "FireRate": 0.35, "inaccuracy": 5, "CanReload": True, "fireClip": 8,
         "ReloadDelay": 1.5, "AlertTime": 1, "FireDelay": [1.2, 2.4], "AttackDelay": [1, 2.2],
         "Hide_And_Fire": [0, 1, 3, 2], "PausedTime": [1, 3], "WalkSpeed": 1.2, "RunningSpeed": 3.5},
        {"type": "Enemy_Health", "id": "health", "enemyHealth": 100, "EnemyHealthObj": "Enemies/EnemyHealthBar",
         "deadReplacement": "Enemies/SoldierBody", "dieSound": "sounds/Hit", "removeBody": True, "bodyStayTime": 15,
         "localOffset": [0, 2.05, 0]},
        {"type": "Enemy_Animation"},
        {"type": "Enemy_NavPause"},
        {"type": "Enemy_Attack", "muzzleFlash": "flashRenderer"},
        {"type": "MinimapItem", "iconColor": "#e03020", "iconSize": 10},
    ]}
    # No impact field by default: its trigger would meet the soldier's own
    # parts every physics step. Levels with crates to throw add one.
    root["children"] = [bone_object(b, rest, True) for b in BONES] + [gun_object(rest, True)]
    write(os.path.join(TEMPLATES, "Soldier.json"), {
        "description": "The soldier: patrols its path, is alerted when hit, runs its cover script between attack "
                       "points, fires the rifle with a clip and reloads, and falls as a ragdoll. Its bones are "
                       "direct children of the root, each a layer-22 body part that takes hits "
                       "(made by scripts/make_soldier.py).",
        "objects": [root]}, pretty=True)

    body = {"id": "body", "name": "SoldierBody", "components": [
        {"type": "Ragdoll", "simulated": True},
        {"type": "CorpseRemover", "enabled": False, "stayTime": 15}]}
    body["children"] = [bone_object(b, rest, False) for b in BONES] + [gun_object(rest, False)]
    write(os.path.join(TEMPLATES, "SoldierBody.json"), {
        "description": "What is left of a soldier: the same parts as free bodies held by their joints, "
                       "and the rifle falling on its own (made by scripts/make_soldier.py).",
        "objects": [body]}, pretty=True)

    write(os.path.join(TEMPLATES, "RocketSoldier.json"), {
        "description": "The rocket soldier: a soldier with a launcher on the shoulder instead of a rifle; it "
                       "stands, aims for a second, warns and fires one round per firing phase "
                       "(made by scripts/make_soldier.py).",
        "objects": [{"id": "soldier", "template": "Enemies/Soldier", "name": "RocketSoldier", "overrides": {
            "soldier": {"components": {
                "Enemy_Controller": {"isRocketLauncher": True, "FireDelay": [2, 3], "AttackDelay": [2, 3.5],
                                     "Hide_And_Fire": [3, 2, 0], "inaccuracy": 2, "RocketLauncher": "rockets"},
                "Enemy_Health": {"enemyHealth": 130}}},
            "gun": {"components": {"Renderer": {"size": [0.17, 0.17, 0.95], "center": [0, 0.04, 0.05],
                                                 "color": "#56603c"}}}},
            # The launcher on the shoulder: one rocket per firing phase from the
            # tube's mouth, looking for the player after a short straight flight.
            "children": [{"id": "launcher", "name": "RocketLauncher", "components": [
                {"type": "WS_WeaponLauncher", "id": "rockets", "Missile": "Launcher/EnemyRocket", "isMissile": True,
                 "damage": 6, "MissileOuter": ["soldier/muzzle"], "Muzzle": "Launcher/MuzzleFlash",
                 "MuzzleLifeTime": 1, "FireRate": 0.5, "Spread": 1, "InfinityAmmo": True,
                 "TargetTag": ["Player"], "IgnoreTag": ["Enemy"], "SoundGun": ["kit/Explosion"],
                 "Owner": "soldier"}]}]}]}, pretty=True)

    write(os.path.join(TEMPLATES, "SoldierBullet.json"), {
        "description": "A soldier's rifle round: the kit's straight bullet, lighter than a kit soldier's own.",
        "objects": [{"id": "bullet", "name": "SoldierBullet", "layer": 2, "components": [
            {"type": "Renderer", "shape": "Capsule", "size": [0.04, 0.3, 0.04], "color": "#ffe8a0", "castShadows": False},
            {"type": "EnemyBullet", "speed": 70, "damage": 3, "lifeTime": 2, "radius": 0.03}]}]}, pretty=True)

    write(os.path.join(TEMPLATES, "EnemyHealthBar.json"), {
        "description": "The bar over a soldier's head while it is being hit: a panel the size of the HUD "
                       "that the soldier moves so its bar (the first child) sits over the soldier.",
        "objects": [{"name": "EnemyHealthBar", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
            "children": [
                {"name": "Bar", "components": [
                    {"type": "RectTransform", "sizeDelta": [72, 8]},
                    {"type": "Image", "color": [0.85, 0.16, 0.1, 0.95], "imageType": "Filled",
                     "fillMethod": "Horizontal", "fillAmount": 1}]}]}]}, pretty=True)


if __name__ == "__main__":
    main()
    controller()
    os.makedirs(TEMPLATES, exist_ok=True)
    soldier()
