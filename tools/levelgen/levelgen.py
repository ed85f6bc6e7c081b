#!/usr/bin/env python3
"""Writes content/scenes/Game_PlayScene.json and the prop templates it uses.

The levels are described here as road centre lines with stops at distances along them; the
terrain, road strips, verges, scenery and the autopilot route all follow from that, so a level
is changed by editing its description and running this again:

    python3 tools/levelgen/levelgen.py [content-dir]
"""
import json
import math
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTENT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "content")


def r3(v):
    return [round(float(x), 3) for x in v]


def rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "pivot": pivot,
            "anchoredPosition": pos, "sizeDelta": size}


def fill():
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def mesh(shape, size, color, **extra):
    m = {"type": "Mesh", "shape": shape, "size": r3(size), "material": {"color": color}}
    if extra.pop("emissive", False):
        m["material"]["emissive"] = True
    m.update(extra)
    return m


def obj(name, pos=None, rot=None, comps=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if pos is not None:
        o["position"] = r3(pos)
    if rot is not None:
        o["rotation"] = r3(rot)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def part(name, shape, pos, size, color, rot=None, **extra):
    return obj(name, pos, rot, [mesh(shape, size, color, **extra)])


def solid_box(name, pos, size, rot=None, center=(0, 0, 0)):
    return obj(name, pos, rot, [{"type": "BoxCollider", "size": r3(size), "center": r3(center)}])


def trigger(name, tag, pos, size, rot=None, comps=None, children=None):
    c = [{"type": "BoxCollider", "isTrigger": True, "size": r3(size), "center": [0, 2, 0]}]
    return obj(name, pos, rot, c + (comps or []), children, tag=tag)


def write(path, data, header):
    full = os.path.join(CONTENT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write("// " + header + "\n// Written by tools/levelgen/levelgen.py; edit the tool, not this file.\n")
        json.dump(data, f, separators=(",", ":"))
        f.write("\n")


# --- prop templates ------------------------------------------------------------------------------

def templates():
    t = {}
    # Each prop's root carries its main shape, so a level holds as few objects as it can.
    t["props/tree"] = obj("Tree", comps=[mesh("Sphere", (3.6, 3.6, 3.6), "#3E8E2E")], children=[
        part("Trunk", "Cylinder", (0, -2.7, 0), (0.5, 3, 0.5), "#6B4423")])
    t["props/pine"] = obj("Pine", comps=[mesh("Capsule", (3.0, 6.5, 3.0), "#2F6B2A")], children=[
        part("Trunk", "Cylinder", (0, -3.2, 0), (0.45, 2.4, 0.45), "#5A3A1E")])
    t["props/rock"] = obj("Rock", comps=[mesh("Sphere", (2.2, 1.4, 1.8), "#8C8A85")])
    t["props/fence"] = obj("Fence", comps=[mesh("Box", (10.2, 0.14, 0.08), "#9C6B3F")], children=[
        part("Post", "Box", (-5.0, -0.3, 0), (0.15, 1.2, 0.15), "#7A5230"),
        part("Post", "Box", (5.0, -0.3, 0), (0.15, 1.2, 0.15), "#7A5230")])
    t["props/barn"] = obj("Barn", components=[{"type": "BoxCollider", "size": [10, 7, 14], "center": [0, 3.5, 0]}],
                          children=[
        part("Walls", "Box", (0, 2.5, 0), (10, 5, 14), "#B23A2E"),
        part("RoofL", "Box", (-2.6, 6.0, 0), (5.8, 0.3, 14.6), "#5C5C5C", rot=(0, 0, 32)),
        part("RoofR", "Box", (2.6, 6.0, 0), (5.8, 0.3, 14.6), "#5C5C5C", rot=(0, 0, -32)),
        part("Door", "Box", (0, 1.8, 7.02), (4, 3.6, 0.1), "#F2EDE4")])
    t["props/silo"] = obj("Silo", components=[{"type": "BoxCollider", "size": [4, 12, 4], "center": [0, 6, 0]}],
                          children=[
        part("Tank", "Cylinder", (0, 5, 0), (4, 10, 4), "#C9CCD1"),
        part("Cap", "Sphere", (0, 10, 0), (4, 2.4, 4), "#A8ADB3")])
    t["props/house"] = obj("House", components=[{"type": "BoxCollider", "size": [8, 6, 7], "center": [0, 3, 0]}],
                           children=[
        part("Walls", "Box", (0, 2, 0), (8, 4, 7), "#F0E1C0"),
        part("Roof", "Box", (0, 4.6, 0), (8.6, 1.2, 7.6), "#8E3B2A"),
        part("Door", "Box", (0, 1.1, 3.52), (1.2, 2.2, 0.1), "#6B4423"),
        part("Window", "Box", (2.3, 2.3, 3.52), (1.4, 1.1, 0.1), "#9CC7E8")])
    t["props/haybale"] = obj("HayBale", children=[
        part("Bale", "Cylinder", (0, 0.7, 0), (1.4, 1.4, 1.4), "#E0C25A", rot=(0, 0, 90))])
    t["props/cone"] = obj("Cone", children=[
        part("Body", "Cylinder", (0, 0.4, 0), (0.45, 0.8, 0.45), "#F26B1D", segments=8),
        part("Band", "Cylinder", (0, 0.5, 0), (0.4, 0.15, 0.4), "#FFFFFF", segments=8),
        part("Foot", "Box", (0, 0.03, 0), (0.6, 0.06, 0.6), "#222222")])
    t["props/barrier"] = obj("Barrier", children=[
        part("Beam", "Box", (0, 0.9, 0), (4, 0.35, 0.15), "#E8E8E8"),
        part("Stripe", "Box", (0, 0.9, 0.01), (1.0, 0.36, 0.15), "#D02020"),
        part("Leg", "Box", (-1.7, 0.45, 0), (0.15, 0.9, 0.4), "#555555"),
        part("Leg", "Box", (1.7, 0.45, 0), (0.15, 0.9, 0.4), "#555555")])
    # A parked car's solid body; its paint is the level's, and the level puts a failure zone round it.
    t["props/car"] = obj("Car", components=[{"type": "BoxCollider", "size": [1.85, 1.4, 4.4], "center": [0, 0.75, 0]}],
                         children=[
        part("Cabin", "Box", (0, 1.35, -0.2), (1.7, 0.6, 2.4), "#2B4C6F"),
        part("Wheel", "Cylinder", (-0.85, 0.35, 1.4), (0.65, 0.25, 0.65), "#1E1E1E", rot=(0, 0, 90)),
        part("Wheel", "Cylinder", (0.85, 0.35, 1.4), (0.65, 0.25, 0.65), "#1E1E1E", rot=(0, 0, 90)),
        part("Wheel", "Cylinder", (-0.85, 0.35, -1.4), (0.65, 0.25, 0.65), "#1E1E1E", rot=(0, 0, 90)),
        part("Wheel", "Cylinder", (0.85, 0.35, -1.4), (0.65, 0.25, 0.65), "#1E1E1E", rot=(0, 0, 90))])
    t["props/lamp"] = obj("Lamp", children=[
        part("Pole", "Cylinder", (0, 3, 0), (0.18, 6, 0.18), "#5A5F66"),
        part("Head", "Box", (0, 6.1, 0.5), (0.4, 0.2, 1.2), "#EDEBD0", emissive=True)])
    for name, (shirt, trousers, skin) in {
        "people/passenger-a": ("#D9483B", "#2E3A59", "#E0AC69"),
        "people/passenger-b": ("#3B8ED9", "#3A3A3A", "#C68642"),
        "people/passenger-c": ("#F2C230", "#4A5D23", "#F1C27D"),
        "people/passenger-d": ("#8E44AD", "#22313F", "#8D5524"),
    }.items():
        t[name] = person(shirt, trousers, skin)
    return t


def person(shirt, trousers, skin):
    # About 1.7 m: legs, body, head, arms.
    # The root stands on the ground; the body is its main shape.
    return obj("Person", children=[
        part("Body", "Capsule", (0, 1.15, 0), (0.46, 0.75, 0.3), shirt),
        part("Legs", "Capsule", (0, 0.45, 0), (0.34, 0.9, 0.3), trousers),
        part("Head", "Sphere", (0, 1.58, 0), (0.26, 0.26, 0.26), skin)])


# --- terrain and roads ---------------------------------------------------------------------------

def catmull(points, step=4.0):
    pts = [points[0]] + points + [points[-1]]
    out = []
    for i in range(1, len(pts) - 2):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[i + 1], pts[i + 2]
        seg = math.dist(p1, p2)
        n = max(1, int(seg / step))
        for k in range(n):
            t = k / n
            t2, t3 = t * t, t * t * t
            out.append(tuple(0.5 * ((2 * p1[j]) + (-p0[j] + p2[j]) * t + (2 * p0[j] - 5 * p1[j] + 4 * p2[j] - p3[j]) * t2 +
                                    (-p0[j] + 3 * p1[j] - 3 * p2[j] + p3[j]) * t3) for j in range(2)))
    out.append(tuple(points[-1]))
    return out


class Road:
    def __init__(self, points):
        self.pts = catmull(points)
        self.s = [0.0]
        for a, b in zip(self.pts, self.pts[1:]):
            self.s.append(self.s[-1] + math.dist(a, b))

    @property
    def length(self):
        return self.s[-1]

    def at(self, d):
        d = max(0.0, min(d, self.length))
        for i in range(1, len(self.s)):
            if self.s[i] >= d:
                a, b = self.pts[i - 1], self.pts[i]
                t = (d - self.s[i - 1]) / max(1e-6, self.s[i] - self.s[i - 1])
                x, z = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
                heading = math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))
                return x, z, heading
        x, z = self.pts[-1]
        return x, z, 0.0

    def distance(self, x, z):
        best = 1e9
        for a, b in zip(self.pts, self.pts[1:]):
            ax, az = b[0] - a[0], b[1] - a[1]
            l2 = ax * ax + az * az
            t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((x - a[0]) * ax + (z - a[1]) * az) / l2))
            best = min(best, math.hypot(x - a[0] - ax * t, z - a[1] - az * t))
        return best


