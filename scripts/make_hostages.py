#!/usr/bin/env python3
"""Writes the characters a level's special tasks are about, on the soldier's
skeleton (scripts/make_soldier.py): their animation clips and animator
controllers (content/assets/hostage/, target/, general/) and their templates
(content/resources/Objectives/Hostage.json, Target.json, General.json),
and the scene "Hostages" that shows them in the window
(sortie play --scene Hostages).

- The hostage kneels with the hands tied behind the back and looks about;
  rescued ("ThankFull") it gets up and runs for the player's lines, and
  stands once there ("Idle"); shot ("Die") it falls over.
- The special target (a commander, a dealer) stands at ease, and once the
  level starts ("Idle") paces on the spot looking about; it falls when
  killed.
- The general stands with his hands behind his back; captured ("ThankFull")
  he drops to his knees with his hands up; he falls when killed.

None of them carries a weapon, and their clothes are not the soldiers'
camouflage. Each one's hits are taken by the capsule on its root (the bones
only show), so the objective plays the same whatever the pose.

    python3 scripts/make_hostages.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import make_soldier as soldier  # noqa: E402  (the skeleton and its joint maths)

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")
ASSETS = os.path.join(ROOT, "assets")
TEMPLATES = os.path.join(ROOT, "resources", "Objectives")

pose = soldier.pose

# The hands tied behind the back, at the small of it.
BOUND_ARMS = dict(uaL=(25, 20), laL=-10, uaR=(25, -20), laR=-10)
# The hands behind the back, held loosely (not tied).
AT_EASE_ARMS = dict(uaL=(15, 12), laL=-15, uaR=(15, -12), laR=-15)
# Arms hanging at the sides.
FREE_ARMS = dict(uaL=(0, -8), laL=-10, uaR=(0, 8), laR=-10)
# Both hands up, open.
HANDS_UP = dict(uaL=(-140, -10), laL=-60, uaR=(-140, 10), laR=-60)
# On both knees, sitting back on the heels.
KNEEL_LEGS = dict(hipsY=0.36, ulL=-60, llL=150, ulR=-60, llR=150)


def clip(folder, name, length, keys, loop=True):
    """keys: [(time, pose)]; every bone but the gun (they carry none) gets a track of every key."""
    poses = [(t, soldier.skeleton(p)) for t, p in keys]
    tracks = []
    for bone in poses[0][1]:
        if bone == "Gun":
            continue
        tracks.append({
            "bone": bone,
            "times": [round(t, 3) for t, _ in poses],
            "positions": [[round(c, 4) for c in s[bone][0]] for _, s in poses],
            "rotations": [soldier.to_euler(s[bone][1]) for _, s in poses],
        })
    out = os.path.join(ASSETS, folder)
    os.makedirs(out, exist_ok=True)
    soldier.write(os.path.join(out, name + ".json"),
                  {"type": "AnimationClip", "length": length, "loop": loop, "tracks": tracks})


def run_cycle(arms_swing, length):
    """The soldier's running stride with the arms swinging free."""
    keys = soldier.stride(45, 75, 0.9, 12, length)
    swung = []
    for i, (t, p) in enumerate(keys):
        s = arms_swing if i in (0, 4) else (-arms_swing if i == 2 else 0)
        swung.append((t, dict(p, uaL=(s, -8), laL=-70, uaR=(-s, 8), laR=-70)))
    return swung


def fall(start, length=1.2):
    """From `start` over on the side, face down."""
    fallen = pose(hipsY=0.22, hipsX=75, torso=(10, 0, 0), head=15, uaL=(-160, -30), laL=-10, uaR=(-20, 40),
                  laR=-30, ulL=10, llL=20, ulR=-30, llR=60)
    halfway = dict(start, hipsY=(start["hipsY"] + 0.22) / 2 + 0.1, hipsX=30, torso=(25, 0, 0), head=20)
    return [(0, start), (length * 0.35, halfway), (length, fallen)]


def hostage_clips():
    kneel = pose(**KNEEL_LEGS, **BOUND_ARMS, torso=(6, 0, 0), head=12)
    clip("hostage", "Bound", 4.0, [(0, kneel), (1.0, dict(kneel, torso=(8, -6, 0), head=6)),
                                   (2.0, dict(kneel, torso=(4, 0, 0), head=18)),
                                   (3.0, dict(kneel, torso=(8, 6, 0), head=6)), (4.0, kneel)])
    one_knee = pose(hipsY=0.62, ulL=-80, llL=85, ulR=-10, llR=95, torso=(25, 0, 0), head=-5, **FREE_ARMS)
    up = pose(**FREE_ARMS)
    clip("hostage", "StandUp", 1.0, [(0, kneel), (0.45, one_knee), (1.0, up)], loop=False)
    clip("hostage", "Run", 0.6, run_cycle(40, 0.6))
    clip("hostage", "Stand", 3.0, [(0, up), (1.5, dict(up, hipsY=0.94, torso=(4, 0, 0), head=-4)), (3.0, up)])
    clip("hostage", "Death", 1.2, fall(kneel), loop=False)


