#!/usr/bin/env python3
"""Writes the menu content: the start scene (consent and loading), the main
menu scene "MainMenuUI" with its five screens, overlays and menu tutorial,
and the two popup templates the menus raise.

    python3 scripts/make_menus.py

The layout is made for a 1280 x 720 (16:9) phone screen; the canvas scales
it to the window. Pictures come from `sortie make-art` (content/assets/ui); the
store carousel's weapon pictures from `sortie make-weapon-pictures` (ui/store).
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

BOLD = "fonts/DejaVuSans-Bold"
WHITE = [1, 1, 1, 1]
GOLD = [1, 0.82, 0.3, 1]
PALE = [0.86, 0.9, 0.84, 1]
DIM = [0.62, 0.66, 0.6, 1]
PANEL = [0.08, 0.1, 0.08, 0.94]
CARD = [0.15, 0.18, 0.14, 0.96]
GREEN = [0.2, 0.5, 0.24, 1]
OLIVE = [0.3, 0.36, 0.22, 1]
GREY = [0.27, 0.3, 0.27, 1]
RED = [0.6, 0.18, 0.14, 1]
BLUE = [0.18, 0.34, 0.55, 1]
SHADE = [0, 0, 0, 0.62]

_ids = set()


def uid(base):
    name, n = base, 2
    while name in _ids:
        name, n = f"{base}{n}", n + 1
    _ids.add(name)
    return name


def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=None, pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax or amin),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def stretch(inset=0):
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-2 * inset, -2 * inset]}


def node(name, comps, children=None, id=None, active=True):
    n = {"name": name, "components": comps}
    if id:
        n["id"] = id
    if not active:
        n["active"] = False
    if children:
        n["children"] = children
    return n


def text(s, size=28, color=WHITE, align="MiddleCenter", bold=True):
    t = {"type": "Text", "text": s, "fontSize": size, "alignment": align, "color": color}
    if bold:
        t["font"] = BOLD
    return t


def image(color=WHITE, sprite=None, sliced=False, raycast=True, aspect=False):
    i = {"type": "Image", "color": color}
    if sprite:
        i["sprite"] = sprite
    if sliced:
        i["imageType"] = "Sliced"
    if not raycast:
        i["raycastTarget"] = False
    if aspect:
        i["preserveAspect"] = True
    return i


def act(target, comp, method, arg=None):
    a = {"target": target, "component": comp, "method": method}
    if arg is not None:
        a["arg"] = arg
    return a


def label(s, pos=(0, 0), size=(300, 50), fs=28, color=WHITE, align="MiddleCenter", bold=True, id=None, amin=(0.5, 0.5)):
    return node("Label" if not id else id.capitalize(), [rect(pos, size, amin), text(s, fs, color, align, bold)], id=id)


def fill_label(s, fs=28, color=WHITE, align="MiddleCenter", id=None):
    return node("Label", [stretch(), text(s, fs, color, align)], id=id)


def icon(sprite, pos, size, color=WHITE, name="Icon", id=None, active=True):
    return node(name, [rect(pos, (size, size)), image(color, "ui/" + sprite, raycast=False, aspect=True)], id=id,
                active=active)


def panel(name, pos, size, color=PANEL, children=None, id=None, amin=(0.5, 0.5), active=True):
    return node(name, [rect(pos, size, amin), image(color, "ui/hud/Panel", sliced=True)], children, id=id,
                active=active)


def button(name, pos, size, caption, actions, color=GREY, fs=28, icon_sprite=None, id=None, amin=(0.5, 0.5),
           children=None, active=True, anim=None):
    kids = []
    if icon_sprite:
        s = min(size[1] - 20, 64)
        kids.append(icon(icon_sprite, (-size[0] / 2 + s / 2 + 14, 0), s))
        kids.append(node("Label", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                    "anchoredPosition": [s / 2 + 8, 0], "sizeDelta": [-(s + 16), 0]},
                                   text(caption, fs)]))
    elif caption:
        kids.append(fill_label(caption, fs))
    kids += children or []
    comps = [rect(pos, size, amin), image(color, "ui/hud/Panel", sliced=True), {"type": "Button", "onClick": actions}]
    if anim:
        comps.append(anim)
    return node(name, comps, kids, id=id, active=active)


def round_button(name, pos, size, sprite, actions, color=GREY, id=None, amin=(0.5, 0.5), icon_id=None):
    return node(name, [rect(pos, (size, size), amin), image(color, "ui/hud/Disc"), {"type": "Button", "onClick": actions}],
                [icon(sprite, (0, 0), size * 0.62, id=icon_id)], id=id)


def slide_in(start, end, delay=0.0, time=0.45):
    return {"type": "AnimationHandler", "_animStat": "Move", "start": [start[0], start[1], 0], "end": [end[0], end[1], 0],
            "timeAnim": time, "delay": delay, "_animType": "easeOutBack"}


def grow_in(time=0.35, delay=0.0):
    return {"type": "AnimationHandler", "_animStat": "Scale", "end": [1, 1, 1], "timeAnim": time, "delay": delay,
            "_animType": "easeOutBack"}


def ping_pong(start, end, time=0.6):
    return {"type": "AnimationHandler", "_animStat": "Move", "isPingPong": True, "start": [start[0], start[1], 0],
            "end": [end[0], end[1], 0], "timeAnim": time, "_animType": "easeInOutSine"}


def overlay(name, id, children, active=False):
    """A full-screen shade that takes every touch, with its panel on it."""
    return node(name, [stretch(), image(SHADE)], children, id=id, active=active)


def world(title_camera_rotation=(4, 8, 0)):
    """The yard the menus stand in front of: crates, sandbags, a bunker and a tower."""
    def shape(name, pos, shape, size, color, rot=None, children=None):
        n = {"name": name, "position": pos, "components": [{"type": "Renderer", "shape": shape, "size": size, "color": color}]}
        if rot:
            n["rotation"] = rot
        if children:
            n["children"] = children
        return n
    tree = lambda pos, r: shape("Tree", pos, "Cylinder", [0.5, 3, 0.5], "#6b4a2e", children=[
        shape("Crown", [0, 2.6, 0], "Sphere", [r, r, r], "#4f7a3a")])
    return {"id": "world", "name": "World", "components": [
        {"type": "SceneRenderSettings", "skyColor": "#8fb8e0", "fog": True, "fogColor": "#a9c3da", "fogStart": 40,
         "fogEnd": 160, "ambientColor": "#5a5f6e", "lightDirection": [-0.4, -1, 0.6], "lightColor": "#fff4e0",
         "lightIntensity": 0.95}],
        "children": [
            shape("Ground", [0, 0, 0], "Plane", [400, 1, 400], "#7d8f5a"),
            shape("Road", [3, 0.01, 100], "Plane", [5, 1, 200], "#807a70"),
            shape("Sandbags", [-2, 0.35, 13], "Box", [4, 0.7, 0.8], "#b5a27a"),
            shape("Sandbags", [-2, 0.95, 13], "Box", [3.4, 0.5, 0.7], "#a8956e"),
            tree([-9, 1.5, 22], 3.2), tree([14, 1.5, 34], 3.6),
            shape("Crate", [-5, 0.75, 6], "Box", [1.5, 1.5, 1.5], "#a07a48", [0, 20, 0]),
            shape("Crate", [-3.6, 0.6, 7.2], "Box", [1.2, 1.2, 1.2], "#8c6a3e", [0, -10, 0]),
            shape("Crate", [-4.6, 2.1, 6.3], "Box", [1.2, 1.2, 1.2], "#b08852", [0, 35, 0]),
            shape("Barrel", [5, 0.6, 8], "Cylinder", [0.9, 1.2, 0.9], "#a33b2c"),
            shape("Barrel", [6.1, 0.6, 8.6], "Cylinder", [0.9, 1.2, 0.9], "#3d6b8c"),
            shape("Guard", [1.5, 0.9, 16], "Capsule", [0.7, 1.8, 0.7], "#4d5c3a"),
            shape("Bunker", [9, 1.5, 28], "Box", [8, 3, 5], "#8a8579", [0, -15, 0]),
            shape("Tower", [-14, 6, 40], "Box", [3, 12, 3], "#9a9282"),
            shape("Water Tank", [-14, 13.5, 40], "Sphere", [4, 4, 4], "#c9c2b0"),
            shape("Hill", [30, -14, 110], "Sphere", [60, 60, 60], "#6f8552"),
            {"name": "Main Camera", "tag": "MainCamera", "position": [-1, 1.7, -4], "rotation": list(title_camera_rotation),
             "components": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.1, "farClipPlane": 500},
                            {"type": "AudioListener"}]},
        ]}


def managers(*names):
    return [{"id": uid(n[0].lower() + n[1:]), "template": "Managers/" + n} for n in names]


def canvas(name, id, children, comps=None):
    return node(name, [{"type": "RectTransform"}, {"type": "Canvas", "referenceResolution": [1280, 720],
                                                     "matchWidthOrHeight": 0.5},
                             {"type": "MenuCanvasFit"}] + (comps or []), children, id=id)


def backdrop():
    """The shade that lets the menus' labels read over the yard. It covers
    the lower 70% of the screen only: above that it was too faint to matter,
    and every see-through pixel costs a software renderer."""
    area = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.7], "sizeDelta": [0, 0]}
    return node("Backdrop", [area, image([1, 1, 1, 1], "ui/menu/Shade", raycast=False)])


def loading_panel(id, bar_id, active=False):
    return overlay("LoadingPanel", id, [
        node("Fill", [stretch(), image([0.05, 0.07, 0.05, 1])]),  # opaque: nothing under it is drawn
        icon("menu/Emblem", (0, 90), 200),
        label("LOADING", (0, -60), (600, 60), 40, GOLD),
        node("BarFrame", [rect((0, -130), (640, 34)), image([0, 0, 0, 0.7], "ui/hud/Panel", sliced=True)], [
            node("Bar", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-10, -10]},
                         {"type": "Image", "color": [0.95, 0.75, 0.25, 1], "imageType": "Filled",
                          "fillMethod": "Horizontal", "fillAmount": 0, "raycastTarget": False}], id=bar_id)]),
    ], active=active)


# ------------------------------------------------------------------ start scene

def start_scene():
    _ids.clear()
    for i in ("starter", "consent", "loading", "loadingBar"):
        _ids.add(i)
    consent = overlay("ConsentPanel", "consent", [
        panel("Panel", (0, -40), (760, 430), children=[
            label("PRIVACY POLICY", (0, 160), (700, 60), 40, GOLD),
            node("Message", [rect((0, 40), (680, 170)), text(
                "Sortie keeps your progress on this device and sends anonymous statistics about "
                "how the game is played, and shows ads from our partners. Please read our privacy "
                "policy and accept it to play.", 24, PALE, "MiddleCenter", False)]),
            button("ReadButton", (-150, -140), (250, 80), "READ", [act("starter", "StarterGameScene", "ReadBtnClicked")],
                   BLUE, 30),
            button("AcceptButton", (150, -140), (250, 80), "ACCEPT",
                   [act("starter", "StarterGameScene", "AcceptBtnClicked")], GREEN, 30),
        ], amin=(0.5, 0.5))], active=False)
    ui = canvas("Canvas", "startCanvas", [
        backdrop(),
        icon("menu/Emblem", (0, 170), 230, name="Emblem"),
        label("SORTIE", (0, 30), (900, 110), 96, GOLD),
        consent,
        loading_panel("loading", "loadingBar"),
    ])
    return {"description": "The start scene: a new player accepts the privacy policy here, then the main menu loads "
                           "behind a loading bar (a player who accepted before goes straight to loading). Made by "
                           "scripts/make_menus.py.",
            "objects": managers("SoundController", "UltimatePluginManager", "MobileAdsManager", "Facebook_MobileAds",
                                "CustomAdsController") + [
                world(), ui,
                {"id": "starter", "name": "StarterGameScene",
                 "components": [{"type": "StarterGameScene", "panel": "consent", "loadingPanel": "loading",
                                 "loadingBar": "loadingBar"}]}]}


# ------------------------------------------------------------------ main menu scene

M = "menu"  # the MainUIController's object (the canvas)
MUI = "MainUIController"


def open_menu(name):
    return act(M, MUI, "OpenMenu", name)


def top_bar():
    # Across the whole width, so the back and settings buttons sit at the screen's edges.
    return node("TopBar", [rect((0, -48), (0, 96), (0, 1), (1, 1)), image([0, 0, 0, 0.45], raycast=False)], [
        round_button("BackButton", (56, 0), 72, "menu/Back", [act(M, MUI, "BackButtonPressed")], GREY, id="backButton",
                     amin=(0, 0.5)),
        node("CashBox", [rect((-330, 0), (250, 64), (1, 0.5)), image([0, 0, 0, 0.55], "ui/hud/Panel", sliced=True)], [
            icon("menu/Coin", (-95, 0), 52),
            node("Cash", [rect((10, 0), (150, 56)), text("0", 30, GOLD, "MiddleLeft")], id="cashLabel"),
            round_button("FreeCashPlus", (100, 0), 50, "menu/Video", [open_menu("CashStore")], GREEN, id="cashStoreButton"),
        ]),
        node("XPBox", [rect((-590, 0), (230, 64), (1, 0.5)), image([0, 0, 0, 0.55], "ui/hud/Panel", sliced=True)], [
            icon("menu/Medal", (-85, 0), 52),
            node("XP", [rect((20, 0), (150, 56)), text("0", 30, PALE, "MiddleLeft")], id="xpLabel"),
        ]),
        round_button("SettingsButton", (-60, 0), 72, "menu/Settings", [open_menu("Settings")], GREY, amin=(1, 0.5)),
    ])


def main_screen():
    buttons = [
        ("PlayButton", "PLAY", "menu/Play", [open_menu("MissionSelection")], GREEN, 40, 104),
        ("WeaponsButton", "WEAPONS", "menu/Target", [open_menu("WeaponStore")], OLIVE, 32, 88),
        ("StoreButton", "STORE", "menu/Medikit", [open_menu("Store")], OLIVE, 32, 88),
        ("FreeCashButton", "FREE CASH", "menu/Video", [act(M, MUI, "ShowRewardVideos")], BLUE, 32, 88),
    ]
    kids = [
        icon("menu/Emblem", (-330, 70), 280, name="Emblem"),
        label("SORTIE", (-330, -120), (560, 110), 92, GOLD),
        label("FRONTLINE OPERATIONS", (-330, -190), (560, 40), 24, PALE),
    ]
    for i, ((name, cap, spr, acts, col, fs, h), y) in enumerate(zip(buttons, (170, 60, -40, -140))):
        pos = (300, y)
        kids.append(button(name, pos, (440, h), cap, acts, col, fs, spr, id=name[0].lower() + name[1:],
                           anim=slide_in((900, y), pos, 0.08 * i)))
    for i, (name, spr, cap, acts, col) in enumerate([
            ("RateUsButton", "hud/Star", "RATE US", [open_menu("RateUs")], GREY),
            ("MoreGamesButton", "menu/Grid", "MORE GAMES", [open_menu("MoreGames")], GREY),
            ("QuitButton", "menu/Power", "QUIT", [open_menu("QuitGamePanel")], RED)]):
        kids.append(round_button(name, (170 + 130 * i, -238), 72, spr, acts, col))
        kids.append(label(cap, (170 + 130 * i, -290), (150, 26), 16, DIM))
    kids.append(node("Tip", [rect((0, 22), (1100, 40), (0.5, 0)), text("", 22, PALE, "MiddleCenter", False)], id="tips"))
    return node("MainMenu", [stretch()], kids, id="screenMain", active=False)


def mission_selection_screen():
    def card(name, pos, title, sub, levels, acts, col, id=None, lock=False):
        kids = [label(title, (0, 90), (420, 60), 44, GOLD), label(sub, (0, 20), (400, 70), 22, PALE, bold=False),
                label(levels, (0, -50), (400, 40), 24, WHITE),
                node("PlayHint", [rect((0, -110), (260, 56)), image(GREEN, "ui/hud/Panel", sliced=True, raycast=False)],
                     [fill_label("SELECT", 26)])]
        if lock:
            kids.append(node("Lock", [stretch(), image([0, 0, 0, 0.7], "ui/hud/Panel", sliced=True, raycast=False)], [
                icon("menu/Lock", (0, 30), 96),
                label("COMPLETE THE TUTORIAL TO UNLOCK", (0, -60), (420, 60), 22, PALE)]))
        return node(name, [rect(pos, (460, 320)), image(col, "ui/hud/Panel", sliced=True),
                           {"type": "Button", "onClick": acts}, slide_in((pos[0], -600), pos, 0.1 if lock else 0)],
                    kids, id=id)
    return node("MissionSelection", [stretch()], [
        label("CHOOSE YOUR CAMPAIGN", (0, 230), (900, 70), 46, GOLD),
        card("BasicMission", (-260, -20), "MISSION 1", "Basic training, then the first operations behind the lines",
             "9 LEVELS", [act(M, MUI, "SelectAndLoadBasicMission")], CARD),
        card("AdvancedMission", (260, -20), "MISSION 2", "Advanced operations against a stronger enemy",
             "8 LEVELS", [act(M, MUI, "SelectAndLoadAdvancedMission")], CARD, id="secondMission", lock=True),
    ], id="screenMissions", active=False)


def level_selection_screen():
    grid = []
    buttons = []
    for i in range(9):
        col, row = i % 3, i // 3
        bid = f"level{i}"
        buttons.append(bid)
        pos = (-165 + 165 * col, 120 - 135 * row)
        grid.append(node(f"Level{i + 1}", [rect(pos, (148, 118)), image(OLIVE, "ui/hud/Panel", sliced=True),
                                           {"type": "Button", "onClick": [act("selection", "MissionSelectionUI",
                                                                              "LevelSelectionPressed", i)]},
                                           grow_in(0.3, 0.03 * i)], [
            node("Selected", [stretch(-6), image(GOLD, "ui/menu/Highlight", sliced=True, raycast=False)], active=False),
            # The level's number (or "T" for the tutorial) is written per campaign when the grid is shown.
            fill_label(str(i + 1), 44),
            node("Lock", [stretch(), image([0, 0, 0, 0.62], "ui/hud/Panel", sliced=True, raycast=False)],
                 [icon("menu/Lock", (0, 0), 56)], active=False),
        ], id=bid))
    left = panel("LevelGrid", (-300, -20), (540, 460), children=[
        label("SELECT A LEVEL", (0, 200), (500, 50), 30, GOLD)] + grid)
    brief = panel("Briefing", (310, -20), (560, 460), id="briefing", children=[
        node("Campaign", [rect((0, 195), (400, 44)), text("", 26, PALE)], id="campaignName"),
        round_button("Previous", (-230, 195), 56, "menu/ArrowLeft",
                     [act("selection", "MissionManagerUI", "SelectPreLevel")], GREY),
        round_button("Next", (230, 195), 56, "menu/ArrowRight",
                     [act("selection", "MissionManagerUI", "SelectNextLevel")], GREY),
        node("LevelNo", [rect((-60, 135), (300, 64)), text("LEVEL 1", 46, GOLD, "MiddleLeft")], id="levelNo"),
        node("LevelOf", [rect((170, 135), (160, 50)), text("1/9", 28, DIM, "MiddleRight")], id="levelOf"),
        node("Objective", [rect((0, 20), (500, 150)), image([0, 0, 0, 0.35], "ui/hud/Panel", sliced=True, raycast=False)], [
            node("Text", [stretch(16), text("", 24, WHITE, "UpperLeft", False)], id="objective")]),
        icon("menu/Coin", (-220, -82), 44), label("REWARD", (-120, -82), (140, 40), 22, DIM, "MiddleLeft"),
        node("Reward", [rect((40, -82), (160, 44)), text("0", 30, GOLD, "MiddleLeft")], id="reward"),
        icon("menu/Medal", (-220, -128), 44), label("EXPERIENCE", (-120, -128), (170, 40), 22, DIM, "MiddleLeft"),
        node("XP", [rect((40, -128), (160, 44)), text("0", 30, PALE, "MiddleLeft")], id="levelXp"),
        button("StartButton", (0, -198), (420, 76), "START MISSION", [open_menu("StartGame")], GREEN, 32, "menu/Play",
               id="startButton"),
    ])
    selection = {"type": "MissionSelectionUI", "SelectionButtons": buttons, "MSG": "objective", "LevelNoText": "levelNo",
                 "CashText": "reward", "Typesound": "sounds/TypeTick", "ref_MainUIController": M}
    briefing = {"type": "MissionManagerUI", "MissionNameText": "campaignName", "LevelNoText": "levelOf",
                "XPText": "levelXp", "Typesound": "sounds/TypeTick", "ref_MainUIController": M}
    return node("LevelSelection", [stretch()], [
        node("Selection", [{"type": "RectTransform"}, selection, briefing], id="selection"),
        left, brief], id="screenLevels", active=False)


WEAPONS = [("Pistol M1911", "PistolM1911"), ("Rifle MP5", "RifleMP5"), ("Shotgun M870", "ShotgunM870"),
           ("Sniper M24", "SniperM24")]


def price_text(weapon):
    """The price on a list row's buy button, from the weapon catalogue."""
    with open(os.path.join(ROOT, "resources", "Managers", "WeaponsStoreController.json")) as f:
        catalogue = json.load(f)["objects"][0]["components"][0]["AllWeapons"]
    price = next(w["Price"] for w in catalogue if w["WeaponName"] == weapon)
    return "FREE" if price == 0 else str(price)


