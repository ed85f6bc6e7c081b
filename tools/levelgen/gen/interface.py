"""The gameplay screen: the canvas with its panels and buttons, the HUD, the drawn controls and
the keys."""
from gen.shapes import fill, obj, rect


def label(name, text, r, size=30, color="#FFFFFF", align="MiddleCenter"):
    return obj(name, comps=[r, {"type": "Label", "text": text, "fontSize": size, "color": color, "alignment": align,
                                "raycastTarget": False}])


def button(name, text, r, calls, color="#2FA84F", size=28):
    return obj(name, comps=[r, {"type": "Image", "color": color}, {"type": "Button", "onClick": calls}],
               children=[label("Label", text, fill(), size)])


def hold_button(name, text, r, down, up, color="#2FA84F", size=28):
    """A button that acts while it is held: `down` when the press starts, `up` when it ends."""
    return obj(name, comps=[r, {"type": "Image", "color": color},
                            {"type": "Button", "onPointerDown": down, "onPointerUp": up}],
               children=[label("Label", text, fill(), size)])


def with_show_hide(o):
    """The object can show and hide itself from a binding (ShowHide)."""
    o["components"].append({"type": "ShowHide"})
    return o


def gp_call(op, arg=None):
    c = {"target": "/GamePlay", "call": f"GamePlayScript_.{op}"}
    if arg is not None:
        c["arg"] = arg
    return c


def canvas():
    C = "/Canvas"
    A = C + "/AllControlls"
    controls = obj("AllControlls", comps=[fill(), {
        "type": "OnScreenControls", "touchButtons": f"{A}/Buttons", "steeringGroup": f"{A}/Steering",
        "left": f"{A}/Buttons/Left", "right": f"{A}/Buttons/Right", "wheel": f"{A}/Steering/Wheel",
        "wheelKnob": f"{A}/Steering/Wheel/Knob", "throttle": f"{A}/Throttle", "brake": f"{A}/Brake"}], children=[
        obj("Buttons", children=[
            obj("Left", comps=[rect([0, 0], [0, 0], [0, 0], [30, 30], [120, 120]), {"type": "Image", "color": "#FFFFFF60"}],
                children=[label("Label", "<", fill(), 40)]),
            obj("Right", comps=[rect([0, 0], [0, 0], [0, 0], [170, 30], [120, 120]), {"type": "Image", "color": "#FFFFFF60"}],
                children=[label("Label", ">", fill(), 40)])]),
        obj("Steering", shown=False, children=[
            obj("Wheel", comps=[rect([0, 0], [0, 0], [0, 0], [30, 30], [220, 220]), {"type": "Image", "color": "#20202080"}],
                children=[obj("Knob", comps=[rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [36, 36]),
                                             {"type": "Image", "color": "#FFD000", "raycastTarget": False}])])]),
        obj("Throttle", comps=[rect([1, 0], [1, 0], [1, 0], [-30, 30], [110, 180]), {"type": "Image", "color": "#3CB04080"}],
            children=[label("Label", "GO", fill(), 32)]),
        obj("Brake", comps=[rect([1, 0], [1, 0], [1, 0], [-160, 30], [110, 120]), {"type": "Image", "color": "#C0303080"}],
            children=[label("Label", "STOP", fill(), 28)]),
        hold_button("Horn", "HORN", rect([1, 0], [1, 0], [1, 0], [-290, 30], [100, 70]), [gp_call("OnPointerDown")],
                    [gp_call("OnPointerUp")], "#D08A1E", 22),
        button("Camera", "CAM", rect([1, 1], [1, 1], [1, 1], [-130, -20], [90, 60]), [gp_call("switchCameraFunction")],
               "#37474F", 22),
        button("Pause", "II", rect([1, 1], [1, 1], [1, 1], [-20, -20], [90, 60]), [gp_call("PauseClick")], "#37474F", 28),
        button("Controls", "WHEEL", rect([0, 0], [0, 0], [0, 0], [310, 30], [110, 60]), [gp_call("SwitchControlls")],
               "#37474F", 20),
        button("ResetOpen", "RESET", rect([0, 1], [0, 1], [0, 1], [20, -90], [110, 56]), [gp_call("Activate_Reset_pnl_", True)],
               "#5D4037", 20),
    ])
    hidden_panel = lambda name, text, color="#101820E0": obj(name, shown=False, comps=[fill(), {"type": "Panel", "color": color}],
                                                            children=[label("Label", text, fill(), 40)])
    # The driving screen's widgets hold together down to about 1100 x 620 reference pixels: a larger
    # UI scale grows them as far as that.
    return obj("Canvas", comps=[{"type": "Canvas", "referenceResolution": [1280, 720]},
                                {"type": "LayoutRoom", "minimumSize": [1100, 620]}], children=[
        obj("TopBar", comps=[rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -62], [420, 64]), {"type": "Panel", "color": "#1E2A38C0",
                                                                                       "raycastTarget": False}],
            children=[label("LevelCaption", "LEVEL", rect([0, 0], [0.3, 1], [0, 0.5], [0, 0], [0, 0]), 22, "#C0D0E0"),
                      label("LevelNo", "1", rect([0.3, 0], [0.45, 1], [0, 0.5], [0, 0], [0, 0]), 32),
                      label("Time", "0:00", rect([0.5, 0], [1, 1], [0, 0.5], [0, 0], [0, 0]), 34, "#FFE066")]),
        controls,
        with_show_hide(button("StartEngineBtn", "START ENGINE", rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 40], [300, 90]),
               [gp_call("StartEngineClick"), {"target": "/GamePlay", "call": "VehicleControls.StartEngine"},
                {"target": f"{C}/StartEngineBtn", "call": "ShowHide.Hide"}], "#2FA84F", 30)),
        obj("DemoPanel", shown=False, comps=[rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 110], [680, 150]),
                                             {"type": "Panel", "color": "#1E2A38D0"}, {"type": "ShowHide"}],
            children=[label("Label", "Hold GO to drive, STOP to brake, < > to steer. Pick the passengers up at the "
                                     "yellow pillar and drop them at the blue one; in the car park, stop in the "
                                     "yellow bay.", rect([0, 0], [1, 1], [0.5, 0.5], [0, 28], [-30, -60]), 22),
                      button("OK", "OK", rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 12], [140, 48]),
                             [{"target": f"{C}/DemoPanel", "call": "ShowHide.Hide"}], "#2FA84F", 24)]),
        obj("ResetBtn_pnl_", shown=False, comps=[rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [460, 220]),
                                                 {"type": "Panel", "color": "#1E2A38F0"}], children=[
            label("Title", "Put the bus back on its wheels?", rect([0, 1], [1, 1], [0.5, 1], [0, -16], [-20, 50]), 26),
            button("Reset", "RESET", rect([0.5, 0], [0.5, 0], [1, 0], [-10, 24], [180, 64]), [gp_call("ResetObjectPosition")]),
            button("Close", "CLOSE", rect([0.5, 0], [0.5, 0], [0, 0], [10, 24], [180, 64]),
                   [gp_call("Activate_Reset_pnl_", False)], "#7A7A7A")]),
        obj("pauseDialog", shown=False, comps=[fill(), {"type": "Panel", "color": "#0A1018D0", "modal": True}], children=[
            label("Title", "PAUSED", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 150], [400, 80]), 48),
            button("Resume", "RESUME", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 50], [300, 70]), [gp_call("Resume")]),
            button("Restart", "RESTART", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -40], [300, 70]), [gp_call("Restart")],
                   "#D08A1E"),
            button("Home", "HOME", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -130], [300, 70]), [gp_call("Home")],
                   "#37474F")]),
        hidden_panel("AdvertisementPanel", "Advertisement"),
        hidden_panel("LoadingPanel", "Loading..."),
        hidden_panel("FakeLoading_", "Resetting..."),
        hidden_panel("EndCityMode_", "The city is done!"),
    ])


