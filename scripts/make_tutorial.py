#!/usr/bin/env python3
"""Writes content/resources/PrefabUI/TutorialPanels.json: the in-game
tutorial's panels (one per step, with the control's picture and what it
does), the arrows pointing at each control, the skip button and the loading
panel a skip shows. The tutorial itself (InGameTutorial, in the gameplay
scene) names these by id and the controls each step waits for.

Placed for a 1280 x 720 canvas, like the phone's controls
(scripts/make_phone_controls.py), whose positions the arrows point at.

    python3 scripts/make_tutorial.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")
OUT = os.path.join(ROOT, "resources", "PrefabUI", "TutorialPanels.json")
FONT = "fonts/DejaVuSans-Bold"
BODY_FONT = "fonts/DejaVuSans"

# (control, picture, title, text, arrow position from the bottom-left, arrow degrees)
STEPS = [
    ("MoveStick", "touch/Move", "MOVE",
     "Drag the stick on the left to walk. Push it all the way to run.", (200, 372), -90),
    ("LookPad", "touch/Look", "LOOK",
     "Drag anywhere on the right half of the screen to look around.", (760, 470), 0),
    ("FireButton", "hud/Fire", "FIRE",
     "Tap the red button to fire. With auto-fire on, your gun fires by itself on a target.", (1000, 262), -35),
    ("ZoomButton", "touch/Zoom", "ZOOM",
     "Hold ZOOM to aim down the sights for a longer shot.", (810, 312), -90),
    ("ReloadButton", "touch/Reload", "RELOAD",
     "Tap RELOAD to fill your magazine before the next fight.", (700, 84), 0),
    ("JumpButton", "touch/Jump", "JUMP",
     "Tap JUMP to get over low cover.", (1116, 286), 0),
    ("CrouchButton", "touch/Crouch", "CROUCH",
     "Hold CROUCH to stay low behind cover.", (1116, 396), 0),
    ("GrenadeButton", "hud/Grenade", "GRENADE",
     "Tap the grenade to throw one. In training they cost nothing.", (960, 206), -90),
    ("WeaponSwitcherBtn", "weapons/PistolM1911", "SWITCH WEAPON",
     "Tap the weapon at the top to take the next one you carry.", (954, 660), 0),
]


def rect(anchor, pos, size, rotation=None):
    r = {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor, "anchoredPosition": list(pos),
         "sizeDelta": list(size)}
    return r


def text(value, size, align="MiddleLeft", color=(1, 1, 1, 1), font=FONT):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": list(color), "font": font,
            "raycastTarget": False}


def panel(i, step):
    control, picture, title, body, _, _ = step
    return {"id": "panel%d" % i, "name": "Panel %s" % control, "active": False, "components": [
        rect([0.5, 0.5], (-110, 118), (470, 176)),
        {"type": "Image", "color": [0.06, 0.09, 0.07, 0.9], "sprite": "ui/hud/Panel", "imageType": "Sliced",
         "raycastTarget": False}],
        "children": [
            {"name": "Step", "components": [
                rect([0, 1], (150, -24), (260, 28)),
                text("TRAINING %d OF %d" % (i + 1, len(STEPS)), 16, color=(0.75, 0.85, 0.6, 1))]},
            {"name": "Title", "components": [
                rect([0, 1], (272, -56), (300, 36)), text(title, 28)]},
            {"name": "Text", "components": [
                rect([0, 0], (288, 58), (330, 86)), text(body, 18, "UpperLeft", font=BODY_FONT)]},
            {"name": "Picture", "components": [
                rect([0, 0.5], (66, -6), (96, 96) if not picture.startswith("weapons") else (110, 42)),
                {"type": "Image", "color": [1, 1, 1, 0.95], "sprite": "ui/" + picture, "preserveAspect": True,
                 "raycastTarget": False}]},
        ]}


def arrow(i, step):
    control, _, _, _, pos, degrees = step
    return {"id": "arrow%d" % i, "name": "Arrow %s" % control, "active": False, "rotation": [0, 0, degrees],
            "components": [
                rect([0, 0], pos, (92, 92)),
                {"type": "Image", "color": [1, 0.85, 0.2, 0.95], "sprite": "ui/touch/Pointer", "raycastTarget": False}]}


def main():
    doc = {
        "description": "The in-game tutorial's panels (one per step, with the control's picture and what it does), "
                       "the arrows pointing at each control, the skip button and the loading panel a skip shows. "
                       "InGameTutorial in the gameplay scene names them by id. Made by scripts/make_tutorial.py.",
        "objects": [{"id": "root", "name": "TutorialPanels", "components": [
            rect([0.5, 0.5], (0, 0), (0, 0)) | {"anchorMin": [0, 0], "anchorMax": [1, 1]}],
            "children": [
                {"id": "panelRoot", "name": "PanelRoot", "active": False, "components": [
                    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
                 "children": [panel(i, s) for i, s in enumerate(STEPS)] + [arrow(i, s) for i, s in enumerate(STEPS)]},
                {"id": "skip", "name": "SkipButton", "active": False, "components": [
                    rect([0.5, 1], (0, -114), (250, 56)),
                    {"type": "Image", "color": [0.1, 0.12, 0.1, 0.75], "sprite": "ui/hud/Panel", "imageType": "Sliced"},
                    {"type": "Button", "onClick": [{"target": "skip", "component": "TutorialControl",
                                                    "method": "Skip"}]},
                    {"type": "TutorialControl"}],
                 "children": [{"name": "Label", "components": [
                     {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                     text("SKIP TUTORIAL", 22, "MiddleCenter")]}]},
                {"id": "loading", "name": "LoadingPanel", "active": False, "components": [
                    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    {"type": "Image", "color": [0.04, 0.05, 0.04, 0.96]}],
                 "children": [
                     {"name": "Label", "components": [rect([0.5, 0.5], (0, 40), (400, 50)),
                                                      text("LOADING", 34, "MiddleCenter")]},
                     {"name": "Bar", "components": [
                         rect([0.5, 0.5], (0, -20), (420, 24)),
                         {"type": "Image", "color": [0, 0, 0, 0.6], "sprite": "ui/hud/Panel", "imageType": "Sliced"}],
                      "children": [{"id": "loadingFill", "name": "Fill", "components": [
                          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                          {"type": "Image", "color": [1, 0.75, 0.2, 1], "imageType": "Filled",
                           "fillMethod": "Horizontal", "fillAmount": 0, "raycastTarget": False}]}]}]},
            ]}],
    }
    with open(OUT, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")
    print("wrote", os.path.relpath(OUT))
    print("controls:", ", ".join(s[0] for s in STEPS))


if __name__ == "__main__":
    main()
