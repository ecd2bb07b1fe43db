#!/usr/bin/env python3
"""Puts the soldiers into every level of both campaigns.

Each wave's kit soldiers become soldiers (content/resources/Enemies/Soldier,
some of them rocket soldiers), except the special targets and every fourth
guard, who stay kit soldiers for variety. Each soldier gets a patrol path
around where it stands, an attack path of points toward the player's spawn,
each point behind a low sandbag wall it takes cover at, and a cover script.
The paths and walls live under the level's "Soldier paths" and "Cover"
objects (never inside a wave, whose direct children are its enemies).

Where the level's scenery (content/resources/Levels/, made by
scripts/make_levels.py) already stands near a point, the soldier takes cover
behind that instead: no sandbag is put down within reach of a building,
wall or container, and no point is left inside one.

Running it again gives the same levels, with every soldier on the flat:
run scripts/soldiers_on_heights.py afterwards to send the few listed there
back up onto the heights.

    python3 scripts/levels_with_soldiers.py

Levels made since by the other level scripts (vehicles, nests, objectives)
no longer hold only kit soldiers; for them `--aim` changes nothing but each
soldier's aim, to the INACCURACY table below:

    python3 scripts/levels_with_soldiers.py --aim
"""
import glob
import json
import math
import os
import sys

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "content", "resources")
KIT_SOLDIER = "Kit/Enemies/Soldier"
SCRIPTS = [[0, 1, 3, 2], [3, 0, 2], [1, 0], [2, 3, 0], [0, 3]]
# The patrol loop types, taken in turn by the soldiers of a level; the
# soldier mode (AI) fights, the others only walk their paths when alerted.
OTHER_LOOPS = ["none", "loop", "pingPong", "random"]
FLOOR_HALF = 95  # keep points on the 200 m floor
# Degrees a soldier's rounds stray, per level where it is not the soldier's
# own: the compound's last level sends thirty soldiers at the player, six
# waves without a pause, and with the rifle's usual aim no one came through;
# the compound's hostage level puts a machine-gun nest beside its nineteen
# soldiers, and a pistol alone fell there one time in five. The compound's
# last level with its general to capture still lost one run in thirty at 9.
INACCURACY = {"A_Mission_3": 8, "A_Mission_8": 10}


def rnd(v):
    return round(v, 2)


def clamp(p):
    return [rnd(max(-FLOOR_HALF, min(FLOOR_HALF, p[0]))), 0, rnd(max(-FLOOR_HALF, min(FLOOR_HALF, p[2])))]


def level_files():
    return sorted(glob.glob(os.path.join(RESOURCES, "Mission_*.json")) +
                  glob.glob(os.path.join(RESOURCES, "A_Mission_*.json")))


def is_special(enemy):
    o = enemy.get("overrides", {}).get("soldier", {}).get("components", {})
    return o.get("KitEnemyHealth", {}).get("isSpecialEnemy", False) or enemy.get("name", "").startswith("Target")


def waypoint_container(cid, name, points):
    return {"id": cid, "name": name, "components": [{"type": "PathManager"}],
            "children": [{"name": "Waypoint %d" % i, "position": clamp(p)} for i, p in enumerate(points)]}


# Sandbags take the colour of the campaign's ground: desert sand, compound dust.
SANDBAG_COLOURS = {"Mission_": "#a39065", "A_Mission_": "#9d8e64"}


def sandbags(name, at, facing, colour="#8a7d5a"):
    """A low wall at `at`, across the line toward `facing`."""
    yaw = math.degrees(math.atan2(facing[0] - at[0], facing[2] - at[2]))
    size = [2.6, 1.0, 0.6]
    return {"name": name, "position": [rnd(at[0]), 0.5, rnd(at[2])], "rotation": [0, rnd(yaw), 0], "components": [
        {"type": "BoxCollider", "size": size},
        {"type": "NavMeshSource", "size": size, "walkable": False},
        {"type": "Renderer", "shape": "Box", "size": size, "color": colour}]}


def scenery_footprints(level):
    """The solid scenery of a level seen from above: (x, z, half x, half z, yaw) per box that blocks walking."""
    path = os.path.join(RESOURCES, "Levels", level + ".json")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        doc = json.load(f)
    out = []

    def walk(obj):
        for c in obj.get("components", []):
            if c["type"] != "BoxCollider":
                continue
            pos, size = obj["position"], list(c["size"])
            rot = obj.get("rotation", [0, 0, 0])
            if abs(abs(rot[2]) - 90) < 1:  # laid on its side (a tank): its height runs along X
                size[0], size[1] = size[1], size[0]
            elif abs(rot[2]) > 15 or abs(rot[0]) > 1:
                continue  # ramps are walked on
            if pos[1] - size[1] / 2 < 1.7 and pos[1] + size[1] / 2 > 0.25:
                out.append((pos[0], pos[2], size[0] / 2, size[2] / 2, rot[1]))
        for k in obj.get("children", []):
            walk(k)

    for o in doc["objects"]:
        walk(o)
    return out


