"""A parking level from its source: the lot, the lane in, the row of bays, the target bay,
cones and barriers, the autopilot route and the fenced edge."""
import math
import random

from gen.ambient import clouds
from gen.light import dusk
from gen.shapes import mesh, obj, part, r3, with_reason
from gen.terrain import ahead, boundary, side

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
    return part(name, "Box", (x, y, z), (w, 0.02, l), color, rot=(0, heading, 0), castShadows=False, static=True)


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


# What each kind of failure zone is, as the failure card says it.
def fail_volume(name, pos, heading, size, template=None, children=None):
    """A failure zone: a trigger tagged "fail" around a prop, which the bus must not touch."""
    c = [{"type": "BoxCollider", "isTrigger": True, "size": r3(size), "center": [0, size[1] / 2, 0]}]
    kids = list(children or [])
    if template:
        kids.insert(0, obj(name + "Prop", template=template))
    return with_reason(obj(name, (pos[0], 0.0, pos[1]), (0, heading, 0), c, kids, tag="fail"), name)


def parked_car(x, z, heading, color):
    return fail_volume("ParkedCar", (x, z), heading, (2.1, 1.8, 4.7), children=[
        obj("Car", template="props/car", children=[part("Paint", "Asset", (0, 0.75, 0), (1.82, 0.72, 4.4), color, mesh="mesh:models/props/car.glb#Body", static=True)])])


def parked_bus(x, z, heading, color):
    """A bus standing in a bay: a body with a window band and wheels, all one failure zone."""
    kids = [part("Body", "Box", (0, 1.75, 0), (2.55, 2.9, 12.0), color),
            part("Windows", "Box", (0, 2.15, 0.3), (2.6, 0.9, 10.6), "#24323F"),
            part("Windscreen", "Box", (0, 1.9, 6.0), (2.3, 1.6, 0.06), "#24323F"),
            part("Sign", "Box", (0, 2.95, 6.01), (1.8, 0.3, 0.05), "#FF9A1F", emissive=True)]
    for wz in (3.6, -2.6):
        for wx in (-1.15, 1.15):
            kids.append(part("Wheel", "Cylinder", (wx, 0.5, wz), (1.0, 0.35, 1.0), "#1C1C1C", rot=(0, 0, 90)))
    return fail_volume("ParkedBus", (x, z), heading, (2.8, 3.3, 12.3), children=kids)


def wall(x0, z0, x1, z1, height=2.6, thick=0.4):
    """A block wall between two points on the ground, a failure zone along its length."""
    length = math.dist((x0, z0), (x1, z1))
    heading = heading_of((x0, z0), (x1, z1))
    kids = [part("Blocks", "Box", (0, height / 2, 0), (thick, height, length), "#A89F91"),
            part("Coping", "Box", (0, height + 0.06, 0), (thick + 0.1, 0.12, length), "#D8D2C4")]
    return fail_volume("Wall", ((x0 + x1) / 2, (z0 + z1) / 2), heading, (thick + 0.1, height, length), children=kids)


def painted_row(index, row, k0):
    """A row of car bays: `count` bays side by side from `at` (the first bay's centre, its heading),
    the ones listed in `cars` holding a parked car."""
    x0, z0, h = row["at"]
    width, length = row.get("width", 2.6), row.get("length", 5.2)
    colours = ["#C0392B", "#2E86C1", "#7D3C98", "#F0F0F0", "#1E8449", "#34495E", "#E67E22"]
    out = []
    for k in range(row["count"]):
        ox, oz = side(h, k * width)
        bx, bz = x0 + ox, z0 + oz
        out += bay_outline(bx, bz, h, width, length, PAINT)
        if k in row.get("cars", ()):
            out.append(parked_car(bx, bz, h + 180 * ((k + k0) % 3 == 0), colours[(k * 3 + k0 + index) % len(colours)]))
    return out


