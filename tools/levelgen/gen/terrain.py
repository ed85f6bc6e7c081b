"""Roads as centre lines, the ground under them, and the fenced edge of a level."""
import math
import random

from gen.shapes import mesh, obj, part, r3, solid_box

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

    def objects(self, road, colors, after_rain=None):
        """The terrain and its collider. With `after_rain` (a colour), the grass is dry at first
        (colors[0]) and a second layer of that green lies empty under it, for the rain to bring."""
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
                cell = [round(grass, 2), round(dirt - gravel * 0.5, 2), round(gravel, 2)]
                alpha += cell if after_rain is None else [cell[0], 0.0] + cell[1:]
        return obj("Terrain", (self.ox, 0, self.oz), comps=[
            {"type": "Terrain", "size": [self.size, self.top, self.size], "heightResolution": self.res, "heights": norm,
             "alphamapResolution": amr, "alphamap": alpha,
             "layers": [dict(l, texture="texture:" + l["texture"], textureSize=6.0) for l in
                        ([{"name": "grass", "color": colors[0], "texture": "grass"}] if after_rain is None else
                         [{"name": "dry grass", "color": colors[0], "texture": "grass"},
                          {"name": "grass", "color": after_rain, "texture": "grass"}]) +
                        [{"name": "dirt", "color": colors[1], "texture": "dirt"},
                         {"name": "gravel", "color": colors[2], "texture": "gravel"}]]},
            {"type": "TerrainCollider", "samplesX": self.res, "samplesZ": self.res, "cellSize": [self.cell, self.cell],
             "heights": [round(v, 3) for v in self.h], "friction": 0.9}])


def road_strip(name, road, ground, width, color, lift=0.06, start=0.0, end=None, texture=None):
    pts = []
    end = road.length if end is None else end
    d = start
    while d < end:
        x, z, _ = road.at(d)
        pts.append([x, ground.at(x, z) + lift, z])
        d += 5.0
    x, z, _ = road.at(end)
    pts.append([x, ground.at(x, z) + lift, z])
    # A road strip's uvs run across it once and along it once a road's width.
    return obj(name, comps=[mesh("RoadStrip", (1, 1, 1), color, roadPoints=[r3(p) for p in pts], roadWidth=width,
                                 castShadows=False, texture=texture)])



def boundary(xmin, zmin, xmax, zmax, ground_at, segment=25.0):
    """The edge of the playable area: a wooden rail on posts that follows the ground, and behind it
    walls the bus cannot pass, tall enough for any hill."""
    out = []
    top = 250.0
    for name, x0, z0, x1, z1 in (("South", xmin, zmin, xmax, zmin), ("East", xmax, zmin, xmax, zmax),
                                 ("North", xmax, zmax, xmin, zmax), ("West", xmin, zmax, xmin, zmin)):
        length = math.dist((x0, z0), (x1, z1))
        along_x = z0 == z1
        cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
        size = (length + 4.0, top, 2.0) if along_x else (2.0, top, length + 4.0)
        out.append(solid_box(f"Bound{name}", (cx, -20.0, cz), size, center=(0, top / 2, 0)))
        n = max(1, int(round(length / segment)))
        for k in range(n):
            ax, az = x0 + (x1 - x0) * k / n, z0 + (z1 - z0) * k / n
            bx, bz = x0 + (x1 - x0) * (k + 1) / n, z0 + (z1 - z0) * (k + 1) / n
            ya, yb = ground_at(ax, az), ground_at(bx, bz)
            run = math.dist((ax, az), (bx, bz))
            slope = math.degrees(math.atan2(yb - ya, run))
            heading = math.degrees(math.atan2(bx - ax, bz - az))
            # The rail runs along its local +z; pitched up by the slope, turned to the heading.
            out.append(obj("Rail", ((ax + bx) / 2, (ya + yb) / 2 + 1.0, (az + bz) / 2), (-slope, heading, 0), comps=[
                mesh("Box", (0.12, 0.22, math.hypot(run, yb - ya) + 0.1), "#8A5A32")]))
            out.append(part("RailPost", "Box", (ax, ya + 0.6, az), (0.25, 1.6, 0.25), "#6B4426"))
    return out


