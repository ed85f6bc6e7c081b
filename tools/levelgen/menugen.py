#!/usr/bin/env python3
"""Writes the splash scene and the menu scene (main menu, garage, mode and level selection).

    python3 tools/levelgen/menugen.py [content-dir]

The level grids get one button per level of the gameplay scenes' lists, read from the written
content/scenes/Game_PlayScene.json and Game_PlayCity.json, so the grids and the levels cannot
disagree.
"""

import json
import os
import re
import sys

sys.dont_write_bytecode = True  # no cache folder next to the tools
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen.bus import body_extras, body_parts, sign_part, wheel_parts  # noqa: E402
from gen import profile_menu  # noqa: E402
from gen.settings import settings_card  # noqa: E402
from gen.shapes import fill, obj, part, rect, solid_box  # noqa: E402  (the shared scene helpers)
from levelgen import load_sources  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "content")
BUSES = load_sources(CONTENT)["buses"]  # the gameplay scene's buses, in its order
HERE = sys.modules[__name__]  # this tool's helpers, for the parts written in gen/

# The look of the results screen: a night-blue backdrop, cream cards with a coloured header.
INK, CARD, CARD_DARK, GREEN, AMBER, SLATE, RED = "#243447", "#F7F4EC", "#ECE6D8", "#2FA84F", "#D08A1E", "#37474F", "#C0392B"
NIGHT = "#12304A"

LINKS = {  # where the menu's outbound buttons go; only http and https addresses are opened
    "MoreAppUrl": "https://coachline.example.org/more-games",
    "RateUsUrl": "https://coachline.example.org/rate",
    "PrivacyPolicyUrl": "",  # empty: the privacy page shipped in the content (privacy.html)
    "InhouseAdUrl": "https://coachline.example.org/next-title",
}

# Garage records: what the carousel shows for each bus of the gameplay scene, in its order.
GARAGE = {
    "CityBus": {"title": "City Bus", "price": 0, "power": 0.55, "engine": 0.5, "brake": 0.6},
    "Coach": {"title": "Coach", "price": 400, "power": 0.85, "engine": 0.8, "brake": 0.75},
    "Shuttle": {"title": "Shuttle", "price": 1200, "power": 0.45, "engine": 0.6, "brake": 0.9},
    "Minibus": {"title": "Minibus", "price": 2000, "power": 0.35, "engine": 0.45, "brake": 0.95},
    "DoubleDecker": {"title": "Double-Decker", "price": 3000, "power": 0.7, "engine": 0.65, "brake": 0.7},
    "Articulated": {"title": "Articulated Bus", "price": 4500, "power": 0.95, "engine": 0.9, "brake": 0.65},
}


# --- helpers ---------------------------------------------------------------------------------------

def at(anchor, pivot, pos, size):
    return rect(anchor, anchor, pivot, pos, size)


def text(name, words, r, size=28, color="#FFFFFF", align="MiddleCenter", wrap=False):
    return obj(name, comps=[r, {"type": "Label", "text": words, "fontSize": size, "color": color, "alignment": align,
                                "wrap": wrap, "raycastTarget": False}])


def image(name, r, color, raycast=False, **extra):
    c = {"type": "Image", "color": color}
    if not raycast:
        c["raycastTarget"] = False
    c.update(extra)
    return obj(name, comps=[r, c])


def call(target, op, arg=None):
    c = {"target": target, "call": op}
    if arg is not None:
        c["arg"] = arg
    return c


def button(name, words, r, calls, color=GREEN, size=28, keys=(), shown=None, children=()):
    """A copy of the ui/button template; `calls` empty leaves it unbound (placed for later)."""
    comps = [r, {"type": "Image", "color": color}, {"type": "Button", "onClick": list(calls)}]
    comps += [{"type": "KeyShortcut", "key": k} for k in keys]
    o = {"name": name, "template": "ui/button", "components": comps,
         "children": [{"name": "Label", "components": [{"type": "Label", "text": words, "fontSize": size}]}]
         + list(children)}
    if shown is not None:
        o["shown"] = shown
    return o


def card(name, title, header_color, size, body, shown=False):
    """A dimmed screen with a cream card in the middle, as the results screen shows them."""
    w, h = size
    return {"name": name, "template": "ui/dimmer", "shown": shown, "children": [
        image("Shadow", at([0.5, 0.5], [0.5, 0.5], [0, -4], [w, h]), "#00000066"),
        obj("Card", comps=[at([0.5, 0.5], [0.5, 0.5], [0, 0], [w, h]), {"type": "Image", "color": CARD}], children=[
            obj("Header", comps=[rect([0, 1], [1, 1], [0.5, 1], [0, 0], [0, 80]),
                                 {"type": "Image", "color": header_color, "raycastTarget": False}],
                children=[text("Title", title, fill(), 36)]),
        ] + body)]}


def cover(name, words, bar=None):
    o = {"name": name, "template": "ui/cover", "children": [
        {"name": "Label", "components": [{"type": "Label", "text": words}]}]}
    if bar:
        # The progress bar: a dim track with a filled bar over it.
        o["children"].append({"name": "Bar", "components": [{"type": "Image", "color": "#FFFFFF30"}],
                              "children": [image("Fill", fill(), "#FFC83D", imageType="Filled",
                                                 fillMethod="Horizontal", fillAmount=0.0)]})
    return o


