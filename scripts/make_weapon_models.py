#!/usr/bin/env python3
"""Writes the first-person weapon models: one template per weapon of the
player's weapon order (content/resources/Kit/Weapons/Models/), each built
from simple shapes in the renderer's materials, with the gloved hands and
sleeves that hold it, its recoil (KitWeaponRecoil) and, for the guns, a
muzzle flash (KitMuzzleFlash over emissive shapes at the muzzle).

    python3 scripts/make_weapon_models.py

Model space: metres, +Z along the barrel, +Y up, +X to the player's right;
the origin is where the right hand grips, which the player's "Weapons"
object holds at the lower right of the view (content/resources/Kit/Player.json).
Every shape is drawn first-person (over the world, on a depth of its own)
and casts no shadow. The hands and sleeves are tagged "Hands", so the weapon
store's pictures (`sortie make-weapon-pictures`, rerun after a change here)
show the weapon alone.
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
OUT = os.path.join(ROOT, "resources", "Kit", "Weapons", "Models")

# Surfaces: (material, colour, roughness or None for the material's own).
GUNMETAL = ("Metal", "#a3aab4", 0.35)
BLUED = ("Metal", "#6d747e", 0.3)
STEEL = ("Metal", "#f2f5fa", 0.18)
POLYMER = ("Plain", "#45474c", 0.6)
RUBBER = ("Plain", "#2e2e30", 0.9)
WALNUT = ("Wood", "#e0a070", 0.6)
DARK_WOOD = ("Wood", "#b07850", 0.65)
OLIVE = ("Metal", "#9aae68", 0.6)
OLIVE_DARK = ("Metal", "#76854c", 0.55)
GLOVE = ("Plain", "#5a4a3a", 0.85)
SLEEVE = ("Camouflage", "#f0e6c0", 0.95)
CUFF = ("Plain", "#7a7458", 0.95)

# The tag of the hands and sleeves that hold a weapon.
HANDS = "Hands"

_ids = set()


def uid(base):
    name, n = base, 2
    while name in _ids:
        name, n = f"{base}{n}", n + 1
    _ids.add(name)
    return name


def renderer(shape, size, surface, extra=None):
    material, color, roughness = surface
    r = {"type": "Renderer", "shape": shape, "size": list(size), "color": color, "castShadows": False,
         "firstPerson": True}
    if material != "Plain":
        r["material"] = material
        r["textureScale"] = 0.25
    if roughness is not None:
        r["roughness"] = roughness
    r.update(extra or {})
    return r


def part(name, pos, comps, rot=None, scale=None, children=None, id=None, active=True, tag=None):
    n = {"name": name, "position": [round(v, 4) for v in pos], "components": comps}
    if id:
        n["id"] = id
    if tag:
        n["tag"] = tag
    if rot:
        n["rotation"] = [round(v, 3) for v in rot]
    if scale:
        n["scale"] = list(scale)
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def box(name, pos, size, surface, rot=None):
    return part(name, pos, [renderer("Box", size, surface)], rot)


def rod(name, pos, diameter, length, surface, axis="z", rot=None):
    """A cylinder (or capsule) lying along the model's Z (or X) axis."""
    base = {"z": [90, 0, 0], "x": [0, 0, 90], "y": [0, 0, 0]}[axis]
    if rot:
        base = [base[0] + rot[0], base[1] + rot[1], base[2] + rot[2]]
    return part(name, pos, [renderer("Cylinder", (diameter, length, diameter), surface)], base)


def ball(name, pos, diameter, surface, scale=None):
    return part(name, pos, [renderer("Sphere", (diameter, diameter, diameter), surface)], scale=scale)


def toward(d):
    """Euler angles (degrees, applied Z, X, Y) turning local +Y onto direction d."""
    x, y, z = d
    n = math.sqrt(x * x + y * y + z * z)
    x, y, z = x / n, y / n, z / n
    pitch = math.degrees(math.acos(max(-1.0, min(1.0, y))))
    yaw = math.degrees(math.atan2(x, z))
    return [pitch, yaw, 0]


