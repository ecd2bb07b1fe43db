#!/usr/bin/env python3
"""Puts the armed vehicles into the levels listed below.

Each vehicle is one new child at the head of a wave's children, and its path
(a path container of "Waypoint N" objects) one new child at the head of the
level's own children; both are added by text, so the rest of the level file
stays as it is and merges stay clean. The path's waypoint `fire` raises the
vehicle's firing-point event. Running it again changes nothing.
Usage: python3 scripts/place_vehicles.py
"""
import json
import math
import os
import re

CONTENT = os.path.join(os.path.dirname(__file__), "..", "content", "resources")

KINDS = {
    "heli": ("Vehicles/Helicopter", "heli", "HeliController"),
    "ground": ("Vehicles/GroundVehicle", "vehicle", "Enemy_VahicleController"),
}


def circle(centre, radius, height, n=8):
    return [[round(centre[0] + radius * math.sin(2 * math.pi * i / n), 2), height,
             round(centre[1] + radius * math.cos(2 * math.pi * i / n), 2)] for i in range(n)]


def line(a, b, n=4):
    return [[round(a[0] + (b[0] - a[0]) * i / (n - 1), 2), 0, round(a[1] + (b[1] - a[1]) * i / (n - 1), 2)]
            for i in range(n)]


# level -> list of (kind, wave, waypoints, index of the firing point)
VEHICLES = {
    "Mission_3": [("ground", "wave1", line((-30, 95), (20, 85)), 1)],
    "Mission_5": [("heli", "wave2", circle((0, 50), 22, 16), 2)],
    "Mission_7": [("heli", "wave1", circle((5, 55), 24, 17), 2), ("ground", "wave1", line((35, 100), (-15, 90)), 1)],
    "A_Mission_2": [("ground", "wave1", line((30, 95), (-20, 85)), 1)],
    "A_Mission_4": [("heli", "wave2", circle((0, 55), 22, 16), 2)],
    "A_Mission_6": [("heli", "wave1", circle((-5, 60), 25, 18), 2), ("ground", "wave2", line((-35, 100), (15, 90)), 1)],
}


def insert_after_children(text, anchor_id, entry, path):
    m = re.search(r'"id":\s*"%s"' % re.escape(anchor_id), text)
    if not m:
        raise SystemExit("%s: no object \"%s\"" % (path, anchor_id))
    c = re.compile(r'"children":\s*\[').search(text, m.end())
    if not c:
        raise SystemExit("%s: \"%s\" has no children" % (path, anchor_id))
    return text[:c.end()] + entry + text[c.end():]


def place(level, number, kind, wave, points, fire):
    path = os.path.join(CONTENT, level + ".json")
    text = open(path).read()
    vid = "%s_%s%d" % (wave, kind, number)
    if '"id": "%s"' % vid in text:
        return False
    template, root, controller = KINDS[kind]
    pid = vid + "_path"
    waypoints = ", ".join('{ "name": "Waypoint %d", "position": %s }' % (i, json.dumps(p)) for i, p in enumerate(points))
    path_entry = ('\n    { "id": "%s", "name": "Path %s", "components": [ { "type": "PathManager" } ],\n'
                  '      "children": [ %s ] },' % (pid, vid, waypoints))
    events = [[] for _ in range(fire)] + [[{"target": "%s/%s" % (vid, root), "component": controller,
                                            "method": "VahicleReachedToPointOfFire"}]]
    start = points[0]
    vehicle_entry = ('\n      { "id": "%s", "template": "%s", "name": "%s %s", "position": %s,\n'
                     '        "overrides": { "%s": { "components": { "SplineMover": { "pathContainer": "%s", '
                     '"events": %s } } } } },' % (vid, template, kind.capitalize(), vid, json.dumps(start), root, pid,
                                                  json.dumps(events)))
    text = insert_after_children(text, "level", path_entry, path)
    text = insert_after_children(text, wave, vehicle_entry, path)
    open(path, "w").write(text)
    return True


if __name__ == "__main__":
    for level, vehicles in VEHICLES.items():
        for number, (kind, wave, points, fire) in enumerate(vehicles):
            if place(level, number, kind, wave, points, fire):
                print("%s placed in %s" % (kind, level))
