#!/usr/bin/env python3
"""Adds the objectives the mission catalogue's texts promise to the level
resources: hostages to rescue, special targets marked on screen, bomb
sites, a bomb to defuse and a general to capture. Each objective is a new child of the level root (or of a wave group),
so a level's scenery and soldiers stay as their own scripts made them; the
level manager's special-task fields are set to match. Running it again
changes nothing. It also writes the armed bomb's template
(content/resources/Objectives/ArmedBomb.json); the hostages', targets' and
the general's come from scripts/make_hostages.py.

    python3 scripts/add_level_objectives.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "content", "resources")


def load(name):
    with open(os.path.join(ROOT, name + ".json")) as f:
        return json.load(f)


def save(name, doc):
    with open(os.path.join(ROOT, name + ".json"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def root(doc):
    return doc["objects"][0]


def level_of(doc):
    return root(doc)["components"][0]["currentLevel"]


def special_task_level(name, tasks):
    """The level `name`, its level manager set to be won by `tasks` special tasks."""
    doc = load(name)
    level = level_of(doc)
    level["isSpecialTask"] = True
    level["totalSpecialTask"] = tasks
    return doc


def find(obj, ident):
    if obj.get("id") == ident:
        return obj
    for c in obj.get("children", []):
        found = find(c, ident)
        if found:
            return found
    return None


def add_child(parent, child):
    kids = parent.setdefault("children", [])
    if any(k.get("id") == child["id"] for k in kids):
        return
    kids.append(child)


def hostage(ident, name, position, yaw=180, **fields):
    child = {"id": ident, "template": "Objectives/Hostage", "name": name, "position": position,
             "rotation": [0, yaw, 0]}
    if fields:
        child["overrides"] = {"hostage": {"components": {"HostageController": fields}}}
    return child


def target_figure(doc, ident):
    """The special enemy `ident` (a kit soldier) becomes the target's own figure (Objectives/Target): the
    commander or dealer in his own clothes, pacing where he stands, with his marker and arrow. He stays a
    child of his wave, so he still counts as one of its enemies, and his death is the special task."""
    enemy = find(root(doc), ident)
    if enemy.get("template") == "Objectives/Target":
        return
    for key in ("overrides", "components"):
        enemy.pop(key, None)
    enemy["template"] = "Objectives/Target"


def warehouse():
    """"Mission 1" level 4: two hostages held behind the last wave."""
    doc = special_task_level("Mission_4", 2)
    add_child(root(doc), {"id": "hostages", "name": "Hostages", "children": [
        hostage("hostage1", "Hostage 1", [-3, 0, 92]),
        hostage("hostage2", "Hostage 2", [3, 0, 92]),
    ]})
    doc["description"] = ("\"Mission 1\" level 4, the warehouse: 12 soldiers in three waves hold two hostages; "
                          "the level is won by rescuing both (each once fewer than two soldiers are left).")
    save("Mission_4", doc)


def crash_site():
    """"Mission 2" level 2: the downed pilot, who can be reached before the patrols are down."""
    doc = special_task_level("A_Mission_3", 2)
    add_child(root(doc), {"id": "pilot", "name": "Pilot", "children": [
        hostage("hostage1", "Downed pilot", [0, 0, 90], CanSaveFist=True, StayTime=4),
    ]})
    target_figure(doc, "w1e6")
    doc["description"] = ("\"Mission 2\" level 2, the crash site: a special-task level of 18 soldiers; the patrol's "
                          "leader is a special target and the downed pilot is rescued where he lies (at any time).")
    save("A_Mission_3", doc)


def commander():
    doc = load("Mission_6")
    target_figure(doc, "w1e6")
    save("Mission_6", doc)


def dealer():
    doc = load("A_Mission_5")
    level = level_of(doc)
    for group in level["Enemies"]:
        for enemy in find(root(doc), group).get("children", []):
            for c in enemy.get("overrides", {}).values():
                health = c.get("components", {}).get("KitEnemyHealth", {})
                if health.get("isSpecialEnemy"):
                    target_figure(doc, enemy["id"])
    save("A_Mission_5", doc)


def fuel_depot():
    """"Mission 1" level 7: pick up the charges near the start, plant them on the depot's tank and get clear."""
    doc = special_task_level("Mission_7", 2)
    level = level_of(doc)
    level["hasBombObj"] = True
    level["bombObject"] = ["depotLocked", "depotSite"]
    add_child(root(doc), {"id": "bombObjective", "name": "Bomb objective", "children": [
        {"id": "charges", "template": "Objectives/Bomb", "name": "Charges", "position": [4, 0, 7]},
        {"id": "depotLocked", "name": "Depot site not yet known"},
        {"id": "depotSite", "template": "Objectives/BombSite", "name": "Fuel depot", "position": [0, 0, 58],
         "active": False,
         "overrides": {"site": {"components": {"BombHandler": {"isBombShouldExplode": True, "explodeTime": 5}}}}},
    ]})
    doc["description"] = ("\"Mission 1\" level 7, the fuel depot: played with the knife only (the kit's weapon 1); "
                          "16 guards in four waves. Two special tasks: pick up the charges near the start (which "
                          "shows where the depot's tank is), then plant them on the tank and get clear before "
                          "the countdown runs out.")
    save("Mission_7", doc)