def side(heading, dist):
    # The bus's right (+x) at a heading, times dist.
    h = math.radians(heading)
    return math.cos(h) * dist, -math.sin(h) * dist


def ahead(heading, dist):
    h = math.radians(heading)
    return math.sin(h) * dist, math.cos(h) * dist


class Ground:
    """A height field under a level: gentle near the road, hillier away from it."""

    def __init__(self, road, size, res, seed, hills, valleys=()):
        self.size, self.res = size, res
        self.ox, self.oz = -size / 2, -size / 2
        self.cell = size / (res - 1)
        rnd = random.Random(seed)
        waves = [(rnd.uniform(0, 6.28), rnd.uniform(0, 6.28), rnd.uniform(90, 220), rnd.uniform(0.6, 1.0)) for _ in range(4)]
        self.h = []
        self.base = 5.0
        for j in range(res):
            for i in range(res):
                x, z = self.ox + i * self.cell, self.oz + j * self.cell
                roll = sum(a * math.sin(x / L + p) * math.cos(z / L + q) for p, q, L, a in waves) * 1.2
                far = min(1.0, max(0.0, (road.distance(x, z) - 14.0) / 70.0))
                y = self.base + roll * (0.35 + 0.65 * far) + hills * far * far * (0.5 + 0.5 * math.sin(x / 60) * math.cos(z / 75))
                for vx, vz, vh, width, depth in valleys:
                    # A river across the road: lowered away from the road's embankment.
                    fx, fz = ahead(vh, 1.0)
                    dv = abs((x - vx) * fx + (z - vz) * fz)
                    if dv < width and road.distance(x, z) > 12.0:
                        y -= depth * (1 - dv / width)
                self.h.append(max(0.0, y))
        self.top = max(self.h) + 1.0

    def at(self, x, z):
        fx = min(max((x - self.ox) / self.cell, 0), self.res - 1.001)
        fz = min(max((z - self.oz) / self.cell, 0), self.res - 1.001)
        i, j = int(fx), int(fz)
        tx, tz = fx - i, fz - j
        h = lambda a, b: self.h[b * self.res + a]
        return (h(i, j) * (1 - tx) + h(i + 1, j) * tx) * (1 - tz) + (h(i, j + 1) * (1 - tx) + h(i + 1, j + 1) * tx) * tz

    def objects(self, road, colors):
        norm = [round(v / self.top, 4) for v in self.h]
        amr = 64
        alpha = []
        for j in range(amr):
            for i in range(amr):
                x = self.ox + (i + 0.5) * self.size / amr
                z = self.oz + (j + 0.5) * self.size / amr
                d = road.distance(x, z)
                dirt = max(0.0, min(1.0, (16 - d) / 8))
                gravel = max(0.0, min(1.0, (9 - d) / 4)) * 0.6
                grass = max(0.0, 1.0 - dirt)
                alpha += [round(grass, 2), round(dirt - gravel * 0.5, 2), round(gravel, 2)]
        return obj("Terrain", (self.ox, 0, self.oz), comps=[
            {"type": "Terrain", "size": [self.size, self.top, self.size], "heightResolution": self.res, "heights": norm,
             "alphamapResolution": amr, "alphamap": alpha,
             "layers": [{"name": "grass", "color": colors[0]}, {"name": "dirt", "color": colors[1]},
                        {"name": "gravel", "color": colors[2]}]},
            {"type": "TerrainCollider", "samplesX": self.res, "samplesZ": self.res, "cellSize": [self.cell, self.cell],
             "heights": [round(v, 3) for v in self.h], "friction": 0.9}])


