#!/usr/bin/env python3
"""Writes content/resources/PrefabUI/PhoneControls.json: the phone's on-screen
controls that join the fire, grenade, rocket, use and weapon buttons of the
gameplay scene: the move stick, the look pad, and the zoom, reload, jump and
crouch buttons, each with its picture and a label saying what it does.
Placed for a 1280 x 720 canvas (16:9), anchored to the screen's corners so
they scale with the canvas. The pictures come from `sortie make-art`.

Every control reports its object name to the in-game tutorial when used.

    python3 scripts/make_phone_controls.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "content")
OUT = os.path.join(ROOT, "resources", "PrefabUI", "PhoneControls.json")
FONT = "fonts/DejaVuSans-Bold"


def tutorial_event(ident):
    return {"target": ident, "component": "TutorialControl", "method": "Used"}


def label(text, y, size=17):
    return {"name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, y],
         "sizeDelta": [150, 26]},
        {"type": "Text", "text": text, "fontSize": size, "alignment": "MiddleCenter", "color": [1, 1, 1, 0.95],
         "font": FONT, "raycastTarget": False}]}


def button(ident, name, button_name, icon, text, pos, size=96, color=(0.1, 0.12, 0.1, 0.55)):
    return {"id": ident, "name": name, "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": list(pos),
         "sizeDelta": [size, size]},
        {"type": "Image", "color": list(color), "sprite": "ui/hud/Round"},
        {"type": "VirtualButton", "buttonName": button_name, "onPress": [tutorial_event(ident)]},
        {"type": "TutorialControl"}],
        "children": [
            {"name": "Icon", "components": [
                {"type": "RectTransform", "sizeDelta": [size * 0.6, size * 0.6]},
                {"type": "Image", "color": [1, 1, 1, 0.95], "sprite": "ui/touch/" + icon, "raycastTarget": False}]},
            label(text, -14)]}


def main():
    move = {"id": "moveStick", "name": "MoveStick", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 190],
         "sizeDelta": [270, 270]},
        {"type": "Image", "color": [1, 1, 1, 0.22], "sprite": "ui/hud/Round", "raycastTarget": False},
        {"type": "OnScreenStick", "kind": "Stick", "knob": "moveKnob", "onUsed": [tutorial_event("moveStick")]},
        {"type": "TutorialControl"}],
        "children": [
            {"id": "moveKnobObject", "name": "Knob", "components": [
                {"type": "RectTransform", "id": "moveKnob", "sizeDelta": [116, 116]},
                {"type": "Image", "color": [1, 1, 1, 0.45], "sprite": "ui/hud/Disc", "raycastTarget": False}],
                "children": [{"name": "Icon", "components": [
                    {"type": "RectTransform", "sizeDelta": [70, 70]},
                    {"type": "Image", "color": [0.1, 0.12, 0.1, 0.8], "sprite": "ui/touch/Move",
                     "raycastTarget": False}]}]},
            label("MOVE", -20, 19)]}
    look = {"id": "lookPad", "name": "LookPad", "components": [
        {"type": "RectTransform", "anchorMin": [0.42, 0], "anchorMax": [1, 0.84], "sizeDelta": [0, 0]},
        # Only the pad's outline is drawn: a faint plate over half the screen
        # cost a software renderer a third of the UI's time and hardly showed.
        {"type": "Image", "color": [1, 1, 1, 0.07], "sprite": "ui/menu/Highlight", "imageType": "Sliced",
         "fillCenter": False, "raycastTarget": False},
        {"type": "OnScreenStick", "kind": "Pad", "sensitivity": 0.1, "onUsed": [tutorial_event("lookPad")]},
        {"type": "TutorialControl"}],
        "children": [{"name": "Hint", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [90, -60],
             "sizeDelta": [120, 80]}], "children": [
                {"name": "Icon", "components": [
                    {"type": "RectTransform", "anchoredPosition": [0, 12], "sizeDelta": [64, 40]},
                    {"type": "Image", "color": [1, 1, 1, 0.4], "sprite": "ui/touch/Look", "raycastTarget": False}]},
                {"name": "Label", "components": [
                    {"type": "RectTransform", "anchoredPosition": [0, -24], "sizeDelta": [160, 24]},
                    {"type": "Text", "text": "DRAG TO LOOK", "fontSize": 15, "alignment": "MiddleCenter",
                     "color": [1, 1, 1, 0.5], "font": FONT, "raycastTarget": False}]}]}]}
    buttons = [
        button("reloadButton", "ReloadButton", "Reload", "Reload", "RELOAD", (-470, 84)),
        button("zoomButton", "ZoomButton", "Zoom", "Zoom", "ZOOM", (-470, 214)),
        button("jumpButton", "JumpButton", "Jump", "Jump", "JUMP", (-54, 286), 80),
        button("crouchButton", "CrouchButton", "Crouch", "Crouch", "CROUCH", (-54, 396), 80),
    ]
    doc = {
        "description": "The phone's on-screen controls beside the scene's fire, grenade, rocket, use and weapon "
                       "buttons: move stick, look pad, zoom, reload, jump and crouch, each with its picture and "
                       "label. Shown only while the touch layout is wanted (a touch was seen, or --touch). Every "
                       "control tells the in-game tutorial its name when used. Made by "
                       "scripts/make_phone_controls.py.",
        "objects": [{"id": "root", "name": "PhoneControls", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "CanvasGroup"},
            {"type": "TouchOnly"}],
            "children": [look, move] + buttons}],
    }
    with open(OUT, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")
    print("wrote", os.path.relpath(OUT))


if __name__ == "__main__":
    main()