def weapon_store_screen():
    rows, buy, equip, equipped = [], [], [], []
    for i, (name, pic) in enumerate(WEAPONS):
        y = 150 - 88 * i
        b, e, q = f"buy{i}", f"equip{i}", f"equipped{i}"
        buy.append(b), equip.append(e), equipped.append(q)
        rows.append(node(f"Row{i}", [rect((0, y), (380, 80)), image(CARD, "ui/hud/Panel", sliced=True, raycast=False)], [
            node("Picture", [rect((-120, 8), (128, 48)), image(WHITE, "ui/weapons/" + pic, raycast=False, aspect=True)]),
            label(name.upper(), (-120, -26), (150, 24), 15, PALE),
            button("Buy", (95, 0), (170, 56), price_text(name), [act("weaponList", "WeaponSelectionUI", "PurchaseWeapon", name)],
                   GREEN, 24, "menu/Coin", id=b),
            button("Equip", (95, 0), (170, 56), "EQUIP", [act("weaponList", "WeaponSelectionUI", "EquipWeapon", name)],
                   BLUE, 24, id=e, active=False),
            node("Equipped", [rect((95, 0), (170, 56)), image([0, 0, 0, 0.35], "ui/hud/Panel", sliced=True, raycast=False)],
                 [icon("menu/Check", (-60, 0), 36, GOLD), label("EQUIPPED", (18, 0), (120, 40), 20, GOLD)], id=q,
                 active=False),
        ]))
    unlock = button("UnlockAll", (0, -210), (380, 64), "UNLOCK ALL  10000",
                    [act("weaponList", "WeaponSelectionUI", "UnlockAllWithCash")], RED, 24, "menu/Lock", id="unlockAll")
    listing = panel("WeaponList", (-430, -50), (400, 500), id="weaponList", children=[
        label("ARSENAL", (0, 218), (360, 44), 28, GOLD)] + rows + [unlock])
    listing["components"].append({"type": "WeaponSelectionUI", "WeaponBuyBtn": buy, "WeaponEquipButton": equip,
                                  "WeaponEquipped": equipped, "UnlockButtons": ["unlockAll"], "ref_MainUIController": M})

    models = []
    for name, pic in WEAPONS:
        mid = "model" + pic
        models.append(mid)
        # The model picture (`sortie make-weapon-pictures`) replaces the drawn one when it is there.
        models_node = node(name, [rect((0, 136), (330, 140)), image(WHITE, "ui/weapons/" + pic, raycast=False, aspect=True),
                                  {"type": "StoreWeaponPicture", "modelPicture": "ui/store/" + pic},
                                  grow_in(0.3)], id=mid, active=False)
        models.append(models_node)
    model_ids = models[0::2]
    model_nodes = models[1::2]
    stats = []
    for j, (cap, val, bar) in enumerate([("DAMAGE", "statDamage", "barDamage"), ("ACCURACY", "statAccuracy", "barAccuracy"),
                                         ("RELOAD", "statReload", "barReload"), ("FIRE RATE", "statFireRate", "barFireRate")]):
        y = 10 - 40 * j
        stats += [label(cap, (-150, y), (140, 34), 18, DIM, "MiddleLeft"),
                  node("BarFrame", [rect((20, y), (200, 16)), image([0, 0, 0, 0.6], "ui/hud/Panel", sliced=True,
                                                                      raycast=False)], [
                      node("Bar", [stretch(2), {"type": "Image", "color": GOLD, "imageType": "Filled",
                                                "fillMethod": "Horizontal", "fillAmount": 0, "raycastTarget": False}],
                           id=bar)]),
                  node("Value", [rect((170, y), (90, 34)), text("0", 20, WHITE, "MiddleRight")], id=val)]
    carousel = panel("Carousel", (60, -50), (460, 500), id="carousel", children=[
        label("WEAPON STORE", (0, 218), (420, 44), 28, GOLD)] + model_nodes + [
        round_button("PreviousWeapon", (-195, 140), 60, "menu/ArrowLeft",
                     [act("carousel", "WeaponUIController", "PreWeapon")], GREY),
        round_button("NextWeapon", (195, 140), 60, "menu/ArrowRight",
                     [act("carousel", "WeaponUIController", "NextWeopon")], GREY, id="nextWeapon"),
        node("Name", [rect((0, 50), (420, 44)), text("", 32, WHITE)], id="weaponName"),
    ] + stats + [
        icon("menu/Coin", (-60, -160), 40), node("Price", [rect((30, -160), (140, 40)), text("0", 28, GOLD, "MiddleLeft")],
                                                id="weaponPrice"),
        button("BuyWeapon", (0, -214), (300, 64), "BUY", [act("carousel", "WeaponUIController", "PurchaseWeapon")], GREEN,
               28, "menu/Cart", id="buyWeapon"),
        button("EquipWeapon", (0, -214), (300, 64), "EQUIP", [act("carousel", "WeaponUIController", "EquipWeapon")], BLUE,
               28, "menu/Check", id="equipWeapon", active=False),
        node("Equipped", [rect((0, -214), (300, 64)), image([0, 0, 0, 0.35], "ui/hud/Panel", sliced=True, raycast=False)],
             [icon("menu/Check", (-90, 0), 40, GOLD), label("EQUIPPED", (20, 0), (180, 44), 26, GOLD)],
             id="weaponEquipped", active=False),
    ])
    carousel["components"].append({
        "type": "WeaponUIController", "AlWeapons": model_ids, "WeaponNameText": "weaponName",
        "WeaponPriceText": "weaponPrice", "WeaponDamageText": "statDamage", "WeaponAccuracyText": "statAccuracy",
        "WeaponReloadText": "statReload", "WeaponFireRateText": "statFireRate", "damageBar": "barDamage",
        "AccuracyBar": "barAccuracy", "ReloadBar": "barReload", "FireRateBar": "barFireRate",
        "WeaponPurchaseButton": "buyWeapon", "EquipedButton": "equipWeapon", "Equiped": "weaponEquipped",
        "GrenadePriceText": "grenadePrice", "GrenadeCountText": "grenadeCount", "TotalGrenadeText": "grenadeTotal",
        "GrenadeLock": "grenadeLock", "GenericPopUp": "PrefabUI/MenuPopUp", "Canvas": M, "ref_MainUIController": M})
    grenades = panel("Grenades", (480, -50), (280, 500), children=[
        label("GRENADES", (0, 218), (260, 44), 28, GOLD),
        icon("hud/Grenade", (0, 120), 120),
        node("Price", [rect((0, 30), (260, 36)), text("PRICE 0", 22, WHITE)], id="grenadePrice"),
        node("Quantity", [rect((0, -10), (260, 36)), text("QUANTITY 0", 22, WHITE)], id="grenadeCount"),
        node("Total", [rect((0, -50), (260, 36)), text("TOTAL GRENADE 0", 20, PALE)], id="grenadeTotal"),
        button("BuyGrenades", (0, -130), (230, 70), "BUY", [act("weaponList", "WeaponSelectionUI", "PurchaseGrenade")],
               GREEN, 28, "menu/Cart", id="buyGrenades"),
        node("GrenadeLock", [stretch(), image([0, 0, 0, 0.72], "ui/hud/Panel", sliced=True)], [
            icon("menu/Lock", (0, 40), 90), label("CLEAR A LEVEL TO UNLOCK", (0, -50), (250, 70), 20, PALE)],
             id="grenadeLock"),
    ])
    return node("WeaponStore", [stretch()], [listing, carousel, grenades], id="screenWeapons", active=False)


