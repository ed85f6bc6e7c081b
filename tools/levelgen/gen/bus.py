"""A bus from its source: body, wheels, door, cameras, passenger paths and its controller."""
from gen.shapes import obj, part


def body_extras(b):
    """What sets a bus's look apart beyond its box: the luggage rack, an upper deck's windows, and
    the bellows of an articulated bus (drawn on one long rigid body)."""
    W, H, L = b["width"], b["height"], b["length"]
    out = []
    if b.get("luggageRack"):
        out.append(part("Luggage", "Box", (0, 0.9, -1.0), (W + 0.03, 0.6, 5.0), "#9AA5AE"))
    if b.get("decks", 1) == 2:
        out.append(part("LowerWindows", "Box", (0, H / 2 - 0.35, -0.3), (W + 0.04, 0.9, L - 1.8), "#2B4C6F"))
    if "joint" in b:
        out.append(part("Bellows", "Box", (0, 0.45 + (H - 0.45) / 2, b["joint"]), (W + 0.06, H - 0.5, 0.9), "#2F2F2F"))
    return out


def bus_object(b):
    n, L, W, H = b["name"], b["length"], b["width"], b["height"]
    p = "/" + n
    axles = []
    for k, f in enumerate(b["axles"]):
        axles.append({"forward": f, "halfTrack": 1.05, "height": 0.85, "steer": k == 0,
                      "drive": k == 1, "handbrake": k >= 1})
    door_z = b["door"]
    wheels = []
    for k, f in enumerate(b["axles"]):
        for s in (-1, 1):
            wheels.append(part(f"Wheel{k}{'L' if s < 0 else 'R'}", "Cylinder", (s * 1.1, 0.5, f), (1.0, 0.38, 1.0),
                               "#1E1E1E", rot=(0, 0, 90)))
    controller = {"type": "VehicleController", "axles": axles, "mass": b["mass"], "engineRunning": False,
                  "wheelObjects": [f"{p}/{w['name']}" for w in wheels],
                  "leftIndicatorLamps": [f"{p}/LampL"], "rightIndicatorLamps": [f"{p}/LampR"],
                  "startKey": ""}  # E works the start-engine button instead
    controller.update(b["tuning"])
    door_open = [{"time": 0, "value": [0, 0, 0]}, {"time": 0.6, "value": [0, 0, -1.1]}]
    door_close = [{"time": 0, "value": [0, 0, -1.1]}, {"time": 0.6, "value": [0, 0, 0]}]
    children = [
        # 0-2: the stop, side and front cameras, which the stops, zones and hold-ups switch to.
        obj("StopCam", (7.5, 4.0, door_z + 6.0), (18, -128, 0), [{"type": "Camera", "fieldOfView": 55}], shown=False),
        obj("SideCam", (-14.0, 3.5, 0.0), (10, 90, 0), [{"type": "Camera", "fieldOfView": 55}], shown=False),
        obj("FrontCam", (0.0, 3.2, L / 2 + 12.0), (8, 180, 0), [{"type": "Camera", "fieldOfView": 55}], shown=False),
        obj("Door", (W / 2 + 0.02, 0, door_z), comps=[
            {"type": "AnimationController", "defaultState": "Closed",
             "states": [{"name": "Closed"},
                        {"name": "Open", "tracks": [{"target": "Leaf", "property": "position", "keys": door_open}]},
                        {"name": "Close", "tracks": [{"target": "Leaf", "property": "position", "keys": door_close}]}],
             "transitions": [{"from": "*", "to": "Open", "trigger": "DoorOpen"},
                             {"from": "*", "to": "Close", "trigger": "DoorClose"}]}],
            children=[part("Leaf", "Box", (0, 1.5, 0), (0.06, 2.4, 1.1), "#2B4C6F")]),
        obj("StopSensor", comps=[{"type": "BoxCollider", "isTrigger": True, "size": [W - 0.2, 1.5, L - 0.5],
                                  "center": [0, 1.4, 0]}]),
        obj("Hull", comps=[{"type": "BoxCollider", "size": [W, H - 0.5, L], "center": [0, 0.5 + (H - 0.5) / 2, 0]}]),
        part("Body", "Box", (0, 0.45 + (H - 0.45) / 2, 0), (W, H - 0.45, L), b["body"]),
        part("Windows", "Box", (0, H - 1.0, -0.3), (W + 0.04, 1.0, L - 1.8), "#2B4C6F"),
        part("Windscreen", "Box", (0, H - 1.2, L / 2 + 0.01), (W - 0.3, 1.5, 0.05), "#35628F"),
        part("Stripe", "Box", (0, 1.1, 0), (W + 0.05, 0.35, L + 0.02), b["stripe"]),
        part("LampL", "Box", (-W / 2 + 0.2, 0.9, L / 2 + 0.02), (0.3, 0.2, 0.05), "#FF9A1F", emissive=True),
        part("LampR", "Box", (W / 2 - 0.2, 0.9, L / 2 + 0.02), (0.3, 0.2, 0.05), "#FF9A1F", emissive=True),
        part("Headlights", "Box", (0, 0.8, L / 2 + 0.02), (W - 0.8, 0.18, 0.04), "#FFF6D5", emissive=True),
        obj("CharacterPoint", (0.9, 0, door_z)),
        obj("BoardPath", comps=[{"type": "WaypointPath"}], children=[obj("W0", (W / 2 + 0.5, 0, door_z))]),
    ] + wheels
    children += body_extras(b)
    for i in range(4):
        children.append(obj(f"Out{i}", comps=[{"type": "WaypointPath"}], children=[
            obj("W0", (W / 2 + 1.0, 0, door_z)),
            obj("W1", (W / 2 + 4.0 + 0.6 * i, 0, door_z - 1.5 - 1.4 * i))]))
    # The headlights' beam, from the front a little above the lamps and tipped down onto the road.
    children.append(obj("HeadlightBeam", (0, 1.1, L / 2 + 0.2), (6, 0, 0), [
        {"type": "SpotLight", "color": "#FFF1D6", "intensity": 1.4, "range": 40, "angle": 60, "onBelowSun": 0.6}]))
    view = b.get("cameraView", {})
    comps = [
        {"type": "RigidBody", "mass": b["mass"]},
        controller,
        {"type": "AudioSource", "clip": "audio:engine-idle", "loop": True},
        {"type": "Player", "BusDoorSound": "audio:door", "checkpointSound": "audio:checkpoint", "BusDoor": f"{p}/Door",
         "paths": [f"{p}/BoardPath"], "OuterPath": [f"{p}/Out{i}" for i in range(4)],
         "characterPoint": f"{p}/CharacterPoint"},
        # The first camera view, behind and above the bus.
        {"type": "BusCameraView", "thirdPersonDistance": view.get("distance", 16), "thirdPersonHeight": view.get("height", 4)},
    ]
    return obj(n, (0, 0.3, 0), comps=comps, children=children, shown=False, tag="Player")