def road_strip(name, road, ground, width, color, lift=0.06, start=0.0, end=None):
    pts = []
    end = road.length if end is None else end
    d = start
    while d < end:
        x, z, _ = road.at(d)
        pts.append([x, ground.at(x, z) + lift, z])
        d += 5.0
    x, z, _ = road.at(end)
    pts.append([x, ground.at(x, z) + lift, z])
    return obj(name, comps=[mesh("RoadStrip", (1, 1, 1), color, roadPoints=[r3(p) for p in pts], roadWidth=width,
                                 castShadows=False)])


# --- one level -----------------------------------------------------------------------------------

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
    marker = obj("Marker", (sx * 0 + 5.2, 0, 2.0), children=(
        [part("Pillar", "Cylinder", (0, 2.2, 0), (0.5, 4.4, 0.5), colour),
         part("Disc", "Cylinder", (0, 4.8, 0), (1.6, 0.25, 1.6), colour, rot=(90, 0, 0)),
         part("Symbol", "Box", (0, 4.8, 0.14), (0.9, 0.5, 0.05), "#FFFFFF", emissive=True)] if drop else
        [part("Pillar", "Box", (0, 2.2, 0), (0.5, 4.4, 0.5), colour),
         part("Sign", "Box", (0, 4.7, 0), (1.4, 1.0, 0.12), colour),
         part("Symbol", "Box", (0, 4.7, 0.08), (0.9, 0.45, 0.05), "#1A1A1A"),
         part("Shelter", "Box", (1.6, 2.6, -4.0), (2.2, 0.15, 4.5), "#3B3B3B"),
         part("Bench", "Box", (1.9, 0.45, -4.0), (0.6, 0.1, 3.0), "#7A5230")]))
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
    children = [ground.objects(road, plan.get("ground", ("#6DB33F", "#9C7A4B", "#B5A58A")))]
    children.append(road_strip("Road", road, ground, 8.0, plan.get("roadColor", "#8B6D47")))
    children.append(road_strip("Track", road, ground, 3.0, "#A68A62", lift=0.08))

    sx, sz, sh = road.at(0)
    start = obj("Start", (sx, ground.at(sx, sz) + 0.3, sz), (0, sh, 0))
    children.append(start)
    pick_d, drop_d = plan["pick"], road.length - 14.0
    drop, _ = stop_object("DropStop", path, road, ground, drop_d, True, 0)
    pick, waiting = stop_object("PickStop", path, road, ground, pick_d, False, plan.get("passengers", 3),
                                drop_path=f"{path}/DropStop" if plan.get("pickAndDrop") else None)
    if plan.get("pickAndDrop"):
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
            children.append(trigger("FailZone", "fail", (x + ox, ground.at(x + ox, z + oz) - 1, z + oz),
                                    (w, 6, length), (0, h, 0), children=[
                part("Bog", "Plane", (0, 1.08, 0), (w, 1, length), "#4B5E34", castShadows=False)] + signs + posts))
        elif kind == "AnimalWalk":
            children += animal_crossing(path, road, ground, dist)
        elif kind == "CharWalk":
            children += people_crossing(path, road, ground, dist)
    if "bridge" in plan:
        children += bridge(road, ground, plan["bridge"])
    return obj(name, shown=False, children=children), f"{path}/Start", road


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
    falls = [trigger("FailZone", "fail", (side(h, s * 60)[0] + x, y - 5, side(h, s * 60)[1] + z), (100, 6, 22), rot)
             for s in (-1, 1)]
    return [obj("Bridge", (x, y + 0.02, z), rot, children=parts + [water])] + falls


