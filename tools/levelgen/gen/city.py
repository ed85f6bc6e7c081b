"""A city level from its source: the bus's way through the street grid with its stops, the
traffic on the lanes, the walkers' paths round the blocks, parked cars, the opening cinematic
and the cinematic points along the way."""
import math
import random

from gen.citycine import opening, point_scene
from gen.citytown import EDGE, KERBSIDE, LANE, STREETS, blocks, grid_point
from gen.interface import button, child, gp_call, label
from gen.offroad import stop_object
from gen.parking import parked_car
from gen.shapes import obj, part, rect

WALKERS = ["/CityWalkers/Walker0", "/CityWalkers/Walker1", "/CityWalkers/Walker2", "/CityWalkers/Walker3"]
CARS = ["/TrafficCars/Car0", "/TrafficCars/Car1", "/TrafficCars/Car2", "/TrafficCars/Car3"]
PAINT = ["#C0392B", "#2D6CDF", "#F2F2EE", "#2B2B2B", "#F2B705", "#27AE60", "#7F8C8D"]
POINTS = {  # tag of the trigger, behaviour, its cinematic field
    "WheelChair": ("WheelCinematics", "Cinemtics_WheelChair_"),
    "SurfPoint": ("surfPoint", "Cinemtics_surfPoint_"),
    "AccidentPoint": ("AccidentPoint", "Cinemtics_AccidentPoint_"),
    "ConsWork": ("ConstructionWork", "Cinemtics_surfPoint_"),
}
RIGHT_TURN, LEFT_TURN = 11.0, 14.0  # radii the bus can take on a 14 m street
BAY = KERBSIDE - 0.6 - LANE           # how far the way swings towards the kerb at a stop


def unit(a, b):
    d = math.dist(a, b)
    return (b[0] - a[0]) / d, (b[1] - a[1]) / d


def right_of(d):
    return d[1], -d[0]


class Way:
    """The bus's way: the route's corners in the right-hand lane, corners rounded, sampled every
    few metres; a pose at any distance along it."""

    def __init__(self, corners, path_name):
        pts = [grid_point(p) for p in corners]
        for a, b in zip(pts, pts[1:]):
            if abs(a[0] - b[0]) > 1e-6 and abs(a[1] - b[1]) > 1e-6:
                raise SystemExit(f"levelgen: {path_name}: route points {a} and {b} are not on one street")
        lane = []
        for k, p in enumerate(pts):
            d_in = unit(pts[k - 1], p) if k > 0 else unit(p, pts[k + 1])
            d_out = unit(p, pts[k + 1]) if k + 1 < len(pts) else d_in
            r_in, r_out = right_of(d_in), right_of(d_out)
            f = LANE / (1 + r_in[0] * r_out[0] + r_in[1] * r_out[1])
            lane.append((p[0] + (r_in[0] + r_out[0]) * f, p[1] + (r_in[1] + r_out[1]) * f))
        self.pts = self._round(lane)
        self.cum = [0.0]
        for a, b in zip(self.pts, self.pts[1:]):
            self.cum.append(self.cum[-1] + math.dist(a, b))
        self.length = self.cum[-1]

    @staticmethod
    def _round(pts, step=3.0):
        out = [pts[0]]

        def line_to(p):
            a = out[-1]
            n = max(1, int(math.dist(a, p) / step))
            out.extend((a[0] + (p[0] - a[0]) * k / n, a[1] + (p[1] - a[1]) * k / n) for k in range(1, n + 1))
        for k in range(1, len(pts) - 1):
            d0, d1 = unit(pts[k - 1], pts[k]), unit(pts[k], pts[k + 1])
            turn = math.atan2(d0[0] * d1[1] - d0[1] * d1[0], d0[0] * d1[0] + d0[1] * d1[1])
            if abs(turn) < 1e-3:
                continue
            r = RIGHT_TURN if turn < 0 else LEFT_TURN
            t = r * math.tan(abs(turn) / 2)
            line_to((pts[k][0] - d0[0] * t, pts[k][1] - d0[1] * t))
            sgn = 1 if turn > 0 else -1
            cx, cz = out[-1][0] - d0[1] * r * sgn, out[-1][1] + d0[0] * r * sgn
            a0 = math.atan2(out[-1][1] - cz, out[-1][0] - cx)
            n = max(4, int(abs(turn) * r / 2.0))
            out.extend((cx + r * math.cos(a0 + turn * i / n), cz + r * math.sin(a0 + turn * i / n)) for i in range(1, n + 1))
        line_to(pts[-1])
        return out

    def at(self, dist):
        """(x, z, heading) at a distance along the way."""
        dist = max(0.0, min(self.length, dist))
        k = 1
        while k < len(self.cum) - 1 and self.cum[k] < dist:
            k += 1
        a, b = self.pts[k - 1], self.pts[k]
        t = (dist - self.cum[k - 1]) / max(1e-6, self.cum[k] - self.cum[k - 1])
        return a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, math.degrees(math.atan2(b[0] - a[0], b[1] - a[1]))

    def straight(self, d0, d1):
        return abs(((self.at(d1)[2] - self.at(d0)[2]) + 180) % 360 - 180) < 0.5