def target_clips():
    at_ease = pose(**AT_EASE_ARMS)
    clip("target", "Stand", 2.0, [(0, at_ease), (1.0, dict(at_ease, hipsY=0.94, head=-3)), (2.0, at_ease)])
    # Pacing on the spot, looking one way then the other.
    step = pose(**AT_EASE_ARMS, ulL=-15, llL=20, torso=(0, -20, 0), head=-2)
    other = pose(**AT_EASE_ARMS, ulR=-15, llR=20, torso=(0, 20, 0), head=-2)
    clip("target", "Idle", 4.0, [(0, at_ease), (1.0, step), (2.0, at_ease), (3.0, other), (4.0, at_ease)])
    clip("target", "Death", 1.2, fall(at_ease), loop=False)


def general_clips():
    at_ease = pose(**AT_EASE_ARMS, torso=(-3, 0, 0), head=-4)
    clip("general", "Command", 3.0, [(0, at_ease), (1.5, dict(at_ease, torso=(-3, 15, 0), head=-8)), (3.0, at_ease)])
    kneel_up = pose(**KNEEL_LEGS, **HANDS_UP, torso=(4, 0, 0), head=6)
    clip("general", "Surrender", 1.0, [(0, at_ease), (0.3, pose(**HANDS_UP)), (1.0, kneel_up)], loop=False)
    clip("general", "Captured", 2.0, [(0, kneel_up), (1.0, dict(kneel_up, torso=(8, 0, 0), head=14)), (2.0, kneel_up)])
    clip("general", "Death", 1.2, fall(at_ease), loop=False)


# ---------------------------------------------------------------- the controllers

def when(parameter, mode=None):
    c = {"parameter": parameter}
    if mode:
        c["mode"] = mode
    return c


def controller(folder, parameters, states, default, transitions):
    t = []
    for a, b, conditions, exit_time, duration in transitions:
        tr = {"from": a, "to": b, "duration": duration}
        if conditions:
            tr["conditions"] = conditions
        if exit_time is not None:
            tr["exitTime"] = exit_time
        t.append(tr)
    doc = {"type": "AnimatorController", "parameters": [{"name": n, "kind": k} for n, k in parameters],
           "states": [dict({"name": n, "motion": folder + "/" + m}, **({} if loop else {"loop": False}))
                      for n, m, loop in states],
           "defaultState": default, "transitions": t}
    soldier.write(os.path.join(ASSETS, folder, folder.capitalize() + "Controller.json"), doc, pretty=True)


def controllers():
    controller("hostage", [("Idle", "Bool"), ("Die", "Trigger"), ("ThankFull", "Trigger")],
               [("Bound", "Bound", True), ("StandUp", "StandUp", False), ("Run", "Run", True),
                ("Stand", "Stand", True), ("Death", "Death", False)], "Bound",
               [("*", "Death", [when("Die")], None, 0.1),
                ("Bound", "StandUp", [when("ThankFull")], None, 0.2),
                ("StandUp", "Stand", [when("Idle")], 1, 0.2),
                ("StandUp", "Run", [], 1, 0.2),
                ("Run", "Stand", [when("Idle")], None, 0.3),
                ("Stand", "Run", [when("Idle", "False")], None, 0.3)])
    controller("target", [("Idle", "Bool"), ("Die", "Trigger")],
               [("Stand", "Stand", True), ("Idle", "Idle", True), ("Death", "Death", False)], "Stand",
               [("*", "Death", [when("Die")], None, 0.1),
                ("Stand", "Idle", [when("Idle")], None, 0.4),
                ("Idle", "Stand", [when("Idle", "False")], None, 0.4)])
    controller("general", [("Idle", "Bool"), ("Die", "Trigger"), ("ThankFull", "Trigger")],
               [("Command", "Command", True), ("Surrender", "Surrender", False), ("Captured", "Captured", True),
                ("Death", "Death", False)], "Command",
               [("*", "Death", [when("Die")], None, 0.1),
                ("Command", "Surrender", [when("ThankFull")], None, 0.15),
                ("Surrender", "Captured", [], 1, 0.2)])


# ---------------------------------------------------------------- the templates

def bone_objects(colours, extras):
    """The skeleton's bones in its rest pose, each drawn in its part's colour, no colliders."""
    rest = soldier.rest_pose()
    bones = []
    for name, shape, size, centre, *_ in soldier.BONES:
        position, rotation = rest[name]
        o = {"name": name, "position": position, "rotation": rotation, "components": [
            {"type": "Renderer", "shape": shape, "size": list(size), "center": list(centre), "color": colours[name]}]}
        if name in extras:
            o["children"] = extras[name]
        bones.append(o)
    return bones