def animal_crossing(path, road, ground, dist):
    hx, hz, hh = road.at(dist)
    x, z, h = road.at(dist + 12)
    lx, lz = side(h, -12)
    y = ground.at(x, z)
    hold = trigger("AnimalZone", "AnimalWalk", (hx, ground.at(hx, hz), hz), (9, 4, 3), (0, hh, 0))
    cow = obj("Cow", (x + lx, y, z + lz), (0, h, 0), comps=[
        {"type": "AnimationController", "enabled": True, "defaultState": "Idle",
         "states": [{"name": "Idle"},
                    {"name": "Walk", "tracks": [{"target": "", "property": "position",
                                                  "keys": [{"time": 0, "value": r3((x + lx, y, z + lz))},
                                                           {"time": 8, "value": r3((x - lx, y, z - lz))}]}]}],
         "transitions": [{"from": "Idle", "to": "Walk", "parameter": "e_walk", "equals": 1}]},
        {"type": "AudioSource", "clip": "audio:animal"},
        {"type": "AnimalMovement", "AnimalMove": f"{path}/Cow", "AnimalGrowl_AS_": f"{path}/Cow"}],
        children=[obj("Body", (0, 0, 0), (0, 90, 0), children=[
            part("Torso", "Box", (0, 1.1, 0), (0.9, 0.9, 2.0), "#F5F5F0"),
            part("Patch", "Box", (0.46, 1.2, 0.2), (0.02, 0.5, 0.7), "#222222"),
            part("Head", "Box", (0, 1.4, 1.2), (0.5, 0.5, 0.6), "#F5F5F0"),
            part("Leg", "Box", (-0.3, 0.35, 0.7), (0.18, 0.7, 0.18), "#E8E2D8"),
            part("Leg", "Box", (0.3, 0.35, 0.7), (0.18, 0.7, 0.18), "#E8E2D8"),
            part("Leg", "Box", (-0.3, 0.35, -0.7), (0.18, 0.7, 0.18), "#E8E2D8"),
            part("Leg", "Box", (0.3, 0.35, -0.7), (0.18, 0.7, 0.18), "#E8E2D8")])])
    return [hold, cow]


def people_crossing(path, road, ground, dist):
    hx, hz, hh = road.at(dist)
    x, z, h = road.at(dist + 11)
    lx, lz = side(h, -7)
    y = ground.at(x, z)
    hold = trigger("CrossingZone", "CharWalk", (hx, ground.at(hx, hz), hz), (9, 4, 3), (0, hh, 0))
    walker = obj("Walker", (x + lx, ground.at(x + lx, z + lz), z + lz), (0, h + 90, 0), template="people/passenger-d",
                 comps=[{"type": "PathFollower", "speed": 1.3, "path": f"{path}/CrossPath"}])
    cross = obj("CrossPath", comps=[{"type": "WaypointPath"}],
                children=[obj("W0", (x - lx, ground.at(x - lx, z - lz), z - lz))])
    stripes = [part("Zebra", "Box", (x + side(h, k)[0], y + 0.1, z + side(h, k)[1]), (0.6, 0.03, 3), "#FFFFFF",
                    rot=(0, h, 0), castShadows=False) for k in (-3, -1.8, -0.6, 0.6, 1.8, 3)]
    return [hold, walker, cross, obj("Crossing", comps=[{"type": "CharWalk", "Char": f"{path}/Walker"}])] + stripes


OFFROAD = [
    {  # 0: farm road, gentle
        "road": [(0, -260), (0, -150), (30, -60), (20, 40), (-40, 120), (-40, 220), (10, 290)],
        "pick": 170, "passengers": 3, "hills": 10,
        "buildings": [("props/barn", 120, 26, 0), ("props/silo", 150, 24, 0), ("props/house", 330, -24, 180),
                      ("props/haybale", 95, 14, 30), ("props/haybale", 100, 16, 70)],
        "fences": [(40, 150, 10), (40, 150, -10), (300, 420, 11)],
    },
    {  # 1: the river bridge
        "road": [(-250, -200), (-150, -160), (-60, -150), (30, -100), (80, 0), (90, 120), (150, 220)],
        "pick": 150, "passengers": 3, "hills": 16, "bridge": 330,
        "buildings": [("props/house", 135, 26, 0), ("props/barn", 480, -28, 90)],
        "fences": [(100, 160, -10)],
        "zones": [("SideView", 250)],
    },
    {  # 2: forest hills
        "road": [(-200, -250), (-180, -150), (-100, -90), (-120, 0), (-40, 80), (40, 60), (100, 140), (90, 240)],
        "pick": 210, "passengers": 4, "hills": 22, "cruise": 45,
        "scatter": (("props/pine", 110, 14, 250), ("props/tree", 40, 16, 300), ("props/rock", 35, 12, 300)),
        "buildings": [("props/house", 190, -26, 0)],
        "zones": [("FrontView", 420)],
    },
    {  # 3: cattle country with a crossing herd
        "road": [(200, -250), (120, -180), (60, -80), (80, 20), (20, 110), (-60, 160), (-120, 250)],
        "pick": 160, "passengers": 3, "hills": 14,
        "buildings": [("props/barn", 300, 30, 90), ("props/silo", 320, 28, 0), ("props/haybale", 330, -16, 0)],
        "fences": [(260, 380, 10), (260, 380, -10)],
        "zones": [("AnimalWalk", 340), ("fail", 250, 40, 60)],
    },
    {  # 4: the ridge road with a village crossing
        "road": [(-260, 0), (-170, -40), (-80, 10), (0, -30), (70, 40), (140, 10), (220, 80), (260, 180)],
        "pick": 200, "passengers": 4, "hills": 26, "cruise": 50,
        "buildings": [("props/house", 180, 24, 0), ("props/house", 215, 24, 0), ("props/house", 250, -24, 180)],
        "fences": [(400, 520, 11)],
        "zones": [("CharWalk", 300), ("fail", 420, -45, 80), ("SideView", 520)],
    },
]