def arm(name, hand_at, hand_size, direction, length=0.42, hand_rot=None):
    """A gloved hand at `hand_at` and the sleeved forearm leaving it along `direction`."""
    x, y, z = direction
    n = math.sqrt(x * x + y * y + z * z)
    ux, uy, uz = x / n, y / n, z / n
    cuff = (hand_at[0] + ux * 0.045, hand_at[1] + uy * 0.045, hand_at[2] + uz * 0.045)
    sleeve = (hand_at[0] + ux * (0.07 + length / 2), hand_at[1] + uy * (0.07 + length / 2),
              hand_at[2] + uz * (0.07 + length / 2))
    rot = toward(direction)
    # Tagged, so the store's pictures of the weapons (sortie make-weapon-pictures) leave the hands out.
    glove = box(name + " glove", hand_at, hand_size, GLOVE, hand_rot)
    glove["tag"] = HANDS
    return [
        glove,
        part(name + " cuff", cuff, [renderer("Cylinder", (0.066, 0.05, 0.066), CUFF)], rot, tag=HANDS),
        part(name + " sleeve", sleeve, [renderer("Capsule", (0.085, length, 0.085), SLEEVE)], rot, tag=HANDS),
    ]


def flash(size, reach):
    """The muzzle flash: a white-hot core, a plume along the barrel and a star of petals,
    all emissive and see-through, hidden until a shot."""
    def glow(rgb, alpha):
        return {"emissive": True, "color": [rgb[0], rgb[1], rgb[2], alpha]}
    core = ("Plain", "#ffffff", None)
    petals = []
    for i, (angle, length) in enumerate([(0, 1.0), (45, 0.65), (90, 0.9), (135, 0.6), (180, 1.0), (225, 0.7),
                                         (270, 0.85), (315, 0.6)]):
        a = math.radians(angle)
        out = size * 0.5 * length
        petals.append(part(f"Petal {i}", (math.sin(a) * out * 0.5, math.cos(a) * out * 0.5, size * 0.15),
                           [renderer("Box", (size * 0.16, out, size * 0.04), core, glow((1, 0.78, 0.32), 0.85))],
                           [0, 0, -angle]))
    return part("Flash", (0, 0, 0), [], children=[
        part("Core", (0, 0, size * 0.2), [renderer("Sphere", (size * 0.45,) * 3, core, glow((1, 0.97, 0.85), 0.95))]),
        part("Plume", (0, 0, reach * 0.5), [renderer("Sphere", (size * 0.5,) * 3, core, glow((1, 0.62, 0.2), 0.7))],
             scale=(1, 1, reach / (size * 0.5))),
        part("Inner plume", (0, 0, reach * 0.3), [renderer("Sphere", (size * 0.3,) * 3, core, glow((1, 0.9, 0.55), 0.85))],
             scale=(1, 1, reach * 0.6 / (size * 0.3))),
    ] + petals, active=False)


def muzzle(at, size, reach, frames=3):
    return part("Muzzle", at, [{"type": "KitMuzzleFlash", "frames": frames}], children=[flash(size, reach)])


def recoil(back, up, roll, side, recovery, kicks):
    return {"type": "KitWeaponRecoil", "kickBack": back, "kickUp": up, "kickRoll": roll, "kickSide": side,
            "recovery": recovery, "maxKicks": kicks}


def model(name, description, at, rot, kick, parts):
    _ids.clear()
    return {"description": description + " Made by scripts/make_weapon_models.py.",
            "objects": [part("Model", at, [kick], rot, children=parts, id="model")]}


# ---------------------------------------------------------------- the weapons

