#!/usr/bin/env python3
"""Adds the objectives the mission catalogue's texts promise to the level
resources: hostages to rescue, special targets marked on screen, and bomb
sites. Each objective is a new child of the level root (or of a wave group),
so a level's scenery and soldiers stay as their own scripts made them; the
level manager's special-task fields are set to match. Running it again
changes nothing.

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


def mark_special_enemy(doc, ident):
    """A special enemy of the kits gets an off-screen arrow (kind 2) beside its minimap icon."""
    enemy = find(root(doc), ident)
    comps = enemy.setdefault("components", [])
    if not any(c.get("type") == "OffScreenObject" for c in comps):
        comps.append({"type": "OffScreenObject", "offScreenIndex": 2})


def warehouse():
    """"Mission 1" level 4: two hostages held behind the last wave."""
    doc = load("Mission_4")
    level = level_of(doc)
    level["isSpecialTask"] = True
    level["totalSpecialTask"] = 2
    add_child(root(doc), {"id": "hostages", "name": "Hostages", "children": [
        hostage("hostage1", "Hostage 1", [-3, 0, 92]),
        hostage("hostage2", "Hostage 2", [3, 0, 92]),
    ]})
    doc["description"] = ("\"Mission 1\" level 4, the warehouse: 12 soldiers in three waves hold two hostages; "
                          "the level is won by rescuing both (each once fewer than two soldiers are left).")
    save("Mission_4", doc)


def crash_site():
    """"Mission 2" level 2: the downed pilot, who can be reached before the patrols are down."""
    doc = load("A_Mission_3")
    level = level_of(doc)
    level["isSpecialTask"] = True
    level["totalSpecialTask"] = 2
    add_child(root(doc), {"id": "pilot", "name": "Pilot", "children": [
        hostage("hostage1", "Downed pilot", [0, 0, 90], CanSaveFist=True, StayTime=4),
    ]})
    mark_special_enemy(doc, "w1e6")
    doc["description"] = ("\"Mission 2\" level 2, the crash site: a special-task level of 18 soldiers; the patrol's "
                          "leader is a special target and the downed pilot is rescued where he lies (at any time).")
    save("A_Mission_3", doc)


def commander():
    doc = load("Mission_6")
    mark_special_enemy(doc, "w1e6")
    save("Mission_6", doc)


def dealer():
    doc = load("A_Mission_5")
    level = level_of(doc)
    for group in level["Enemies"]:
        for enemy in find(root(doc), group).get("children", []):
            for c in enemy.get("overrides", {}).values():
                health = c.get("components", {}).get("KitEnemyHealth", {})
                if health.get("isSpecialEnemy"):
                    mark_special_enemy(doc, enemy["id"])
    save("A_Mission_5", doc)


def fuel_depot():
    """"Mission 1" level 7: pick up the charges near the start, plant them on the depot's tank and get clear."""
    doc = load("Mission_7")
    level = level_of(doc)
    level["isSpecialTask"] = True
    level["totalSpecialTask"] = 2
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
    """"Mission 2" level 6: charges planted on the radar station complete the task at once."""
    doc = load("A_Mission_7")
    level = level_of(doc)
    level["isSpecialTask"] = True
    level["totalSpecialTask"] = 1
    add_child(root(doc), {"id": "bombObjective", "name": "Bomb objective", "children": [
        {"id": "radarSite", "template": "Objectives/BombSite", "name": "Radar station", "position": [0, 0, 66]},
    ]})
    doc["description"] = ("\"Mission 2\" level 6, the radar station: played with the knife only (the kit's "
                          "weapon 1); 24 guards in six waves. A special task: plant the charges on the radar "
                          "station (done the moment they are placed).")
    save("A_Mission_7", doc)


if __name__ == "__main__":
    fuel_depot()
    radar_station()
    warehouse()
    crash_site()
    commander()
    dealer()
    print("level objectives written")
