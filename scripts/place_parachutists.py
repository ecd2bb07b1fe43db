#!/usr/bin/env python3
"""Drops parachutists into the levels listed below.

Each parachutist is one new child at the head of a wave's children, and its
descent path (a path container of "Waypoint N" objects, from high above to
the ground) one new child at the head of the level's own children; the
path's second waypoint starts the shooting and its last one is the landing.
Added by text, so the rest of the level file stays as it is. Running it again
changes nothing. Usage: python3 scripts/place_parachutists.py
"""
import json
import os

from place_vehicles import insert_after_children  # the same placing under a wave

CONTENT = os.path.join(os.path.dirname(__file__), "..", "content", "resources")

# level -> list of (wave, landing point (x, z))
DROPS = {
    "Mission_5": [("wave3", (-6, 40))],
    "A_Mission_1": [("wave2", (8, 46))],
}


def place(level, number, wave, landing):
    path = os.path.join(CONTENT, level + ".json")
    text = open(path).read()
    cid = "%s_chute%d" % (wave, number)
    if '"id": "%s"' % cid in text:
        return False
    x, z = landing
    points = [[x - 6, 32, z + 10], [x - 3, 18, z + 5], [x, 0.05, z]]
    pid = cid + "_path"
    waypoints = ", ".join('{ "name": "Waypoint %d", "position": %s }' % (i, json.dumps(p)) for i, p in enumerate(points))
    path_entry = ('\n    { "id": "%s", "name": "Descent %s", "components": [ { "type": "PathManager" } ],\n'
                  '      "children": [ %s ] },' % (pid, cid, waypoints))
    act = lambda method: [{"target": cid + "/chute", "component": "ParachuteEnemy", "method": method}]
    events = [[], act("IsShoot"), act("UnPEnemyParachute")]
    entry = ('\n      { "id": "%s", "template": "Vehicles/Parachutist", "name": "Parachutist %s", "position": %s,\n'
             '        "overrides": { "chute": { "components": { "SplineMover": { "pathContainer": "%s", '
             '"events": %s } } } } },' % (cid, cid, json.dumps(points[0]), pid, json.dumps(events)))
    text = insert_after_children(text, "level", path_entry, path)
    text = insert_after_children(text, wave, entry, path)
    open(path, "w").write(text)
    return True


if __name__ == "__main__":
    for level, drops in DROPS.items():
        for number, (wave, landing) in enumerate(drops):
            if place(level, number, wave, landing):
                print("parachutist placed in", level)