def top_bar(title, back=None, coins=None):
    """The strip across the top of each screen: Back on the left, the title, the coins on the right."""
    kids = [text("Title", title, rect([0.3, 0], [0.7, 1], [0.5, 0.5], [0, 0], [0, 0]), 36)]
    if back:
        kids.append(button("Back", "BACK", at([0, 0.5], [0, 0.5], [20, 0], [150, 60]), back, SLATE, 26,
                           keys=["Escape"]))
    if coins:
        kids.append(obj("Coins", comps=[at([1, 0.5], [1, 0.5], [-20, 0], [220, 60]),
                                        {"type": "Image", "color": "#0B1722C0", "raycastTarget": False}],
                        children=[text(coins, "$0 ", fill(), 32, "#FFE066")]))
    return obj("TopBar", comps=[rect([0, 1], [1, 1], [0.5, 1], [0, 0], [0, 90]),
                                {"type": "Panel", "color": "#0B1722A0", "raycastTarget": False}], children=kids)


def transitions():
    """Screen transitions, one per wait: each is fully covered when its screen switches."""
    t = lambda name, kind, d: obj(name, comps=[{"type": "ScreenTransition", "kind": kind, "color": NIGHT,
                                                "duration": d, "useUnscaledTime": False}])
    return obj("Transitions", children=[t("Fade", "Fade", 1.0), t("WipeToModes", "Wipe", 2.0),
                                         t("WipeToLevels", "Wipe", 3.0)])


# --- the splash ------------------------------------------------------------------------------------

def bus_picture(name, r, body="#F2B705", stripe="#1F3A60"):
    """A bus drawn side-on from flat shapes, for the splash and the mode cards."""
    return obj(name, comps=[r], children=[
        image("Body", rect([0, 0.18], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), body),
        image("Windows", rect([0.06, 0.55], [0.8, 0.88], [0.5, 0.5], [0, 0], [0, 0]), "#2B4C6F"),
        image("Windscreen", rect([0.86, 0.4], [0.97, 0.88], [0.5, 0.5], [0, 0], [0, 0]), "#35628F"),
        image("Stripe", rect([0, 0.3], [1, 0.4], [0.5, 0.5], [0, 0], [0, 0]), stripe),
        image("WheelA", rect([0.14, 0], [0.28, 0.36], [0.5, 0.5], [0, 0], [0, 0]), "#1E1E1E"),
        image("WheelB", rect([0.7, 0], [0.84, 0.36], [0.5, 0.5], [0, 0], [0, 0]), "#1E1E1E"),
    ])


def splash():
    bar = "/Canvas/SplashPanel/Loading/Bar/Fill"
    return {"objects": [
        obj("Splash", comps=[{"type": "SplashScript_", "progressBar": bar}]),
        obj("Canvas", comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "screenMatchMode": "Expand"}],
            children=[obj("SplashPanel", comps=[fill(), {"type": "Panel", "color": NIGHT}], children=[
                image("Road", rect([0, 0], [1, 0.3], [0.5, 0.5], [0, 0], [0, 0]), "#0D2336"),
                image("Line", rect([0, 0.29], [1, 0.3], [0.5, 0.5], [0, 0], [0, 0]), "#FFC83D"),
                text("Title", "COACHLINE", at([0.5, 0.5], [0.5, 0.5], [0, 190], [900, 110]), 96, "#FFC83D"),
                text("Tagline", "Pick them up. Drop them off. Beat the clock.",
                     at([0.5, 0.5], [0.5, 0.5], [0, 115], [900, 40]), 28, "#C0D0E0"),
                bus_picture("Bus", at([0.5, 0.3], [0.5, 0], [0, 0], [360, 150])),
                obj("Loading", comps=[at([0.5, 0], [0.5, 0], [0, 40], [520, 70])], children=[
                    text("Label", "Loading\u2026", rect([0, 0.5], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), 26),
                    obj("Bar", comps=[rect([0, 0], [1, 0], [0.5, 0], [0, 8], [0, 14]),
                                      {"type": "Image", "color": "#FFFFFF30", "raycastTarget": False}],
                        children=[image("Fill", fill(), "#FFC83D", imageType="Filled", fillMethod="Horizontal",
                                        fillAmount=0.0)]),
                ]),
            ])]),
    ]}


# --- the garage room -------------------------------------------------------------------------------

def show_bus(b):
    """The bus as the garage shows it: the gameplay bus's body, without its physics."""
    kids = body_parts(b) + [sign_part(b)] + wheel_parts(b)
    return obj("Bus", children=kids + body_extras(b))


