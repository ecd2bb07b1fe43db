#!/usr/bin/env python3
"""Puts a machine-gun nest into the first wave of the levels listed below.

Each nest is added as one new child at the head of the wave's children, by
text, so the rest of the level file stays as it is (and merges stay clean).
Running it again changes nothing: a level that has its nest already is left
alone. Usage: python3 scripts/place_nests.py
"""
import os
import re

CONTENT = os.path.join(os.path.dirname(__file__), "..", "content", "resources")

# level file -> (wave id, position, yaw): in front of the first wave, facing the spawn.
NESTS = {
    "Mission_8": ("wave1", [-4, 0, 44], 180),
    "Mission_3": ("wave1", [4, 0, 46], 180),
    "Mission_6": ("wave1", [2, 0, 54], 180),
    "A_Mission_3": ("wave1", [-3, 0, 58], 180),
    "A_Mission_5": ("wave1", [8, 0, 62], 180),
    "A_Mission_7": ("wave1", [0, 0, 36], 180),
}


def place(level, wave, position, yaw):
    path = os.path.join(CONTENT, level + ".json")
    text = open(path).read()
    nest_id = wave + "_nest"
    if '"id": "%s"' % nest_id in text:
        return False
    m = re.search(r'"id":\s*"%s"' % re.escape(wave), text)
    if not m:
        raise SystemExit("%s: no wave \"%s\"" % (path, wave))
    c = re.compile(r'"children":\s*\[').search(text, m.end())
    if not c:
        raise SystemExit("%s: wave \"%s\" has no children" % (path, wave))
    entry = ('\n      { "id": "%s", "template": "Enemies/MachineGunNest", "name": "MachineGunNest %s", '
             '"position": %s, "rotation": [0, %d, 0] },' % (nest_id, wave, position, yaw))
    text = text[:c.end()] + entry + text[c.end():]
    open(path, "w").write(text)
    return True


if __name__ == "__main__":
    for level, (wave, position, yaw) in NESTS.items():
        if place(level, wave, position, yaw):
            print("nest placed in", level)