def parking_level(index, plan):
    name = f"Parking{index}"
    path = f"/{name}"
    pts = plan["path"]
    back = plan.get("reverse", [])
    bay_x, bay_z, bay_h = plan["bay"]
    # A bay the bus reverses into faces out: its open end, the row and the marker are laid out the
    # other way round from one it drives into.
    lay_h = bay_h + 180 if back else bay_h
    bay_w, bay_l = plan["bayWidth"], plan["bayLength"]
    lot_min, lot_max = plan["lot"]
    children = [dusk()] if plan.get("dusk") else []
    # The lot: asphalt on a solid slab whose top is y = 0, grass round it, kerbs at its edge.
    cx, cz = (lot_min[0] + lot_max[0]) / 2, (lot_min[1] + lot_max[1]) / 2
    w, d = lot_max[0] - lot_min[0], lot_max[1] - lot_min[1]
    # The grass is a frame round the lot, not a sheet under it: drawn under the asphalt, every pixel
    # of the lot would be shaded twice.
    rim = 150
    grass = [obj(side, (cx + ox, -0.06, cz + oz), comps=[mesh("Plane", size, "#6DB33F", castShadows=False,
                                                             texture="grass", repeat=0.25)])
             for side, ox, oz, size in (("North", 0, (d + rim) / 2, (w + 2 * rim, 1, rim)),
                                        ("South", 0, -(d + rim) / 2, (w + 2 * rim, 1, rim)),
                                        ("East", (w + rim) / 2, 0, (rim, 1, d)),
                                        ("West", -(w + rim) / 2, 0, (rim, 1, d)))]
    children.append(obj("Grass", children=grass))
    children.append(obj("Lot", (cx, -0.1, cz), comps=[
        mesh("Box", (w, 0.2, d), ASPHALT, castShadows=False, texture="asphalt", repeat=0.25),
        {"type": "BoxCollider", "size": [w + 300, 1.0, d + 300], "center": [0, -0.4, 0]}]))
    for kx, kz, kw, kd in ((cx, lot_min[1], w, 0.3), (cx, lot_max[1], w, 0.3), (lot_min[0], cz, 0.3, d),
                           (lot_max[0], cz, 0.3, d)):
        children.append(obj("Kerb", (kx, 0.0, kz), comps=[mesh("Box", (kw, 0.3, kd), KERB, texture="kerb"),
                                                          {"type": "BoxCollider", "size": [kw, 0.3, kd], "center": [0, 0.15, 0]}]))
    # The lane: a guide strip along the way in, short of the bay.
    lane = [p for p in pts + back[1:] if math.dist(p, (bay_x, bay_z)) > bay_l / 2 + 2]
    children.append(obj("Lane", comps=[mesh("RoadStrip", (1, 1, 1), "#474A4E", roadPoints=[[p[0], 0.015, p[1]] for p in lane[::3]],
                                            roadWidth=plan.get("laneWidth", 8.0), castShadows=False, texture="asphalt",
                                            repeat=2.0)]))
    # Lamps at the lot's corners.
    for lx, lz in ((lot_min[0] + 2, lot_min[1] + 2), (lot_max[0] - 2, lot_max[1] - 2)):
        children.append(obj("Lamp", (lx, 0, lz), template="props/lamp"))

    # The row of bays the target bay is in; some hold parked cars.
    colours = ["#C0392B", "#2E86C1", "#7D3C98", "#F0F0F0", "#1E8449", "#34495E"]
    bus_colours = ["#2A7DE1", "#E2B007", "#C8102E", "#2E9E5B"]
    for k in plan.get("row", ()):
        ox, oz = side(lay_h, k * bay_w)
        bx, bz = bay_x + ox, bay_z + oz
        children += bay_outline(bx, bz, lay_h, bay_w, bay_l, PAINT)
        if k in plan.get("cars", ()):
            children.append(parked_car(bx, bz + 0.0, lay_h + 180 * (k % 2), colours[(k + index) % len(colours)]))
        elif k in plan.get("parkedBuses", ()):
            children.append(parked_bus(bx, bz, bay_h, bus_colours[(k + index) % len(bus_colours)]))
    for n, row in enumerate(plan.get("rows", ())):
        children += painted_row(index, row, n)
    for w in plan.get("walls", ()):
        children.append(wall(*w))

    # Barriers along the back of the row: driving on past a bay's end fails.
    row = plan.get("row", ())
    if row:
        bk_x, bk_z = ahead(lay_h, bay_l / 2 + 2.8)
        k = min(row + [0]) - 0.5
        while k <= max(row + [0]) + 0.5:
            ox, oz = side(lay_h, k * bay_w)
            children.append(fail_volume("Barrier", (bay_x + bk_x + ox, bay_z + bk_z + oz), lay_h, (4.2, 2.0, 0.7),
                                        template="props/barrier"))
            k += 4.2 / bay_w

    # The target bay: a yellow outline, a tall marker past its end with a lamp that turns green, the bay itself.
    marker_x, marker_z = ahead(lay_h, bay_l / 2 + 1.6)
    if back:
        # Behind a bay backed into, the marker stands at its corner, out of the camera's view of the bus.
        ox, oz = side(lay_h, -bay_w / 2)
        marker_x, marker_z = marker_x + ox, marker_z + oz
    marker = obj("Marker", (bay_x + marker_x, 0, bay_z + marker_z), (0, lay_h, 0), children=[
        part("Pillar", "Box", (0, 2.5, 0), (0.5, 5.0, 0.5), TARGET),
        part("Sign", "Box", (0, 5.3, 0), (1.6, 1.0, 0.12), TARGET),
        part("Symbol", "Box", (0, 5.3, -0.08), (1.0, 0.5, 0.05), "#1A1A1A"),
        part("Lamp", "Sphere", (0, 6.3, 0), (0.8, 0.8, 0.8), TARGET, emissive=True)])
    children.append(marker)
    children += bay_outline(bay_x, bay_z, lay_h, bay_w, bay_l, TARGET, "TargetLine", open_end=False)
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
    # The autopilot's route: the way in, ending a little past the bay's centre so the bus arrives
    # straight; with a reversing leg, the way in ends where the bus stops to back into the bay.
    fx, fz = ahead(lay_h, 8.0)
    route = pts + back[1:] + [(bay_x + fx, bay_z + fz)]
    wps = [obj(f"W{i}", (x, 0.0, z)) for i, (x, z) in enumerate(route)]
    ap = {"type": "AutopilotRoute", "cruiseSpeed": plan.get("cruise", 20), "stopSpeed": 6}
    if back:
        ap["reverseFrom"] = len(pts) - 1
    children.append(obj("Route", comps=[ap], children=wps))
    children += boundary(lot_min[0] - 25.0, lot_min[1] - 25.0, lot_max[0] + 25.0, lot_max[1] + 25.0, lambda x, z: 0.0)
    # Beyond the fence: wind turbines turning and clouds going over.
    for k, (wx, wz) in enumerate(((lot_max[0] + 55, cz - 25), (lot_max[0] + 70, cz + 20), (lot_min[0] - 60, cz + 35))):
        children.append(obj("Windmill", (wx, 0, wz), (0, -90 if wx > cx else 90, 0), template="props/windmill"))
    children.append(clouds(random.Random(300 + index), cx, cz, 160, count=5))
    return obj(name, shown=False, children=children), f"{path}/Start"