def local(point, fp):
    x, z, hx, hz, yaw = fp
    a = math.radians(yaw)
    px, pz = point[0] - x, point[2] - z
    return px * math.cos(a) - pz * math.sin(a), px * math.sin(a) + pz * math.cos(a)


def near_scenery(point, footprints, margin):
    for fp in footprints:
        lx, lz = local(point, fp)
        if abs(lx) < fp[2] + margin and abs(lz) < fp[3] + margin:
            return True
    return False


def out_of_scenery(point, footprints, margin=0.7):
    """The point, pushed out of any scenery box it stands in (to the nearest side)."""
    p = list(point)
    for _ in range(4):
        moved = False
        for fp in footprints:
            lx, lz = local(p, fp)
            ex, ez = fp[2] + margin - abs(lx), fp[3] + margin - abs(lz)
            if ex <= 0 or ez <= 0:
                continue
            a = math.radians(fp[4])
            if ex < ez:
                lx = math.copysign(fp[2] + margin, lx or 1)
            else:
                lz = math.copysign(fp[3] + margin, lz or 1)
            p = [fp[0] + lx * math.cos(a) + lz * math.sin(a), 0, fp[1] - lx * math.sin(a) + lz * math.cos(a)]
            moved = True
        if not moved:
            break
    return clamp(p)