def cash_store_screen():
    def card(name, pos, sprite, title, sub, cap, acts, col):
        return node(name, [rect(pos, (420, 380)), image(CARD, "ui/hud/Panel", sliced=True), grow_in(0.35)], [
            icon(sprite, (0, 100), 130), label(title, (0, 10), (380, 50), 34, GOLD),
            label(sub, (0, -50), (380, 60), 22, PALE, bold=False),
            button("Go", (0, -130), (300, 72), cap, acts, col, 28)])
    return node("CashStore", [stretch()], [
        label("CASH AND SUPPLIES", (0, 230), (900, 70), 46, GOLD),
        card("FreeCashCard", (-240, -30), "menu/Video", "FREE CASH", "Watch a video and get 200 cash",
             "WATCH AD", [act(M, MUI, "ShowRewardVideos")], BLUE),
        card("MedikitCard", (240, -30), "menu/Medikit", "MEDIKITS", "Turn your cash into medikits",
             "OPEN STORE", [open_menu("Store")], GREEN),
    ], id="screenCash", active=False)


def settings_overlay():
    Q = "graphicsQuality"
    quality = [button(f"Quality{name}", (x, -75), (126, 60), name.upper(), [act(Q, "GraphicsQualityChoice", "Choose", i)],
                      GREY, 22, id=f"quality{name}")
               for i, (name, x) in enumerate([("Low", -20), ("Medium", 116), ("High", 252)])]
    return overlay("SettingsPanel", "settings", [panel("Panel", (0, 0), (660, 560), children=[
        label("SETTINGS", (0, 225), (560, 60), 42, GOLD),
        label("MUSIC", (-140, 130), (240, 60), 30, WHITE, "MiddleLeft"),
        round_button("MusicToggle", (170, 130), 96, "menu/Music", [act(M, MUI, "MusicClicked")], OLIVE, icon_id="musicIcon"),
        label("SOUND", (-140, 25), (240, 60), 30, WHITE, "MiddleLeft"),
        round_button("SoundToggle", (170, 25), 96, "menu/Sound", [act(M, MUI, "SoundClicked")], OLIVE, icon_id="soundIcon"),
        node("Graphics", [rect((0, 0), (660, 560)), {"type": "GraphicsQualityChoice", "low": "qualityLow",
                                                      "medium": "qualityMedium", "high": "qualityHigh",
                                                      "chosenColor": GREEN, "otherColor": GREY}],
             [label("GRAPHICS", (-200, -75), (200, 60), 30, WHITE, "MiddleLeft")] + quality, id=Q),
        button("PrivacyPolicy", (-145, -205), (260, 64), "PRIVACY", [act(M, MUI, "PrivacyPolicyURL")], BLUE, 24),
        button("CloseSettings", (145, -205), (260, 64), "CLOSE", [open_menu("ExitSettings")], GREEN, 24, "menu/Close"),
    ], ) | {"components": [rect((0, 0), (660, 560)), image(PANEL, "ui/hud/Panel", sliced=True), grow_in(0.3)]}])


