"""An off-road level from its source: the road, its stops and passengers, scenery, zones, the
autopilot route and the fenced edge."""
import math
import random

from gen.ambient import ambience, clouds, cow_body, herd, storm_clouds
from gen.light import dusk
from gen.shapes import obj, part, r3, solid_box, trigger, with_reason
from gen.terrain import Ground, Road, ahead, boundary, road_strip, side

PASSENGER_TEMPLATES = ["people/passenger-a", "people/passenger-b", "people/passenger-c", "people/passenger-d"]


def stop_object(name, level_path, road, ground, dist, drop, passengers, drop_path=None):
    """A stop on the road at `dist`: the trigger a little ahead of the bay, so the bus is caught
    as its nose reaches the bay's end; child 0 the bay pose, child 1 the tall marker."""
    bx, bz, heading = road.at(dist)
    tx, tz, _ = road.at(dist + 5.0)
    gy = ground.at(tx, tz)
    by = ground.at(bx, bz)
    local_bay = (0, by - gy + 0.3, -5.0)
    colour = "#2D6CDF" if drop else "#FFC61A"
    sx, sz = side(heading, 4.4)
    # Told apart without colour too: the pick-up a square sign with an arrow up (getting on), the
    # drop-off a round one with an arrow down (getting off), both seen from the road.
    marker = obj("Marker", (sx * 0 + 5.2, 0, 2.0), children=(
        [part("Pillar", "Cylinder", (0, 2.2, 0), (0.5, 4.4, 0.5), colour),
         part("Disc", "Cylinder", (0, 4.8, 0), (1.6, 0.25, 1.6), colour, rot=(90, 0, 0))]
        + stop_arrow(4.8, 0.14, False, "#FFFFFF") if drop else
        [part("Pillar", "Box", (0, 2.2, 0), (0.5, 4.4, 0.5), colour),
         part("Sign", "Box", (0, 4.7, 0), (1.4, 1.4, 0.12), colour),
         part("Shelter", "Box", (1.6, 2.6, -4.0), (2.2, 0.15, 4.5), "#3B3B3B"),
         part("Bench", "Box", (1.9, 0.45, -4.0), (0.6, 0.1, 3.0), "#7A5230")]
        + stop_arrow(4.7, 0.08, True, "#1A1A1A")))
    outline = []
    for lx, lz, w, l in ((-1.7, -5, 0.15, 13), (1.7, -5, 0.15, 13), (0, 1.5, 3.55, 0.15), (0, -11.5, 3.55, 0.15)):
        outline.append(part("Line", "Box", (lx, local_bay[1] - 0.26, lz), (w, 0.03, l), "#FFFFFF" if not drop else "#9FD0FF",
                            castShadows=False))
    chars = [f"{level_path}/{name}Waiting{i}" for i in range(passengers)] if not drop else []
    comp = {"type": "charcterAssignation", "isPickPoint": not drop, "isDropPoint": drop, "Charcters": chars}
    if drop_path:
        comp["DropParkingPoint"] = drop_path
    stop = trigger(name, "Parking", (tx, gy, tz), (7.0, 4.0, 4.0), rot=(0, heading, 0), comps=[comp],
                   children=[obj("Bay", local_bay), marker] + outline)
    waiting = []
    for i in range(passengers if not drop else 0):
        back = 3.6 - 1.2 * i
        ax, az = ahead(heading, back)
        px, pz = bx + sx + ax, bz + sz + az
        waiting.append(obj(f"{name}Waiting{i}", (px, ground.at(px, pz), pz), (0, heading - 90, 0),
                           template=PASSENGER_TEMPLATES[i % 4], comps=[
            {"type": "PathFollower", "speed": 1.3},
            {"type": "charcterMovement"}]))
        waiting[-1]["components"][0]["onWalkEnd"] = [{"target": f"{level_path}/{name}Waiting{i}",
                                                      "call": "charcterMovement.SetParentObj"}]
    return stop, waiting