class BayWay:
    """The way with its swings to the kerb at the stops: what the bus drives and the stops stand on."""

    def __init__(self, way, stops):
        self.way, self.stops, self.length = way, stops, way.length

    def swing(self, dist):
        s = 0.0
        for d in self.stops:
            if d - 30 <= dist <= d + 22:
                t = (dist - (d - 30)) / 18 if dist < d - 12 else 1.0 if dist <= d + 6 else 1 - (dist - (d + 6)) / 16
                s = max(s, BAY * (3 * t * t - 2 * t * t * t))
        return s

    def at(self, dist):
        x, z, h = self.way.at(dist)
        r = math.radians(h)
        s = self.swing(dist)
        return x + math.cos(r) * s, z - math.sin(r) * s, h


class Flat:
    def at(self, x, z):
        return 0.0


def route_object(way, cruise):
    wps, d = [], 0.0
    while d < way.length:
        x, z, h = way.at(d)
        wps.append(obj(f"W{len(wps)}", (x, 0.0, z)))
        d += 3.0 if not way.way.straight(max(0.0, d - 6), min(way.length, d + 6)) or way.swing(d) > 0 else 8.0
    x, z, _ = way.at(way.length)
    wps.append(obj(f"W{len(wps)}", (x, 0.0, z)))
    return obj("Route", comps=[{"type": "AutopilotRoute", "cruiseSpeed": cruise, "stopSpeed": 10}], children=wps)


def lane_objects(path, k, lane, rnd):
    """A traffic lane along a whole street: its spawner at the edge, its remover at the far edge,
    and a few cars already on it. lane: ["x" | "z", street index, direction, cars, interval]."""
    axis, street, direction, cars, interval = lane
    c = STREETS[street] + direction * LANE * (1 if axis == "x" else -1)  # the right-hand lane
    a0, a1 = -direction * (EDGE - 4), direction * (EDGE - 4)
    at = (lambda a: (c, a)) if axis == "x" else (lambda a: (a, c))
    name = f"{path}/Lane{k}"
    heading = (0 if direction > 0 else 180) if axis == "x" else (90 if direction > 0 else 270)
    out = [obj(f"Lane{k}", comps=[{"type": "TrafficLane"}], children=[obj("A", (at(a0)[0], 0.0, at(a0)[1])),
                                                                        obj("B", (at(a1)[0], 0.0, at(a1)[1]))]),
           obj(f"Spawner{k}", comps=[{"type": "TrafficSpawner", "lane": name, "carTemplate": rnd.choice(CARS),
                                      "maxCars": cars, "spawnInterval": interval, "clearance": 14}]),
           obj(f"Remover{k}", (at(direction * (EDGE - 8))[0], 0.0, at(direction * (EDGE - 8))[1]), (0, heading, 0),
               comps=[{"type": "BoxCollider", "isTrigger": True, "size": [3.5, 3.0, 2.0], "center": [0, 1.5, 0]},
                      {"type": "DestroyTraffic"}])]
    # Cars already under way, spread along the lane.
    for n in range(max(0, cars - 1)):
        a = a0 + direction * (40 + n * (2 * EDGE - 80) / max(1, cars - 1))
        x, z = at(a)
        out.append(traffic_car(f"Car{k}_{n}", (x, 0.0, z), heading, rnd.choice(PAINT), {"lane": name, "waypoint": 1}))
    return out