# --- parking levels ------------------------------------------------------------------------------

ASPHALT, PAINT, KERB = "#55585C", "#F4F4F0", "#B9B6AE"
TARGET = "#FFC61A"


def fillet_path(points, radius, step=2.0):
    """A path through corner points: straight runs joined by arcs of `radius`, as (x, z) samples."""
    out = [tuple(points[0])]

    def line_to(p):
        a = out[-1]
        n = max(1, int(math.dist(a, p) / step))
        for k in range(1, n + 1):
            out.append((a[0] + (p[0] - a[0]) * k / n, a[1] + (p[1] - a[1]) * k / n))

    for i in range(1, len(points) - 1):
        p0, p1, p2 = points[i - 1], points[i], points[i + 1]
        d0 = ((p1[0] - p0[0]) / math.dist(p0, p1), (p1[1] - p0[1]) / math.dist(p0, p1))
        d1 = ((p2[0] - p1[0]) / math.dist(p1, p2), (p2[1] - p1[1]) / math.dist(p1, p2))
        turn = math.atan2(d0[0] * d1[1] - d0[1] * d1[0], d0[0] * d1[0] + d0[1] * d1[1])
        t = radius * math.tan(abs(turn) / 2)
        line_to((p1[0] - d0[0] * t, p1[1] - d0[1] * t))
        # The arc's centre lies on the inside of the turn.
        sgn = 1 if turn > 0 else -1
        cx, cz = out[-1][0] - d0[1] * radius * sgn, out[-1][1] + d0[0] * radius * sgn
        a0 = math.atan2(out[-1][1] - cz, out[-1][0] - cx)
        n = max(2, int(abs(turn) * radius / step))
        for k in range(1, n + 1):
            a = a0 + turn * k / n
            out.append((cx + radius * math.cos(a), cz + radius * math.sin(a)))
    line_to(points[-1])
    return out


def slalom_path(x0, z0, gates, spacing, amp, step=2.0):
    """Weaves either side of cones on the line x = x0, easing in and out over half a gap."""
    out = []
    length = gates * spacing
    z = 0.0
    while z <= length + 1e-6:
        env = min(1.0, z / (spacing / 2), (length - z) / (spacing / 2))
        out.append((x0 + amp * env * math.sin(math.pi * z / spacing), z0 + z))
        z += step
    cones = [(x0, z0 + spacing / 2 + k * spacing) for k in range(gates)]
    return out, cones


def heading_of(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))


def box_line(name, x, z, w, l, heading, color, y=0.012):
    return part(name, "Box", (x, y, z), (w, 0.02, l), color, rot=(0, heading, 0), castShadows=False)


def bay_outline(cx, cz, heading, width, length, color, name="Line", open_end=True):
    """Side lines and the far end line of a bay; the near end is left open."""
    lines = []
    for s in (-1, 1):
        ox, oz = side(heading, s * width / 2)
        lines.append(box_line(name, cx + ox, cz + oz, 0.15, length, heading, color))
    fx, fz = ahead(heading, length / 2)
    lines.append(box_line(name, cx + fx, cz + fz, width + 0.15, 0.15, heading, color))
    if not open_end:
        lines.append(box_line(name, cx - fx, cz - fz, width + 0.15, 0.15, heading, color))
    return lines


def fail_volume(name, pos, heading, size, template=None, children=None):
    """A failure zone: a trigger tagged "fail" around a prop, which the bus must not touch."""
    c = [{"type": "BoxCollider", "isTrigger": True, "size": r3(size), "center": [0, size[1] / 2, 0]}]
    kids = list(children or [])
    if template:
        kids.insert(0, obj(name + "Prop", template=template))
    return obj(name, (pos[0], 0.0, pos[1]), (0, heading, 0), c, kids, tag="fail")


def parked_car(x, z, heading, color):
    return fail_volume("ParkedCar", (x, z), heading, (2.1, 1.8, 4.7), children=[
        obj("Car", template="props/car", children=[part("Paint", "Box", (0, 0.75, 0), (1.82, 0.72, 4.4), color)])])