def part(name, shape, size, at, colour, rotation=None):
    o = {"name": name, "position": list(at), "components": [
        {"type": "Renderer", "shape": shape, "size": list(size), "color": colour}]}
    if rotation:
        o["rotation"] = list(rotation)
    return o


def colours(shirt, sleeves, trousers, shoes, skin="#c8a07a"):
    return {"Hips": trousers, "Torso": shirt, "Head": skin, "UpperArmL": sleeves, "UpperArmR": sleeves,
            "LowerArmL": skin, "LowerArmR": skin, "UpperLegL": trousers, "UpperLegR": trousers,
            "LowerLegL": shoes, "LowerLegR": shoes}


def hands(skin="#c8a07a", rope=None):
    """A hand at the end of each forearm; tied hostages get the rope round the wrists."""
    out = {}
    for side in "LR":
        kids = [part("Hand", "Sphere", (0.09, 0.11, 0.09), (0, -0.31, 0), skin)]
        if rope:
            kids.append(part("Rope", "Cylinder", (0.13, 0.05, 0.13), (0, -0.25, 0), rope))
        out["LowerArm" + side] = kids
    return out


def template(name, description, ident, tag, root_components, bones):
    soldier.write(os.path.join(TEMPLATES, name + ".json"), {
        "description": description + " (made by scripts/make_hostages.py)",
        "objects": [{"id": ident, "name": name, "tag": tag, "components": root_components, "children": bones}]},
        pretty=True)


def hostage_template():
    extras = hands(rope="#a8874f")
    extras["Head"] = [part("Hair", "Sphere", (0.27, 0.14, 0.28), (0, 0.21, -0.01), "#3a2a1a"),
                      part("Blindfold", "Box", (0.28, 0.06, 0.28), (0, 0.16, 0.01), "#202020")]
    extras["Torso"] = [part("Collar", "Box", (0.2, 0.05, 0.22), (0, 0.52, 0.01), "#b8b0a0")]
    template("Hostage",
             "A hostage to rescue: kneels with the hands tied behind the back; stand against them for StayTime "
             "seconds once fewer than two enemies are left (CanSaveFist lets it happen earlier), and they get up and "
             "run back to where the player came in. Tagged Hostage, which is how the player's walker knows them; a "
             "shot or a blast can kill them, which counts as a special death. Marked on the minimap and with an "
             "off-screen arrow of kind 0",
             "hostage", "Hostage", [
                 {"type": "HostageController", "isHostage": True, "StayTime": 3, "Health": 50},
                 {"type": "CapsuleCollider", "radius": 0.35, "height": 1.7, "center": [0, 0.85, 0]},
                 {"type": "Animator", "controller": "hostage/HostageController"},
                 # Switched on once rescued, to run for safety.
                 {"type": "NavMeshAgent", "enabled": False, "speed": 3.2, "acceleration": 10, "angularSpeed": 500,
                  "stoppingDistance": 1.5, "radius": 0.3, "height": 1.7},
                 {"type": "MinimapItem", "iconSize": 12},
                 {"type": "OffScreenObject", "offScreenIndex": 0}],
             bone_objects(colours("#cdc5ad", "#cdc5ad", "#3b4a66", "#4a3a2a"), extras))


