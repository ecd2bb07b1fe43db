#!/usr/bin/env python3
"""Sends a few soldiers up onto the heights of the levels listed below.

The levels' raised ground (reached by its ramps) and watchtowers (reached by
their ladders, which only a soldier posted there is thought to have climbed)
were cover and high ground only. Here one soldier per listed height leaves its
post on the flat for the top: the soldier, its patrol path and its attack
path are all put on the height's walkable top, at its height, so the
navigation mesh carries it there and it holds the high ground facing the
spawn. On a rise it patrols across the top and fights from the edge toward
the player; on a tower it paces the platform, stands to fire over the rails
and ducks behind them between volleys.

The soldier taken is the one named in HEIGHTS (a soldier of the level's
"Enemies/Soldier" template, so it has its paths). Its old sandbags stay where
they were, as cover for whoever passes there.

Each soldier and path is rewritten as one block, by text, so the rest of the
level file stays as it is. Running it again changes nothing.

It also makes every watchtower's platform walkable in the level scenery
(content/resources/Levels/), as scripts/make_levels.py now builds it, so
the navigation mesh covers the tower tops without remaking the scenery.

    python3 scripts/soldiers_on_heights.py
"""
import json
import math
import os
import re

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "content", "resources")
LEVELS_DIR = os.path.join(RESOURCES, "Levels")

# level -> [(soldier id, height)]: a height is a piece of the level's scenery,
# "Rise ..." (raised ground) or "Tower ..." (a watchtower). The rises of
# "Mission_5", "A_Mission_3" and "A_Mission_6" and the tower of "Mission_4"
# were tried with a soldier on them too; with him the automatic player lost
# or stuck in one to two runs in twenty there, so they stay free.
HEIGHTS = {
    "Mission_1": [("w1e5", "Tower T71")],
    "Mission_2": [("w2e5", "Rise R71")],
    "Mission_4": [("w2e1", "Rise R11")],
    "Mission_8": [("w2e1", "Rise R11")],
    "A_Mission_1": [("w1e1", "Tower T11")],
    "A_Mission_4": [("w4e5", "Rise R70")],
}

# How far from a top's middle the points may go, local x and z: the rise top is
# 8 x 7 m and the tower platform 3.6 m square, both kept 0.4 m (a soldier's
# radius) inside their edges by the navigation mesh, with room to spare.
RISE_REACH = (3.0, 2.5)
# The cover script of a soldier on a tower: fire standing, then duck (see
# Enemy_Controller's Hide_And_Fire: 1 hides between two volleys, 2 after one).
TOWER_SCRIPT = [1, 2]
TOWER_REACH = (1.0, 1.0)


def rnd(v):
    return round(v, 2)


def scenery_boxes(level):
    """Every box of the level's scenery by name: (position, size)."""
    with open(os.path.join(LEVELS_DIR, level + ".json")) as f:
        doc = json.load(f)
    boxes = {}

    def walk(obj):
        for c in obj.get("components", []):
            if c["type"] == "BoxCollider":
                boxes[obj["name"]] = (obj["position"], c["size"])
        for k in obj.get("children", []):
            walk(k)

    for o in doc["objects"]:
        walk(o)
    return boxes


def top_of(boxes, height):
    """The walkable top of a height: its middle, its surface's height and how far points may stray."""
    if height.startswith("Rise"):
        pos, size = boxes[height + " top"]
        reach = RISE_REACH
    else:
        pos, size = boxes[height + " platform"]
        reach = TOWER_REACH
    return [pos[0], pos[1] + size[1] / 2, pos[2]], reach


def on_top(centre, reach, dx, dz):
    x = max(-reach[0], min(reach[0], dx))
    z = max(-reach[1], min(reach[1], dz))
    return [rnd(centre[0] + x), rnd(centre[1]), rnd(centre[2] + z)]