def pistol():
    rake = [14, 0, 0]
    return model("Pistol", "The pistol in the hands: a steel slide and frame with walnut grips, held in both hands.",
                 (-0.02, 0.045, 0.06), [0, -2, 0], recoil(0.05, 9, 3, 0.004, 10, 1.6), [
        box("Slide", (0, 0.046, 0.075), (0.03, 0.03, 0.2), GUNMETAL),
        box("Slide top", (0, 0.062, 0.075), (0.022, 0.006, 0.2), GUNMETAL),
        box("Ejection port", (0.0155, 0.05, 0.1), (0.002, 0.014, 0.035), BLUED),
        box("Frame", (0, 0.022, 0.055), (0.028, 0.02, 0.16), BLUED),
        rod("Barrel", (0, 0.048, 0.176), 0.014, 0.006, BLUED),
        box("Front sight", (0, 0.068, 0.165), (0.005, 0.008, 0.008), BLUED),
        box("Rear sight", (0, 0.068, -0.015), (0.022, 0.008, 0.008), BLUED),
        box("Hammer", (0, 0.05, -0.03), (0.01, 0.018, 0.012), BLUED, [-20, 0, 0]),
        box("Trigger guard", (0, -0.008, 0.05), (0.012, 0.005, 0.05), BLUED),
        box("Trigger guard front", (0, 0.004, 0.074), (0.012, 0.026, 0.005), BLUED),
        box("Grip", (0, -0.03, -0.005), (0.028, 0.1, 0.042), BLUED, rake),
        box("Grip panels", (0, -0.028, -0.005), (0.032, 0.08, 0.034), WALNUT, rake),
        box("Magazine base", (0, -0.082, -0.018), (0.026, 0.008, 0.04), BLUED, rake),
        muzzle((0, 0.048, 0.182), 0.07, 0.09),
    ] + arm("Right", (0.004, -0.028, -0.012), (0.05, 0.075, 0.062), (0.3, -0.45, -1), hand_rot=rake)
      + arm("Left", (-0.026, -0.04, 0.004), (0.03, 0.07, 0.06), (-0.55, -0.5, -1), hand_rot=rake))


def knife():
    return model("Knife", "The combat knife in the right hand, blade forward.",
                 (0.0, 0.0, 0.0), [-28, -8, -18], recoil(-0.16, -16, 8, 0.02, 11, 1.2), [
        box("Blade", (0, 0.004, 0.115), (0.004, 0.03, 0.14), STEEL),
        box("Spine", (0, 0.018, 0.11), (0.006, 0.004, 0.13), BLUED),
        box("Tip", (0, -0.002, 0.19), (0.004, 0.022, 0.022), STEEL, [45, 0, 0]),
        box("Guard", (0, 0.0, 0.04), (0.012, 0.062, 0.012), BLUED),
        rod("Handle", (0, 0.0, -0.015), 0.03, 0.1, RUBBER),
        ball("Pommel", (0, 0.0, -0.068), 0.032, GUNMETAL),
    ] + arm("Right", (0.0, -0.004, -0.012), (0.055, 0.06, 0.085), (0.35, -0.5, -1)))


def rifle():
    mag = [-12, 0, 0]
    return model("Rifle", "The submachine gun: a steel receiver, polymer handguard, grip and stock, curved magazine.",
                 (0.0, 0.0, -0.03), [0, -2.5, 0], recoil(0.028, 3.2, 1.6, 0.005, 14, 2.2), [
        box("Receiver", (0, 0.03, 0.08), (0.044, 0.058, 0.28), GUNMETAL),
        rod("Cocking tube", (0, 0.058, 0.12), 0.034, 0.3, GUNMETAL),
        box("Handguard", (0, 0.028, 0.265), (0.052, 0.054, 0.15), POLYMER),
        rod("Barrel", (0, 0.046, 0.38), 0.018, 0.09, BLUED),
        rod("Flash hider", (0, 0.046, 0.43), 0.024, 0.02, BLUED),
        box("Front sight hood", (0, 0.088, 0.32), (0.03, 0.022, 0.016), BLUED),
        box("Rear sight drum", (0, 0.086, -0.02), (0.032, 0.022, 0.026), BLUED),
        box("Magazine", (0, -0.065, 0.165), (0.024, 0.13, 0.038), BLUED, mag),
        box("Grip", (0, -0.035, -0.01), (0.03, 0.09, 0.042), POLYMER, [16, 0, 0]),
        box("Trigger guard", (0, -0.012, 0.045), (0.012, 0.006, 0.06), POLYMER),
        box("Stock", (0, 0.025, -0.15), (0.038, 0.05, 0.15), POLYMER),
        box("Butt", (0, 0.005, -0.23), (0.04, 0.11, 0.02), RUBBER),
        muzzle((0, 0.046, 0.445), 0.09, 0.12, 2),
    ] + arm("Right", (0.004, -0.03, -0.015), (0.05, 0.07, 0.065), (0.3, -0.45, -1), hand_rot=[16, 0, 0])
      + arm("Left", (-0.004, -0.004, 0.26), (0.07, 0.05, 0.1), (-0.5, -0.55, -1), 0.5))