def garage_room():
    spots = [obj(f"Spot{i}", (0, 0.25, 0), (0, 35, 0), children=[show_bus(b)], shown=i == 0)
             for i, b in enumerate(BUSES)]
    # The turntable turns the bus on show round once every 40 seconds.
    turn = {"type": "AnimationController", "defaultState": "Turn", "states": [
        {"name": "Turn", "loop": True, "tracks": [{"target": "", "property": "rotation",
                                                  "keys": [{"time": 0, "value": [0, 0, 0]},
                                                           {"time": 40, "value": [0, 360, 0]}]}]}]}
    walls = [
        part("Floor", "Box", (0, -0.1, 0), (26, 0.2, 30), "#5B6470"),
        part("Turntable", "Cylinder", (0, 0.05, 0), (16, 0.2, 16), "#7D8794"),
        part("Ring", "Cylinder", (0, 0.02, 0), (17, 0.14, 17), "#FFC83D"),
        part("BackWall", "Box", (0, 5, -15), (26, 10, 0.4), "#8A97A6"),
        part("LeftWall", "Box", (-13, 5, 0), (0.4, 10, 30), "#7A8796"),
        part("RightWall", "Box", (13, 5, 0), (0.4, 10, 30), "#7A8796"),
        # Beams, not a roof: the sun lights the turntable through them.
        part("Beam1", "Box", (0, 10.2, -8), (26, 0.5, 0.6), "#4A5562"),
        part("Beam2", "Box", (0, 10.2, 2), (26, 0.5, 0.6), "#4A5562"),
        part("DoorLeft", "Box", (-9, 5, 15), (8, 10, 0.4), "#7A8796"),
        part("DoorRight", "Box", (9, 5, 15), (8, 10, 0.4), "#7A8796"),
        part("Lintel", "Box", (0, 9, 15), (10, 2, 0.4), "#7A8796"),
        part("Sign", "Box", (0, 9, 15.25), (8, 1.4, 0.1), "#FFC83D"),
        part("StripeBack", "Box", (0, 1.2, -14.75), (26, 0.5, 0.1), "#FFC83D"),
        part("Shelf", "Box", (-11.5, 1.5, -8), (2, 3, 6), "#C0392B"),
        part("Tyres", "Cylinder", (11, 0.6, -10), (1.6, 1.2, 1.6), "#1E1E1E"),
        part("Tyres2", "Cylinder", (11, 1.8, -10), (1.6, 1.2, 1.6), "#1E1E1E"),
        part("Lamp1", "Box", (-5, 9.9, -3), (3, 0.15, 0.6), "#FFF6D5", emissive=True),
        part("Lamp2", "Box", (5, 9.9, -3), (3, 0.15, 0.6), "#FFF6D5", emissive=True),
        part("Apron", "Box", (0, -0.12, 30), (60, 0.2, 30), "#3F6F3A"),
        part("Drive", "Box", (0, -0.05, 25), (10, 0.2, 20), "#6E6E6E"),
    ]
    return obj("Garage", children=walls + garage_orbit_scenery() + [obj("Spots", comps=[turn], children=spots)])


GARAGE_LOOK_AT = (0.0, 1.5, 0.0)  # the middle of the bus on show


def garage_orbit_scenery():
    """What the orbit camera looks at, and the floor and walls it keeps to."""
    return [obj("LookAt", GARAGE_LOOK_AT)] + [solid_box(n, p, sz) for n, p, sz in [
        ("FloorSolid", (0, -0.1, 5), (80, 0.2, 80)),
        ("BackWallSolid", (0, 5, -15), (26, 10, 0.4)),
        ("LeftWallSolid", (-13, 5, 0), (0.4, 10, 30)),
        ("RightWallSolid", (13, 5, 0), (0.4, 10, 30)),
        ("DoorLeftSolid", (-9, 5, 15), (8, 10, 0.4)),
        ("DoorRightSolid", (9, 5, 15), (8, 10, 0.4)),
        ("LintelSolid", (0, 9, 15), (10, 2, 0.4)),
    ]]


def garage_orbit():
    """Shown with the garage's controls once the camera has come in: a drag turns round the bus on
    show, the wheel zooms in on it. It starts where the garage camera stops, so the hand-over
    does not show (each time the garage opens), and pulls in when a wall comes between it and
    the bus."""
    return obj("OrbitRig", (0.0, 4.2, 17.0), (9, 180, 0), comps=[
        {"type": "SmoothOrbitCam1", "target": "/Garage/LookAt", "InputSelection": "MOUSE", "orbitKey": "Mouse0",
         "xSpeed": 0.6, "ySpeed": 0.4,
         "rotation": [9, 180, 0], "distance": 17.2, "distanceMin": 8, "distanceMax": 17.5,
         "yMinLimit": 2, "yMaxLimit": 30, "NoObjectsBetween": True, "EnableGroundHovering": True,
         "GroundHoverDistance": 1.2, "UiBlocksInteraction": True, "resetWhenShown": True}],
        children=[obj("Lens", comps=[{"type": "Camera", "fieldOfView": 50, "depth": 2, "farClip": 400}])])


