"""Life around a level that the driving does not need: drifting clouds (Movement), a herd that
starts grazing on cue (Move), a shower of rain that leaves the ground green behind it
(TerrianTextureChange), all cued by the level's own timeline ("Ambience"), which starts when the
level is shown."""
import math
import random

from gen.shapes import obj, part, r3

WIND = (2.2, 0.0, 0.9)  # metres per second
AMBIENCE_LENGTH = 900.0  # longer than any level lasts
RAIN = "/CameraRig/Rain"


def clouds(rnd, cx, cz, spread, count=7):
    """Puffs high over the level, starting upwind so they pass over it while it is played."""
    out = []
    for k in range(count):
        x = cx + rnd.uniform(-spread, spread) - WIND[0] * 90
        z = cz + rnd.uniform(-spread, spread) - WIND[2] * 90
        y = rnd.uniform(85, 120)
        s = rnd.uniform(0.8, 1.5)
        puffs = [part("Puff", "Sphere", (dx * s, dy * s, dz * s), (w * s, h * s, d * s), "#FFFFFF", castShadows=False)
                 for dx, dy, dz, w, h, d in ((0, 0, 0, 28, 9, 18), (14, 2, 3, 20, 8, 14), (-13, 1, -2, 18, 7, 13))]
        out.append(obj("Cloud", (x, y, z), (0, rnd.uniform(0, 360), 0), comps=[{"type": "Movement", "movementVector": r3(WIND)}],
                       children=puffs))
    return obj("Clouds", children=out)


def cow_body(color="#F5F5F0", patch="#222222"):
    """A cow facing +z: the herds' and the crossing's."""
    return [part("Torso", "Box", (0, 1.1, 0), (0.9, 0.9, 2.0), color),
            part("Patch", "Box", (0.46, 1.2, 0.2), (0.02, 0.5, 0.7), patch),
            part("Head", "Box", (0, 1.4, 1.2), (0.5, 0.5, 0.6), color),
            part("Leg", "Box", (-0.3, 0.35, 0.7), (0.18, 0.7, 0.18), "#E8E2D8"),
            part("Leg", "Box", (0.3, 0.35, 0.7), (0.18, 0.7, 0.18), "#E8E2D8"),
            part("Leg", "Box", (-0.3, 0.35, -0.7), (0.18, 0.7, 0.18), "#E8E2D8"),
            part("Leg", "Box", (0.3, 0.35, -0.7), (0.18, 0.7, 0.18), "#E8E2D8")]


def herd(level_path, x, z, heading, ground, count, rnd):
    """Cows standing in a field until Move.MoveAnimal lets their grazing walk loop play: a few
    metres on, a turn, back again, a turn."""
    name = "Herd"
    cows, paths = [], []
    for k in range(count):
        ox, oz = rnd.uniform(-12, 12), rnd.uniform(-10, 10)
        px, pz = x + ox, z + oz
        py = ground.at(px, pz)
        face = heading + rnd.uniform(-40, 40)
        walk = rnd.uniform(4.0, 7.0)
        fx, fz = math.sin(math.radians(face)) * walk, math.cos(math.radians(face)) * walk
        far = (px + fx, ground.at(px + fx, pz + fz), pz + fz)
        here = (px, py, pz)
        t = walk / 0.8  # a slow amble
        keys_pos = [{"time": 0, "value": r3(here)}, {"time": round(t, 3), "value": r3(far)},
                    {"time": round(t + 1.5, 3), "value": r3(far)}, {"time": round(2 * t + 1.5, 3), "value": r3(here)},
                    {"time": round(2 * t + 3, 3), "value": r3(here)}]
        keys_rot = [{"time": 0, "value": [0, round(face, 3), 0]}, {"time": round(t, 3), "value": [0, round(face, 3), 0]},
                    {"time": round(t + 1.5, 3), "value": [0, round(face + 180, 3), 0]},
                    {"time": round(2 * t + 1.5, 3), "value": [0, round(face + 180, 3), 0]},
                    {"time": round(2 * t + 3, 3), "value": [0, round(face + 360, 3), 0]}]
        cname = f"Cow{k}"
        cows.append(obj(cname, here, (0, face, 0), comps=[{
            "type": "AnimationController", "enabled": False, "defaultState": "Graze",
            "states": [{"name": "Graze", "loop": True, "tracks": [
                {"target": "", "property": "position", "keys": keys_pos},
                {"target": "", "property": "rotation", "keys": keys_rot}]}]}],
            children=cow_body("#6B4A2E" if k % 3 == 1 else "#F5F5F0", "#F5F5F0" if k % 3 == 1 else "#222222")))
        paths.append(f"{level_path}/{name}/{cname}")
    return obj(name, comps=[{"type": "Move", "Animals": paths}], children=cows)


def ambience(level_path, herd_cue=None, rain=None, terrain=None):
    """The level's timeline of ambient events. `herd_cue`: seconds after the start when the herd
    moves; `rain`: {"at", "lasts"}: a shower, after which the ground turns from its first layer to
    its second (`terrain`: the TerrianTextureChange's object)."""
    cues, toggles = [], []
    if herd_cue is not None:
        cues.append({"time": herd_cue, "calls": [{"target": f"{level_path}/Herd", "call": "Move.MoveAnimal"}]})
    if rain:
        at, lasts = rain["at"], rain.get("lasts", 12)
        toggles += [{"time": at, "object": RAIN, "shown": True},
                    {"time": at, "object": f"{level_path}/StormClouds", "shown": True},
                    {"time": at + lasts, "object": RAIN, "shown": False},
                    {"time": at + lasts + 20, "object": f"{level_path}/StormClouds", "shown": False}]
        cues.append({"time": round(at + lasts * 0.75, 3), "calls": [
            {"target": terrain, "call": "TerrianTextureChange.FirstTexture"}]})
    return obj("Ambience", comps=[{"type": "Timeline", "length": AMBIENCE_LENGTH, "playOnShown": True,
                                   "toggles": toggles, "cues": cues}])


def storm_clouds(rnd, cx, cz):
    puffs = [part("Puff", "Sphere", (cx + rnd.uniform(-260, 260), rnd.uniform(120, 140), cz + rnd.uniform(-260, 260)),
                  (rnd.uniform(70, 110), rnd.uniform(10, 16), rnd.uniform(50, 80)), "#8A9099", castShadows=False)
             for _ in range(26)]
    return obj("StormClouds", shown=False, children=puffs)


def rain_object():
    """Streaks round the driving camera, falling in a loop (two layers 12 m apart, each falling
    12 m per loop), hidden until a level's shower shows them."""
    rnd = random.Random(5)
    streaks = []
    for layer in (0.0, 12.0):
        for _ in range(130):
            streaks.append(part("Drop", "Box", (rnd.uniform(-24, 24), layer + rnd.uniform(0, 12), rnd.uniform(7, 38)),
                                (0.06, 1.6, 0.06), "#DCE6F0", castShadows=False, emissive=True))
    fall = {"type": "AnimationController", "defaultState": "Fall", "states": [{"name": "Fall", "loop": True, "tracks": [
        {"target": "", "property": "position", "keys": [{"time": 0, "value": [0, -2, 0]}, {"time": 0.5, "value": [0, -14, 0]}]}]}]}
    return obj("Rain", shown=False, children=[obj("Streaks", comps=[fall], children=streaks)])