def convert(path, level_index):
    with open(path) as f:
        doc = json.load(f)
    footprints = scenery_footprints(os.path.basename(path)[:-5])
    root = doc["objects"][0]
    kids = root["children"]
    kids[:] = [k for k in kids if k.get("id") not in ("soldierPaths", "cover")]
    manager = next(c for c in root["components"] if c["type"] == "_LevelManager")["currentLevel"]
    spawn = next(k for k in kids if k.get("id") == manager["playerPos"])["position"]
    waves = {k.get("id"): k for k in kids}
    paths = {"id": "soldierPaths", "name": "Soldier paths", "children": []}
    cover = {"id": "cover", "name": "Cover", "children": []}
    walls = []
    rockets_wanted = 0 if level_index < 3 else 1 + level_index // 6
    n = 0
    for wave_no, wave_id in enumerate(manager["Enemies"]):
        for k, enemy in enumerate(waves[wave_id].get("children", [])):
            if is_special(enemy):
                continue
            eid = enemy["id"]
            if k % 4 == 3:
                # A kit soldier stays: put it back as it was (it may have been converted before).
                if enemy.get("template") != KIT_SOLDIER:
                    enemy["template"] = KIT_SOLDIER
                    enemy["overrides"] = {"soldier": {"components": {"KitAICharacter": {"damage": 3, "accuracy": 0.6}}}}
                continue
            p = enemy["position"]
            to = [spawn[0] - p[0], 0, spawn[2] - p[2]]
            dist = math.hypot(to[0], to[2]) or 1
            fwd = [to[0] / dist, 0, to[2] / dist]
            side = [fwd[2], 0, -fwd[0]]
            sign = 1 if n % 2 == 0 else -1
            # Patrol: across its post and back a little.
            patrol = [[p[0] + side[0] * 3 * sign, 0, p[2] + side[2] * 3 * sign],
                      [p[0] - side[0] * 3 * sign, 0, p[2] - side[2] * 3 * sign],
                      [p[0] - fwd[0] * 3, 0, p[2] - fwd[2] * 3]]
            # Attack points toward the player, never nearer than 16 m.
            steps = [0.22, 0.4] if dist > 30 else [0.15]
            attack = []
            for i, f in enumerate(steps):
                reach = min(f * dist, dist - 16)
                if reach <= 0:
                    break
                off = 2.5 * sign * (1 if i % 2 == 0 else -1)
                attack.append([p[0] + fwd[0] * reach + side[0] * off, 0, p[2] + fwd[2] * reach + side[2] * off])
            if not attack:
                attack = [[p[0] + side[0] * 2 * sign, 0, p[2] + side[2] * 2 * sign]]
            patrol = [out_of_scenery(q, footprints) for q in patrol]
            attack = [out_of_scenery(q, footprints) for q in attack]
            pid, aid = "patrol_" + eid, "attack_" + eid
            paths["children"].append(waypoint_container(pid, "Patrol " + eid, patrol))
            paths["children"].append(waypoint_container(aid, "Attack " + eid, attack))
            for i, a in enumerate(attack):
                # The wall stands between the point and the player, 1.2 m out;
                # points close together share one, so walls never close a way.
                wall = [a[0] + fwd[0] * 1.2, 0, a[2] + fwd[2] * 1.2]
                if any(math.hypot(wall[0] - w[0], wall[2] - w[2]) < 6 for w in walls):
                    continue
                # Scenery between the point and the player is the cover there.
                if any(near_scenery([a[0] + fwd[0] * t, 0, a[2] + fwd[2] * t], footprints, 0.2)
                       for t in (0.5, 1.0, 1.5, 2.0, 2.5, 3.0)):
                    continue
                # A sandbag beside scenery could close a doorway or a lane: a
                # little nearer the point or to one side, or none.
                if near_scenery(wall, footprints, 2.5):
                    options = [[a[0] + fwd[0] * 0.9 + side[0] * k, 0, a[2] + fwd[2] * 0.9 + side[2] * k]
                               for k in (0.0, 1.5, -1.5)]
                    wall = next((w for w in options if not near_scenery(w, footprints, 2.5)), None)
                    if wall is None:
                        continue
                walls.append(wall)
                colour = SANDBAG_COLOURS[os.path.basename(path).rsplit("_", 1)[0] + "_"]
                cover["children"].append(sandbags("Sandbags %s %d" % (eid, i), wall, spawn, colour))
            rocket = rockets_wanted > 0 and wave_no == len(manager["Enemies"]) - 1 and k == 0
            if rocket:
                rockets_wanted -= 1
            loop = "AI" if n % 4 != 2 else OTHER_LOOPS[(level_index + n // 4) % len(OTHER_LOOPS)]
            ctl = {"walkingPints": pid, "AttackingPoints": aid, "loopType": loop, "onStart": True, "moveToPath": True,
                   "EnemyPingPong": n % 3 == 0, "PingPongWhileAttack": n % 5 == 1, "Hide_And_Fire": SCRIPTS[n % len(SCRIPTS)],
                   "onStartGoToCover": n % 2 == 0, "onStartFiring": n % 5 == 3, "AlertTime": rnd(0.8 + 0.3 * (n % 3)),
                   "startPoint": n % 2}
            health = {"CanAlertAll": False, "CanAlertFriend": True, "DistanceToAlertFriend": 20}
            if os.path.basename(path)[:-5] in INACCURACY:
                ctl["inaccuracy"] = INACCURACY[os.path.basename(path)[:-5]]
            enemy.clear()
            enemy.update({"id": eid, "template": "Enemies/RocketSoldier" if rocket else "Enemies/Soldier",
                          "name": ("Rocket soldier " if rocket else "Soldier ") + eid, "position": p,
                          "rotation": [0, rnd(math.degrees(math.atan2(fwd[0], fwd[2]))), 0],
                          "overrides": {"soldier": {"components": {"Enemy_Controller": ctl, "Enemy_Health": health}}}})
            n += 1
    kids.append(paths)
    kids.append(cover)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    return n


def aim():
    """Only the soldiers' aim, in the levels of the INACCURACY table."""
    for name, degrees in sorted(INACCURACY.items()):
        path = os.path.join(RESOURCES, name + ".json")
        with open(path) as f:
            doc = json.load(f)
        changed = 0
        for child in doc["objects"][0].get("children", []):
            for enemy in child.get("children", []):
                ctl = enemy.get("overrides", {}).get("soldier", {}).get("components", {}).get("Enemy_Controller")
                if ctl is not None and "inaccuracy" in ctl and ctl["inaccuracy"] != degrees:
                    ctl["inaccuracy"] = degrees
                    changed += 1
        if changed:
            with open(path, "w") as f:
                json.dump(doc, f, indent=1)
                f.write("\n")
        print("%s: %d soldiers aimed anew" % (name, changed))


def main():
    if sys.argv[1:] == ["--aim"]:
        aim()
        return
    for i, path in enumerate(level_files()):
        level = int(path.rsplit("_", 1)[1].split(".")[0])
        n = convert(path, level)
        print("%s: %d soldiers" % (os.path.basename(path), n))


if __name__ == "__main__":
    main()