def garage_camera():
    """Moves in through the door to the turntable each time the garage opens."""
    outside = [0.0, 6.5, 42.0]
    inside = [0.0, 4.2, 17.0]
    keys_pos = [{"time": 0, "value": outside}, {"time": 1.6, "value": inside}]
    keys_rot = [{"time": 0, "value": [6, 180, 0]}, {"time": 1.6, "value": [9, 180, 0]}]
    return obj("GarageCamera", outside, (6, 180, 0), comps=[
        {"type": "Camera", "fieldOfView": 50, "depth": 1, "farClip": 400},
        {"type": "AnimationController", "defaultState": "Enter", "playOnShown": "Enter",
         "states": [{"name": "Enter", "tracks": [{"target": "", "property": "position", "keys": keys_pos},
                                                 {"target": "", "property": "rotation", "keys": keys_rot}]}],
         "onStateEnd": [call("/VehicleSelection/GarageCamera", "GarageCameraHandler.OnCameraAnimationDone_")]},
        {"type": "GarageCameraHandler", "controller_": "/Canvas/GaragePanel/Controls"}])


# --- the four screens ------------------------------------------------------------------------------

MM = "/MainMenu"


# The screens laid out edge to edge for a 1280 x 720 reference screen: a larger UI scale grows them
# only while the screen still holds that much (their dialogs grow on their own).
ROOM = {"type": "LayoutRoom", "minimumSize": [1280, 720]}


def main_menu_panel():
    mm = lambda op: [call(MM, "MainMenuScript_." + op)]
    # A column on the right: the bottom middle is the banner's. It starts below the ad box that
    # the exit dialog and the settings show in the top right corner, so the box never cuts a
    # button in two.
    link = lambda name, words, op, y: button(name, words, at([1, 0.5], [1, 0.5], [-20, y], [200, 60]), mm(op), SLATE, 20)
    return obj("MainMenuPanel", comps=[fill(), ROOM], children=[
        profile_menu.menu_profile(HERE),
        obj("Coins", comps=[at([1, 1], [1, 1], [-20, -20], [240, 64]),
                            {"type": "Image", "color": "#0B1722C0", "raycastTarget": False}],
            children=[text("EarningTxt", "$0", fill(), 34, "#FFE066")]),
        # No wider than their words: the dialogs' ad boxes in the top corners stay clear of them.
        text("Title", "COACHLINE", at([0.5, 1], [0.5, 1], [0, -110], [640, 110]), 96, "#FFC83D"),
        text("Tagline", "Pick them up. Drop them off. Beat the clock.", at([0.5, 1], [0.5, 1], [0, -215], [640, 40]),
             28, "#FFFFFF"),
        button("Play", "PLAY", at([0.5, 0.5], [0.5, 0.5], [0, -170], [320, 100]), mm("PlayButton"), GREEN, 48,
               keys=["Enter"]),
        button("Settings", "SETTINGS", at([0, 0], [0, 0], [20, 20], [190, 64]), mm("SettingBtn"), SLATE, 24),
    ] + profile_menu.menu_buttons(HERE) + [
        button("Exit", "EXIT", at([0, 0], [0, 0], [230, 20], [130, 64]), mm("ExitButton"), RED, 24),
        link("NextTitle", "NEW GAME!", "InhouseAd", 60),
        link("MoreGames", "MORE GAMES", "MoreAppButton", -15),
        link("RateUs", "RATE US", "RateUsButton", -90),
        link("Privacy", "PRIVACY", "PrivacyPolicyButton", -165),
        button("Share", "SHARE", at([1, 0.5], [1, 0.5], [-20, -240], [200, 60]), [call(MM, "ShareButton.Share")],
               SLATE, 20),
    ])


def toast(name="ShareToast"):
    """A short note at the bottom of the screen, above the banner."""
    return obj(name, comps=[at([0.5, 0], [0.5, 0], [0, 130], [520, 60]),
                            {"type": "Image", "color": "#0B1722E0", "raycastTarget": False}], shown=False,
               children=[text("Label", "", fill(), 26, "#FFFFFF")])


def consent_dialog():
    """Asked once, on the first start, before the game records any event."""
    cd = lambda op: [call(MM, "ConsentDialog." + op)]
    return card("ConsentDialog", "BEFORE YOU DRIVE", SLATE, [760, 400], [
        text("Message", "Coachline can keep a list of what happens in the game (menu opened, level started, "
                        "completed or failed) in events.jsonl in its data folder on this computer. Nothing is "
                        "sent anywhere. The ads you see are our own house ads either way.",
             at([0.5, 0.5], [0.5, 0.5], [0, 40], [680, 170]), 24, INK, wrap=True),
        text("Note", "You can change this later in the settings.", at([0.5, 0.5], [0.5, 0.5], [0, -70], [680, 34]),
             20, SLATE),
        button("Allow", "ALLOW", at([0.5, 0], [1, 0], [-12, 24], [240, 70]), cd("Allow"), GREEN, 28),
        button("Refuse", "NO, THANKS", at([0.5, 0], [0, 0], [12, 24], [240, 70]), cd("Refuse"), SLATE, 26),
    ])


def settings_panel():
    """The settings card: sound, graphics and controls pages; SAVE keeps the volumes, CLOSE goes
    back to the saved ones."""
    mm = lambda op: [call(MM, "MainMenuScript_." + op)]
    panel, _ = settings_card("/Canvas", MM, "MainMenuScript_", save=mm("SettingSave"), close=mm("SettingOffBtn"))
    return panel


