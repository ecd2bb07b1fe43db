#!/usr/bin/env python3
"""Builds the scenery of every level of both campaigns from a compact map.

Each level is drawn below as a map of 12 m cells seen from the player's spawn
(the bottom row is nearest, the spawn stands just south of its middle
column). One letter per cell says what stands there:

    H house (doorways, windows, flat roof)   h small house or shed
    G long barracks block                    C walled courtyard with gates
    X ruin: broken low walls                 T watchtower on legs (its platform walkable)
    W wall across the cell, with a gap       S sandbag line
    N sandbag nest (three sides)             K shipping containers
    k crates and barrels                     M market stalls under awnings
    R raised ground with ramps               P palms
    F fuel tanks                             D rocks
    Q barrier line (filled gabions)          .  open ground

Every campaign has its own look: "Mission 1" is a desert town (adobe, sand,
palms, market cloth), "Mission 2" a walled compound (concrete, containers,
gabions, a perimeter wall with a gate and guard towers).

Pieces never stand on a soldier's post, its patrol or attack points, a
pick-up, a marker, a nest or objective (3 m round), a ground vehicle's road
(3.5 m either side) or the spawn: a piece that
would is moved a little within its cell; a house that still would becomes a
ruin with low walls the soldiers can fight from; what still stands in the way
after that is left out (a breach in the wall, a gap in a line).

Each level's scenery goes to its own template, content/resources/Levels/
<level>.json, and the level file gets one child that places it (the floor
and the old crates leave the level file). Pieces are coloured per campaign;
set EMIT_MATERIALS to also name each piece's material on its renderer.

Run it after scripts/levels_with_soldiers.py has placed the soldiers, and
run that again afterwards so sandbags and points keep out of the walls:

    python3 scripts/levels_with_soldiers.py && python3 scripts/make_levels.py && python3 scripts/levels_with_soldiers.py

and then scripts/soldiers_on_heights.py, which sends a few soldiers up onto
the raised ground and the towers.

Running it again gives the same scenery. The scenery keeps clear of nests,
vehicles and objectives in a level file, but the committed levels were made
before those were placed: a remake now moves pieces and soldier points, and
the automatic player loses some levels after it. Play
`sortie playtest --seeds 20` after any remake, before committing.
"""
import glob
import hashlib
import json
import math
import os

RESOURCES = os.path.join(os.path.dirname(__file__), "..", "content", "resources")
LEVELS_DIR = os.path.join(RESOURCES, "Levels")

# The one switch for materials: when the renderer reads them, set this and
# every piece's Renderer also names the surface it is made of, as below
# (each piece says what it is made of; this table says how that is drawn).
EMIT_MATERIALS = True
SURFACES = {
    "ground": "Ground", "street": "Sand", "sand": "Sand", "adobe": "Sand", "sandbag": "Sand", "gabion": "Sand",
    "concrete": "Concrete", "roof": "Concrete", "rock": "Concrete", "wood": "Wood", "metal": "Metal",
    "cloth": "Plain", "foliage": "Plain",
}

TINT_TOWARD_WHITE = 0.55


def tint(colour):
    """The piece's colour brought toward white, so a texture keeps its own shading under it."""
    rgb = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % round(c + (255 - c) * TINT_TOWARD_WHITE) for c in rgb)


CELL = 12.0
COLUMNS = [-48 + CELL * i for i in range(10)]   # cell centres, west to east
ROWS = [12 + CELL * j for j in range(8)]        # cell centres, near to far
CLEAR = 1.0          # metres kept free around every soldier point
LINTEL = 2.3         # height of the tops of doorways and windows
SPAWN_CLEAR = 4.0

PALETTES = {
    "Mission 1": {
        "ground": "#c9a66b", "street": "#b48f5a", "adobe": "#d6b688", "plaster": "#e2cda4",
        "adobe_dark": "#b98d5f", "roof": "#a9825a", "door": "#5b3b22", "wood": "#7a5533",
        "sandbag": "#a39065", "sandbag_dark": "#8c7a52", "cloth": "#b03a2e", "cloth2": "#2f5f8a",
        "cloth3": "#d69a2c", "foliage": "#4f7a32", "trunk": "#6e5434", "rock": "#9c8466",
        "metal": "#6d6a62", "crate": "#8a6437", "barrel": "#5d6b3f", "container": "#8f3a2e",
        "container2": "#2f5a7a", "gabion": "#a8936a", "concrete": "#b0a894", "dune": "#d2b07a",
        "wall": "#c3a276",
    },
    "Mission 2": {
        "ground": "#77765a", "street": "#5f5f52", "adobe": "#9c9a8c", "plaster": "#a9a796",
        "adobe_dark": "#7f7d70", "roof": "#5c5e58", "door": "#3a3f3a", "wood": "#6b5237",
        "sandbag": "#9d8e64", "sandbag_dark": "#85774f", "cloth": "#4b5a3a", "cloth2": "#5a5f4a",
        "cloth3": "#6b6a40", "foliage": "#3f5a2c", "trunk": "#5a4630", "rock": "#7c7a70",
        "metal": "#5a5e62", "crate": "#6f5a36", "barrel": "#3f5a3a", "container": "#8f3a2e",
        "container2": "#2f5a7a", "gabion": "#a4946a", "concrete": "#9b9a90", "dune": "#8a866a",
        "wall": "#8e8d84",
    },
}
CONTAINER_COLOURS = ["container", "container2", "#4d6b3a", "#b8692e", "#6a6f74"]

# ------------------------------------------------------------------ the maps
# Ten cells west to east (x = -48 ... 60), eight rows far to near (z = 96 ... 12).