def store_overlay():
    packs = []
    counts, prices = [], []
    for i in range(3):
        x = -260 + 260 * i
        c, p = f"packCount{i}", f"packPrice{i}"
        counts.append(c), prices.append(p)
        packs.append(node(f"Pack{i}", [rect((x, 20), (230, 250)), image(CARD, "ui/hud/Panel", sliced=True, raycast=False)], [
            icon("menu/Medikit", (0, 60), 90),
            node("Count", [rect((0, -10), (200, 40)), text("x1", 30, WHITE)], id=c),
            icon("menu/Coin", (-50, -50), 34),
            node("Price", [rect((25, -50), (120, 36)), text("0", 26, GOLD, "MiddleLeft")], id=p),
            button("Buy", (0, -100), (170, 52), "BUY", [act("shop", "StoreController", "MediKitClicked", i)], GREEN, 24),
        ]))
    body = panel("Panel", (0, -10), (860, 600), id="shop", children=[
        label("STORE", (0, 260), (600, 60), 44, GOLD),
        icon("menu/Coin", (-330, 200), 44),
        node("Cash", [rect((-220, 200), (160, 44)), text("0", 30, GOLD, "MiddleLeft")], id="shopCash"),
        icon("menu/Medikit", (170, 200), 44),
        node("Medikits", [rect((280, 200), (160, 44)), text("0", 30, WHITE, "MiddleLeft")], id="shopMedikits"),
    ] + packs + [
        button("WatchVideo", (-150, -200), (330, 70), "+100 CASH", [act("shop", "StoreController", "watchVideoClicked")],
               BLUE, 26, "menu/Video"),
        button("Back", (200, -200), (240, 70), "BACK", [act("shop", "StoreController", "BackPressed")], GREY, 26, "menu/Back"),
        panel("NotEnoughCoins", (0, 0), (560, 260), [0.2, 0.08, 0.06, 0.98], id="shopNotEnough", active=False, children=[
            label("NOT ENOUGH CASH", (0, 60), (520, 60), 36, GOLD),
            label("Earn cash in missions or watch a video", (0, 0), (520, 40), 22, PALE, bold=False),
            button("Ok", (0, -80), (200, 64), "OK", [act("shop", "StoreController", "notEnoughCoinsExit")], GREEN, 26)]),
        panel("RewardedVideo", (0, 0), (560, 260), [0.06, 0.18, 0.08, 0.98], id="shopRewarded", active=False, children=[
            label("VIDEO WATCHED", (0, 60), (520, 60), 36, GOLD),
            label("100 CASH HAVE BEEN ADDED", (0, 0), (520, 40), 24, PALE),
            button("Ok", (0, -80), (200, 64), "OK", [act("shop", "StoreController", "RewardVideoPanelExit")], GREEN, 26)]),
    ])
    body["components"].append({"type": "StoreController", "TotalCoins": "shopCash", "mediKitTotal": "shopMedikits",
                                "mediKitPackCount": counts, "mediKitPackPrice": prices, "NotEnoughCoins": "shopNotEnough",
                                "rewardedVideoPanel": "shopRewarded", "StorePanel": "storePanel"})
    body["components"].append(grow_in(0.3))
    return overlay("StorePanel", "storePanel", [body])