def exit_dialog():
    mm = lambda op: [call(MM, "MainMenuScript_." + op)]
    return card("ExitDialog", "LEAVE THE GAME?", RED, [560, 300], [
        text("Message", "Your coins and buses are saved.", at([0.5, 0.5], [0.5, 0.5], [0, 10], [500, 40]), 26, INK),
        button("Yes", "YES", at([0.5, 0], [1, 0], [-12, 24], [200, 70]), mm("ExitYes"), RED, 28),
        button("No", "NO", at([0.5, 0], [0, 0], [12, 24], [200, 70]), mm("ExitNo"), GREEN, 28),
    ])


VS = "/VehicleSelection"


def stat_bar(name, caption, y):
    return obj(name, comps=[at([0, 1], [0, 1], [24, y], [352, 34])], children=[
        text("Caption", caption, rect([0, 0], [0.36, 1], [0, 0.5], [0, 0], [0, 0]), 22, INK, "MiddleLeft"),
        obj("Track", comps=[rect([0.38, 0.25], [1, 0.75], [0.5, 0.5], [0, 0], [0, 0]),
                            {"type": "Image", "color": CARD_DARK, "raycastTarget": False}],
            children=[image("Fill", fill(), GREEN, imageType="Filled", fillMethod="Horizontal", fillAmount=0.5)]),
    ])


def garage_panel():
    vs = lambda op: [call(VS, "VehicleSelectionScript_." + op)]
    controls = obj("Controls", comps=[fill()], shown=False, children=[
        button("Left", "", at([0, 0.5], [0, 0.5], [30, 10], [90, 110]), vs("LeftFun"), "#0B1722A0", 40, keys=["Left"],
               children=[obj("Arrow", comps=[fill(), {"type": "Icon", "icon": "ArrowLeft", "color": "#FFFFFF",
                                                      "scale": 0.6, "raycastTarget": False}])]),
        button("Right", "", at([1, 0.5], [1, 0.5], [-30, 10], [90, 110]), vs("RightFun"), "#0B1722A0", 40,
               keys=["Right"],
               children=[obj("Arrow", comps=[fill(), {"type": "Icon", "icon": "ArrowRight", "color": "#FFFFFF",
                                                      "scale": 0.6, "raycastTarget": False}])]),
        obj("Stats", comps=[at([0, 0], [0, 0], [30, 30], [400, 190]), {"type": "Image", "color": CARD}], children=[
            text("Title", "BUS", at([0, 1], [0, 1], [24, -10], [352, 40]), 28, INK, "MiddleLeft"),
            stat_bar("Power", "Power", -56), stat_bar("Engine", "Engine", -96), stat_bar("Brakes", "Brakes", -136),
        ]),
        obj("Price", comps=[at([1, 0], [1, 0], [-30, 120], [300, 64]),
                            {"type": "Image", "color": "#0B1722C0", "raycastTarget": False}],
            children=[text("Label", "Own", fill(), 36, "#FFE066")]),
        button("Buy", "BUY", at([1, 0], [1, 0], [-30, 30], [300, 76]), vs("showDialogs"), AMBER, 32, shown=False),
        button("Select", "NEXT", at([1, 0], [1, 0], [-30, 30], [300, 76]), vs("NextBtnFun"), GREEN, 32,
               keys=["Enter"]),
        garage_orbit(),
    ])
    buy = card("UnlockDialog", "BUY THIS BUS?", AMBER, [560, 300], [
        text("Message", "The price comes off your coins.", at([0.5, 0.5], [0.5, 0.5], [0, 10], [500, 40]), 26, INK),
        button("Yes", "BUY", at([0.5, 0], [1, 0], [-12, 24], [200, 70]), vs("UnlockYesFun"), GREEN, 28,
               keys=["Enter"]),
        button("No", "NOT NOW", at([0.5, 0], [0, 0], [12, 24], [200, 70]), vs("UnlockNoBtn"), SLATE, 26,
               keys=["Escape"]),
    ])
    poor = card("NotEnoughCoins", "NOT ENOUGH COINS", RED, [560, 300], [
        text("Message", "Finish levels to earn the coins for this bus.", at([0.5, 0.5], [0.5, 0.5], [0, 10], [500, 70]),
             26, INK, wrap=True),
        button("OK", "OK", at([0.5, 0], [0.5, 0], [0, 24], [200, 70]),
               [call("/Canvas/GaragePanel/NotEnoughCoins", "ShowHide.Hide")], GREEN, 28, keys=["Escape", "Enter"]),
    ])
    poor["components"] = [{"type": "ShowHide"}]
    return obj("GaragePanel", comps=[fill(), ROOM], shown=False, children=[
        top_bar("GARAGE", vs("BackButtonFun"), "totalEarningTxt"), controls, buy, poor])


MS = "/ModeSelection"