MAPS = {
    "Mission_1": """
        . H . h . . H . h .
        . . P . M M . . . .
        h . H . . . H . X .
        . X . . S . . . . h
        H . . h . . X . H .
        . S . . . k . . . .
        . . R . . . . T . .
        . W . . . . . W . .""",
    "Mission_2": """
        H . h . H . . H . h
        . M . . . X . . P .
        h . . H . . . h . .
        . X . . S . H . . H
        C . . . . . . X . .
        . . h . . N . . . .
        . P . . . . . R . .
        . . W . . . . . W .""",
    "Mission_3": """
        . h . H . H . h . .
        H . . . M . . . X .
        . . X . . . P . . .
        h . . . H . . H . .
        . . N . . . X . . h
        . H . S . . . k . .
        . . . . . . . . R .
        . T . . . . . . . .""",
    "Mission_4": """
        h . H . . H . h . H
        . . . X . . . . . .
        C . . . . M . H . .
        . . h . S . . . X .
        X . . . . . h . . .
        . . H . . . . . N .
        . R . . . k . . . .
        . . . W . . W . T .""",
    "Mission_5": """
        . H . H . . h . H .
        h . . . X . . . . C
        . . P . . M . H . .
        . X . . . . . . X .
        H . . N . . h . . .
        . . h . . . . S . .
        . . . . k . . . R .
        . T . . . . . W . .""",
    "Mission_6": """
        H . h . . H . . h .
        . . . X . . M . . .
        . H . . . . . . H .
        . . . . S . X . . .
        X . h . . . . h . .
        . . . . . N . . . .
        . R . . . . . . k .
        . . W . . . . T . .""",
    "Mission_7": """
        . . . . . . . . . .
        . h . . H . h . . .
        . . . H . . . . . .
        . . X . . . . X . .
        . . . . S . . . . h
        . h . . . . k . . .
        . . . . . . . . N .
        . P . . . . . . . .""",
    "Mission_8": """
        h . H . . H . . H .
        . . . X . . . h . .
        . C . . M . . . . H
        . . . . . . X . . .
        H . . h . S . . . .
        . . X . . . . N . .
        . R . . k . . . . .
        . T . . . . . . W .""",
    "A_Mission_1": """
        G . . K . G . . K .
        . . T . . . . . . T
        K . . . Q . . F . .
        . . G . . . K . . .
        . K . . . . . . G .
        . . . Q . N . . . .
        . T . . . . . K . .
        . . . . . . . . . .""",
    "A_Mission_2": """
        . G . K . . G . K .
        K . . . . T . . . .
        . . F . . . K . . G
        . K . . Q . . . . .
        G . . . . . . K . .
        . . K . . . N . . .
        . . . . R . . . T .
        . . . . . . . . . .""",
    "A_Mission_3": """
        K . G . . K . G . .
        . . . T . . . . . K
        . K . . . Q . . F .
        . . . . . . . K . .
        . G . . K . . . . .
        . . . N . . . Q . .
        . R . . . . . . . .
        . . . . . . . . T .""",
    "A_Mission_4": """
        . G . . K . G . . K
        K . . . . . . . T .
        . . T . . K . . . .
        . F . . Q . . . G .
        . . . K . . . . . .
        G . . . . . N . K .
        . . K . . . . . . .
        . T . . . . . R . .""",
    "A_Mission_5": """
        G . . K . . G . K .
        . . T . . . . . . .
        K . . . F . . K . G
        . . G . . . . . . .
        . K . . . Q . . . .
        . . . . N . . K . .
        . . . R . . . . . .
        . T . . . . . . . .""",
    "A_Mission_6": """
        . K . G . . K . . G
        G . . . . . . T . .
        . . K . . F . . . K
        . T . . Q . . . . .
        K . . . . . . G . .
        . . . N . . K . . .
        . . . . . . . . R .
        . . . . . . . . T .""",
    "A_Mission_7": """
        . . . . . . . . . .
        . G . . K . . G . .
        . . . . . . T . . .
        . K . . . . . . K .
        . . . . Q . . . . .
        . . K . . . . . . .
        . . . . . . . . . .
        . T . . . . . . . .""",
    "A_Mission_8": """
        . . . . . . . . . .
        G . . . K . . . . .
        . . T . . . . . G .
        . . . . . . . K . .
        . . . . . . . . . .
        K . . . . . . . . .
        . . . . . . . . . .
        . T . . . . . . . .""",
}


# ------------------------------------------------------------------ helpers

def rnd(v):
    return round(v, 3)


def hash01(*parts):
    h = hashlib.sha1("/".join(str(p) for p in parts).encode()).digest()
    return int.from_bytes(h[:4], "little") / 2 ** 32


def shade(colour, factor):
    c = colour.lstrip("#")
    rgb = [min(255, max(0, int(int(c[i:i + 2], 16) * factor))) for i in (0, 2, 4)]
    return "#%02x%02x%02x" % tuple(rgb)


class Box:
    """One box of scenery in its piece's own frame."""

    def __init__(self, name, centre, size, material, colour, solid=True, nav="block", pitch=0.0, yaw=0.0,
                 shape="Box", roll=0.0):
        self.name, self.centre, self.size = name, list(centre), list(size)
        self.material, self.colour, self.solid, self.nav = material, colour, solid, nav
        self.pitch, self.yaw, self.roll, self.shape = pitch, yaw, roll, shape


class Piece:
    def __init__(self, kind, name, x, z, yaw, boxes, keep_whole=False):
        self.kind, self.name, self.x, self.z, self.yaw = kind, name, x, z, yaw
        self.boxes, self.keep_whole = boxes, keep_whole

    def world(self, b, dx=0.0, dz=0.0):
        a = math.radians(self.yaw)
        cx, cz = b.centre[0], b.centre[2]
        # Yaw about +Y: +Z turns toward +X.
        wx = self.x + dx + cx * math.cos(a) + cz * math.sin(a)
        wz = self.z + dz - cx * math.sin(a) + cz * math.cos(a)
        return wx, b.centre[1], wz, (self.yaw + b.yaw) % 360

    def footprint(self, b, dx=0.0, dz=0.0):
        """The box seen from above: centre, half extents and yaw (ignoring small pitch)."""
        wx, _, wz, yaw = self.world(b, dx, dz)
        hx, hz = b.size[0] / 2, b.size[2] / 2
        if abs(abs(b.roll) - 90) < 1:  # laid on its side: its height runs along X
            hx = b.size[1] / 2
        if b.pitch:
            hz = hz * abs(math.cos(math.radians(b.pitch))) + b.size[1] / 2 * abs(math.sin(math.radians(b.pitch)))
        return wx, wz, hx, hz, yaw


