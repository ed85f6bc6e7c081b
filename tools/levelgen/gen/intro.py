"""A mode's first-time intro: a camera flying over a level's route while captions are typed, a skip
button offered only while it plays, and its end bound to the mode's end operation.

    intro_object("OffroadIntro", route_points, "IntroCutScene.SkipOrEndCutScene_", OFFROAD_CAPTIONS)

The object is kept under a hidden root; LevelManager copies it (StartCinematics_Template_) when the intro is
due. Paths inside are written from the scene roots and point into the copy once it is made."""
import math

from gen.shapes import fill, obj, r3, rect

OFFROAD_CAPTIONS = [
    "Welcome to the hills, driver!",
    "Passengers wait at the yellow stop along the road.",
    "Bring them to the blue stop before the clock runs out.",
    "Mind the bog and the river. Tap START ENGINE to go!",
]
CITY_CAPTIONS = [
    "Welcome to town, driver!",
    "Keep to your lane and stop for the traffic ahead.",
    "Pick your passengers up and bring them to their stop on time.",
    "Tap START ENGINE when the street is clear!",
]

ALTITUDE = 42.0   # metres above the route
BEHIND = 46.0     # the camera trails the point it looks at by this much of the route
SIDE = 14.0       # and sits this far to the route's right
KEYS = 12


def _along(points):
    s = [0.0]
    for a, b in zip(points, points[1:]):
        s.append(s[-1] + math.dist((a[0], a[2]), (b[0], b[2])))
    return s


def _at(points, s_list, d):
    d = max(0.0, min(d, s_list[-1]))
    for i in range(1, len(s_list)):
        if s_list[i] >= d:
            a, b = points[i - 1], points[i]
            t = (d - s_list[i - 1]) / max(1e-6, s_list[i] - s_list[i - 1])
            return tuple(a[k] + (b[k] - a[k]) * t for k in range(3))
    return tuple(points[-1])


def _euler_looking(frm, to):
    """Euler degrees (pitch down positive, yaw from +z towards +x) that point +z from `frm` at `to`."""
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return pitch, yaw


def flyover_keys(points, length):
    """Position and rotation keys of a camera that flies the route from start to end in `length` s."""
    s_list = _along(points)
    total = s_list[-1]
    pos, rot = [], []
    last_yaw = None
    for k in range(KEYS):
        f = k / (KEYS - 1)
        look_d = BEHIND + (total - BEHIND) * f
        look = _at(points, s_list, look_d)
        back = _at(points, s_list, look_d - BEHIND)
        ahead = _at(points, s_list, look_d + 1.0)
        hx, hz = ahead[0] - back[0], ahead[2] - back[2]
        hl = math.hypot(hx, hz) or 1.0
        rx, rz = hz / hl, -hx / hl  # the route's right
        cam = (back[0] + rx * SIDE, back[1] + ALTITUDE, back[2] + rz * SIDE)
        pitch, yaw = _euler_looking(cam, look)
        if last_yaw is not None:  # keys turn the short way round, so the curve through them does too
            while yaw - last_yaw > 180:
                yaw -= 360
            while yaw - last_yaw < -180:
                yaw += 360
        last_yaw = yaw
        t = round(length * f, 3)
        pos.append({"time": t, "value": r3(cam)})
        rot.append({"time": t, "value": r3((pitch, yaw, 0))})
    return pos, rot


def route_points(level_root):
    """The world points of a level's autopilot route (its "Route" child's waypoints)."""
    route = next(c for c in level_root["children"] if c["name"] == "Route")
    return [w["position"] for w in route["children"]]