def mode_picture(kind):
    if kind == "offroad":
        return [image("Sky", fill(), "#7FB6E6"),
                image("Hill", rect([0, 0], [1, 0.55], [0.5, 0.5], [0, 0], [0, 0]), "#4E9A3E"),
                image("Road", rect([0.35, 0], [0.65, 0.55], [0.5, 0.5], [0, 0], [0, 0]), "#9A7650"),
                image("Tree", rect([0.1, 0.4], [0.22, 0.8], [0.5, 0.5], [0, 0], [0, 0]), "#2F6B2A"),
                bus_picture("Bus", rect([0.4, 0.2], [0.85, 0.55], [0.5, 0.5], [0, 0], [0, 0]))]
    if kind == "parking":
        bays = [image(f"Bay{i}", rect([0.08 + 0.22 * i, 0.1], [0.1 + 0.22 * i, 0.7], [0.5, 0.5], [0, 0], [0, 0]),
                      "#FFFFFF") for i in range(5)]
        return [image("Lot", fill(), "#5E6670")] + bays + [
            image("Target", rect([0.32, 0.1], [0.52, 0.7], [0.5, 0.5], [0, 0], [0, 0]), "#FFC61A80"),
            image("Cone", rect([0.8, 0.1], [0.86, 0.3], [0.5, 0.5], [0, 0], [0, 0]), "#F36B21")]
    towers = [image(f"Tower{i}", rect([0.05 + 0.19 * i, 0.25], [0.2 + 0.19 * i, 0.5 + 0.1 * (i % 3)], [0.5, 0.5],
                                      [0, 0], [0, 0]), "#3B4A5C") for i in range(5)]
    return [image("Sky", fill(), "#F2A65A")] + towers + [
        image("Street", rect([0, 0], [1, 0.25], [0.5, 0.5], [0, 0], [0, 0]), "#2E3540"),
        image("Marks", rect([0, 0.11], [1, 0.14], [0.5, 0.5], [0, 0], [0, 0]), "#FFFFFF")]


def mode_panel():
    ms = lambda op, arg=None: [call(MS, "ModeSelectionScript_." + op, arg)]

    def mode_card(name, title, note, x, number, kind, key):
        return button(name, "", at([0.5, 0.5], [0.5, 0.5], [x, -10], [330, 360]), ms("SelectMode", number), CARD, 20,
                      keys=[key], children=[
                          obj("Picture", comps=[rect([0, 0.32], [1, 1], [0.5, 0.5], [0, 0], [-24, -24])],
                              children=mode_picture(kind)),
                          text("Title", title, rect([0, 0.14], [1, 0.32], [0.5, 0.5], [0, 0], [-20, 0]), 34, INK),
                          text("Note", note, rect([0, 0.03], [1, 0.16], [0.5, 0.5], [0, 0], [-20, 0]), 20, "#5A6675")])
    return obj("ModePanel", comps=[fill(), ROOM], shown=False, children=[
        top_bar("CHOOSE A MODE", ms("BackBtn"), "totalEarningTxt"),
        mode_card("OffroadMode", "OFF-ROAD", "Dirt roads and farms", -360, 1, "offroad", "Num1"),
        mode_card("ParkingMode", "PARKING", "Into the yellow bay", 0, 2, "parking", "Num2"),
        mode_card("CityMode", "CITY", "Streets and traffic", 360, 3, "city", "Num3"),
        button("NextTitle", "NEW GAME!", at([1, 0], [1, 0], [-20, 20], [200, 60]), ms("InhouseAd"), AMBER, 22),
    ])


LS = "/LevelSelection"


def level_grid(name, title, count, color, shown=False, animated=False):
    per_row = 5
    bw, bh, gap = 160, 130, 30
    buttons = []
    for i in range(count):
        row, col = divmod(i, per_row)
        in_row = min(per_row, count - row * per_row)
        x = (col - (in_row - 1) / 2) * (bw + gap)
        y = 70 - row * (bh + gap)
        lock = obj("Lock", comps=[fill(), {"type": "Image", "color": "#0B1722D0"}], children=[
            obj("Shackle", comps=[at([0.5, 0.5], [0.5, 0.5], [0, 22], [36, 30]),
                                  {"type": "Image", "color": "#C0D0E0", "raycastTarget": False}],
                children=[image("Hole", at([0.5, 0], [0.5, 0], [0, 0], [20, 22]), "#0B1722")]),
            image("Body", at([0.5, 0.5], [0.5, 0.5], [0, -4], [56, 40]), "#C0D0E0"),
            text("Label", "LOCKED", at([0.5, 0], [0.5, 0], [0, 6], [150, 26]), 18, "#C0D0E0"),
        ])
        # Not the button template: the lock overlay must be the button's first child, since
        # opening a level hides exactly that one.
        buttons.append(obj(f"Level{i + 1}", comps=[
            at([0.5, 0.5], [0.5, 0.5], [x, y], [bw, bh]), {"type": "Image", "color": color},
            {"type": "Button", "highlightedColor": "#F2F2F2", "pressedColor": "#C8C8C8",
             "onClick": [call(LS, "LevelSelectionScript_.LoadLevel", i)]},
            # The number is drawn with the button itself, so the lock covers it.
            {"type": "Label", "text": str(i + 1), "fontSize": 56, "color": "#FFFFFF", "wrap": False,
             "raycastTarget": False},
            {"type": "ShineEffect", "enabled": False, "color": "#FFFFFF80"}], children=[
            lock,
            image("Lip", rect([0, 0], [1, 0], [0.5, 0], [0, 0], [0, 8]), "#00000040")]))
    buttons.append(text("Title", title, at([0.5, 0.5], [0.5, 0.5], [0, 200], [900, 60]), 40, "#FFFFFF"))
    comps = [fill()]
    if animated:
        comps.append({"type": "AnimationController", "defaultState": "In", "states": [
            {"name": "In", "tracks": [{"target": "", "property": "scale",
                                       "keys": [{"time": 0, "value": [0.92, 0.92, 1]},
                                                {"time": 0.35, "value": [1, 1, 1]}]}]}]})
    return obj(name, comps=comps, shown=shown, children=buttons)