def cone_line(x0, z0, x1, z1, gap):
    n = max(1, int(math.dist((x0, z0), (x1, z1)) / gap))
    return [(x0 + (x1 - x0) * k / n, z0 + (z1 - z0) * k / n) for k in range(n + 1)]


def plan_from_source(src):
    """A parking source's "path" is a list of pieces, each starting where the last one ended (its
    first point is dropped): {"points": [[x, z], ...]}, {"fillet": [[x, z], ...], "radius": r} (straight
    runs joined by arcs) or {"slalom": {"x", "z", "gates", "spacing", "amp"}}. Its "cones" are
    {"line": [x0, z0, x1, z1, gap]} rows, [x, z] single cones, or "slalom": the slalom's gate cones."""
    plan = dict(src)
    path, gates = path_from_pieces(src["path"])
    if "reverse" in src:
        # The reversing leg starts where the way in ends.
        back, _ = path_from_pieces([{"points": [list(path[-1])]}] + src["reverse"])
        plan["reverse"] = back
    cones = []
    for c in src.get("cones", ()):
        if c == "slalom":
            cones += gates
        elif isinstance(c, dict) and "line" in c:
            cones += cone_line(*c["line"])
        else:
            cones.append(tuple(c))
    plan["path"], plan["cones"] = path, cones
    return plan


def path_from_pieces(pieces):
    path, gates = [], []
    for k, piece in enumerate(pieces):
        if "points" in piece:
            pts = [tuple(p) for p in piece["points"]]
        elif "fillet" in piece:
            pts = fillet_path([tuple(p) for p in piece["fillet"]], piece["radius"])
        elif "slalom" in piece:
            s = piece["slalom"]
            pts, gates = slalom_path(s["x"], s["z"], s["gates"], s["spacing"], s["amp"])
        else:
            raise SystemExit(f"levelgen: parking path piece {k} is none of points, fillet, slalom: {piece}")
        path += pts if k == 0 else pts[1:]
    return path, gates