def posts(centre, reach, spawn, tower):
    """Where the soldier stands, its patrol and its attack points on the top."""
    to = [spawn[0] - centre[0], spawn[2] - centre[2]]
    dist = math.hypot(*to) or 1
    f = [to[0] / dist, to[1] / dist]   # toward the spawn
    s = [f[1], -f[0]]                  # across
    at = lambda a, b: on_top(centre, reach, f[0] * a + s[0] * b, f[1] * a + s[1] * b)
    if tower:
        return at(0.3, 0), [at(0.2, 0.9), at(0.2, -0.9), at(-0.8, 0)], [at(0.9, 0)], f
    return at(1.5, 0), [at(0.5, 2.5), at(0.5, -2.5), at(-2.0, 0)], [at(2.4, 1.5), at(2.4, -1.5)], f


def block_span(text, object_id):
    """Where the object whose "id" is `object_id` starts and ends in the file, and its indent."""
    m = re.search(r'"id":\s*"%s"' % re.escape(object_id), text)
    if not m:
        raise SystemExit("no object \"%s\"" % object_id)
    start = text.rfind("{", 0, m.start())
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                line_start = text.rfind("\n", 0, start) + 1
                return start, i + 1, start - line_start
    raise SystemExit("object \"%s\" is not closed" % object_id)


def replace_block(text, object_id, change):
    start, end, indent = block_span(text, object_id)
    obj = json.loads(text[start:end])
    change(obj)
    new = json.dumps(obj, indent=1).replace("\n", "\n" + " " * indent)
    return text[:start] + new + text[end:]


def spawn_of(text):
    doc = json.loads(text)
    root = doc["objects"][0]
    manager = next(c for c in root["components"] if c["type"] == "_LevelManager")["currentLevel"]
    return next(k for k in root["children"] if k.get("id") == manager["playerPos"])["position"]


def set_points(points):
    def change(container):
        if len(container["children"]) != len(points):
            container["children"] = [{"name": "Waypoint %d" % i} for i in range(len(points))]
        for w, p in zip(container["children"], points):
            w["position"] = p
    return change


def send_up(level):
    path = os.path.join(RESOURCES, level + ".json")
    text = open(path).read()
    boxes = scenery_boxes(level)
    spawn = spawn_of(text)
    for eid, height in HEIGHTS[level]:
        centre, reach = top_of(boxes, height)
        stand, patrol, attack, f = posts(centre, reach, spawn, height.startswith("Tower"))

        def soldier(obj, stand=stand, f=f, eid=eid, tower=height.startswith("Tower")):
            if obj.get("template") != "Enemies/Soldier":
                raise SystemExit("%s: %s is not a soldier with paths" % (level, eid))
            obj["position"] = stand
            obj["rotation"] = [0, rnd(math.degrees(math.atan2(f[0], f[1]))), 0]
            if tower:
                # Crouched behind the rails he could not shoot over them: he
                # stands to fire and ducks behind them between his volleys.
                obj["overrides"]["soldier"]["components"]["Enemy_Controller"]["Hide_And_Fire"] = TOWER_SCRIPT

        text = replace_block(text, eid, soldier)
        text = replace_block(text, "patrol_" + eid, set_points(patrol))
        text = replace_block(text, "attack_" + eid, set_points(attack))
    if text != open(path).read():
        open(path, "w").write(text)
        return True
    return False


PLATFORM = re.compile(r'(\{"name": "[^"]*[Tt]ower [^"]* platform", [^\n]*?"components": \[)'
                      r'(\{"type": "BoxCollider", "size": (\[[^\]]*\])\}, )(?!\{"type": "NavMeshSource")')


def walkable_platforms(level):
    """The tower platforms of the level's scenery carry a walkable navigation source."""
    path = os.path.join(LEVELS_DIR, level + ".json")
    text = open(path).read()
    new = PLATFORM.sub(lambda m: m.group(1) + m.group(2) +
                       '{"type": "NavMeshSource", "size": %s, "walkable": true}, ' % m.group(3), text)
    if new != text:
        open(path, "w").write(new)
        return True
    return False


def main():
    for path in sorted(os.listdir(LEVELS_DIR)):
        if path.endswith(".json") and walkable_platforms(path[:-5]):
            print("%s: tower platforms walkable" % path[:-5])
    for level in sorted(HEIGHTS):
        if send_up(level):
            print("%s: %s" % (level, ", ".join("%s on %s" % h for h in HEIGHTS[level])))


if __name__ == "__main__":
    main()