def exit_overlay():
    return overlay("ExitPanel", "exitPanel", [node("Panel", [rect((0, 0), (600, 320)), image(PANEL, "ui/hud/Panel", sliced=True),
                                                                grow_in(0.3)], [
        icon("menu/Power", (0, 95), 70, RED),
        label("QUIT THE GAME?", (0, 20), (560, 60), 40, GOLD),
        button("Yes", (-130, -90), (220, 72), "YES", [act(M, MUI, "YesBtnPressed")], RED, 30),
        button("No", (130, -90), (220, 72), "NO", [act(M, MUI, "NoBtnPressed")], GREEN, 30)])])


def free_cash_overlay():
    return overlay("FreeCashPanel", "freeCash", [node("Panel", [rect((0, 0), (640, 340)), image(PANEL, "ui/hud/Panel", sliced=True),
                                                               grow_in(0.3)], [
        node("Failed", [stretch()], [icon("menu/Video", (0, 95), 80, DIM),
                                     label("NO VIDEO RIGHT NOW", (0, 20), (600, 50), 34, GOLD),
                                     label("VIDEO ADS ARE NOT AVAILABLE PLEASE TRY LATER", (0, -30), (600, 40), 20, PALE)],
             id="freeCashFailed", active=False),
        node("Complete", [stretch()], [icon("menu/Coin", (0, 95), 80),
                                       label("CONGRATULATIONS", (0, 20), (600, 50), 34, GOLD),
                                       label("200 CASH HAVE BEEN ADDED", (0, -30), (600, 40), 22, PALE)],
             id="freeCashComplete", active=False),
        button("Ok", (0, -110), (220, 70), "OK", [act(M, MUI, "DisablFreeCashPopUp")], GREEN, 30)])])


