"""A bus from its source: body, wheels, door, cameras, passenger paths and its controller."""
import re

from gen.shapes import mesh, obj, part


def model_path(b):
    """The bus's model under content/ (tools/models makes it from the same source)."""
    return "models/buses/" + re.sub(r"(?<!^)(?=[A-Z])", "-", b["name"]).lower() + ".glb"


def anchors(b):
    """Where the bus's drawn parts sit in the bus's own space: the model tool builds each part
    about the same point."""
    W, H, L = b["width"], b["height"], b["length"]
    return {
        "Body": (0, 0.45 + (H - 0.45) / 2, 0), "Windows": (0, H - 1.0, -0.3), "LowerWindows": (0, H / 2 - 0.35, -0.3),
        "Windscreen": (0, H - 1.2, L / 2 + 0.01), "Stripe": (0, 1.1, 0), "Luggage": (0, 0.9, -1.0),
        "Sign": (0, H - 0.3, L / 2 + 0.03), "Headlights": (0, 0.8, L / 2 + 0.02),
        "LampL": (-W / 2 + 0.2, 0.9, L / 2 + 0.02), "LampR": (W / 2 - 0.2, 0.9, L / 2 + 0.02),
        "BrakeLights": (0, 0.9, -L / 2 - 0.02), "Leaf": (W / 2 + 0.02, 1.5, b["door"]),
    }


# The colour of each part's fallback box, drawn if the model cannot load.
GLASS, TYRE = "#2B4C6F", "#1E1E1E"


def model_part(b, name, fallback_size, color, node=None, at=None, fallback=None, **extra):
    """A part drawn from the bus's model: its node `node` (the part's name unless given), in the
    model's own colours unless `color` is the lamp's; if the model cannot load, a box of
    fallback_size in `fallback` (or `color`)."""
    m = mesh("Asset", fallback_size, color or fallback, mesh=f"mesh:{model_path(b)}#{node or name}", **extra)
    if not color:
        m["material"]["useVertexColors"] = True
    return obj(name, at if at is not None else anchors(b)[name], None, [m])


def wheel_parts(b):
    """The wheels, axle along X as the vehicle turns and steers them; the rim on the outside."""
    out = []
    for k, f in enumerate(b["axles"]):
        for s in (-1, 1):
            side = "L" if s < 0 else "R"
            out.append(model_part(b, f"Wheel{k}{side}", (0.38, 1.0, 1.0), None, node="Wheel" + side, at=(s * 1.1, 0.5, f),
                                  fallback=TYRE))
    return out


def body_parts(b):
    """What the garage and the road both show of a bus: body, glass, livery, sign and headlights."""
    W, H, L = b["width"], b["height"], b["length"]
    return [
        model_part(b, "Body", (W, H - 0.45, L), None, fallback=b["body"]),
        model_part(b, "Windows", (W + 0.04, 1.0, L - 1.8), None, fallback=GLASS),
        model_part(b, "Windscreen", (W - 0.3, 1.5, 0.05), None, fallback=GLASS),
        model_part(b, "Stripe", (W + 0.05, 0.35, L + 0.02), None, fallback=b["stripe"]),
        model_part(b, "Headlights", (W - 0.8, 0.18, 0.04), "#FFF6D5", emissive=True),
    ]


def sign_part(b):
    """The destination sign over the windscreen: lit, its route number in amber."""
    return model_part(b, "Sign", (b["width"] - 0.7, 0.34, 0.03), None, fallback="#0C0C0C", emissive=True)


def body_extras(b):
    """What sets a bus's look apart beyond its box: the luggage rack, an upper deck's windows, and
    the bellows of an articulated bus (drawn on one long rigid body)."""
    W, H, L = b["width"], b["height"], b["length"]
    out = []
    if b.get("luggageRack"):
        out.append(model_part(b, "Luggage", (W + 0.03, 0.6, 5.0), None, fallback="#9AA5AE"))
    if b.get("decks", 1) == 2:
        out.append(model_part(b, "LowerWindows", (W + 0.04, 0.9, L - 1.8), None, fallback=GLASS))
    if "joint" in b:
        out.append(part("Bellows", "Box", (0, 0.45 + (H - 0.45) / 2, b["joint"]), (W + 0.06, H - 0.5, 0.9), "#2F2F2F"))
    return out