def parking_level(index, plan):
    name = f"Parking{index}"
    path = f"/{name}"
    pts = plan["path"]
    bay_x, bay_z, bay_h = plan["bay"]
    bay_w, bay_l = plan["bayWidth"], plan["bayLength"]
    lot_min, lot_max = plan["lot"]
    children = []
    # The lot: asphalt on a solid slab whose top is y = 0, grass round it, kerbs at its edge.
    cx, cz = (lot_min[0] + lot_max[0]) / 2, (lot_min[1] + lot_max[1]) / 2
    w, d = lot_max[0] - lot_min[0], lot_max[1] - lot_min[1]
    children.append(obj("Grass", (cx, -0.06, cz), comps=[mesh("Plane", (w + 300, 1, d + 300), "#6DB33F", castShadows=False)]))
    children.append(obj("Lot", (cx, -0.1, cz), comps=[
        mesh("Box", (w, 0.2, d), ASPHALT, castShadows=False),
        {"type": "BoxCollider", "size": [w + 300, 1.0, d + 300], "center": [0, -0.4, 0]}]))
    for kx, kz, kw, kd in ((cx, lot_min[1], w, 0.3), (cx, lot_max[1], w, 0.3), (lot_min[0], cz, 0.3, d),
                           (lot_max[0], cz, 0.3, d)):
        children.append(obj("Kerb", (kx, 0.0, kz), comps=[mesh("Box", (kw, 0.3, kd), KERB),
                                                          {"type": "BoxCollider", "size": [kw, 0.3, kd], "center": [0, 0.15, 0]}]))
    # The lane: a guide strip along the way in, short of the bay.
    lane = [p for p in pts if math.dist(p, (bay_x, bay_z)) > bay_l / 2 + 2]
    children.append(obj("Lane", comps=[mesh("RoadStrip", (1, 1, 1), "#474A4E", roadPoints=[[p[0], 0.015, p[1]] for p in lane[::3]],
                                            roadWidth=plan.get("laneWidth", 8.0), castShadows=False)]))
    # Lamps at the lot's corners.
    for lx, lz in ((lot_min[0] + 2, lot_min[1] + 2), (lot_max[0] - 2, lot_max[1] - 2)):
        children.append(obj("Lamp", (lx, 0, lz), template="props/lamp"))

    # The row of bays the target bay is in; some hold parked cars.
    colours = ["#C0392B", "#2E86C1", "#7D3C98", "#F0F0F0", "#1E8449", "#34495E"]
    for k in plan.get("row", ()):
        ox, oz = side(bay_h, k * bay_w)
        bx, bz = bay_x + ox, bay_z + oz
        children += bay_outline(bx, bz, bay_h, bay_w, bay_l, PAINT)
        if k in plan.get("cars", ()):
            children.append(parked_car(bx, bz + 0.0, bay_h + 180 * (k % 2), colours[(k + index) % len(colours)]))

    # Barriers along the back of the row: driving on past a bay's end fails.
    row = plan.get("row", ())
    if row:
        bk_x, bk_z = ahead(bay_h, bay_l / 2 + 2.8)
        k = min(row + [0]) - 0.5
        while k <= max(row + [0]) + 0.5:
            ox, oz = side(bay_h, k * bay_w)
            children.append(fail_volume("Barrier", (bay_x + bk_x + ox, bay_z + bk_z + oz), bay_h, (4.2, 2.0, 0.7),
                                        template="props/barrier"))
            k += 4.2 / bay_w

    # The target bay: a yellow outline, a tall marker past its end with a lamp that turns green, the bay itself.
    marker_x, marker_z = ahead(bay_h, bay_l / 2 + 1.6)
    marker = obj("Marker", (bay_x + marker_x, 0, bay_z + marker_z), (0, bay_h, 0), children=[
        part("Pillar", "Box", (0, 2.5, 0), (0.5, 5.0, 0.5), TARGET),
        part("Sign", "Box", (0, 5.3, 0), (1.6, 1.0, 0.12), TARGET),
        part("Symbol", "Box", (0, 5.3, -0.08), (1.0, 0.5, 0.05), "#1A1A1A"),
        part("Lamp", "Sphere", (0, 6.3, 0), (0.8, 0.8, 0.8), TARGET, emissive=True)])
    children.append(marker)
    children += bay_outline(bay_x, bay_z, bay_h, bay_w, bay_l, TARGET, "TargetLine", open_end=False)
    children.append(part("TargetFill", "Box", (bay_x, 0.008, bay_z), (bay_w - 0.2, 0.01, bay_l - 0.2), "#6B6440",
                         rot=(0, bay_h, 0), castShadows=False))
    children.append(obj("TargetBay", (bay_x, 0, bay_z), (0, bay_h, 0), tag="ParkingBay", comps=[
        {"type": "BoxCollider", "isTrigger": True, "size": [bay_w, 4.0, bay_l], "center": [0, 2.0, 0]},
        {"type": "ParkingBay", "indicator": f"{path}/Marker/Lamp", "idleColor": TARGET, "readyColor": "#27C93F",
         "onParked": [{"target": "/GamePlay", "call": "GamePlayScript_.LevelComplete"}]}]))

    for cx_, cz_ in plan.get("cones", ()):
        children.append(fail_volume("Cone", (cx_, cz_), 0, (0.8, 2.0, 0.8), template="props/cone"))
    for bx, bz, bh in plan.get("barriers", ()):
        children.append(fail_volume("Barrier", (bx, bz), bh, (4.2, 2.0, 0.7), template="props/barrier"))

    sx, sz = pts[0]
    start = obj("Start", (sx, 0.3, sz), (0, heading_of(pts[0], pts[1]), 0))
    children.append(start)
    # The autopilot's route: the way in, ending a little past the bay's centre so the bus arrives straight.
    fx, fz = ahead(bay_h, 8.0)
    route = pts + [(bay_x + fx, bay_z + fz)]
    wps = [obj(f"W{i}", (x, 0.0, z)) for i, (x, z) in enumerate(route)]
    children.append(obj("Route", comps=[{"type": "AutopilotRoute", "cruiseSpeed": plan.get("cruise", 20), "stopSpeed": 6}],
                        children=wps))
    return obj(name, shown=False, children=children), f"{path}/Start"


def cone_line(x0, z0, x1, z1, gap):
    n = max(1, int(math.dist((x0, z0), (x1, z1)) / gap))
    return [(x0 + (x1 - x0) * k / n, z0 + (z1 - z0) * k / n) for k in range(n + 1)]