def blocks_walking(b):
    tall = b.size[0] if abs(abs(b.roll) - 90) < 1 else b.size[1]
    bottom = b.centre[1] - tall / 2
    top = b.centre[1] + tall / 2
    if b.nav == "walk":
        return bottom < 1.7  # raised ground is in the way; a tower's platform is overhead
    if not b.solid:
        return False
    return bottom < 1.7 and top > 0.25


def inside(point, fp, margin):
    wx, wz, hx, hz, yaw = fp
    a = math.radians(yaw)
    px, pz = point[0] - wx, point[1] - wz
    lx = px * math.cos(a) - pz * math.sin(a)
    lz = px * math.sin(a) + pz * math.cos(a)
    return abs(lx) < hx + margin and abs(lz) < hz + margin


# ------------------------------------------------------------------ the pieces

def wall_run(prefix, length, height, thick, openings, material, colour, z=0.0, x0=0.0, along_x=True,
             lintel=True):
    """A straight wall along local X (or Z) centred at x0 (or z), with openings.

    `openings` holds (kind, offset, width): "door" leaves 2.3 m of headroom
    under a lintel, "window" a sill of 1 m under the same lintel, "gap" nothing.
    """
    boxes = []
    openings = sorted(openings, key=lambda o: o[1])
    edges = []
    cursor = -length / 2
    for kind, off, width in openings:
        lo, hi = off - width / 2, off + width / 2
        if lo > cursor:
            edges.append(("solid", cursor, lo))
        edges.append((kind, max(lo, cursor), hi))
        cursor = hi
    if cursor < length / 2:
        edges.append(("solid", cursor, length / 2))
    # Over doorways and windows one band runs the wall's length, from the
    # lintel height up, so a wall is a few boxes however many openings it has.
    band = lintel and height > 2.4 and any(kind in ("door", "window") for kind, _, _ in openings)
    top = LINTEL if band else height
    if band:
        size = [length, height - LINTEL, thick] if along_x else [thick, height - LINTEL, length]
        centre = [x0, (LINTEL + height) / 2, z] if along_x else [x0, (LINTEL + height) / 2, z]
        boxes.append(Box("%s band" % prefix, centre, size, material, colour))
    for i, (kind, lo, hi) in enumerate(edges):
        w = hi - lo
        if w <= 0.05:
            continue
        mid = (lo + hi) / 2
        parts = []
        if kind == "solid":
            parts.append((0, top))
        elif kind == "door" and lintel and height > 2.4 and not band:
            parts.append((LINTEL, height))
        elif kind == "window":
            parts.append((0, 1.0))
            if height > 2.1 and not band:
                parts.append((2.0, height))
        for j, (y0, y1) in enumerate(parts):
            size = [w, y1 - y0, thick] if along_x else [thick, y1 - y0, w]
            centre = [x0 + mid, (y0 + y1) / 2, z] if along_x else [x0, (y0 + y1) / 2, z + mid]
            boxes.append(Box("%s %d.%d" % (prefix, i, j), centre, size, material, colour))
    return boxes