# --- driving screen: HUD and drawn controls ------------------------------------------------------

def icon(kind, color="#FFFFFF", scale=0.8, raycast=True):
    c = {"type": "Icon", "icon": kind, "color": color, "scale": scale}
    if not raycast:
        c["raycastTarget"] = False
    return c


def at(anchor, pivot, pos, size):
    return rect(anchor, anchor, pivot, pos, size)


def hud():
    """The driving screen's read-outs: a dashboard (top left), the way to the next stop with the
    objective (top centre, under the level bar) and a mini-map (top right, under the buttons).
    Nothing here takes a press, and the top centre above the level bar stays free for the banner."""
    H = "/Canvas/Hud"
    D = H + "/Dashboard"
    N = H + "/NextStop"
    still = {"raycastTarget": False}
    bg = lambda color: dict({"type": "Panel", "color": color}, **still)
    text = lambda name, t, r, size, color="#FFFFFF", align="MiddleCenter": obj(name, comps=[r, {
        "type": "Label", "text": t, "fontSize": size, "color": color, "alignment": align, "wrap": False,
        "raycastTarget": False}])
    left = lambda pos, size: at([0, 0.5], [0, 0.5], pos, size)
    # The dashboard and the mini-map each keep inside the top corner that the pause panel's ad box
    # takes, so the box covers them whole instead of cutting them in two.
    dashboard = obj("Dashboard", comps=[at([0, 1], [0, 1], [20, -20], [280, 110]), bg("#1E2A38C8")], children=[
        text("Speed", "0", left([4, 12], [88, 62]), 48),
        text("Unit", "km/h", left([4, -34], [88, 24]), 18, "#C0D0E0"),
        obj("IndicatorLeft", comps=[left([92, 0], [28, 28]), icon("IndicatorLeft", "#FFFFFF40", 0.9, False)]),
        obj("GearBox", comps=[left([120, 0], [46, 74]), bg("#0E151DC0")], children=[
            text("Gear", "N", fill(), 46, "#FFE066")]),
        obj("IndicatorRight", comps=[left([166, 0], [28, 28]), icon("IndicatorRight", "#FFFFFF40", 0.9, False)]),
        obj("FuelIcon", comps=[left([198, 24], [26, 26]), icon("Fuel", "#C0D0E0", 0.85, False)]),
        obj("FuelBar", comps=[left([226, 24], [46, 14]), bg("#0E151DC0")], children=[
            obj("Level", comps=[fill(), {"type": "Image", "color": "#F2B705", "imageType": "Filled",
                                         "fillMethod": "Horizontal", "fillAmount": 1.0, "raycastTarget": False}])]),
        obj("PassengerIcon", comps=[left([198, -22], [26, 26]), icon("Person", "#C0D0E0", 0.85, False)]),
        text("Passengers", "0", left([226, -22], [50, 34]), 30, "#FFFFFF", "MiddleLeft"),
    ])
    next_stop = obj("NextStop", comps=[at([0.5, 1], [0.5, 1], [0, -134], [640, 56]), bg("#1E2A38C8")], children=[
        obj("Arrow", comps=[left([8, 0], [44, 44]), icon("ArrowUp", "#FFD23F", 0.85, False)]),
        text("Distance", "", left([58, 0], [96, 44]), 26, "#FFE066", "MiddleLeft"),
        obj("Objective", comps=[rect([0, 0], [1, 1], [0.5, 0.5], [78, 0], [-170, -6]), {
            "type": "Label", "text": "", "fontSize": 20, "alignment": "MiddleLeft", "wrap": True,
            "raycastTarget": False}]),
    ])
    mini_map = obj("MiniMap", comps=[at([1, 1], [1, 1], [-20, -92], [200, 150]), bg("#1E2A38E6"),
                                     {"type": "MiniMap", "raycastTarget": False, "routeColor": "#FFFFFFB0"}])
    return obj("Hud", comps=[fill(), {
        "type": "DrivingHud", "Speed": f"{D}/Speed", "Gear": f"{D}/GearBox/Gear", "Fuel": f"{D}/FuelBar/Level",
        "Passengers": f"{D}/Passengers", "IndicatorLeft": f"{D}/IndicatorLeft", "IndicatorRight": f"{D}/IndicatorRight",
        "StopArrow": f"{N}/Arrow", "StopDistance": f"{N}/Distance", "Objective": f"{N}/Objective",
        "Map": f"{H}/MiniMap"}], children=[dashboard, next_stop, mini_map])