def intro_object(name, routes, end_call, captions, length=16.0, loading="/Canvas/LoadingPanel", holder="/CutScenes",
                 covers=("/Canvas/Hud",)):
    """`routes`: one route per level of the mode, each as [x, y, z] world points (a level's
    autopilot route will do); the intro flies over the one of the level it opens. `end_call`:
    "IntroCutScene.SkipOrEndCutScene_" off-road, "IntroCutScene.SkipOrEndCutScene_City_" in town;
    `captions`: typed one after the other over the flight; `covers`: driving read-outs kept out of
    the picture while it plays. The object goes under the hidden root `holder`, so that its copy is
    the only "/NAME" of the scene."""
    root = f"{holder}/{name}"
    show = f"{root}/Show"
    cam_path = f"{show}/IntroCam"
    gap = length / len(captions)
    cues = [{"time": round(0.4 + i * gap, 3), "calls": [
        {"target": f"{show}/Canvas/CaptionBar/Caption", "call": "AutoWriteText.StartTyping", "arg": text}]}
        for i, text in enumerate(captions)]
    flights = []
    for i, points in enumerate(routes):
        pos, rot = flyover_keys(points, length)
        flights.append(obj(f"Flight{i}", shown=False, comps=[{
            "type": "Timeline", "length": length, "playOnShown": True,
            "tracks": [{"object": cam_path, "property": "position", "smooth": True, "keys": pos},
                       {"object": cam_path, "property": "rotation", "keys": rot}],
            # At its end the intro's own camera and captions go, whether it ran out or was skipped.
            "toggles": [{"time": 0, "object": c, "shown": False} for c in covers] +
                       [{"time": length, "object": cam_path, "shown": False},
                        {"time": length, "object": f"{show}/Canvas/CaptionBar", "shown": False}] +
                       [{"time": length, "object": c, "shown": True} for c in covers],
            "cues": cues,
            "skipControl": f"{show}/Canvas/Skip",
            "onEnd": [{"target": root, "call": end_call}]}]))
    flight_paths = [f"{show}/Flight{i}" for i in range(len(routes))]
    bar = lambda nm, y: obj(nm, comps=[rect([0, y], [1, y], [0.5, y], [0, 0], [0, 64]),
                                       {"type": "Panel", "color": "#000000", "raycastTarget": False}])
    canvas = obj("Canvas", comps=[{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 5}], children=[
        bar("BarTop", 1), bar("BarBottom", 0),
        obj("CaptionBar", comps=[rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 84], [900, 64]),
                                 {"type": "Panel", "color": "#101820B0", "raycastTarget": False}], children=[
            obj("Caption", comps=[fill(), {"type": "Label", "text": "", "fontSize": 30, "color": "#FFFFFF",
                                           "alignment": "MiddleCenter", "raycastTarget": False},
                                  {"type": "AutoWriteText", "uiText": f"{show}/Canvas/CaptionBar/Caption",
                                   "typeSpeed": 0.04}])]),
        # Skip runs on every flight; only the one that plays takes it.
        obj("Skip", shown=False, comps=[rect([1, 1], [1, 1], [1, 1], [-24, -80], [150, 56]),
                                        {"type": "Image", "color": "#F4F4F4D0"},
                                        {"type": "Button", "onClick": [{"target": p, "call": "Timeline.Skip"}
                                                                       for p in flight_paths]},
                                        {"type": "KeyShortcut", "key": "Escape"}], children=[
            obj("Label", comps=[fill(), {"type": "Label", "text": "SKIP  \u25b6\u25b6", "fontSize": 24,
                                         "color": "#1E2A38", "raycastTarget": False}])]),
    ])
    first_pos, first_rot = flyover_keys(routes[0], length)
    cam = obj("IntroCam", first_pos[0]["value"], first_rot[0]["value"],
              comps=[{"type": "Camera", "fieldOfView": 55, "farClip": 900, "depth": 10}])
    return obj(name, comps=[
        {"type": "IntroCutScene", "CutSceneObject_": root, "CutSceneObject_Child_": show, "Loading_pnl_": loading}],
        children=[obj("Show", comps=[{"type": "ShowForLevel", "Variants": flight_paths}],
                      children=[cam, canvas] + flights)])