def walk_paths(path, walkers):
    """Walks round blocks on the pavement, each closed on itself: [block column, block row, walkers]."""
    out, refs = [], []
    for bi, bj, n in walkers:
        x0, z0, x1, z1, _ = next(b for b in blocks() if b[4] and b[0] < STREETS[bi] + 10 < b[2] and
                                 b[1] < STREETS[bj] + 10 < b[3])
        inset = 2.0
        ring = [(x0 + inset, z0 + inset), (x1 - inset, z0 + inset), (x1 - inset, z1 - inset), (x0 + inset, z1 - inset)]
        perim = 2 * ((x1 - x0) + (z1 - z0) - 4 * inset)
        for m in range(n):
            # Start part-way round, walking clockwise or the other way.
            frac = (m + 0.37 * bi + 0.21 * bj) / n % 1.0
            loop = ring if m % 2 == 0 else ring[::-1]
            d, k = frac * perim, 0
            while True:
                seg = math.dist(loop[k], loop[(k + 1) % 4])
                if d <= seg:
                    break
                d -= seg
                k += 1
            a, b = loop[k], loop[(k + 1) % 4]
            t = d / math.dist(a, b)
            start = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
            corners = [loop[(k + 1 + i) % 4] for i in range(4)] + [start]
            name = f"Walk{len(refs)}"
            # The path's object is where its walker starts; its waypoints are placed from there.
            out.append(obj(name, (start[0], 0.15, start[1]), comps=[{"type": "WaypointPath"}],
                           children=[obj(f"W{i}", (p[0] - start[0], 0.0, p[1] - start[1]))
                                     for i, p in enumerate(corners)]))
            refs.append(f"{path}/{name}")
    return out, refs


def parked_cars(way, avoid, rnd, count):
    """Cars parked at the kerb along the bus's streets, clear of stops, points and junctions."""
    out, tries = [], 0
    while len(out) < count and tries < count * 40:
        tries += 1
        d = rnd.uniform(20, way.length - 20)
        x, z, h = way.at(d)
        if any(abs(d - a) < 40 for a in avoid) or not way.way.straight(d - 12, d + 12):
            continue
        if any(abs(v - s) < 30 for s in STREETS for v in (x, z) if abs(v - s) > 3):
            continue
        r = math.radians(h)
        side = rnd.choice((1, -1))  # this side of the street, or the far kerb
        off = KERBSIDE - LANE if side > 0 else -(KERBSIDE + LANE)
        px, pz = x + math.cos(r) * off, z - math.sin(r) * off
        if any(math.dist((px, pz), (o[0], o[1])) < 7 for o in out):
            continue
        out.append((px, pz, h if side > 0 else h + 180))
    return [parked_car(x, z, h, rnd.choice(PAINT)) for x, z, h in out]


def mid_block(way, d, what, source_path):
    """Stops and points stand along a block, clear of the junctions at both its ends."""
    x, z, h = way.at(d)
    along = z if abs(math.sin(math.radians(h))) < 0.5 else x
    near = min(abs(along - s) for s in STREETS)
    if near < 25:
        raise SystemExit(f"levelgen: {source_path}: the {what} at {d:.0f} m is {near:.0f} m from a junction's centre "
                         "(25 m at least)")