def stop_arrow(y, z, up, colour):
    """An arrow on both faces of a stop's sign, centred at height `y`: a shaft and a head of two
    bars, pointing up or down."""
    k = 1 if up else -1
    out = []
    for face in (z, -z):
        out += [part("ArrowShaft", "Box", (0, y - 0.1 * k, face), (0.16, 0.7, 0.05), colour, emissive=not up),
                part("ArrowHead", "Box", (-0.15, y + 0.17 * k, face), (0.16, 0.48, 0.05), colour, rot=(0, 0, -45 * k),
                     emissive=not up),
                part("ArrowHead", "Box", (0.15, y + 0.17 * k, face), (0.16, 0.48, 0.05), colour, rot=(0, 0, 45 * k),
                     emissive=not up)]
    return out


def scatter(rnd, road, ground, count, template, min_d, max_d, area, avoid=()):
    out = []
    tries = 0
    while len(out) < count and tries < count * 30:
        tries += 1
        x, z = rnd.uniform(-area, area), rnd.uniform(-area, area)
        d = road.distance(x, z)
        if d < min_d or d > max_d or any(math.hypot(x - ax, z - az) < ar for ax, az, ar in avoid):
            continue
        s = rnd.uniform(0.8, 1.3)
        lift = {"props/tree": 4.2, "props/pine": 4.4, "props/rock": 0.4}.get(template, 0.0) * s
        out.append(obj(template.split("/")[-1].capitalize(), (x, ground.at(x, z) - 0.1 + lift, z), (0, rnd.uniform(0, 360), 0),
                       template=template, scale=[round(s, 2)] * 3))
    return out