def shotgun():
    return model("Shotgun", "The pump shotgun: blued steel receiver, barrel and magazine tube, walnut pump and stock.",
                 (0.0, 0.0, -0.02), [0, -2, 0], recoil(0.075, 11, 3, 0.006, 7.5, 1.4), [
        box("Receiver", (0, 0.03, 0.05), (0.046, 0.068, 0.19), BLUED),
        box("Receiver top", (0, 0.066, 0.05), (0.034, 0.008, 0.19), BLUED),
        rod("Barrel", (0, 0.054, 0.4), 0.024, 0.52, GUNMETAL),
        rod("Magazine tube", (0, 0.026, 0.34), 0.022, 0.4, BLUED),
        rod("Pump", (0, 0.028, 0.3), 0.046, 0.17, WALNUT),
        ball("Bead", (0, 0.07, 0.65), 0.008, STEEL),
        box("Trigger guard", (0, -0.01, 0.03), (0.012, 0.006, 0.06), BLUED),
        box("Wrist", (0, 0.0, -0.07), (0.04, 0.06, 0.11), WALNUT, [12, 0, 0]),
        box("Stock", (0, -0.005, -0.2), (0.044, 0.085, 0.18), WALNUT, [4, 0, 0]),
        box("Butt pad", (0, -0.01, -0.295), (0.046, 0.095, 0.015), RUBBER),
        muzzle((0, 0.054, 0.665), 0.14, 0.16, 3),
    ] + arm("Right", (0.004, -0.018, -0.065), (0.05, 0.07, 0.07), (0.3, -0.4, -1), hand_rot=[12, 0, 0])
      + arm("Left", (-0.004, 0.012, 0.3), (0.07, 0.055, 0.11), (-0.5, -0.55, -1), 0.55))