def radar_station():
    """"Mission 2" level 6: charges planted on the radar station and a decoy bomb defused, each done at once."""
    doc = special_task_level("A_Mission_7", 2)
    add_child(root(doc), {"id": "bombObjective", "name": "Bomb objective", "children": []})
    group = find(root(doc), "bombObjective")
    add_child(group, {"id": "radarSite", "template": "Objectives/BombSite", "name": "Radar station",
                      "position": [0, 0, 66]})
    # In an open cell short of the station, so it is met on the way in.
    add_child(group, {"id": "decoyBomb", "template": "Objectives/ArmedBomb", "name": "Decoy bomb",
                      "position": [14, 0.1, 34], "rotation": [0, 200, 0]})
    doc["description"] = ("\"Mission 2\" level 6, the radar station: played with the knife only (the kit's "
                          "weapon 1); 24 guards in six waves. Two special tasks, each done the moment it is: "
                          "defuse the decoy bomb set short of the station, and plant the charges on the radar "
                          "station.")
    save("A_Mission_7", doc)


def renderer(name, shape, size, at, colour, active=True, **extra):
    o = {"name": name, "position": list(at), "components": [
        dict({"type": "Renderer", "shape": shape, "size": list(size), "color": colour}, **extra)]}
    if not active:
        o["active"] = False
    return o


def armed_bomb_template():
    """A bomb someone else set: a charge on a case with its timer and wires. With the crosshair on it the
    planting button shows; held for 5 s it disarms the bomb, one special task done at once."""
    doc = {"description": "An armed bomb to defuse: with the crosshair on it the planting button shows; held for 5 s "
                          "it disarms the charge (a special task done at once) and the clamp with its green light "
                          "shows where it was cut. Tagged Bomb; marked on the minimap and with an off-screen arrow "
                          "of kind 1 (written by scripts/add_level_objectives.py).",
           "objects": [{"id": "bomb", "name": "Armed bomb", "tag": "Bomb", "components": [
               {"type": "BombHandler", "isToActivateBomb": True, "bombMesh": "clamp", "buttonLabel": "DEFUSE"},
               {"type": "BoxCollider", "size": [0.9, 0.62, 0.6], "center": [0, 0.31, 0]},
               {"type": "NavMeshSource", "size": [0.9, 0.62, 0.6], "center": [0, 0.31, 0], "walkable": False},
               {"type": "MinimapItem", "iconSize": 14},
               {"type": "OffScreenObject", "offScreenIndex": 1}],
               "children": [
                   renderer("Case", "Box", (0.9, 0.3, 0.6), (0, 0.15, 0), "#4a4f38", material="Metal"),
                   renderer("Charge 1", "Cylinder", (0.16, 0.3, 0.16), (-0.25, 0.45, 0), "#b8402a"),
                   renderer("Charge 2", "Cylinder", (0.16, 0.3, 0.16), (0, 0.45, 0), "#b8402a"),
                   renderer("Charge 3", "Cylinder", (0.16, 0.3, 0.16), (0.25, 0.45, 0), "#b8402a"),
                   renderer("Strap", "Box", (0.74, 0.06, 0.2), (0, 0.5, 0), "#202020"),
                   renderer("Timer", "Box", (0.26, 0.14, 0.05), (0, 0.2, 0.31), "#101010"),
                   renderer("Timer face", "Box", (0.2, 0.07, 0.01), (0, 0.21, 0.336), "#ff3020", castShadows=False,
                            emissive=True),
                   renderer("Wire red", "Box", (0.02, 0.02, 0.34), (-0.08, 0.32, 0.15), "#d02020"),
                   renderer("Wire blue", "Box", (0.02, 0.02, 0.34), (0.08, 0.32, 0.15), "#2040d0"),
                   renderer("Light", "Sphere", (0.06, 0.06, 0.06), (0.3, 0.32, 0.2), "#ff3020", castShadows=False),
                   {"id": "clamp", "name": "Clamp", "active": False, "components": [
                       {"type": "Renderer", "shape": "Box", "size": [0.16, 0.1, 0.06], "color": "#c8c8c0",
                        "material": "Metal"}],
                    "children": [renderer("Safe light", "Sphere", (0.06, 0.06, 0.06), (0, 0.08, 0.02), "#30ff50",
                                          castShadows=False, emissive=True)]},
               ]}]}
    save("Objectives/ArmedBomb", doc)