def parking_specs():
    plans = []
    # 0: up the lane, right along the front row, left into a bay.
    path0 = fillet_path([(0, -70), (0, 0), (40, 0), (40, 40)], 16.0)
    plans.append({
        "path": path0, "bay": (40, 40, 0), "bayWidth": 4.4, "bayLength": 16.0, "lot": ((-22, -82), (70, 62)),
        "row": [-3, -2, -1, 1, 2, 3], "cars": [-2, 1, 3],
        "cones": cone_line(-5, -62, -5, -28, 6) + cone_line(5, -62, 5, -28, 6) + cone_line(14, -12, 28, -12, 4.5),
        "barriers": [(-12, 10, 90), (-12, 20, 90), (20, 56, 0), (60, 56, 0)],
    })
    # 1: tighter turns round a coned island, into a bay between parked cars.
    path1 = fillet_path([(0, -60), (0, 0), (30, 0), (30, 30), (0, 30), (0, 70)], 13.0)
    plans.append({
        "path": path1, "bay": (0, 70, 0), "bayWidth": 4.4, "bayLength": 16.0, "lot": ((-30, -72), (52, 92)),
        "row": [-3, -2, -1, 1, 2, 3], "cars": [-1, 1, -3, 2],
        "cones": cone_line(-5, -52, -5, -24, 7) + cone_line(5, -52, 5, -24, 7) + cone_line(5, 15, 19, 15, 3.5) +
                 cone_line(45, 0, 45, 30, 6),
        "barriers": [(-14, 30, 90), (-14, 40, 90), (16, 48, 90)],
    })
    # 2: a slalom between cones, two turns, a narrow bay between parked cars.
    lead = [(0, -96 + 2 * k) for k in range(11)]
    weave, gates = slalom_path(0, -74, 3, 28.0, 4.0)
    tail = fillet_path([(0, 10), (0, 26), (35, 26), (35, 72)], 14.0)
    path2 = lead + weave[1:] + tail[1:]
    plans.append({
        "path": path2, "bay": (35, 72, 0), "bayWidth": 3.8, "bayLength": 16.0, "lot": ((-20, -110), (62, 96)),
        "row": [-3, -2, -1, 1, 2, 3], "cars": [-1, 1, 2, -3], "laneWidth": 10.0,
        "cones": gates + cone_line(-11, -90, -11, 4, 8) + cone_line(11, -90, 11, 4, 8) + cone_line(20, 10, 30, 10, 3.3),
        "barriers": [(-9, 40, 90), (50, 20, 90), (50, 30, 90)],
    })
    return plans


# --- the buses -----------------------------------------------------------------------------------

BUSES = [
    {"name": "CityBus", "length": 12.0, "width": 2.55, "height": 3.2, "body": "#F2B705", "stripe": "#1F3A60",
     "axles": [3.5, -2.5], "mass": 12000, "door": 4.6,
     "tuning": {"enginePower": 175, "maxEngineTorque": 650, "maxSpeed": 85, "maxSteerAngle": 35}},
    {"name": "Coach", "length": 13.6, "width": 2.55, "height": 3.6, "body": "#E8EEF2", "stripe": "#C0392B",
     "axles": [4.4, -2.2, -3.6], "mass": 15500, "door": 5.4, "tag": True,
     "tuning": {"enginePower": 250, "maxEngineTorque": 900, "maxSpeed": 95, "maxSteerAngle": 33, "minSteerAngle": 6,
                "brakeForce": 60000, "tyreGrip": 1.6}},
    {"name": "Shuttle", "length": 9.0, "width": 2.4, "height": 3.0, "body": "#2E9E5B", "stripe": "#F4F1E8",
     "axles": [2.7, -2.2], "mass": 8500, "door": 3.4,
     "tuning": {"enginePower": 140, "maxEngineTorque": 520, "maxSpeed": 80, "maxSteerAngle": 38, "steerSpeed": 48,
                "brakeForce": 36000, "tyreGrip": 1.55}},
]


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
    if b.get("tag"):
        children.append(part("Luggage", "Box", (0, 0.9, -1.0), (W + 0.03, 0.6, 5.0), "#9AA5AE"))
    for i in range(4):
        children.append(obj(f"Out{i}", comps=[{"type": "WaypointPath"}], children=[
            obj("W0", (W / 2 + 1.0, 0, door_z)),
            obj("W1", (W / 2 + 4.0 + 0.6 * i, 0, door_z - 1.5 - 1.4 * i))]))
    comps = [
        {"type": "RigidBody", "mass": b["mass"]},
        controller,
        {"type": "AudioSource", "clip": "audio:engine-idle", "loop": True},
        {"type": "Player", "BusDoorSound": "audio:door", "checkpointSound": "audio:checkpoint", "BusDoor": f"{p}/Door",
         "paths": [f"{p}/BoardPath"], "OuterPath": [f"{p}/Out{i}" for i in range(4)],
         "characterPoint": f"{p}/CharacterPoint"},
    ]
    return obj(n, (0, 0.3, 0), comps=comps, children=children, shown=False, tag="Player")