def house(style, p, name, w, d, h, doors, windows, ruin=False):
    wall_mat = "adobe" if style == "Mission 1" else "concrete"
    colour = shade(p["adobe"] if style == "Mission 1" else p["concrete"], 0.9 + 0.2 * hash01(name, "c"))
    if style == "Mission 1" and hash01(name, "plaster") > 0.6:
        colour = shade(p["plaster"], 0.95 + 0.1 * hash01(name, "p"))
    t = 0.3
    height = 1.1 if ruin else h
    boxes = []
    sides = {"s": (w, -d / 2, True), "n": (w, d / 2, True), "w": (d - 2 * t, -w / 2 + t / 2, False),
             "e": (d - 2 * t, w / 2 - t / 2, False)}
    for side, (length, at, along_x) in sides.items():
        ops = [("door", o, 2.0) for s, o in doors if s == side] + [("window", o, 1.3) for s, o in windows if s == side]
        if ruin:
            # What is left of a house: low walls broken where the doors and windows were.
            ops = [("gap", o, 2.2) for s, o in doors + windows if s == side]
            z0 = at if along_x else 0.0
            x0 = 0.0 if along_x else at
            boxes += wall_run("%s %s" % (name, side), length, height + 0.5 * hash01(name, side), t, ops, wall_mat,
                              colour, z=z0, x0=x0, along_x=along_x)
            continue
        if along_x:
            boxes += wall_run("%s %s" % (name, side), length, height, t, ops, wall_mat, colour, z=at, along_x=True)
        else:
            boxes += wall_run("%s %s" % (name, side), length, height, t, ops, wall_mat, colour, x0=at, along_x=False)
    if not ruin:
        roof_colour = p["roof"]
        boxes.append(Box(name + " roof", [0, h + 0.12, 0], [w + 0.3, 0.24, d + 0.3], "roof", roof_colour))
        if style == "Mission 1":
            # A low parapet round the flat roof, and wooden beam ends under it.
            for side, (cx, cz, sx, sz) in {"s": (0, -d / 2, w + 0.3, 0.25), "n": (0, d / 2, w + 0.3, 0.25),
                                           "w": (-w / 2, 0, 0.25, d), "e": (w / 2, 0, 0.25, d)}.items():
                boxes.append(Box(name + " parapet " + side, [cx, h + 0.45, cz], [sx, 0.45, sz], wall_mat,
                                 shade(colour, 0.93), solid=False, nav=None))
            for i in range(int(w // 2.5)):
                bx = -w / 2 + 1.25 + 2.5 * i
                boxes.append(Box(name + " beam %d" % i, [bx, h - 0.35, -d / 2 - 0.2], [0.16, 0.16, 0.5], "wood",
                                 p["wood"], solid=False, nav=None))
        else:
            boxes.append(Box(name + " vent", [w / 4, h + 0.55, 0], [1.2, 0.8, 1.2], "metal", p["metal"], solid=False,
                             nav=None))
        # Dark doors stood open inside each doorway, so doorways read from afar.
        for s, o in doors:
            if s in "sn":
                z = -d / 2 if s == "s" else d / 2
                boxes.append(Box(name + " door " + s, [o - 1.15, 1.15, z], [0.3, 2.3, 0.36], "wood", p["door"],
                                 solid=False, nav=None))
        # A dim interior floor so windows and doorways show a room behind them.
        boxes.append(Box(name + " floor", [0, 0.01, 0], [w - 0.6, 0.02, d - 0.6], "ground", shade(p["street"], 0.8),
                         solid=False, nav=None))
    return boxes


def sandbag_line(p, name, length, facing_yaw=0.0, x0=0.0, z0=0.0, along_x=True):
    boxes = []
    n = max(1, int(round(length / 1.2)))
    seg = length / n
    for i in range(n):
        off = -length / 2 + seg * (i + 0.5)
        c = p["sandbag"] if i % 2 == 0 else p["sandbag_dark"]
        centre = [x0 + off, 0.5, z0] if along_x else [x0, 0.5, z0 + off]
        size = [seg, 1.0, 0.8] if along_x else [0.8, 1.0, seg]
        boxes.append(Box("%s %d" % (name, i), centre, size, "sandbag", c))
        top = [x0 + off + 0.3 * (i % 2), 1.1, z0] if along_x else [x0, 1.1, z0 + off + 0.3 * (i % 2)]
        tsize = [seg * 0.9, 0.22, 0.6] if along_x else [0.6, 0.22, seg * 0.9]
        boxes.append(Box("%s %d top" % (name, i), top, tsize, "sandbag", shade(c, 1.06), solid=False, nav=None))
    return boxes


def container(p, name, length=6.06, stack=1, colour=None):
    colour = colour or p["container"]
    boxes = []
    for level in range(stack):
        c = shade(colour, 0.9 + 0.15 * hash01(name, level))
        y = 1.3 + 2.6 * level
        boxes.append(Box("%s %d" % (name, level), [0, y, 0], [length, 2.6, 2.44], "metal", c))
        # Ribs along the sides and doors at one end.
        for i in range(3):
            rx = -length / 2 + length * (i + 0.5) / 3
            boxes.append(Box("%s %d rib %d" % (name, level, i), [rx, y, 0], [0.12, 2.5, 2.5], "metal", shade(c, 0.85),
                             solid=False, nav=None))
        boxes.append(Box("%s %d doors" % (name, level), [length / 2 + 0.02, y, 0], [0.04, 2.4, 2.3], "metal",
                         shade(c, 0.75), solid=False, nav=None))
    return boxes


def tower(p, style, name, h=5.5):
    legs_mat = "wood" if style == "Mission 1" else "metal"
    legs_c = p["wood"] if style == "Mission 1" else p["metal"]
    boxes = []
    for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        boxes.append(Box("%s leg %d" % (name, i), [sx * 1.4, h / 2, sz * 1.4], [0.3, h, 0.3], legs_mat, legs_c))
        boxes.append(Box("%s post %d" % (name, i), [sx * 1.5, h + 1.6, sz * 1.5], [0.15, 2.2, 0.15], legs_mat, legs_c,
                         solid=False, nav=None))
    # The platform is walkable: a soldier posted up there (he came by the ladder)
    # has the navigation mesh under his feet, an island of its own.
    boxes.append(Box(name + " platform", [0, h + 0.1, 0], [3.6, 0.2, 3.6], "wood", p["wood"], nav="walk"))
    rail = p["sandbag"] if style == "Mission 2" else p["wood"]
    for side, (cx, cz, sx, sz) in {"s": (0, -1.7, 3.6, 0.2), "n": (0, 1.7, 3.6, 0.2), "w": (-1.7, 0, 0.2, 3.6),
                                   "e": (1.7, 0, 0.2, 3.6)}.items():
        boxes.append(Box("%s rail %s" % (name, side), [cx, h + 0.65, cz], [sx, 0.9, sz], "wood", rail, nav=None))
    boxes.append(Box(name + " roof", [0, h + 2.8, 0], [4.0, 0.25, 4.0], "roof", p["roof"], nav=None))
    # Cross braces between the legs (for the look only).
    for i, sz in enumerate([-1.4, 1.4]):
        boxes.append(Box("%s brace %d" % (name, i), [0, h * 0.45, sz], [0.12, 0.12, 3.9], legs_mat, legs_c,
                         solid=False, nav=None, yaw=90, pitch=0, roll=35))
    # A ladder up the south side.
    boxes.append(Box(name + " ladder", [0, h / 2, -1.6], [0.6, h, 0.08], "wood", shade(p["wood"], 1.1), solid=False,
                     nav=None))
    return boxes


def raised_ground(p, name, w, d, h, ramps):
    """A flat rise of `h` with ramps up its sides (local s, n, e, w)."""
    boxes = [Box(name + " top", [0, h / 2, 0], [w, h, d], "ground", shade(p["ground"], 0.93), nav="walk")]
    slope = 18.0
    run = h / math.tan(math.radians(slope))
    length = math.hypot(run, h)
    t = 0.6
    for side in ramps:
        # The ramp's top face runs from the ground at its foot to the rise's edge.
        sn = math.sin(math.radians(slope))
        cs = math.cos(math.radians(slope))
        if side in "sn":
            sign = -1 if side == "s" else 1
            top_mid = [0, h / 2, sign * (d / 2 + run / 2)]
            # Rotating about X tilts +Z down for positive angles: the south ramp rises toward +Z.
            pitch = -slope if side == "s" else slope
            normal_z = -sign * sn
            centre = [top_mid[0], top_mid[1] - t / 2 * cs, top_mid[2] - t / 2 * normal_z]
            boxes.append(Box("%s ramp %s" % (name, side), centre, [min(w, 6.0), t, length], "ground",
                             shade(p["ground"], 0.96), nav="walk", pitch=pitch))
        else:
            sign = -1 if side == "w" else 1
            top_mid = [sign * (w / 2 + run / 2), h / 2, 0]
            pitch = -slope if side == "w" else slope
            normal_x = -sign * sn
            centre = [top_mid[0] - t / 2 * normal_x, top_mid[1] - t / 2 * cs, top_mid[2]]
            boxes.append(Box("%s ramp %s" % (name, side), centre, [min(d, 6.0), t, length], "ground",
                             shade(p["ground"], 0.96), nav="walk", pitch=pitch, yaw=90))
    return boxes


def palm(p, name, h):
    boxes = [Box(name + " trunk", [0, h / 2, 0], [0.4, h, 0.4], "wood", p["trunk"], shape="Cylinder")]
    for i in range(6):
        a = math.radians(60 * i + 20 * hash01(name, i))
        boxes.append(Box("%s frond %d" % (name, i), [1.1 * math.sin(a), h - 0.1, 1.1 * math.cos(a)], [1.3, 0.35, 2.6],
                         "foliage", shade(p["foliage"], 0.9 + 0.2 * hash01(name, "f", i)), solid=False, nav=None,
                         yaw=math.degrees(a), pitch=18, shape="Sphere"))
    boxes.append(Box(name + " crown", [0, h, 0], [1.0, 0.8, 1.0], "foliage", p["foliage"], solid=False, nav=None,
                     shape="Sphere"))
    return boxes


def barrel(p, name, x, z, colour=None):
    return [Box(name, [x, 0.45, z], [0.6, 0.9, 0.6], "metal", colour or p["barrel"], shape="Cylinder")]


def crate(p, name, x, z, s=1.2, y=0.0, yaw=0.0):
    return [Box(name, [x, y + s / 2, z], [s, s, s], "wood", shade(p["crate"], 0.9 + 0.2 * hash01(name)), yaw=yaw)]


def rock(p, name, x, z, s):
    return [Box(name, [x, s * 0.35, z], [s, s * 0.8, s * 0.85], "rock", shade(p["rock"], 0.85 + 0.3 * hash01(name)),
                yaw=360 * hash01(name, "y"), roll=8 * hash01(name, "r"))]


def stall(p, name, cloth):
    boxes = []
    for i, (sx, sz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        boxes.append(Box("%s pole %d" % (name, i), [sx * 1.4, 1.25, sz * 1.1], [0.12, 2.5, 0.12], "wood", p["wood"],
                         solid=False, nav=None))
    boxes.append(Box(name + " awning", [0, 2.55, 0], [3.2, 0.06, 2.6], "cloth", cloth, solid=False, nav=None,
                     pitch=-8))
    boxes.append(Box(name + " counter", [0, 0.5, -0.6], [2.8, 1.0, 0.8], "wood", shade(p["wood"], 1.1)))
    boxes.append(Box(name + " goods", [0.5, 1.1, -0.6], [1.2, 0.2, 0.6], "cloth", p["cloth3"], solid=False, nav=None))
    return boxes


# ------------------------------------------------------------------ cells

def cell_piece(style, p, level, ch, col, row, x, z):
    name = "%s %s%d%d" % ({"H": "House", "h": "Shed", "G": "Barracks", "C": "Courtyard", "X": "Ruin", "T": "Tower",
                          "W": "Wall", "S": "Sandbags", "N": "Nest", "K": "Containers", "k": "Crates", "M": "Market",
                          "R": "Rise", "P": "Palms", "F": "Tanks", "D": "Rocks", "Q": "Barrier"}[ch], ch, col, row)
    r = lambda *k: hash01(level, col, row, *k)
    # Doors face the player's side of the town (south) or the street toward the middle.
    toward_middle = "e" if x < 0 else "w"
    jitter_x, jitter_z = (r("jx") - 0.5) * 2.0, (r("jz") - 0.5) * 2.0
    x, z = x + jitter_x, z + jitter_z
    if ch in "Hh":
        w = 7.5 + 2.0 * r("w") if ch == "H" else 4.5 + r("w")
        d = 6.0 + 2.0 * r("d") if ch == "H" else 4.0 + r("d")
        h = (3.2 + 0.8 * r("h")) if ch == "H" else 2.7
        if style == "Mission 2":
            h = 3.0 if ch == "H" else 2.6
        doors = [("s", (r("ds") - 0.5) * (w - 3.5))]
        if ch == "H":
            doors.append((toward_middle, (r("dm") - 0.5) * (d - 3.5)))
        wins = []
        if ch == "H":
            for side, length in (("s", w), ("n", w), ("e", d), ("w", d)):
                for off in (-length / 4, length / 4):
                    if all(abs(off - o) > 2.0 for s, o in doors if s == side):
                        wins.append((side, off))
        else:
            wins = [("e" if x > 0 else "w", 0.0)]
        yaw = 0 if r("yaw") > 0.3 else 180 if ch == "h" else 0
        return Piece("house", name, x, z, yaw, house(style, p, name, w, d, h, doors, wins)), (w, d, h, doors, wins)
    if ch == "G":
        w, d, h = 11.0, 6.0, 3.2
        doors = [("s", -2.5), ("n", 2.5)]
        wins = [("s", o) for o in (-4.5, 0.5, 4.0)] + [("n", o) for o in (-4.0, 0.0, 4.5)] + [("e", 0.0), ("w", 0.0)]
        yaw = 0 if r("yaw") > 0.5 else 90
        return Piece("house", name, x, z, yaw, house(style, p, name, w, d, h, doors, wins)), (w, d, h, doors, wins)
    if ch == "X":
        w, d = 7.0 + 2 * r("w"), 6.0 + 2 * r("d")
        doors = [("s", (r("ds") - 0.5) * 3), ("n", 1.5), ("e", -1.0)]
        wins = [("w", 1.0)]
        return Piece("ruin", name, x, z, 90 * int(r("yaw") * 4), house(style, p, name, w, d, 3, doors, wins, ruin=True)), None
    if ch == "C":
        colour = shade(p["wall"], 0.95 + 0.1 * r("c"))
        s = 10.0
        boxes = []
        for side, (at, along_x) in {"s": (-s / 2, True), "n": (s / 2, True), "w": (-s / 2, False), "e": (s / 2, False)}.items():
            ops = [("gap", (r("g", side) - 0.5) * 5, 2.4)] if side in ("s", toward_middle, "n") else []
            if along_x:
                boxes += wall_run(name + " " + side, s, 2.2, 0.4, ops, "adobe", colour, z=at, along_x=True)
            else:
                boxes += wall_run(name + " " + side, s - 0.8, 2.2, 0.4, ops, "adobe", colour, x0=at, along_x=False)
        boxes += crate(p, name + " crate", 2.5, 2.5) + barrel(p, name + " barrel", -3.0, 3.0)
        return Piece("courtyard", name, x, z, 0, boxes), None
    if ch == "T":
        return Piece("tower", name, x, z, 0, tower(p, style, name, 5.0 + r("h")), keep_whole=True), None
    if ch == "W":
        colour = shade(p["wall"], 0.95 + 0.1 * r("c"))
        mat = "adobe" if style == "Mission 1" else "concrete"
        boxes = wall_run(name, 11.0, 1.7, 0.45, [("gap", (r("g") - 0.5) * 6, 2.4)], mat, colour, along_x=True)
        return Piece("wall", name, x, z, 0, boxes), None
    if ch == "S":
        return Piece("sandbags", name, x, z, 0, sandbag_line(p, name, 7.2)), None
    if ch == "N":
        boxes = sandbag_line(p, name + " front", 4.8, z0=-1.8)
        boxes += sandbag_line(p, name + " left", 2.4, x0=-2.0, z0=-0.2, along_x=False)
        boxes += sandbag_line(p, name + " right", 2.4, x0=2.0, z0=-0.2, along_x=False)
        return Piece("nest", name, x, z, 0, boxes), None
    if ch == "K":
        boxes = []
        yaw = 90 * int(r("yaw") * 2)
        n = 1 + int(r("n") * 2.5)
        for i in range(n):
            colour = CONTAINER_COLOURS[int(r("col", i) * len(CONTAINER_COLOURS))]
            colour = p.get(colour, colour)
            stack = 2 if i == 0 and r("stack") > 0.55 else 1
            sub = container(p, "%s %d" % (name, i), stack=stack, colour=colour)
            for b in sub:
                b.centre[2] += (i - (n - 1) / 2) * 3.2
                b.centre[0] += (r("off", i) - 0.5) * 2.0
            boxes += sub
        return Piece("containers", name, x, z, yaw, boxes), None
    if ch == "k":
        boxes = crate(p, name + " a", 0, 0, 1.3) + crate(p, name + " b", 1.35, 0.2, 1.2, yaw=10)
        boxes += crate(p, name + " c", 0.6, 0.1, 1.0, y=1.3, yaw=25) + crate(p, name + " d", -1.6, 1.5, 1.2)
        boxes += barrel(p, name + " barrel 1", 2.2, 1.8) + barrel(p, name + " barrel 2", 2.9, 1.4)
        boxes += barrel(p, name + " barrel 3", -0.4, 2.6, colour=p["cloth"])
        return Piece("crates", name, x, z, 360 * r("yaw"), boxes), None
    if ch == "M":
        boxes = []
        for i in range(3):
            cloth = [p["cloth"], p["cloth2"], p["cloth3"]][(i + int(r("c") * 3)) % 3]
            sub = stall(p, "%s %d" % (name, i), cloth)
            for b in sub:
                b.centre[0] += (i - 1) * 3.6
            boxes += sub
        return Piece("market", name, x, z, 0, boxes), None
    if ch == "R":
        w, d, h = 8.0, 7.0, 1.4 + 0.6 * r("h")
        return Piece("rise", name, x, z, 0, raised_ground(p, name, w, d, h, "snew"), keep_whole=True), None
    if ch == "P":
        boxes = []
        for i in range(3):
            sub = palm(p, "%s %d" % (name, i), 5.5 + 2 * r("h", i))
            for b in sub:
                b.centre[0] += (r("px", i) - 0.5) * 8
                b.centre[2] += (r("pz", i) - 0.5) * 8
            boxes += sub
        return Piece("palms", name, x, z, 0, boxes), None
    if ch == "F":
        boxes = []
        for i in range(2):
            zc = (i - 0.5) * 3.4
            boxes.append(Box("%s tank %d" % (name, i), [0, 1.5, zc], [2.6, 6.0, 2.6], "metal",
                             shade("#c8c4b4", 0.9 + 0.1 * i), shape="Cylinder", roll=90))
            for sx in (-2.0, 2.0):
                boxes.append(Box("%s cradle %d %d" % (name, i, sx), [sx, 0.4, zc], [0.4, 0.8, 2.0], "concrete",
                                 p["concrete"], solid=False, nav=None))
        return Piece("tanks", name, x, z, 90 * int(r("yaw") * 2), boxes), None
    if ch == "D":
        boxes = []
        for i in range(4):
            boxes += rock(p, "%s %d" % (name, i), (r("rx", i) - 0.5) * 8, (r("rz", i) - 0.5) * 8, 1.2 + 1.5 * r("s", i))
        return Piece("rocks", name, x, z, 0, boxes), None
    if ch == "Q":
        boxes = []
        for i in range(6):
            boxes.append(Box("%s %d" % (name, i), [-4.5 + 1.8 * i, 0.7, 0], [1.05, 1.4, 1.05], "gabion",
                             shade(p["gabion"], 0.9 + 0.2 * hash01(name, i))))
        return Piece("barrier", name, x, z, 0, boxes), None
    raise ValueError("unknown map letter %r" % ch)


# ------------------------------------------------------------------ what stays clear

# Templates a soldier is made from: they stand in rooms and behind walls.
SOLDIER_TEMPLATES = ("Enemies/Soldier", "Enemies/RocketSoldier", "Kit/Enemies/Soldier", "Kit/Weapons/")
BIG_CLEAR = 3.0      # round anything else placed on the ground: nests, vehicles, objectives
ROAD_CLEAR = 3.5     # either side of a ground vehicle's road


def level_points(doc):
    """Every point a piece must not stand on: soldiers, their paths, pick-ups, markers,
    nests and objectives, and the roads ground vehicles drive along."""
    root = doc["objects"][0]
    points = []

    def road(waypoints):
        ground = [w["position"] for w in waypoints if "position" in w and w["position"][1] < 1.0]
        for a, b in zip(ground, ground[1:]):
            steps = max(1, int(math.hypot(b[0] - a[0], b[2] - a[2]) / 1.5))
            for i in range(steps + 1):
                t = i / steps
                points.append((a[0] + (b[0] - a[0]) * t, a[2] + (b[2] - a[2]) * t, ROAD_CLEAR))

    def walk(obj, in_soldier_paths=False):
        pos = obj.get("position")
        name = obj.get("name", "")
        template = obj.get("template", "")
        # Sandbags are left to scripts/levels_with_soldiers.py, which puts none beside scenery.
        if pos and not name.startswith(("Crate", "Sandbags")):
            big = template and not template.startswith(SOLDIER_TEMPLATES) and pos[1] < 1.0
            points.append((pos[0], pos[2], BIG_CLEAR if big else CLEAR))
        soldier_paths = in_soldier_paths or obj.get("id") == "soldierPaths"
        if not soldier_paths and any(c.get("type") == "PathManager" for c in obj.get("components", [])):
            road(obj.get("children", []))
        for k in obj.get("children", []):
            walk(k, soldier_paths)

    for k in root["children"]:
        if k.get("id") in ("floor", "scenery", "spawn") or k.get("name", "").startswith("Crate"):
            continue
        walk(k)
    return points


def conflicts(piece, points, dx, dz):
    bad = []
    for b in piece.boxes:
        if not blocks_walking(b):
            continue
        fp = piece.footprint(b, dx, dz)
        if any(inside((px, pz), fp, m) for px, pz, m in points):
            bad.append(b)
        elif inside((0.0, 0.0), fp, SPAWN_CLEAR):
            bad.append(b)
    return bad


def fit(piece, points, remake_as_ruin):
    """Moves the piece off every point it stands on, or ruins or thins it out."""
    for dx, dz in [(0, 0), (1.5, 0), (-1.5, 0), (0, 1.5), (0, -1.5), (1.5, 1.5), (-1.5, 1.5), (1.5, -1.5),
                   (-1.5, -1.5), (3, 0), (-3, 0), (0, 3), (0, -3)]:
        if not conflicts(piece, points, dx, dz):
            piece.x += dx
            piece.z += dz
            return piece, "kept" if (dx, dz) == (0, 0) else "moved"
    if piece.keep_whole:
        return None, "left out"
    how = "thinned"
    if piece.kind == "house" and remake_as_ruin:
        piece = remake_as_ruin()
        how = "ruined"
    bad = set(id(b) for b in conflicts(piece, points, 0, 0))
    if bad:
        piece.boxes = [b for b in piece.boxes if id(b) not in bad]
        # A roof with a wall gone under it would float: a thinned house loses its roof.
        if piece.kind == "house":
            piece.boxes = [b for b in piece.boxes if not any(k in b.name for k in ("roof", "parapet", "beam", "vent"))]
    return piece, how


# ------------------------------------------------------------------ whole levels

def boundary(style, p):
    """What rings the play area: the town's edge or the compound's wall, and the land beyond."""
    pieces = []
    if style == "Mission 1":
        mat, colour = "adobe", p["wall"]
        for i, (x, z, yaw, length) in enumerate([(5, 106, 0, 130), (-62, 50, 90, 116), (74, 50, 90, 116)]):
            ops = [("gap", -20.0, 4.0), ("gap", 25.0, 4.0)]
            pieces.append(Piece("edge", "Town wall %d" % i, x, z, yaw,
                                wall_run("Town wall %d" % i, length, 2.4, 0.6, ops, mat, colour)))
        dunes = []
        for i in range(14):
            a = -1.2 + 2.4 * i / 13
            dist = 140 + 25 * hash01("dune", i)
            dunes.append(Box("Dune %d" % i, [dist * math.sin(a), -6, 50 + dist * math.cos(a) * 0.8],
                             [60 + 40 * hash01("dw", i), 22 + 14 * hash01("dh", i), 45], "sand",
                             shade(p["dune"], 0.92 + 0.12 * hash01("dc", i)), solid=False, nav=None, shape="Sphere",
                             yaw=math.degrees(a)))
        pieces.append(Piece("beyond", "Dunes", 0, 0, 0, dunes))
    else:
        mat, colour = "concrete", p["wall"]
        walls = [("south west", -32.0, 6.0, 0, 52.0, [("gap", 6.0, 5.0)]),
                 ("south east", 38.0, 6.0, 0, 64.0, [("gap", -4.0, 5.0)]),
                 ("north", 6.0, 104.0, 0, 128.0, []),
                 ("west", -58.0, 55.0, 90, 98.0, [("gap", 10.0, 4.0)]),
                 ("east", 70.0, 55.0, 90, 98.0, [])]
        for label, x, z, yaw, length, ops in walls:
            name = "Compound wall " + label
            boxes = wall_run(name, length, 3.2, 0.5, ops, mat, colour)
            # Buttresses every 12 m so the wall does not read as one slab.
            for i in range(int(length // 12)):
                boxes.append(Box("%s buttress %d" % (name, i), [-length / 2 + 12 * i + 6, 1.5, 0.0], [0.6, 3.0, 0.9],
                                 mat, shade(colour, 0.88), solid=False, nav=None))
            boxes.append(Box(name + " coping", [0, 3.3, 0], [length, 0.2, 0.7], mat, shade(colour, 1.08), solid=False,
                             nav=None))
            pieces.append(Piece("edge", name, x, z, yaw, boxes))
        for i, (x, z) in enumerate([(-9.0, 9.0), (9.0, 9.0), (-56.0, 102.0), (68.0, 102.0)]):
            pieces.append(Piece("tower", "Gate tower %d" % i, x, z, 0, tower(p, style, "Gate tower %d" % i, 6.0),
                                keep_whole=True))
        hills = []
        for i in range(12):
            a = -1.3 + 2.6 * i / 11
            dist = 135 + 25 * hash01("hill", i)
            hills.append(Box("Hill %d" % i, [dist * math.sin(a), -6, 50 + dist * math.cos(a) * 0.8],
                             [60 + 30 * hash01("hw", i), 26 + 12 * hash01("hh", i), 40], "ground",
                             shade("#6a6d52", 0.9 + 0.15 * hash01("hc", i)), solid=False, nav=None, shape="Sphere"))
        pieces.append(Piece("beyond", "Hills", 0, 0, 0, hills))
    return pieces


def ground(style, p):
    # The desert town stands on sand; the compound on bare earth.
    floor = "sand" if style == "Mission 1" else "ground"
    boxes = [Box("Ground", [0, -0.5, 0], [200, 1, 200], floor, p["ground"], nav="walk")]
    # Streets are drawn on the ground, a hair above it.
    boxes.append(Box("Main street", [0, 0.015, 50], [9, 0.02, 120], "street", p["street"], solid=False, nav=None))
    boxes.append(Box("Cross street", [6, 0.016, 42], [130, 0.02, 7], "street", shade(p["street"], 1.03), solid=False,
                     nav=None))
    if style == "Mission 2":
        boxes.append(Box("Parade ground", [6, 0.018, 66], [30, 0.02, 18], "concrete", shade(p["concrete"], 0.85),
                         solid=False, nav=None))
    return Piece("ground", "Ground", 0, 0, 0, boxes)


def emit(piece, b):
    wx, wy, wz, yaw = piece.world(b)
    size = [rnd(s) for s in b.size]
    obj = {"name": b.name, "position": [rnd(wx), rnd(wy), rnd(wz)]}
    if b.pitch or yaw or b.roll:
        obj["rotation"] = [rnd(b.pitch), rnd(yaw), rnd(b.roll)]
    comps = []
    if b.solid:
        comps.append({"type": "BoxCollider", "size": size})
    if b.nav:
        comps.append({"type": "NavMeshSource", "size": size, "walkable": b.nav == "walk"})
    render = {"type": "Renderer", "shape": b.shape, "size": size, "color": b.colour}
    if b.shape == "Sphere" and not b.solid and len(set(size)) > 1:
        # A sphere is drawn by its diameter alone: squashed ones (dunes, fronds) are scaled instead.
        obj["scale"] = size
        render["size"] = [1, 1, 1]
    if EMIT_MATERIALS and SURFACES[b.material] != "Plain":
        # A textured surface carries its own colour: the piece's colour only tints it.
        render["material"] = SURFACES[b.material]
        render["color"] = tint(b.colour)
    if b.name.startswith(("Dune", "Hill", "Ground", "Main street", "Cross street", "Parade")) or b.size[1] < 0.05:
        render["castShadows"] = False
    comps.append(render)
    obj["components"] = comps
    return obj


def parse_map(text):
    rows = [line.split() for line in text.strip("\n").splitlines() if line.strip()]
    if len(rows) != len(ROWS) or any(len(r) != len(COLUMNS) for r in rows):
        raise ValueError("a map is %d rows of %d cells" % (len(ROWS), len(COLUMNS)))
    return list(reversed(rows))  # index 0 is the nearest row


def build_level(level, level_path):
    style = "Mission 2" if level.startswith("A_") else "Mission 1"
    p = PALETTES[style]
    with open(level_path) as f:
        doc = json.load(f)
    points = level_points(doc)
    pieces = [ground(style, p)] + boundary(style, p)
    report = {}
    for j, row in enumerate(parse_map(MAPS[level])):
        for i, ch in enumerate(row):
            if ch == ".":
                continue
            piece, house_shape = cell_piece(style, p, level, ch, i, j, COLUMNS[i], ROWS[j])
            remake = None
            if house_shape:
                w, d, h, doors, wins = house_shape
                remake = (lambda pc=piece, w=w, d=d, doors=doors, wins=wins:
                          Piece("ruin", pc.name.replace("House", "Ruined house").replace("Shed", "Ruined shed")
                                .replace("Barracks", "Ruined block"), pc.x, pc.z, pc.yaw,
                                house(style, p, pc.name + " ruin", w, d, 3, doors, wins, ruin=True)))
            fitted, how = fit(piece, points, remake)
            report[how] = report.get(how, 0) + 1
            if fitted:
                pieces.append(fitted)
    for piece in pieces[1:]:
        if piece.kind in ("edge", "tower"):
            fitted, how = fit(piece, points, None)
            if not fitted:
                pieces.remove(piece)
    children = []
    for piece in pieces:
        kids = [emit(piece, b) for b in piece.boxes]
        if kids:
            children.append({"name": piece.name, "children": kids})
    template = {
        "description": "The scenery of %s: %s (made by scripts/make_levels.py from its map)." % (
            level, "a quarter of the desert town" if style == "Mission 1" else "the walled compound"),
        "objects": [{"id": "scenery", "name": "Scenery", "children": children}],
    }
    os.makedirs(LEVELS_DIR, exist_ok=True)
    with open(os.path.join(LEVELS_DIR, level + ".json"), "w") as f:
        f.write(dump_template(template))
    place_in_level(doc, level, level_path)
    return report


def dump_template(template):
    """One piece a block and one box a line, so a change to the map reads as a small diff."""
    one = lambda o: json.dumps(o, separators=(", ", ": "))
    root = template["objects"][0]
    pieces = []
    for piece in root["children"]:
        boxes = ",\n".join("    " + one(b) for b in piece["children"])
        pieces.append('  {"name": %s, "children": [\n%s]}' % (json.dumps(piece["name"]), boxes))
    return ('{"description": %s,\n"objects": [{"id": "scenery", "name": "Scenery", "children": [\n%s\n]}]}\n'
            % (json.dumps(template["description"]), ",\n".join(pieces)))


def place_in_level(doc, level, level_path):
    """The level keeps one child for its scenery, in place of the floor and crates it had."""
    root = doc["objects"][0]
    kids = root["children"]
    kept = [k for k in kids if k.get("id") not in ("floor", "scenery") and not (
        k.get("name", "").startswith("Crate ") and "template" not in k)]
    at = next((i for i, k in enumerate(kids) if k.get("id") in ("floor", "scenery")), 0)
    kept.insert(min(at, len(kept)), {"id": "scenery", "name": "Scenery", "template": "Levels/" + level})
    if kept != kids:
        kids[:] = kept
        with open(level_path, "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


def main():
    for path in sorted(glob.glob(os.path.join(RESOURCES, "Mission_*.json")) +
                       glob.glob(os.path.join(RESOURCES, "A_Mission_*.json"))):
        level = os.path.basename(path)[:-5]
        if level not in MAPS:
            raise SystemExit("%s has no map" % level)
        report = build_level(level, path)
        print("%s: %s" % (level, ", ".join("%d %s" % (n, how) for how, n in sorted(report.items()))))


if __name__ == "__main__":
    main()