def tutorial():
    def step(name, id, pos, size, hint, hint_pos, acts, amin=(0.5, 0.5)):
        return node(name, [rect(pos, size, amin), image(GOLD, "ui/menu/Highlight", sliced=True),
                           {"type": "Button", "onClick": acts, "normalColor": [1, 1, 1, 1]}], [
            node("Hint", [rect(hint_pos, (520, 90)), image([0, 0, 0, 0.8], "ui/hud/Panel", sliced=True, raycast=False)],
                 [node("Text", [stretch(12), text(hint, 22, WHITE, "MiddleCenter", False)])]),
            node("Pointer", [rect((0, size[1] / 2 + 40), (56, 56)), image(GOLD, "ui/menu/ArrowRight", raycast=False),
                             ping_pong((-size[0] / 2 - 40, 0), (-size[0] / 2 - 70, 0))]),
        ], id=id, active=False)
    T = "tutorial"
    steps = [
        step("Step1", "tutorialStep1", (300, 60), (452, 100),
             "Welcome, soldier! Your weapons are in the store: tap WEAPONS.", (-560, 0),
             [open_menu("WeaponStore"), act("carousel", "WeaponUIController", "SetWeaponToMP5ForTutorial"),
              act(T, "MainMenuTutorial", "ShowNextStep")]),
        step("Step2", "tutorialStep2", (60, -264), (312, 76),
             "Missions pay cash. Buy a weapon here: it is equipped at once and goes into your next mission.", (0, 110),
             [act(T, "MainMenuTutorial", "ShowNextStep")]),
        step("Step3", "tutorialStep3", (56, -48), (84, 84),
             "Back to the menu, then PLAY your first mission.", (330, -40),
             [act(M, MUI, "BackButtonPressed"), act(T, "MainMenuTutorial", "SkipTutorial")], amin=(0, 1)),
    ]
    return node("MenuTutorial", [stretch(), {"type": "MainMenuTutorial", "TutorialPanel": "tutorialPanel",
                                              "AllButtons": ["tutorialStep1", "tutorialStep2", "tutorialStep3"]}], [
        node("Panel", [stretch()], [
            button("Skip", (110, 60), (180, 60), "SKIP", [act(T, "MainMenuTutorial", "SkipTutorial")], GREY, 24,
                   amin=(0, 0))], id="tutorialPanel", active=False)] + steps, id=T)