def target_template():
    extras = hands()
    extras["Head"] = [part("Beret", "Cylinder", (0.3, 0.07, 0.3), (0.03, 0.26, 0), "#b01818", (0, 0, -12)),
                      part("Beard", "Box", (0.2, 0.1, 0.08), (0, 0.04, 0.11), "#2a2018")]
    extras["Torso"] = [part("Sash", "Box", (0.09, 0.7, 0.28), (0, 0.27, 0), "#c8a020", (0, 0, 35))]
    template("Target",
             "A special target to kill (a commander, a dealer): stands at ease and, once the level has started, "
             "paces on the spot looking about; its death counts as one of the level's special tasks. Tagged Flesh so "
             "the auto-fire ray knows it. Marked on the minimap and with an off-screen arrow of kind 2. Placed as a "
             "child of a wave group, it also counts as one of that wave's enemies",
             "target", "Flesh", [
                 {"type": "HostageController", "isToKill": True, "Health": 100},
                 {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
                 {"type": "Animator", "controller": "target/TargetController"},
                 {"type": "MinimapItem", "iconSize": 14},
                 {"type": "OffScreenObject", "offScreenIndex": 2}],
             bone_objects(colours("#2f3a2a", "#2f3a2a", "#24301f", "#1a1a1a"), extras))


def general_template():
    extras = hands()
    extras["Head"] = [part("Cap", "Cylinder", (0.31, 0.09, 0.31), (0, 0.25, 0), "#2c3444"),
                      part("Peak", "Box", (0.22, 0.025, 0.12), (0, 0.2, 0.15), "#141414"),
                      part("Badge", "Box", (0.07, 0.05, 0.02), (0, 0.26, 0.16), "#d8b030")]
    extras["Torso"] = [part("Epaulette L", "Box", (0.12, 0.03, 0.16), (-0.2, 0.48, 0), "#d8b030"),
                       part("Epaulette R", "Box", (0.12, 0.03, 0.16), (0.2, 0.48, 0), "#d8b030"),
                       part("Medals", "Box", (0.12, 0.06, 0.02), (-0.1, 0.36, 0.13), "#c03030")]
    template("General",
             "The general to capture: a hostage in the objective's terms (tagged Hostage, rescued by standing "
             "against him for StayTime seconds once fewer than two of his guards are left), who stands with his "
             "hands behind his back and, captured, drops to his knees with his hands up. Killing him counts as "
             "the special death and fails nothing. Marked on the minimap and with an off-screen arrow of kind 2",
             "general", "Hostage", [
                 {"type": "HostageController", "isHostage": True, "StayTime": 3, "Health": 80},
                 {"type": "CapsuleCollider", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
                 {"type": "Animator", "controller": "general/GeneralController"},
                 {"type": "MinimapItem", "iconSize": 14},
                 {"type": "OffScreenObject", "offScreenIndex": 2}],
             bone_objects(colours("#3c4556", "#3c4556", "#2c3444", "#141414"), extras))


# ---------------------------------------------------------------- the showcase

def showcase():
    """Each character side by side; a mover's waypoints rescue, capture and kill them one after another."""
    def act(target, method, arg):
        return {"target": target + "/" + target.rstrip("0123456789"), "component": "HostageController",
                "method": method, "arg": arg}

    def character(ident, kind, x, z, yaw, **fields):
        o = {"id": ident, "template": "Objectives/" + kind, "name": ident, "position": [x, 0, z], "rotation": [0, yaw, 0]}
        if fields:
            o["overrides"] = {ident.rstrip("0123456789"): {"components": {"HostageController": fields}}}
        return o

    clock_path = [{"name": "Waypoint %d" % i, "position": [0, -5, i * 2.0]} for i in range(4)]
    doc = {"description": "The hostages, a special target and the general, for looking at them in the window "
                          "(sortie play --scene Hostages): a hostage kneels bound; another is rescued after 2 s, gets "
                          "up and stands; the general is captured after 4 s and goes down on his knees with his hands "
                          "up; the target paces until he is shot after 6 s, and so is the last hostage "
                          "(made by scripts/make_hostages.py).",
           "objects": [
               {"id": "world", "name": "World", "components": [
                   {"type": "SceneRenderSettings", "skyColor": [0.55, 0.68, 0.85], "fog": True,
                    "ambientColor": [0.42, 0.42, 0.45], "lightDirection": [-0.4, -1, 0.5],
                    "lightColor": [1, 0.96, 0.88], "lightIntensity": 0.85}],
                "children": [
                    {"name": "Ground", "position": [0, -0.5, 5], "components": [
                        {"type": "BoxCollider", "size": [60, 1, 60]},
                        {"type": "NavMeshSource", "size": [60, 1, 60]},
                        {"type": "Renderer", "shape": "Box", "size": [60, 1, 60], "color": "#e8e0d0",
                         "material": "Ground"}]},
                    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.5, 0], "rotation": [8, 0, 0],
                     "components": [{"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.1,
                                     "farClipPlane": 200}]}]},
               character("hostage1", "Hostage", -2.4, 5.5, 120),
               character("hostage2", "Hostage", -0.8, 5, 170, StayTime=0),
               character("general1", "General", 0.8, 5, 190, StayTime=0),
               character("target1", "Target", 2.4, 5.5, 160),
               {"id": "clockPath", "name": "Clock path", "components": [{"type": "PathManager"}],
                "children": clock_path},
               {"name": "Clock", "position": [0, -5, 0], "components": [
                   {"type": "SplineMover", "pathContainer": "clockPath", "speed": 1, "onStart": True, "events": [
                       [], [act("hostage2", "PlayerEnterToRescue", True)],
                       [act("general1", "PlayerEnterToRescue", True)],
                       [act("target1", "GetDamage", 500.0), act("hostage1", "GetDamage", 500.0)]]}]},
           ]}
    soldier.write(os.path.join(ROOT, "scenes", "Hostages.json"), doc, pretty=True)


if __name__ == "__main__":
    hostage_clips()
    target_clips()
    general_clips()
    controllers()
    hostage_template()
    target_template()
    general_template()
    showcase()
    print("hostages, targets and the general written")