def level_panel(counts):
    ls = lambda op: [call(LS, "LevelSelectionScript_." + op)]
    lock = card("LockPanel", "LEVEL LOCKED", SLATE, [560, 300], [
        text("Message", "Finish the level before it to open this one.", at([0.5, 0.5], [0.5, 0.5], [0, 10], [500, 70]),
             26, INK, wrap=True),
        button("OK", "OK", at([0.5, 0], [0.5, 0], [0, 24], [200, 70]), [call("/Canvas/LevelPanel/LockPanel",
                                                                             "ShowHide.Hide")], GREEN, 28,
               keys=["Escape", "Enter"]),
    ])
    lock["components"] = [{"type": "ShowHide"}]
    return obj("LevelPanel", comps=[fill(), ROOM], shown=False, children=[
        top_bar("CHOOSE A LEVEL", ls("BackBtn"), "totalEarningTxt"),
        level_grid("OffroadGrid", "OFF-ROAD", counts["offroad"], "#6B8E23", animated=True),
        level_grid("ParkingGrid", "PARKING", counts["parking"], "#3C7BD6"),
        level_grid("CityGrid", "CITY", counts["city"], "#8E44AD"),
        lock,
        cover("LoadingPanel", "Loading\u2026", bar=True),
    ])


def controllers(counts):
    C = "/Canvas"
    G = "/Garage/Spots"
    n = len(BUSES)
    records = [GARAGE[b["name"]] for b in BUSES]
    mm = {"type": "MainMenuScript_", "Click": "audio:click", "MainMenuMusic": "audio:music-menu",
          "EarningTxt": f"{C}/MainMenuPanel/Coins/EarningTxt", "ExitDialog": f"{C}/ExitDialog",
          "MainmenuPanel": f"{C}/MainMenuPanel",
          "VehicleSelectionPanel": f"{C}/GaragePanel", "MainmenuScript": MM, "Vehicleselectionscript": VS,
          "ButtonsSound": MM, "MusicSound": f"{MM}/Music",
          "fake_Loading_pnl_": f"{C}/FakeLoading"}
    mm.update(profile_menu.menu_fields(HERE))
    mm.update(LINKS)
    mm.update(settings_card("/Canvas", MM, "MainMenuScript_", save=[])[1])
    vs = {"type": "VehicleSelectionScript_", "click": "audio:click", "clickEngine_": "audio:engine-start",
          "totalEarningTxt": f"{C}/GaragePanel/TopBar/Coins/totalEarningTxt",
          "vehiclepricetxt": f"{C}/GaragePanel/Controls/Price/Label",
          "rightButton": f"{C}/GaragePanel/Controls/Right", "leftButton": f"{C}/GaragePanel/Controls/Left",
          "vehicleList": [f"{G}/Spot{i}" for i in range(n)], "vehicles": [f"{G}/Spot{i}/Bus" for i in range(n)],
          "vehicleprice": [r["price"] for r in records], "Vehicle2Price": records[1]["price"],
          "Vehicle3Price": records[2]["price"], "insuficientCash": f"{C}/GaragePanel/NotEnoughCoins",
          "unlockDialog": f"{C}/GaragePanel/UnlockDialog", "vehcicleselectionPanel": f"{C}/GaragePanel",
          "vehicleSelectionScript": VS, "mainMenuPanel": f"{C}/MainMenuPanel", "mainMenuScript": MM,
          "ModeSelectionPanel": f"{C}/ModePanel", "ModeSelectionScript": MS,
          "buyBtn": f"{C}/GaragePanel/Controls/Buy", "Selectbtn": f"{C}/GaragePanel/Controls/Select",
          "transition": "/Transitions/Fade", "transitionNext": "/Transitions/WipeToModes",
          "PowerCar_img_": f"{C}/GaragePanel/Controls/Stats/Power/Track/Fill",
          "EngineCar_img_": f"{C}/GaragePanel/Controls/Stats/Engine/Track/Fill",
          "BrakeCar_img_": f"{C}/GaragePanel/Controls/Stats/Brakes/Track/Fill",
          "Power": [r["power"] for r in records], "Engine": [r["engine"] for r in records],
          "BrakeRange": [r["brake"] for r in records],
          "busTitleTxt": f"{C}/GaragePanel/Controls/Stats/Title", "busTitles": [r["title"] for r in records]}
    ms = {"type": "ModeSelectionScript_", "Click": MS, "VSelecionPanel": f"{C}/GaragePanel",
          "MSelectionPanel": f"{C}/ModePanel", "LSelectionPanel": f"{C}/LevelPanel", "VScript": VS, "MScript": MS,
          "LScript": LS, "PickAndDropLvlPanel": f"{C}/LevelPanel/OffroadGrid",
          "ParkingLvlPanel": f"{C}/LevelPanel/ParkingGrid", "CityModePnl_": f"{C}/LevelPanel/CityGrid",
          "transition": "/Transitions/Fade", "transitionNext": "/Transitions/WipeToLevels",
          "totalEarningTxt": f"{C}/ModePanel/TopBar/Coins/totalEarningTxt", "InhouseAdUrl": LINKS["InhouseAdUrl"]}
    grid = lambda g, k: [f"{C}/LevelPanel/{g}/Level{i + 1}" for i in range(counts[k])]
    ls = {"type": "LevelSelectionScript_", "progressBar": f"{C}/LevelPanel/LoadingPanel/Bar/Fill",
          "Click": "audio:click", "ButtonsSound": LS,
          "TotalLevels": grid("OffroadGrid", "offroad"), "TotalParkingLevels": grid("ParkingGrid", "parking"),
          "TotalLevelsCity": grid("CityGrid", "city"), "LockPanel": f"{C}/LevelPanel/LockPanel",
          "LevelSelectionPanel": f"{C}/LevelPanel", "PickAndDropLvlPanel": f"{C}/LevelPanel/OffroadGrid",
          "CityLvlPanel": f"{C}/LevelPanel/CityGrid", "ParkingLvlPanel": f"{C}/LevelPanel/ParkingGrid",
          "ModePanel": f"{C}/ModePanel", "Modescript": MS, "Levelselectionscript": LS,
          "LoadingPanel": f"{C}/LevelPanel/LoadingPanel",
          "totalEarningTxt": f"{C}/LevelPanel/TopBar/Coins/totalEarningTxt"}
    return [
        obj("MainMenu", comps=[{"type": "AudioSource"}, mm,
                               {"type": "ShareButton", "Toast": f"{C}/ShareToast", "ToastText": f"{C}/ShareToast/Label"},
                               {"type": "ConsentDialog", "Dialog": "/ConsentCanvas/ConsentDialog"}],
            children=[obj("Music", comps=[{"type": "AudioSource", "loop": True, "volume": 0.6, "group": "Music"}])]),
        obj("VehicleSelection", comps=[{"type": "AudioSource"}, vs], children=[garage_camera()], shown=False),
        obj("ModeSelection", comps=[{"type": "AudioSource", "clip": "audio:click"}, ms], shown=False),
        obj("LevelSelection", comps=[{"type": "AudioSource"}, ls], shown=False),
    ]