def main_menu_scene():
    _ids.clear()
    ui_children = [
        backdrop(),
        main_screen(), level_selection_screen(), cash_store_screen(), weapon_store_screen(), mission_selection_screen(),
        top_bar(),
        settings_overlay(), store_overlay(), exit_overlay(), free_cash_overlay(),
        tutorial(),
        loading_panel("levelLoading", "levelLoadingBar"),
    ]
    controller = {
        "type": "MainUIController",
        "MenuScreens": ["screenMain", "screenLevels", "screenCash", "screenWeapons", "screenMissions"],
        "SoundSettingPanel": "settings", "StorePanel": "storePanel", "ExitPanel": "exitPanel",
        "tips": [
            "TIP: Take cover behind sandbags and walls while you reload.",
            "TIP: Completing a level unlocks the next one and pays its full reward.",
            "TIP: A failed mission still pays a fifth of its reward.",
            "TIP: Finish with more health left to earn more stars.",
            "TIP: Grenades clear out soldiers hiding behind cover.",
            "TIP: Buy a weapon in the store and it is equipped for your next mission.",
            "TIP: Watch a video for 200 free cash when you are short.",
        ],
        "tipsText": "tips", "TotalCoins": "cashLabel", "TotalXP": "xpLabel", "Music": "musicIcon", "Sound": "soundIcon",
        "onOffSprite": ["ui/menu/Music", "ui/menu/MusicOff", "ui/menu/Sound", "ui/menu/SoundOff"],
        "FreeCashPanel": "freeCash", "FreeCashVideoFailedPanel": "freeCashFailed",
        "FreeCashVideoCompletePanel": "freeCashComplete", "secondMissionBtn": "secondMission",
        "PopUp": "PrefabUI/MenuPopUp", "PopUp2": "PrefabUI/MenuPopUp2", "LoadingPanle": "levelLoading",
        "LoadingBar": "levelLoadingBar", "ref_SelectionUI": "selection"}
    ui = canvas("Canvas", M, ui_children, [controller])
    return {"description": "The main menu: five screens (MainMenu, LevelSelection, CashStore, WeaponStore, "
                           "MissionSelection), the settings, store, quit and free-cash overlays, the menu tutorial and "
                           "the level loading panel. The long-lived managers come first so the scene can be started "
                           "on its own. Made by scripts/make_menus.py.",
            "objects": managers("MissionManager", "StoreManager", "SoundController", "WeaponsStoreController",
                                "UltimatePluginManager", "MobileAdsManager", "Facebook_MobileAds",
                                "CustomAdsController") + [world(), ui]}