def offroad_level(index, plan):
    name = f"Offroad{index}"
    path = f"/{name}"
    road = Road(plan["road"])
    rnd = random.Random(100 + index)
    valleys = []
    if "bridge" in plan:
        bx, bz, bh = road.at(plan["bridge"])
        valleys.append((bx, bz, bh, 16.0, 4.5))
    ground = Ground(road, 800, 81, 7 + index, plan.get("hills", 14), valleys)
    rain = plan.get("rain")
    terrain = ground.objects(road, plan.get("ground", ("#6DB33F", "#9C7A4B", "#B5A58A")),
                             after_rain=rain.get("green", "#5DAE3A") if rain else None)
    # P and O swap the ground's first two layers too (a designer's look at the other season).
    terrain["components"].append({"type": "TerrianTextureChange", "terrain": f"{path}/Terrain"})
    children = [terrain] + ([dusk()] if plan.get("dusk") else [])
    children.append(road_strip("Road", road, ground, 8.0, plan.get("roadColor", "#8B6D47"), texture="dirt-road"))
    children.append(road_strip("Track", road, ground, 3.0, "#A68A62", lift=0.08, texture="dirt"))

    sx, sz, sh = road.at(0)
    start = obj("Start", (sx, ground.at(sx, sz) + 0.3, sz), (0, sh, 0))
    children.append(start)
    pick_d, drop_d = plan["pick"], road.length - 14.0
    # The drop-off stop stays hidden, its trigger asleep, until boarding starts at the pick-up: a
    # bus that reached it empty would open its door for nobody and stay held there for good.
    drop, _ = stop_object("DropStop", path, road, ground, drop_d, True, 0)
    pick, waiting = stop_object("PickStop", path, road, ground, pick_d, False, plan.get("passengers", 3),
                                drop_path=f"{path}/DropStop")
    drop["shown"] = False
    children += [pick, drop] + waiting

    # The autopilot's route: the road's centre line, start to beyond the drop-off stop.
    wps = []
    d = 0.0
    while d < road.length:
        x, z, _ = road.at(d)
        wps.append(obj(f"W{len(wps)}", (x, ground.at(x, z), z)))
        d += 8.0
    x, z, _ = road.at(road.length)
    wps.append(obj(f"W{len(wps)}", (x, ground.at(x, z), z)))
    children.append(obj("Route", comps=[{"type": "AutopilotRoute", "cruiseSpeed": plan.get("cruise", 48)}], children=wps))

    avoid = []
    for kind, dist, off, rot in plan.get("buildings", ()):
        x, z, h = road.at(dist)
        ox, oz = side(h, off)
        avoid.append((x + ox, z + oz, 14))
        children.append(obj(kind.split("/")[-1].capitalize(), (x + ox, ground.at(x + ox, z + oz) - 0.2, z + oz),
                            (0, h + rot, 0), template=kind))
    for dist0, dist1, off in plan.get("fences", ()):
        d = dist0
        while d < dist1:
            x, z, h = road.at(d)
            ox, oz = side(h, off)
            children.append(obj("Fence", (x + ox, ground.at(x + ox, z + oz) + 0.9, z + oz), (0, h + 90, 0), template="props/fence"))
            d += 10.2
    for kind, count, lo, hi in plan.get("scatter", (("props/tree", 70, 16, 300), ("props/rock", 25, 12, 300))):
        children += scatter(rnd, road, ground, count, kind, lo, hi, 380, avoid)

    for zone in plan.get("zones", ()):
        kind, dist = zone[0], zone[1]
        x, z, h = road.at(dist)
        if kind in ("SideView", "FrontView"):
            children.append(trigger(f"{kind}Zone", kind, (x, ground.at(x, z), z), (14, 5, 12), (0, h, 0)))
        elif kind == "fail":
            off, length = zone[2], zone[3]
            ox, oz = side(h, off)
            w = abs(off) * 0.6
            signs = [part("Warning", "Box", (s * w / 2, 2.0, k), (0.1, 1.0, 1.0), "#F2C230", rot=(0, 0, 0))
                     for s in (-1, 1) for k in (-length / 3, 0, length / 3)]
            posts = [part("Post", "Cylinder", (s * w / 2, 1.25, k), (0.15, 2.5, 0.15), "#5A3A1E")
                     for s in (-1, 1) for k in (-length / 3, 0, length / 3)]
            children.append(with_reason(trigger("FailZone", "fail", (x + ox, ground.at(x + ox, z + oz) - 1, z + oz),
                                    (w, 6, length), (0, h, 0), children=[
                part("Bog", "Plane", (0, 1.08, 0), (w, 1, length), "#4B5E34", castShadows=False)] + signs + posts), "Bog"))
        elif kind == "AnimalWalk":
            children += animal_crossing(path, road, ground, dist)
        elif kind == "CharWalk":
            children += people_crossing(path, road, ground, dist)
    if "bridge" in plan:
        children += bridge(road, ground, plan["bridge"])
    children += offroad_bounds(road, ground)

    xs, zs = [p[0] for p in road.pts], [p[1] for p in road.pts]
    mid_x, mid_z = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    children.append(clouds(rnd, mid_x, mid_z, 220))
    cue = None
    if "herd" in plan:
        dist, off, count, cue = plan["herd"]
        hx, hz, hh = road.at(dist)
        ox, oz = side(hh, off)
        children.append(herd(path, hx + ox, hz + oz, hh + 90, ground, count, rnd))
    if rain:
        children.append(storm_clouds(rnd, mid_x, mid_z))
    children.append(ambience(path, cue, rain, f"{path}/Terrain"))
    return obj(name, shown=False, children=children), f"{path}/Start", road


def offroad_bounds(road, ground, margin=70.0):
    """Fenced some way out from the road, well inside the terrain's edge."""
    xs, zs = [p[0] for p in road.pts], [p[1] for p in road.pts]
    edge = ground.size / 2 - 20.0
    lo = lambda v: max(-edge, min(v) - margin)
    hi = lambda v: min(edge, max(v) + margin)
    return boundary(lo(xs), lo(zs), hi(xs), hi(zs), ground.at)