def child(o, name):
    return next((c for c in o.get("children", []) if c["name"] == name), None)


def comp(o, kind):
    return next((c for c in o.get("components", []) if c["type"] == kind), None)


def drawn_controls(canvas_obj):
    """The on-screen controls drawn as what they are: arrow, wheel, horn, camera, pause, reset and
    scheme icons in place of text, the wheel a wheel that turns, a pedal under GO and STOP; and the
    HUD under every panel. Objects the canvas lacks are left alone."""
    controls = child(canvas_obj, "AllControlls")
    if controls is None:
        return canvas_obj
    def iconise(o, kind, color="#FFFFFF", scale=0.8):
        if o is None:
            return
        o["children"] = [c for c in o.get("children", []) if c["name"] != "Label"]
        if not o["children"]:
            del o["children"]
        o["components"].append(icon(kind, color, scale))
    buttons = child(controls, "Buttons")
    if buttons:
        iconise(child(buttons, "Left"), "ArrowLeft", scale=0.55)
        iconise(child(buttons, "Right"), "ArrowRight", scale=0.55)
    steering = child(controls, "Steering")
    wheel = child(steering, "Wheel") if steering else None
    if wheel:
        wheel["components"] = [c for c in wheel["components"] if c["type"] != "Image"]
        wheel["components"].append(icon("SteeringWheel", "#F4F4F4E6", 1.0))
        wheel.pop("children", None)
        oc = comp(controls, "OnScreenControls")
        if oc:
            oc.pop("wheelKnob", None)
    for name in ("Throttle", "Brake"):
        pedal = child(controls, name)
        if pedal:
            pedal["children"] = [obj("Pedal", comps=[fill(), icon("Pedal", "#FFFFFF50", 0.9, False)])] + pedal.get("children", [])
    for name, kind in (("Horn", "Horn"), ("Camera", "Camera"), ("Pause", "Pause"), ("Controls", "SteeringWheel"),
                       ("ResetOpen", "Reset")):
        iconise(child(controls, name), kind, scale=0.6)
    # The reset button sits under the dashboard.
    reset = child(controls, "ResetOpen")
    if reset:
        r = comp(reset, "RectTransform")
        r["anchoredPosition"] = [20, -140]
        r["sizeDelta"] = [90, 56]
    for name in ("Pause", "Camera"):
        b = child(controls, name)
        if b:
            comp(b, "RectTransform")["sizeDelta"] = [90, 60]
    # The timer holds "4:39" and "48Sec" alike, on one line.
    bar = child(canvas_obj, "TopBar")
    timer = child(bar, "Time") if bar else None
    if timer:
        comp(timer, "Label")["wrap"] = False
    # The driving help hangs under the way to the next stop, at every screen shape.
    help_panel = child(canvas_obj, "DemoPanel")
    if help_panel:
        r = comp(help_panel, "RectTransform")
        r.update({"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -200],
                  "sizeDelta": [660, 250]})  # narrow enough to leave the mini-map free on a 4:3 screen
    kids = canvas_obj["children"]
    at_index = kids.index(bar) + 1 if bar in kids else 0
    kids.insert(at_index, hud())
    return canvas_obj