def sniper():
    return model("Sniper", "The bolt-action sniper rifle: dark walnut stock, long steel barrel and a black scope.",
                 (0.0, -0.01, -0.05), [0, -1.5, 0], recoil(0.09, 12, 2.5, 0.005, 6, 1.3), [
        box("Fore-end", (0, 0.008, 0.25), (0.046, 0.05, 0.36), DARK_WOOD),
        box("Action bed", (0, 0.004, 0.0), (0.048, 0.07, 0.18), DARK_WOOD),
        box("Wrist", (0, -0.01, -0.11), (0.042, 0.07, 0.09), DARK_WOOD, [14, 0, 0]),
        box("Stock", (0, -0.015, -0.24), (0.044, 0.1, 0.2), DARK_WOOD, [3, 0, 0]),
        box("Cheek rest", (0, 0.04, -0.24), (0.04, 0.02, 0.16), DARK_WOOD),
        rod("Receiver", (0, 0.04, 0.03), 0.034, 0.22, BLUED),
        rod("Barrel", (0, 0.04, 0.55), 0.02, 0.5, GUNMETAL),
        rod("Muzzle brake", (0, 0.04, 0.81), 0.028, 0.04, BLUED),
        rod("Bolt", (0.032, 0.04, -0.04), 0.009, 0.05, STEEL, axis="x"),
        ball("Bolt knob", (0.058, 0.036, -0.04), 0.018, BLUED),
        box("Trigger guard", (0, -0.035, -0.02), (0.012, 0.006, 0.05), BLUED),
        rod("Scope", (0, 0.1, 0.05), 0.034, 0.28, BLUED),
        rod("Scope bell", (0, 0.1, 0.22), 0.05, 0.07, BLUED),
        rod("Scope lens", (0, 0.1, 0.257), 0.042, 0.004, ("Metal", "#3a5c7a", 0.05)),
        rod("Eyepiece", (0, 0.1, -0.11), 0.044, 0.05, BLUED),
        rod("Turret", (0, 0.125, 0.05), 0.022, 0.025, BLUED, axis="y"),
        box("Front mount", (0, 0.07, 0.12), (0.026, 0.03, 0.02), BLUED),
        box("Rear mount", (0, 0.07, -0.02), (0.026, 0.03, 0.02), BLUED),
        muzzle((0, 0.04, 0.835), 0.15, 0.18, 3),
    ] + arm("Right", (0.004, -0.03, -0.11), (0.05, 0.07, 0.07), (0.3, -0.4, -1), hand_rot=[14, 0, 0])
      + arm("Left", (-0.004, -0.012, 0.3), (0.07, 0.05, 0.11), (-0.5, -0.55, -1), 0.55))


def launcher():
    return model("Launcher", "The rocket launcher on the shoulder: an olive tube with wooden heat guards, two grips "
                 "and the rocket's warhead at its mouth.",
                 (-0.02, 0.03, -0.05), [0, -3, 0], recoil(0.12, 7, 2, 0.01, 4.5, 1.0), [
        rod("Tube", (0, 0.07, 0.2), 0.07, 0.95, OLIVE),
        rod("Front ring", (0, 0.07, 0.66), 0.078, 0.03, OLIVE_DARK),
        rod("Rear bell", (0, 0.07, -0.29), 0.09, 0.06, OLIVE_DARK),
        box("Heat guard", (0, 0.07, 0.08), (0.084, 0.084, 0.26), WALNUT),
        rod("Warhead neck", (0, 0.07, 0.71), 0.05, 0.06, OLIVE_DARK),
        ball("Warhead", (0, 0.07, 0.79), 0.095, OLIVE_DARK, scale=(1, 1, 1.7)),
        ball("Fuse", (0, 0.07, 0.875), 0.022, STEEL),
        box("Rear grip", (0, -0.01, 0.0), (0.03, 0.1, 0.045), POLYMER, [14, 0, 0]),
        box("Front grip", (0, -0.005, 0.27), (0.03, 0.085, 0.04), POLYMER, [8, 0, 0]),
        box("Trigger housing", (0, 0.03, 0.03), (0.034, 0.03, 0.09), OLIVE_DARK),
        box("Sight", (-0.048, 0.1, 0.3), (0.012, 0.05, 0.03), BLUED),
        box("Sight glass", (-0.048, 0.125, 0.29), (0.01, 0.02, 0.012), ("Metal", "#3a5c7a", 0.05)),
        muzzle((0, 0.07, 0.69), 0.2, 0.2, 4),
    ] + arm("Right", (0.004, -0.012, -0.005), (0.05, 0.07, 0.065), (0.3, -0.4, -1), hand_rot=[14, 0, 0])
      + arm("Left", (-0.004, -0.01, 0.27), (0.05, 0.07, 0.06), (-0.5, -0.55, -1), 0.55, hand_rot=[8, 0, 0]))


MODELS = {"Pistol": pistol, "Knife": knife, "Rifle": rifle, "Shotgun": shotgun, "Sniper": sniper,
          "Launcher": launcher}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in MODELS.items():
        path = os.path.join(OUT, name + ".json")
        with open(path, "w") as f:
            json.dump(make(), f, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(path))


if __name__ == "__main__":
    main()