# --- interface -----------------------------------------------------------------------------------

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
    return obj("Canvas", comps=[{"type": "Canvas", "referenceResolution": [1280, 720]}], children=[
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
        obj("pauseDialog", shown=False, comps=[fill(), {"type": "Panel", "color": "#0A1018D0"}], children=[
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


# --- keyboard -------------------------------------------------------------------------------------

# Keys work the on-screen buttons (KeyShortcut): a key does what its button does, and nothing
# while its button is hidden or covered. Where two shown buttons share a key the top one takes it.
KEYS = [
    ("StartEngineBtn", "E"),
    ("AllControlls/Pause", "Escape"), ("AllControlls/Pause", "P"),
    ("AllControlls/Camera", "C"),
    ("AllControlls/Horn", "H"),
    ("AllControlls/ResetOpen", "R"),
    ("DemoPanel/OK", "Enter"), ("DemoPanel/OK", "Escape"),
    ("ResetBtn_pnl_/Reset", "Enter"), ("ResetBtn_pnl_/Close", "Escape"),
    ("pauseDialog/Resume", "Escape"), ("pauseDialog/Resume", "P"),
]


DRIVING_HELP = ("GO or W: drive.  STOP or S: brake; hold it at a standstill to reverse.  < > or A D: steer.  "
                "Space: handbrake.  H: horn.  C: camera.  R: reset.  Esc: pause.\n"
                "Pick the passengers up at the yellow pillar and drop them at the blue one; in the car park, "
                "stop in the yellow bay.")


def child_at(o, path):
    for name in path.split("/"):
        o = next(ch for ch in o["children"] if ch["name"] == name)
    return o


def with_keys(canvas_obj):
    for path, key in KEYS:
        child_at(canvas_obj, path)["components"].append({"type": "KeyShortcut", "key": key})
    # The driving help names the keys next to the buttons.
    help_panel = child_at(canvas_obj, "DemoPanel")
    next(c for c in help_panel["components"] if c["type"] == "RectTransform")["sizeDelta"] = [860, 190]
    next(c for c in child_at(help_panel, "Label")["components"] if c["type"] == "Label")["text"] = DRIVING_HELP
    return canvas_obj


# --- the scene -----------------------------------------------------------------------------------

def scene():
    objects = [
        obj("Sun", comps=[{"type": "SunLight", "direction": [-0.6, -0.6, 0.5], "castShadows": True},
                          {"type": "Sky", "topColor": "#3C7BD6", "horizonColor": "#CFE3F2"},
                          {"type": "Fog", "color": "#CFE3F2", "start": 150, "end": 650}]),
    ]
    levels, starts = [], []
    for i, plan in enumerate(OFFROAD):
        root, start, _ = offroad_level(i, plan)
        levels.append(root)
        starts.append(start)
    parking, parking_starts = [], []
    for i, plan in enumerate(parking_specs()):
        root, start = parking_level(i, plan)
        parking.append(root)
        parking_starts.append(start)
    rig = obj("CameraRig", comps=[{"type": "DrivingCameraRig", "thirdPersonDistance": 16, "thirdPersonHeight": 4}],
              children=[obj("Pivot", children=[obj("Cam", (0, 1, 0), comps=[
                  {"type": "Camera", "fieldOfView": 60, "farClip": 900},
                  {"type": "CameraShake", "shakeDuration": 0.5, "shakeAmount": 0.15, "enabled": False}])])])
    passengers = []
    lists = {}
    for lvl in range(5):
        names = []
        for k in range(4):
            nm = f"L{lvl}P{k}"
            passengers.append(obj(nm, template=PASSENGER_TEMPLATES[(k + lvl) % 4], comps=[
                {"type": "PathFollower", "speed": 1.3, "onWalkEnd": [
                    {"target": f"/PassengerTemplates/{nm}", "call": "charcterMovement.TurnOutAllPassengers_"}]},
                {"type": "charcterMovement"}]))
            names.append(f"/PassengerTemplates/{nm}")
        lists[f"CharacterLvl{lvl + 1}"] = names
    gp = {"type": "GamePlayScript_", "Click": "audio:click", "StartEngineSound": "audio:engine-start",
          "GPSound": "/GamePlay/GPSound", "HornSound": "/GamePlay/Horn",
          "GPSound_Clips_": ["audio:gp-1", "audio:gp-2"], "BusHorn": ["audio:horn-1", "audio:horn-2", "audio:horn-3"],
          "Vehicles": ["/" + b["name"] for b in BUSES],
          "LevelOffroad": [{"levelno": f"Level {i + 1}", "PlayerStartPoint": s, "isPickAndDropMission": False}
                           for i, s in enumerate(starts)],
          "ParkingLevel": [{"levelno": f"Level {i + 1}", "PlayerStartPoint": s, "isPickAndDropMission": False}
                           for i, s in enumerate(parking_starts)],
          "LevelCity": [],
          "DriveCamera": "/CameraRig", "EngineStartBtn": "/Canvas/StartEngineBtn", "AllControlls": "/Canvas/AllControlls",
          "DemoPanel": "/Canvas/DemoPanel", "pauseDialog": "/Canvas/pauseDialog", "LoadingPanel": "/Canvas/LoadingPanel",
          "AdvertisementPanel": "/Canvas/AdvertisementPanel", "timeRemaning": "/Canvas/TopBar/Time",
          "LevelNoTxt": "/Canvas/TopBar/LevelNo", "ResetBtn_pnl_": "/Canvas/ResetBtn_pnl_",
          "FakeLoading_": "/Canvas/FakeLoading_", "EndCityMode_": "/Canvas/EndCityMode_",
          "ButtonsSound": "/GamePlay", "MusicSound": "/GamePlay/GPSound"}
    gp.update(lists)
    objects += [
        obj("GamePlay", comps=[{"type": "AudioSource"}, gp, {"type": "VehicleControls"}],
            children=[obj("GPSound", comps=[{"type": "AudioSource"}]), obj("Horn", comps=[{"type": "AudioSource"}])]),
        # The intro hides the start-engine button while it plays; with no intro cut scene yet,
        # LevelManager leaves it as it is.
        obj("LevelManager", comps=[{"type": "LevelManager", "StartEngineBtn_": "/Canvas/StartEngineBtn"}]),
        rig,
        with_keys(canvas()),
        obj("PassengerTemplates", shown=False, children=passengers),
    ]
    objects += [bus_object(b) for b in BUSES]
    objects += levels + parking
    return {"objects": objects}


def main():
    for path, t in templates().items():
        write(f"templates/{path}.json", t, f"Template {path}.")
    write("scenes/Game_PlayScene.json", scene(), "The gameplay scene of the off-road and parking modes.")


if __name__ == "__main__":
    main()