def bridge(road, ground, dist):
    x, z, h = road.at(dist)
    y = ground.at(x, z)
    rot = (0, h, 0)
    parts = [part("Deck", "Box", (0, -0.15, 0), (9.5, 0.4, 30), "#7D6E5D"),
             part("Beam", "Box", (-4.9, -0.7, 0), (0.5, 1.0, 30), "#5F5448"),
             part("Beam", "Box", (4.9, -0.7, 0), (0.5, 1.0, 30), "#5F5448"),
             part("Rail", "Box", (-4.8, 0.9, 0), (0.2, 0.2, 30), "#C9C3B8"),
             part("Rail", "Box", (4.8, 0.9, 0), (0.2, 0.2, 30), "#C9C3B8")]
    for k in range(-14, 15, 4):
        parts.append(part("Post", "Box", (-4.8, 0.45, k), (0.25, 0.9, 0.25), "#C9C3B8"))
        parts.append(part("Post", "Box", (4.8, 0.45, k), (0.25, 0.9, 0.25), "#C9C3B8"))
    parts += [solid_box("RailLeft", (-5.0, 0.6, 0), (0.4, 1.2, 30)), solid_box("RailRight", (5.0, 0.6, 0), (0.4, 1.2, 30))]
    water = part("Water", "Plane", (0, -2.4, 0), (24, 1, 400), "#3F8FD2", rot=(0, 90, 0), castShadows=False)
    falls = [with_reason(trigger("FailZone", "fail", (side(h, s * 60)[0] + x, y - 5, side(h, s * 60)[1] + z),
                                 (100, 6, 22), rot), "River") for s in (-1, 1)]
    return [obj("Bridge", (x, y + 0.02, z), rot, children=parts + [water])] + falls


def crossing(road, ground, dist, zone, tag, beyond, reach):
    """A hold-up on the road at `dist`: the zone that stops the bus there, and the point `beyond`
    metres further on where something crosses, with the offset `reach` to its left (x, z, heading,
    ground height, offset x, offset z)."""
    hx, hz, hh = road.at(dist)
    x, z, h = road.at(dist + beyond)
    lx, lz = side(h, -reach)
    hold = trigger(zone, tag, (hx, ground.at(hx, hz), hz), (9, 4, 3), (0, hh, 0))
    return hold, (x, z, h, ground.at(x, z), lx, lz)


def animal_crossing(path, road, ground, dist):
    hold, (x, z, h, y, lx, lz) = crossing(road, ground, dist, "AnimalZone", "AnimalWalk", 12, 12)
    cow = obj("Cow", (x + lx, y, z + lz), (0, h, 0), comps=[
        {"type": "AnimationController", "enabled": True, "defaultState": "Idle",
         "states": [{"name": "Idle"},
                    {"name": "Walk", "tracks": [{"target": "", "property": "position",
                                                  "keys": [{"time": 0, "value": r3((x + lx, y, z + lz))},
                                                           {"time": 8, "value": r3((x - lx, y, z - lz))}]}]}],
         "transitions": [{"from": "Idle", "to": "Walk", "parameter": "e_walk", "equals": 1}]},
        {"type": "AudioSource", "clip": "audio:animal"},
        {"type": "AnimalMovement", "AnimalMove": f"{path}/Cow", "AnimalGrowl_AS_": f"{path}/Cow"}],
        children=[obj("Body", (0, 0, 0), (0, 90, 0), children=cow_body())])
    return [hold, cow]


def people_crossing(path, road, ground, dist):
    hold, (x, z, h, y, lx, lz) = crossing(road, ground, dist, "CrossingZone", "CharWalk", 11, 7)
    walker = obj("Walker", (x + lx, ground.at(x + lx, z + lz), z + lz), (0, h + 90, 0), template="people/passenger-d",
                 comps=[{"type": "PathFollower", "speed": 1.3, "path": f"{path}/CrossPath"}])
    cross = obj("CrossPath", comps=[{"type": "WaypointPath"}],
                children=[obj("W0", (x - lx, ground.at(x - lx, z - lz), z - lz))])
    stripes = [part("Zebra", "Box", (x + side(h, k)[0], y + 0.1, z + side(h, k)[1]), (0.6, 0.03, 3), "#FFFFFF",
                    rot=(0, h, 0), castShadows=False) for k in (-3, -1.8, -0.6, 0.6, 1.8, 3)]
    return [hold, walker, cross, obj("Crossing", comps=[{"type": "CharWalk", "Char": f"{path}/Walker"}])] + stripes


