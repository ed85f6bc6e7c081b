#!/usr/bin/env python3
"""Writes content/scenes/Game_PlayScene.json and Game_PlayCity.json from the level designer's
sources in content/levels:

    python3 tools/levelgen/levelgen.py [--check] [content-dir]

content/levels/levels.json lists the off-road levels, the parking levels, the city levels and the
buses in play order, each by the name of its source file (offroad/NAME.json, parking/NAME.json,
city/NAME.json, buses/NAME.json); content/README.md says what a source holds. A level is changed by editing its
source and running this again; --check writes nothing and fails if the committed scene is not
what the sources give.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gen.ambient import rain_object  # noqa: E402
from gen.bus import bus_object  # noqa: E402
from gen.city import (city_level, kerbside_stop_camera, stops_of, traffic_templates, walker_templates,  # noqa: E402
                      with_city_end)
from gen.citytown import town  # noqa: E402
from gen.interface import canvas, drawn_controls, with_keys  # noqa: E402
from gen.icons import channel_icons  # noqa: E402
from gen.intro import CITY_CAPTIONS, OFFROAD_CAPTIONS, intro_object, route_points  # noqa: E402
from gen.offroad import PASSENGER_TEMPLATES, offroad_level  # noqa: E402
from gen.parking import parking_level, plan_from_source  # noqa: E402
from gen.settings import music_player, with_level_settings  # noqa: E402
from gen.radio import radio_object, with_radio  # noqa: E402
from gen.shapes import obj, pretty, read_source, write  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENE = "scenes/Game_PlayScene.json"
HEADER = "The gameplay scene of the off-road and parking modes."
CITY_SCENE = "scenes/Game_PlayCity.json"
CITY_HEADER = "The gameplay scene of the city mode."
KINDS = {"offroad": "offroad", "parking": "parking", "city": "city", "buses": "buses"}
COMMON = {"about", "timeLimit", "startMessage"}
# What a source of each kind must set, and what else it may.
FIELDS = {
    "offroad": ({"road", "pick"}, COMMON | {"passengers", "hills", "cruise", "ground", "roadColor", "bridge",
                                            "buildings", "fences", "scatter", "zones", "herd", "rain", "dusk"}),
    "parking": ({"path", "bay", "bayWidth", "bayLength", "lot"},
                COMMON | {"row", "cars", "cones", "barriers", "laneWidth", "cruise", "reverse", "parkedBuses",
                          "rows", "walls", "dusk"}),
    "city": ({"route", "pick"}, COMMON | {"drop", "passengers", "cruise", "traffic", "walkers", "points", "parked",
                                          "opening"}),
    "buses": ({"name", "length", "width", "height", "body", "stripe", "axles", "mass", "door", "tuning"},
              {"about", "luggageRack", "decks", "joint", "cameraView"}),
}


def check_fields(kind, path, src):
    """A misspelt field would otherwise be dropped without a word, or fail deep in the generator."""
    if not isinstance(src, dict):
        raise SystemExit(f"levelgen: {path}: a source is one JSON object")
    required, optional = FIELDS[kind]
    missing = sorted(required - src.keys())
    unknown = sorted(src.keys() - required - optional)
    if missing:
        raise SystemExit(f"levelgen: {path}: missing {', '.join(missing)}")
    if unknown:
        raise SystemExit(f"levelgen: {path}: unknown field {', '.join(unknown)} "
                         f"(a {kind} source may set {', '.join(sorted(required | optional))})")


def load_sources(content):
    """Every source the list names, in its order; a listed file that is missing stops the run."""
    levels = os.path.join(content, "levels")
    index = read_source(os.path.join(levels, "levels.json"))
    sources = {}
    for kind, folder in KINDS.items():
        names = index.get(kind, [])
        if not isinstance(names, list) or not all(isinstance(n, str) for n in names):
            raise SystemExit(f"levelgen: levels.json: \"{kind}\" must be a list of source names")
        sources[kind] = []
        for name in names:
            path = os.path.join(levels, folder, name + ".json")
            if not os.path.isfile(path):
                raise SystemExit(f"levelgen: levels.json lists {kind} \"{name}\" but {path} is not there")
            src = read_source(path)
            check_fields(kind, path, src)
            if kind == "city":
                src = dict(src, source_path=path)
            sources[kind].append(src)
    return sources


def level_entry(index, start, src, passengers=None, pick_and_drop=False):
    """A level's entry in the level controller's list: where the bus starts, and the level's own
    time limit, start message and (off-road) the passengers who get off at the end. A source
    without a time limit or message leaves them to the game's defaults for the level's index.
    An off-road level is a pick-and-drop mission: its drop-off stop shows once boarding starts."""
    e = {"levelno": f"Level {index + 1}", "PlayerStartPoint": start, "isPickAndDropMission": pick_and_drop}
    for key in ("timeLimit", "startMessage"):
        if key in src:
            e[key] = src[key]
    if passengers:
        e["passengers"] = passengers
    return e


def scene(sources, city=False):
    """The off-road and parking scene, or with `city` the city's: the same controller, screen and
    buses round a different set of levels."""
    objects = [
        obj("Sun", comps=[{"type": "SunLight", "direction": [-0.6, -0.6, 0.5], "castShadows": True},
                          {"type": "Sky", "topColor": "#3C7BD6", "horizonColor": "#CFE3F2"},
                          {"type": "Fog", "color": "#CFE3F2", "start": 150, "end": 650}]),
    ]
    if city:
        sources = dict(sources, offroad=[], parking=[])
        # A closer haze in town: the far side of the grid is not drawn at all.
        next(c for c in objects[0]["components"] if c["type"] == "Fog").update({"start": 110, "end": 330})
    levels, starts = [], []
    for i, plan in enumerate(sources["offroad"]):
        root, start, _ = offroad_level(i, plan)
        levels.append(root)
        starts.append(start)
    parking, parking_starts = [], []
    for i, plan in enumerate(sources["parking"]):
        root, start = parking_level(i, plan_from_source(plan))
        parking.append(root)
        parking_starts.append(start)
    city_levels, city_starts = [], []
    for i, plan in enumerate(sources["city"] if city else []):
        root, start = city_level(i, plan, plan["source_path"])
        city_levels.append(root)
        city_starts.append(start)
    rig = obj("CameraRig", comps=[{"type": "DrivingCameraRig", "thirdPersonDistance": 16, "thirdPersonHeight": 4}],
              children=[obj("Pivot", children=[obj("Cam", (0, 1, 0), comps=[
                  {"type": "Camera", "fieldOfView": 60, "farClip": 900}, {"type": "CameraBrain", "blendTime": 0.45},
                  {"type": "CameraShake", "shakeDuration": 0.5, "shakeAmount": 0.15, "enabled": False}])]), rain_object()])
    passengers = []
    crowds = []
    for lvl in range(len(city_levels) if city else len(sources["offroad"])):
        names = []
        for k in range(4):
            nm = f"L{lvl}P{k}"
            passengers.append(obj(nm, template=PASSENGER_TEMPLATES[(k + lvl) % 4], comps=[
                {"type": "PathFollower", "speed": 1.3, "onWalkEnd": [
                    {"target": f"/PassengerTemplates/{nm}", "call": "charcterMovement.TurnOutAllPassengers_"}]},
                {"type": "charcterMovement"}]))
            names.append(f"/PassengerTemplates/{nm}")
        crowds.append(names)
    gp = {"type": "GamePlayScript_", "Click": "audio:click", "StartEngineSound": "audio:engine-start",
          "GPSound": "/GamePlay/GPSound", "HornSound": "/GamePlay/Horn",
          "GPSound_Clips_": ["audio:gp-1", "audio:gp-2"], "BusHorn": ["audio:horn-1", "audio:horn-2", "audio:horn-3"],
          "Vehicles": ["/" + b["name"] for b in sources["buses"]],
          "LevelOffroad": [level_entry(i, s, src, crowds[i], pick_and_drop=True) for i, (s, src) in enumerate(zip(starts, sources["offroad"]))],
          "ParkingLevel": [level_entry(i, s, src) for i, (s, src) in enumerate(zip(parking_starts, sources["parking"]))],
          "LevelCity": [level_entry(i, s, src, crowds[i], pick_and_drop=True)
                        for i, (s, src) in enumerate(zip(city_starts, sources["city"] if city else []))],
          "DriveCamera": "/CameraRig", "EngineStartBtn": "/Canvas/StartEngineBtn", "AllControlls": "/Canvas/AllControlls",
          "DemoPanel": "/Canvas/DemoPanel", "pauseDialog": "/Canvas/pauseDialog", "LoadingPanel": "/Canvas/LoadingPanel",
          "AdvertisementPanel": "/Canvas/AdvertisementPanel", "timeRemaning": "/Canvas/TopBar/Time",
          "LevelNoTxt": "/Canvas/TopBar/LevelNo", "ResetBtn_pnl_": "/Canvas/ResetBtn_pnl_",
          "FakeLoading_": "/Canvas/FakeLoading_", "EndCityMode_": "/Canvas/EndCityMode_",
          "ButtonsSound": "/GamePlay", "MusicSound": "/GamePlay/Music"}
    screen = with_radio(drawn_controls(with_keys(canvas())))
    if city:
        screen = with_city_end(screen)
    gp.update(with_level_settings(screen))
    objects += [
        obj("GamePlay", comps=[{"type": "AudioSource"}, gp, {"type": "VehicleControls"}],
            children=[obj("GPSound", comps=[{"type": "AudioSource"}]), obj("Horn", comps=[{"type": "AudioSource"}]),
                      music_player()]),
        # The first off-road (or city) level an installation plays opens with a fly-over of that level.
        obj("LevelManager", comps=[{"type": "LevelManager", "StartEngineBtn_": "/Canvas/StartEngineBtn",
                                    "StartCinematics_Template_": "/CutScenes/CityIntro" if city else "/CutScenes/OffroadIntro"}]),
        obj("CutScenes", shown=False, children=[
            intro_object("CityIntro", [route_points(lv) for lv in city_levels], "IntroCutScene.SkipOrEndCutScene_City_",
                         CITY_CAPTIONS) if city else
            intro_object("OffroadIntro", [route_points(lv) for lv in levels], "IntroCutScene.SkipOrEndCutScene_", OFFROAD_CAPTIONS)]),
        rig,
        free_look(),
        screen,
        radio_object(),
        ambience(city),
        obj("PassengerTemplates", shown=False, children=passengers),
    ]
    objects += [bus_object(b) for b in sources["buses"]]
    objects += levels + parking
    if city:
        objects += list(town(stops_of(city_levels))) + [traffic_templates(), walker_templates()] + city_levels
        for b in objects:
            if b.get("tag") == "Player":
                kerbside_stop_camera(b)
    return {"objects": objects}




def ambience(city):
    """The world heard under everything else, quietly and round the whole level: traffic in town,
    birds and the wind in the country (off-road and parking)."""
    clip = "audio:ambience-town" if city else "audio:ambience-country"
    return obj("Ambience", comps=[{"type": "AudioSource", "clip": clip, "loop": True, "playOnShown": True}])


def free_look():
    """Hold the right mouse button, or two fingers, to look round the bus; let go and the driving
    camera has the view back (the brain on its camera blends both ways)."""
    return obj("FreeLook", children=[
        obj("Target", comps=[{"type": "VehicleAnchor", "height": 1.5}]),
        obj("Rig", comps=[
            {"type": "CameraController", "target": "/FreeLook/Target", "virtualCamera": "/FreeLook/Rig",
             "parentHandler_": "/CameraRig", "rotationSpeed": 240, "minY": -5, "maxY": 60, "minDistance": 6,
             "maxDistance": 24, "dragButton": "Mouse1", "twoFingerDrag": True, "holdToLook": True},
            {"type": "VirtualCamera", "priority": 10, "enabled": False}]),
    ])


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    content = args[0] if args else os.path.join(ROOT, "content")
    sources = load_sources(content)
    outputs = [(SCENE, scene(sources), HEADER), (CITY_SCENE, scene(sources, city=True), CITY_HEADER)]
    if not check:
        for path, data, header in outputs:
            write(content, path, data, header)
        return 0
    stale = 0
    for path, data, _ in outputs:
        full = os.path.join(content, path)
        committed = None
        if os.path.isfile(full):
            with open(full, encoding="utf-8") as f:
                committed = "".join(line for line in f if not line.startswith("//"))
        if committed != pretty(data) + "\n":
            print(f"levelgen: {full} is not what content/levels gives; run python3 tools/levelgen/levelgen.py")
            stale = 1
    return stale


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