def engine_sound():
    """The engine's loop, its pitch and loudness following the revs and the throttle, and the
    indicator's and the brakes' sounds (EngineSound)."""
    return obj("EngineSound", comps=[
        {"type": "AudioSource", "clip": "audio:engine-idle", "loop": True},
        {"type": "EngineSound", "indicatorOn": "audio:indicator-tick", "indicatorOff": "audio:indicator-tock",
         "brakeRelease": "audio:brake-release"}])


def bus_object(b):
    n, L, W, H = b["name"], b["length"], b["width"], b["height"]
    p = "/" + n
    axles = []
    for k, f in enumerate(b["axles"]):
        axles.append({"forward": f, "halfTrack": 1.05, "height": 0.85, "steer": k == 0,
                      "drive": k == 1, "handbrake": k >= 1})
    door_z = b["door"]
    wheels = wheel_parts(b)
    controller = {"type": "VehicleController", "axles": axles, "mass": b["mass"], "engineRunning": False,
                  "wheelObjects": [f"{p}/{w['name']}" for w in wheels],
                  "leftIndicatorLamps": [f"{p}/LampL"], "rightIndicatorLamps": [f"{p}/LampR"],
                  "brakeLamps": [f"{p}/BrakeLights"],
                  "startKey": ""}  # E works the start-engine button instead
    controller.update(b["tuning"])
    # The leaf slides back along the side at its own height.
    door_open = [{"time": 0, "value": [0, 1.5, 0]}, {"time": 0.6, "value": [0, 1.5, -1.1]}]
    door_close = [{"time": 0, "value": [0, 1.5, -1.1]}, {"time": 0.6, "value": [0, 1.5, 0]}]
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
            children=[model_part(b, "Leaf", (0.06, 2.4, 1.1), None, at=(0, 1.5, 0), fallback=GLASS)]),
        obj("StopSensor", comps=[{"type": "BoxCollider", "isTrigger": True, "size": [W - 0.2, 1.5, L - 0.5],
                                  "center": [0, 1.4, 0]}]),
        obj("Hull", comps=[{"type": "BoxCollider", "size": [W, H - 0.5, L], "center": [0, 0.5 + (H - 0.5) / 2, 0]}]),
    ] + body_parts(b)[:4] + [
        model_part(b, "LampL", (0.3, 0.2, 0.05), "#FF9A1F", emissive=True),
        model_part(b, "LampR", (0.3, 0.2, 0.05), "#FF9A1F", emissive=True),
    ] + body_parts(b)[4:] + [
        obj("CharacterPoint", (0.9, 0, door_z)),
        obj("BoardPath", comps=[{"type": "WaypointPath"}], children=[obj("W0", (W / 2 + 0.5, 0, door_z))]),
    ] + wheels
    children += body_extras(b)
    # Lit while the brake is held (the vehicle shows and hides it).
    children += [sign_part(b), model_part(b, "BrakeLights", (W - 0.6, 0.22, 0.04), "#FF2A1F", emissive=True)]
    for i in range(4):
        children.append(obj(f"Out{i}", comps=[{"type": "WaypointPath"}], children=[
            obj("W0", (W / 2 + 1.0, 0, door_z)),
            obj("W1", (W / 2 + 4.0 + 0.6 * i, 0, door_z - 1.5 - 1.4 * i))]))
    children.append(engine_sound())
    # The headlights' beam, from the front a little above the lamps and tipped down onto the road.
    children.append(obj("HeadlightBeam", (0, 1.1, L / 2 + 0.2), (6, 0, 0), [
        {"type": "SpotLight", "color": "#FFF1D6", "intensity": 1.4, "range": 40, "angle": 60, "onBelowSun": 0.6}]))
    view = b.get("cameraView", {})
    comps = [
        {"type": "RigidBody", "mass": b["mass"]},
        controller,
        {"type": "AudioSource"},  # the door, the stops, the indicator and the brakes, played once each
        {"type": "Player", "BusDoorSound": "audio:door", "checkpointSound": "audio:checkpoint", "BusDoor": f"{p}/Door",
         "paths": [f"{p}/BoardPath"], "OuterPath": [f"{p}/Out{i}" for i in range(4)],
         "characterPoint": f"{p}/CharacterPoint"},
        # The first camera view, behind and above the bus.
        {"type": "BusCameraView", "thirdPersonDistance": view.get("distance", 16), "thirdPersonHeight": view.get("height", 4)},
    ]
    return obj(n, (0, 0.3, 0), comps=comps, children=children, shown=False, tag="Player")