# --- keyboard -------------------------------------------------------------------------------------

# Keys work the on-screen buttons (KeyShortcut): a key does what its button does, and nothing
# while its button is hidden or covered. Where two shown buttons share a key the top one takes it.
# A key by name, or one of the player's actions (its key and pad button come from the bindings).
KEYS = [
    ("StartEngineBtn", {"action": "Engine"}),
    ("AllControlls/Pause", "Escape"), ("AllControlls/Pause", {"action": "Pause", "padLost": True}),
    ("AllControlls/Camera", {"action": "Camera"}),
    ("AllControlls/Horn", {"action": "Horn"}),
    ("AllControlls/ResetOpen", {"action": "Reset"}),
    ("AllControlls/IndicatorLeft", {"action": "IndicatorLeft"}),
    ("AllControlls/IndicatorRight", {"action": "IndicatorRight"}),
    ("DemoPanel/OK", "Enter"), ("DemoPanel/OK", "Escape"),
    ("ResetBtn_pnl_/Reset", "Enter"), ("ResetBtn_pnl_/Close", "Escape"),
    ("pauseDialog/Resume", "Escape"), ("pauseDialog/Resume", {"action": "Pause"}),
]


# Each {Action} is the key bound to it now (KeyHelpText), so the help follows a rebind.
DRIVING_HELP = ("GO or {Throttle}: drive.  STOP or {Brake}: brake; hold it at a standstill to reverse.  "
                "< > or {SteerLeft} {SteerRight}: steer.  {Handbrake}: handbrake.  {IndicatorLeft} {IndicatorRight}: "
                "indicators.  {Horn}: horn.  {Camera}: camera.  {Reset}: reset.  Esc: pause.\n"
                "Pick the passengers up at the yellow pillar and drop them at the blue one; in the car park, "
                "stop in the yellow bay.")


def child_at(o, path):
    for name in path.split("/"):
        o = next(ch for ch in o["children"] if ch["name"] == name)
    return o


def with_indicator_buttons(canvas_obj):
    """The player's own indicators, under the reset button: clear of the dashboard and the strip
    to the next stop at every width."""
    controls = child_at(canvas_obj, "AllControlls")
    for name, text, x in (("IndicatorLeft", "\u21e6", 20), ("IndicatorRight", "\u21e8", 82)):
        controls["children"].append(button(name, text, rect([0, 1], [0, 1], [0, 1], [x, -206], [52, 56]), [gp_call(name)],
                                           "#5D4037", 30))
    return canvas_obj


def with_keys(canvas_obj):
    with_indicator_buttons(canvas_obj)
    for path, key in KEYS:
        shortcut = {"type": "KeyShortcut", "key": key} if isinstance(key, str) else {"type": "KeyShortcut", **key}
        child_at(canvas_obj, path)["components"].append(shortcut)
    # The driving help names the keys next to the buttons.
    help_panel = child_at(canvas_obj, "DemoPanel")
    next(c for c in help_panel["components"] if c["type"] == "RectTransform")["sizeDelta"] = [860, 190]
    help_label = child_at(help_panel, "Label")
    defaults = {"Throttle": "W", "Brake": "S", "SteerLeft": "A", "SteerRight": "D", "Handbrake": "Space",
                "IndicatorLeft": "Z", "IndicatorRight": "X", "Horn": "H", "Camera": "C", "Reset": "R"}
    next(c for c in help_label["components"] if c["type"] == "Label")["text"] = DRIVING_HELP.format(**defaults)
    help_label["components"].append({"type": "KeyHelpText", "Template": DRIVING_HELP})
    return canvas_obj


