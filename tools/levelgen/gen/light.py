"""A level's own light: dusk, a low warm sun under a darkening sky. It sits in the level's root,
so it shows with the level, and outranks the scene's daylight (priority 1) while it does; the
buses' headlights come on by themselves in its low light."""
from gen.shapes import obj


def dusk():
    return obj("Dusk", comps=[
        {"type": "SunLight", "direction": [0.85, -0.22, 0.35], "color": "#FFA25E", "intensity": 0.45,
         "ambientColor": "#5A6A9A", "ambientIntensity": 0.75, "castShadows": True, "priority": 1},
        {"type": "Sky", "topColor": "#1E2B5A", "horizonColor": "#F2955A", "groundColor": "#2C2830", "sunSize": 0.06,
         "priority": 1},
        {"type": "Fog", "color": "#B48276", "start": 120, "end": 560, "priority": 1}])
