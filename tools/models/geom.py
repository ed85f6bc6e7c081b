"""Flat-shaded geometry in the game's axes: faces, boxes, prisms and round shapes, gathered per
material into one node's primitives. Every face is given a point it must face away from (or a
direction it must face), and is wound to match, so no caller has to get the winding right."""
import math


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def norm(a):
    n = math.sqrt(dot(a, a))
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-12 else (0.0, 1.0, 0.0)


def centroid(pts):
    k = float(len(pts))
    return (sum(p[0] for p in pts) / k, sum(p[1] for p in pts) / k, sum(p[2] for p in pts) / k)


class Node:
    def __init__(self, name, translation=(0, 0, 0)):
        self.name, self.translation = name, translation
        self.prims = {}  # material -> (positions, normals, indices)

    def _prim(self, mat):
        return self.prims.setdefault(mat, ([], [], []))

    def polygon(self, mat, pts, facing):
        """A flat convex polygon; `facing` is the direction its front looks."""
        pts = [tuple(float(c) for c in p) for p in pts]
        n = cross(sub(pts[1], pts[0]), sub(pts[2], pts[0]))
        if dot(n, facing) < 0:
            pts = pts[::-1]
        n = norm(cross(sub(pts[1], pts[0]), sub(pts[2], pts[0])))
        pos, nrm, idx = self._prim(mat)
        base = len(pos)
        pos.extend(pts)
        nrm.extend([n] * len(pts))
        for i in range(1, len(pts) - 1):
            idx.extend([base, base + i, base + i + 1])

    def away(self, mat, pts, inside):
        """A flat polygon facing away from the point `inside`."""
        self.polygon(mat, pts, sub(centroid(pts), inside))

    def smooth_quad(self, mat, pts, normals):
        """A quad with a normal per corner (round surfaces); wound to face the normals' way."""
        n = cross(sub(pts[1], pts[0]), sub(pts[2], pts[0]))
        if dot(n, add(add(normals[0], normals[1]), add(normals[2], normals[3]))) < 0:
            pts, normals = pts[::-1], normals[::-1]
        pos, nrm, idx = self._prim(mat)
        base = len(pos)
        pos.extend(tuple(float(c) for c in p) for p in pts)
        nrm.extend(norm(v) for v in normals)
        idx.extend([base, base + 1, base + 2, base, base + 2, base + 3])

    def box(self, mat, centre, size, faces="xyzXYZ"):
        """An axis-aligned box; `faces` picks which sides to make (lower case: the minus side)."""
        cx, cy, cz = centre
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        c = [(cx + sx * hx, cy + sy * hy, cz + sz * hz) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
        sides = {"x": [0, 1, 3, 2], "X": [4, 5, 7, 6], "y": [0, 1, 5, 4], "Y": [2, 3, 7, 6],
                 "z": [0, 2, 6, 4], "Z": [1, 3, 7, 5]}
        for f in faces:
            self.away(mat, [c[i] for i in sides[f]], centre)

    def cylinder_x(self, mat, centre, radius, width, segments=16, caps=True, inward=False):
        """A cylinder along X (a wheel's axle); round sides shaded smooth."""
        cx, cy, cz = centre
        ring = [(math.cos(2 * math.pi * i / segments), math.sin(2 * math.pi * i / segments)) for i in range(segments)]
        x0, x1 = cx - width / 2, cx + width / 2
        s = -1 if inward else 1
        for i in range(segments):
            (a, b), (c, d) = ring[i], ring[(i + 1) % segments]
            pts = [(x0, cy + a * radius, cz + b * radius), (x1, cy + a * radius, cz + b * radius),
                   (x1, cy + c * radius, cz + d * radius), (x0, cy + c * radius, cz + d * radius)]
            ns = [(0, s * a, s * b), (0, s * a, s * b), (0, s * c, s * d), (0, s * c, s * d)]
            self.smooth_quad(mat, pts, ns)
        if caps:
            for x, f in ((x0, -1), (x1, 1)):
                self.polygon(mat, [(x, cy + a * radius, cz + b * radius) for a, b in ring], (f, 0, 0))

    def frustum_y(self, mat, centre, r_bottom, r_top, height, segments=10, caps=True):
        """A cylinder, cone or frustum standing on Y about `centre`; sides shaded smooth."""
        cx, cy, cz = centre
        y0, y1 = cy - height / 2, cy + height / 2
        slope = (r_bottom - r_top) / height if height else 0.0
        ring = [(math.cos(2 * math.pi * i / segments), math.sin(2 * math.pi * i / segments)) for i in range(segments)]
        for i in range(segments):
            (a, b), (c, d) = ring[i], ring[(i + 1) % segments]
            pts = [(cx + a * r_bottom, y0, cz + b * r_bottom), (cx + c * r_bottom, y0, cz + d * r_bottom),
                   (cx + c * r_top, y1, cz + d * r_top), (cx + a * r_top, y1, cz + b * r_top)]
            ns = [(a, slope, b), (c, slope, d), (c, slope, d), (a, slope, b)]
            if r_top < 1e-6:  # a cone's point
                self.polygon(mat, pts[:3], (a + c, slope * 2, b + d))
            else:
                self.smooth_quad(mat, pts, ns)
        if caps:
            self.polygon(mat, [(cx + a * r_bottom, y0, cz + b * r_bottom) for a, b in ring], (0, -1, 0))
            if r_top > 1e-6:
                self.polygon(mat, [(cx + a * r_top, y1, cz + b * r_top) for a, b in ring], (0, 1, 0))

    def disc_x(self, mat, centre, radius, facing, segments=16):
        cx, cy, cz = centre
        self.polygon(mat, [(cx, cy + math.cos(2 * math.pi * i / segments) * radius,
                            cz + math.sin(2 * math.pi * i / segments) * radius) for i in range(segments)], facing)

    def sphere(self, mat, centre, radii, rings=6, segments=10, upper_half=False):
        """An ellipsoid, shaded smooth (or only its upper half, down to its equator)."""
        cx, cy, cz = centre
        rx, ry, rz = radii
        span = math.pi / 2 if upper_half else math.pi

        def at(i, j):
            th = span * i / rings
            ph = 2 * math.pi * j / segments
            u = (math.sin(th) * math.cos(ph), math.cos(th), math.sin(th) * math.sin(ph))
            return (cx + rx * u[0], cy + ry * u[1], cz + rz * u[2]), (u[0] / rx, u[1] / ry, u[2] / rz)

        for i in range(rings):
            for j in range(segments):
                corners = [at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)]
                pts, ns = [c[0] for c in corners], [c[1] for c in corners]
                if i == 0 or (i == rings - 1 and not upper_half):
                    # At a pole two corners meet: a triangle.
                    tri = pts[:3] if i == 0 else [pts[0], pts[1], pts[3]]
                    self.polygon(mat, tri, sub(centroid(tri), centre))
                else:
                    self.smooth_quad(mat, pts, ns)

    def strut(self, mat, a, b, half, ends=False):
        """A square bar from point `a` to point `b`, `half` its half-width; its sides face out from
        its axis, and its ends are made only when asked (most bars end inside something)."""
        d = norm(sub(b, a))
        u = norm(cross(d, (0, 1, 0) if abs(d[1]) < 0.9 else (1, 0, 0)))
        v = norm(cross(d, u))
        corners = [(u[0] * su + v[0] * sv, u[1] * su + v[1] * sv, u[2] * su + v[2] * sv)
                   for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
        ring = lambda p: [add(p, (c[0] * half, c[1] * half, c[2] * half)) for c in corners]
        ra, rb = ring(a), ring(b)
        for i in range(4):
            j = (i + 1) % 4
            self.polygon(mat, [ra[i], ra[j], rb[j], rb[i]], add(corners[i], corners[j]))
        if ends:
            self.polygon(mat, ra, sub(a, b))
            self.polygon(mat, rb, sub(b, a))

    def dome(self, mat, centre, radius, height, rings=3, segments=12):
        """The upper half of an ellipsoid standing on `centre`, shaded smooth; its base left open."""
        self.sphere(mat, centre, (radius, height, radius), rings, segments, upper_half=True)

    def primitives(self):
        return [(m, p[0], p[1], p[2]) for m, p in sorted(self.prims.items())]

    def as_dict(self):
        return {"name": self.name, "translation": self.translation, "primitives": self.primitives()}