def popup(name, accent, button_color):
    _ids.clear()
    body = [
        node("Title", [rect((0, 125), (640, 60)), text("", 38, accent)], id="title"),
        node("Message", [rect((0, 25), (620, 120)), text("", 26, WHITE, "MiddleCenter", False)], id="message"),
        node("ActionButton", [rect((-140, -115), (250, 76)), image(button_color, "ui/hud/Panel", sliced=True),
                              {"type": "Button", "onClick": [act("popup", "GenericPopUp", "PopUpAction")]}],
             [node("Label", [stretch(), text("", 28, WHITE)], id="buttonText")], id="action"),
        node("ExitButton", [rect((140, -115), (250, 76)), image(GREY, "ui/hud/Panel", sliced=True),
                            {"type": "Button", "onClick": [act("popup", "GenericPopUp", "ClosePopUp")]}],
             [node("Label", [stretch(), text("CLOSE", 28, WHITE)], id="exitText")], id="exit", active=False),
    ]
    return {"description": "A popup of the menus (title, message, action button, exit button), raised under the main "
                           "menu's canvas object. Made by scripts/make_menus.py.",
            "objects": [node(name, [stretch(), image(SHADE),
                                    {"type": "GenericPopUp", "popUpTitleText": "title", "MsgText": "message",
                                     "ButtonText": "buttonText", "ExitButtonText": "exitText", "ExitButton": "exit"}],
                             [node("Panel", [rect((0, 0), (720, 360)), image([0.1, 0.13, 0.1, 1], "ui/hud/Panel",
                                                                             sliced=True), grow_in(0.3)], body)],
                             id="popup")]}


def write(path, doc):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")
    print("wrote", os.path.relpath(full))


def main():
    write("scenes/Start.json", start_scene())
    write("scenes/MainMenuUI.json", main_menu_scene())
    write("resources/PrefabUI/MenuPopUp.json", popup("MenuPopUp", GOLD, GREEN))
    write("resources/PrefabUI/MenuPopUp2.json", popup("MenuPopUp2", [0.6, 0.95, 0.6, 1], GREEN))


if __name__ == "__main__":
    main()