def level_counts():
    """Levels per mode, as the gameplay scenes list them."""
    def controller(scene_name):
        with open(os.path.join(CONTENT, "scenes", scene_name)) as f:
            raw = re.sub(r"^\s*//.*$", "", f.read(), flags=re.M)
        for o in json.loads(raw)["objects"]:
            for c in o.get("components", []):
                if c.get("type") == "GamePlayScript_":
                    return c
        raise SystemExit(f"menugen: {scene_name} has no GamePlayScript_")
    play, city = controller("Game_PlayScene.json"), controller("Game_PlayCity.json")
    return {"offroad": len(play["LevelOffroad"]), "parking": len(play["ParkingLevel"]), "city": len(city["LevelCity"])}


def menu():
    counts = level_counts()
    return {"objects": [
        obj("Sun", comps=[{"type": "SunLight", "direction": [-0.4, -0.8, -0.45], "castShadows": True},
                          {"type": "Sky", "topColor": "#3C7BD6", "horizonColor": "#CFE3F2"}]),
        # Looks at the garage from the yard while the menu is up.
        obj("MenuCamera", (14.0, 7.0, 48.0), (1, 200, 0), [{"type": "Camera", "fieldOfView": 50, "farClip": 400}]),
        garage_room(),
        transitions(),
    ] + controllers(counts) + [
        obj("Canvas", comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "screenMatchMode": "Expand"}],
            children=[main_menu_panel(), garage_panel(), mode_panel(), level_panel(counts), settings_panel(),
                      exit_dialog(), profile_menu.avatar_panel(HERE), profile_menu.flag_panel(HERE),
                      cover("FakeLoading", "Loading\u2026"), toast()]),
        profile_menu.calendar(HERE),
        # Asked before anything else on the first start: over the menu and the calendar.
        obj("ConsentCanvas", comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "screenMatchMode": "Expand",
                                     "sortOrder": 10}], children=[consent_dialog()]),
    ]}


def write(path, data, header):
    full = os.path.join(CONTENT, path)
    with open(full, "w") as f:
        f.write("// " + header + "\n// Written by tools/levelgen/menugen.py; edit the tool, not this file.\n")
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    write("scenes/SplashScene.json", splash(), "The splash screen: the first scene of the build.")
    write("scenes/Main_MenuScene.json", menu(), "The menu scene: main menu, garage, mode and level selection.")


if __name__ == "__main__":
    main()