def bridge():
    """"Mission 1" level 8: the bomb set on the footbridge over the wash, defused once the town is clear."""
    doc = special_task_level("Mission_8", 1)
    # The footbridge is only drawn: the street runs on under it, so nobody's way changes.
    add_child(root(doc), {"id": "bombObjective", "name": "Bomb objective", "children": [
        {"id": "wash", "name": "Dry wash", "children": [
            renderer("Bed", "Box", (40, 0.02, 3.2), (0, 0.02, 62), "#b09a78", material="Sand"),
            renderer("Bank south", "Box", (40, 0.06, 0.4), (0, 0.03, 60.2), "#c4ab86", material="Sand"),
            renderer("Bank north", "Box", (40, 0.06, 0.4), (0, 0.03, 63.8), "#c4ab86", material="Sand"),
        ]},
        {"id": "footbridge", "name": "Footbridge", "children": [
            renderer("Deck", "Box", (4.4, 0.08, 5), (0, 0.06, 62), "#a08a6a", material="Concrete"),
            renderer("Kerb west", "Box", (0.25, 0.16, 5), (-2.1, 0.14, 62), "#8a7658", material="Concrete"),
            renderer("Kerb east", "Box", (0.25, 0.16, 5), (2.1, 0.14, 62), "#8a7658", material="Concrete"),
        ]},
        {"id": "bridgeBomb", "template": "Objectives/ArmedBomb", "name": "Bridge bomb", "position": [0.6, 0.1, 62],
         "rotation": [0, 180, 0]},
    ]})
    doc["description"] = ("\"Mission 1\" level 8, the bridge: 18 soldiers in three waves guard a bomb set on the "
                          "footbridge over the dry wash; the level is won by defusing it (the planting button held "
                          "5 s on the bomb).")
    save("Mission_8", doc)


def general(ident, name, position, yaw):
    return {"id": ident, "template": "Objectives/General", "name": name, "position": position, "rotation": [0, yaw, 0]}


def headquarters():
    """"Mission 2" level 7: the general waits in the back barracks until his guards are down."""
    doc = special_task_level("A_Mission_8", 1)
    add_child(root(doc), {"id": "generalObjective", "name": "General", "children": [
        general("general", "The general", [-47.4, 0, 84.2], 90),
    ]})
    doc["description"] = ("\"Mission 2\" level 7, the headquarters: 30 soldiers in six waves, more than the pistol's "
                          "own rounds can bring down: three boxes of pistol rounds lie on the way to them. The general "
                          "waits in the barracks at the back; the level is won by capturing him (standing against "
                          "him once fewer than two of his soldiers are left).")
    save("A_Mission_8", doc)


if __name__ == "__main__":
    armed_bomb_template()
    bridge()
    headquarters()
    fuel_depot()
    radar_station()
    warehouse()
    crash_site()
    commander()
    dealer()
    print("level objectives written")