def city_level(index, plan, source_path):
    name = f"City{index}"
    path = f"/{name}"
    rnd = random.Random(300 + index)
    base = Way(plan["route"], source_path)
    pick_d = plan["pick"]
    drop_d = plan.get("drop", base.length - 14.0)
    for what, d in (("pick-up stop", pick_d), ("drop-off stop", drop_d)):
        if not (35 <= d <= base.length - 12) or not base.straight(d - 32, min(base.length, d + 24)):
            raise SystemExit(f"levelgen: {source_path}: the {what} at {d:.0f} m is not on a straight stretch "
                             f"of the route (0 to {base.length:.0f} m) 32 m before and 24 m after it")
        mid_block(base, d, what, source_path)
    way = BayWay(base, [pick_d, drop_d])
    ground = Flat()
    children = []
    sx, sz, sh = way.at(0)
    children.append(obj("Start", (sx, 0.3, sz), (0, sh, 0)))
    drop, _ = stop_object("DropStop", path, way, ground, drop_d, True, 0)
    pick, waiting = stop_object("PickStop", path, way, ground, pick_d, False, plan.get("passengers", 3),
                                drop_path=f"{path}/DropStop")
    drop["shown"] = False  # armed when boarding starts, as off-road
    children += [pick, drop] + waiting
    children.append(route_object(way, plan.get("cruise", 30)))

    for k, lane in enumerate(plan.get("traffic", ())):
        children += lane_objects(path, k, lane, rnd)
    walks, refs = walk_paths(path, plan.get("walkers", ()))
    children += walks

    avoid = [pick_d, drop_d]
    for k, (kind, d) in enumerate(plan.get("points", ())):
        if kind not in POINTS:
            raise SystemExit(f"levelgen: {source_path}: no cinematic point \"{kind}\" (one of {', '.join(POINTS)})")
        behaviour, field = POINTS[kind]
        if not base.straight(d - 10, d + 20):
            raise SystemExit(f"levelgen: {source_path}: the {kind} point at {d:.0f} m is not on a straight stretch")
        mid_block(base, d, f"{kind} point", source_path)
        x, z, h = way.at(d)
        scene_name = f"{kind}Scene"
        trig_name = kind if kind.endswith("Point") else f"{kind}Point"
        comp = {"type": behaviour, field: f"{path}/{scene_name}"}
        extra = []
        if kind == "WheelChair":
            comp["Cinemtics_WheelChair_Dummy"] = f"{path}/WheelChairWaiting"
        scene, dummy = point_scene(kind, scene_name, (x, z, h), f"{path}/{trig_name}", behaviour)
        if dummy:
            extra.append(dummy)
        children.append(obj(trig_name, (x, 0.0, z), (0, h, 0), tag=kind, comps=[
            {"type": "BoxCollider", "isTrigger": True, "size": [4.0, 4.0, 3.0], "center": [0, 2, 0]}, comp]))
        children += [scene] + extra
        avoid.append(d)
    children += parked_cars(way, avoid, rnd, plan.get("parked", 10))
    children.append(opening(path, way, pick_d, plan.get("opening", {})))
    handler = {"type": "CityLevelsHandler", "enabled": False, "Npcs_": WALKERS, "paths_": refs,
               "StartCinematics_": f"{path}/Opening"}
    return obj(name, shown=False, comps=[handler], children=children), f"{path}/Start"


def traffic_car(name, pos, heading, color, drive, shown=True):
    """A car of the traffic, painted: kinematic, tagged "TrafficCar", driven along its lane."""
    o = obj(name, pos, (0, heading, 0), template="city/car", comps=[dict({"type": "TrafficCar"}, **drive)],
            children=[part("Paint", "Asset", (0, 0.75, 0), (1.82, 0.72, 4.4), color, mesh="mesh:models/props/car.glb#Body")])
    if not shown:
        o["shown"] = False
    return o


def traffic_templates():
    """The cars that the spawners copy, hidden."""
    return obj("TrafficCars", children=[traffic_car(f"Car{k}", None, 0, color, {"cruiseSpeed": 8.0 + 0.5 * k}, False)
                                        for k, color in enumerate(("#C0392B", "#2D6CDF", "#F2F2EE", "#F2B705"))])


def walker_templates():
    people = ("people/passenger-a", "people/passenger-b", "people/passenger-c", "people/passenger-d")
    return obj("CityWalkers", shown=False, children=[
        obj(f"Walker{k}", template="city/walker", children=[obj("Look", template=t)]) for k, t in enumerate(people)])


def with_city_end(canvas_obj):
    """The panel that the last city level shows instead of completing at once: the town's thanks,
    and the button that completes the level (and so the city mode)."""
    panel = child(canvas_obj, "EndCityMode_")
    panel["children"] = [
        label("Label", "Every route in town driven!", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 90], [900, 80]), 46),
        label("Thanks", "The city's passengers thank their driver.", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 20],
                                                                          [900, 50]), 28, "#C0D0E0"),
        button("Finish", "FINISH", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -80], [300, 80]),
               [gp_call("LevelComplete")], "#2FA84F", 32)]
    panel["children"][2]["components"].append({"type": "KeyShortcut", "key": "Enter"})
    return canvas_obj


def stops_of(levels):
    """Where the stops of the levels stand (x, z)."""
    return [tuple(c["position"][0::2]) for root in levels for c in root["children"]
            if c.get("tag") == "Parking"]


def kerbside_stop_camera(bus):
    """In town the stop camera stands on the pavement, short of the buildings, looking back at the
    door: where the open country's would stand there is a wall."""
    door = next(c for c in bus["children"] if c["name"] == "Door")["position"]
    cam = next(c for c in bus["children"] if c["name"] == "StopCam")
    at = (3.4, 3.6, door[2] + 8.0)
    cam["position"] = list(at)
    dx, dy, dz = door[0] - at[0], 1.2 - at[1], door[2] - at[2]
    cam["rotation"] = [round(math.degrees(math.atan2(-dy, math.hypot(dx, dz))), 2),
                       round(math.degrees(math.atan2(dx, dz)), 2), 0]
