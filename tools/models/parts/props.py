"""The country's and the town's props, each part a node named after the template's object that
shows it and built about that object's origin: trees and pines (crown and trunk), a house (walls
with gables, a pitched roof with a chimney), a barn (walls with gables, a braced door, its roof), a fence
rail, and a car (a body with wheel arches, a cabin, a wheel). Parts in one colour take the
template's (or the level's) colour; the door of the barn has its own."""
import math

from country import barn_roof, barrier, boundary, haybale, silo
from geom import Node
from glb import hex_colour
from street import bench, billboard, litter_bin, roofs, shelter

ONE = {"part": (1, 1, 1, 1)}


def tree():
    crown = Node("Crown")
    for c, r in (((0, 0, 0), (1.8, 1.55, 1.8)), ((0.85, 0.55, 0.35), (1.1, 1.0, 1.1)),
                 ((-0.7, 0.7, -0.5), (1.0, 0.9, 1.0))):
        crown.sphere("part", c, r, rings=4, segments=7)
    # The town's crown: two lobes of fewer faces, as a town holds nearly a hundred trees.
    street = Node("StreetCrown")
    for c, r in (((0, 0, 0), (1.8, 1.55, 1.8)), ((0.8, 0.6, 0.3), (1.1, 1.0, 1.1))):
        street.sphere("part", c, r, rings=3, segments=6)
    trunk = Node("Trunk", (0, -2.7, 0))
    trunk.frustum_y("part", (0, 0, 0), 0.28, 0.17, 3.0, segments=7)
    return [crown, street, trunk], ONE


def pine():
    crown = Node("Crown")
    for y0, r, h in ((-3.1, 1.55, 2.9), (-1.7, 1.25, 2.6), (-0.3, 0.95, 2.4), (1.0, 0.6, 2.2)):
        crown.frustum_y("part", (0, y0 + h / 2, 0), r, 0.0, h, segments=8)
    trunk = Node("Trunk", (0, -3.2, 0))
    trunk.frustum_y("part", (0, 0, 0), 0.24, 0.16, 2.4, segments=7)
    return [crown, trunk], ONE


def house():
    walls = Node("Walls", (0, 2.0, 0))  # 8 x 4 x 7 about its centre; gables up to the ridge at 6 m
    walls.box("part", (0, 0, 0), (8, 4, 7), faces="xXzZ")
    for x, f in ((-4, -1), (4, 1)):
        walls.polygon("part", [(x, 2, -3.5), (x, 2, 3.5), (x, 4.0, 0)], (f, 0, 0))
    roof = Node("Roof", (0, 4.6, 0))  # eaves 4 m up, ridge along X at 6 m
    x0, x1, eave, ridge, t = -4.3, 4.3, -0.65, 1.45, 0.16
    for s in (-1, 1):
        z_e = s * 3.85
        top = [(x0, eave, z_e), (x1, eave, z_e), (x1, ridge, 0), (x0, ridge, 0)]
        roof.polygon("part", top, (0, 1, s * 0.6))
        under = [(x, y - t, z) for x, y, z in top]
        roof.polygon("part", under, (0, -1, -s * 0.6))
        roof.polygon("part", [top[0], top[1], under[1], under[0]], (0, 0, s))  # the eave's edge
        for x in (x0, x1):
            roof.polygon("part", [(x, eave, z_e), (x, ridge, 0), (x, ridge - t, 0), (x, eave - t, z_e)],
                         (1 if x > 0 else -1, 0, 0))
    roof.box("part", (2.2, 1.3, -1.2), (0.6, 1.4, 0.6), faces="xXzZY")  # the chimney
    return [walls, roof], ONE


def barn():
    walls = Node("Walls", (0, 2.5, 0))  # 10 x 5 x 14; gables under the roof's ridge along Z
    walls.box("part", (0, 0, 0), (10, 5, 14), faces="xXzZ")
    for z, f in ((-7, -1), (7, 1)):
        walls.polygon("part", [(-5, 2.5, z), (5, 2.5, z), (0, 5.6, z)], (0, 0, f))
    door = Node("Door", (0, 1.8, 7.02))  # 4 x 3.6, two leaves with white frames and braces
    door.box("panel", (0, 0, 0), (4.0, 3.6, 0.1), faces="zZxXyY")
    z = 0.06
    for x0, x1 in ((-2.0, 0.0), (0.0, 2.0)):
        for a, b in (((x0, -1.8), (x1, -1.6)), ((x0, 1.6), (x1, 1.8)), ((x0, -1.8), (x0 + 0.2, 1.8)),
                     ((x1 - 0.2, -1.8), (x1, 1.8))):
            door.polygon("trim", [(a[0], a[1], z), (b[0], a[1], z), (b[0], b[1], z), (a[0], b[1], z)], (0, 0, 1))
        # The brace corner to corner.
        dx, dy = x1 - x0 - 0.4, 3.2
        n = 0.12 / math.hypot(dx, dy)
        ox, oy = -dy * n, dx * n
        p0, p1 = (x0 + 0.2, -1.6), (x1 - 0.2, 1.6)
        door.polygon("trim", [(p0[0] - ox, p0[1] - oy, z + 0.005), (p1[0] - ox, p1[1] - oy, z + 0.005),
                              (p1[0] + ox, p1[1] + oy, z + 0.005), (p0[0] + ox, p0[1] + oy, z + 0.005)], (0, 0, 1))
    roof, _ = barn_roof()
    return [walls, door] + roof, {"part": (1, 1, 1, 1), "panel": hex_colour("#8E2A22"), "trim": hex_colour("#F2EDE4")}


def fence():
    rail = Node("Rail")  # the top rail at the root, a second below, 10.2 m long
    for y in (0.0, -0.42):
        rail.box("part", (0, y, 0), (10.2, 0.14, 0.08))
    post = Node("Post", (-5, -0.3, 0))
    post.box("part", (0, -0.05, 0), (0.15, 1.1, 0.15), faces="xXzZy")
    post.polygon("part", [(-0.075, 0.5, -0.075), (0.075, 0.5, -0.075), (0, 0.62, 0)], (0, 0.5, -1))
    post.polygon("part", [(0.075, 0.5, -0.075), (0.075, 0.5, 0.075), (0, 0.62, 0)], (1, 0.5, 0))
    post.polygon("part", [(0.075, 0.5, 0.075), (-0.075, 0.5, 0.075), (0, 0.62, 0)], (0, 0.5, 1))
    post.polygon("part", [(-0.075, 0.5, 0.075), (-0.075, 0.5, -0.075), (0, 0.62, 0)], (-1, 0.5, 0))
    return [rail, post], ONE


def car():
    """A car 1.82 wide and 4.4 long; the body about the Paint object (0.75 m up), the cabin about
    the Cabin object (1.35 m up, 0.2 m back), a wheel about its hub with its axle along Y (the
    template turns it onto X)."""
    body = Node("Body", (0, 0.75, 0))
    w, zf, zb = 0.91, 2.2, -2.2
    arch_r, arch_y, axles = 0.42, 0.35 - 0.75, (1.4, -1.4)
    bottom = 0.28 - 0.75

    def low(z):
        y = bottom
        for a in axles:
            if abs(z - a) < arch_r:
                y = max(y, arch_y + math.sqrt(arch_r * arch_r - (z - a) ** 2))
        return y

    def top(z):  # the bonnet falls to the front, the boot a little to the back
        if z > 0.9:
            return 0.33 - 0.22 * (z - 0.9) / (zf - 0.9)
        if z < -1.6:
            return 0.36 - 0.1 * (-1.6 - z) / (-1.6 - zb)
        return 0.36 if z < 0.9 else 0.33

    zs = sorted({zb, zf, -1.6, 0.9} | {round(a - arch_r + 2 * arch_r * i / 6, 4) for a in axles for i in range(7)})
    for s in (-1, 1):
        for za, zc in zip(zs, zs[1:]):
            body.polygon("part", [(s * w, low(za), za), (s * w, low(zc), zc), (s * w, top(zc), zc), (s * w, top(za), za)],
                         (s, 0, 0))
    for za, zc in zip(zs, zs[1:]):
        body.polygon("part", [(-w, top(za), za), (w, top(za), za), (w, top(zc), zc), (-w, top(zc), zc)], (0, 1, 0))
    for z, f in ((zf, 1), (zb, -1)):
        body.polygon("part", [(-w, bottom, z), (w, bottom, z), (w, top(z), z), (-w, top(z), z)], (0, 0, f))
    body.box("part", (0, bottom + 0.01, 0), (2 * w - 0.02, 0.02, 4.38), faces="y")
    # Arch liners: nothing shows through the cut-outs.
    for a in axles:
        for s in (-1, 1):
            body.polygon("part", [(s * (w - 0.3), bottom, a - arch_r), (s * (w - 0.3), bottom, a + arch_r),
                                  (s * (w - 0.3), arch_y + arch_r, a + arch_r), (s * (w - 0.3), arch_y + arch_r, a - arch_r)],
                         (s, 0, 0))
    cabin = Node("Cabin", (0, 1.35, -0.2))
    b = [(-0.85, -0.3, -1.2), (0.85, -0.3, -1.2), (0.85, -0.3, 1.2), (-0.85, -0.3, 1.2)]
    t = [(-0.68, 0.3, -0.85), (0.68, 0.3, -0.85), (0.68, 0.3, 0.55), (-0.68, 0.3, 0.55)]
    centre = (0, 0, 0)
    for i in range(4):
        j = (i + 1) % 4
        cabin.away("part", [b[i], b[j], t[j], t[i]], centre)
    cabin.away("part", t, centre)
    wheel = Node("Wheel")
    wheel.frustum_y("tyre", (0, 0, 0), 0.325, 0.325, 0.25, segments=10)
    for y, f in ((-0.126, -1), (0.126, 1)):
        wheel.polygon("hub", [(0.2 * math.cos(2 * math.pi * i / 8), y, 0.2 * math.sin(2 * math.pi * i / 8))
                              for i in range(8)], (0, f, 0))
    return [body, cabin, wheel], {"part": (1, 1, 1, 1), "tyre": hex_colour("#1B1B1B"), "hub": hex_colour("#B9BFC6")}


def lamp():
    """A street lamp: a tapering pole with an arm out to the head, about the Pole object (3 m up),
    and the head's housing, about the Head object."""
    pole = Node("Pole", (0, 3.0, 0))
    pole.frustum_y("part", (0, 0, 0), 0.1, 0.06, 6.0, segments=8)
    pole.frustum_y("part", (0, -2.85, 0), 0.16, 0.14, 0.3, segments=8)  # the foot
    pole.box("part", (0, 3.02, 0.22), (0.08, 0.08, 0.5))  # the arm out to the head
    head = Node("Head", (0, 6.1, 0.5))
    top = [(-0.2, 0.1, -0.6), (0.2, 0.1, -0.6), (0.16, 0.14, 0.6), (-0.16, 0.14, 0.6)]
    bottom = [(-0.2, -0.1, -0.6), (0.2, -0.1, -0.6), (0.2, -0.1, 0.6), (-0.2, -0.1, 0.6)]
    for i in range(4):
        j = (i + 1) % 4
        head.away("part", [bottom[i], bottom[j], top[j], top[i]], (0, 0, 0))
    head.away("part", top, (0, 0, 0))
    head.away("part", bottom, (0, 0, 0))
    return [pole, head], ONE


def cone():
    """A traffic cone about its Body object (0.4 m up), and the white band round it (0.5 m up)."""
    body = Node("Body", (0, 0.4, 0))
    body.frustum_y("part", (0, 0, 0), 0.225, 0.04, 0.8, segments=10)
    band = Node("Band", (0, 0.5, 0))
    r = lambda y: 0.225 + (0.04 - 0.225) * y / 0.8  # the cone's radius y above the ground
    band.frustum_y("part", (0, 0, 0), r(0.425) + 0.006, r(0.575) + 0.006, 0.15, segments=10, caps=False)
    return [body, band], ONE


def rock():
    """A rock of broken faces, 2.2 x 1.4 x 1.8 about its centre (flat-shaded, irregular but the same
    every time the tool runs)."""
    node = Node("Rock")
    rings, segs = 4, 7

    def jitter(i, j):
        h = (i * 73856093 ^ j * 19349663) % 1000
        return 0.82 + 0.3 * h / 1000.0

    def at(i, j):
        th = math.pi * i / rings
        ph = 2 * math.pi * (j % segs) / segs + (0.3 if i % 2 else 0.0)
        k = 1.0 if i in (0, rings) else jitter(i, j % segs)
        y = math.cos(th) * 0.7 * k
        return (math.sin(th) * math.cos(ph) * 1.1 * k, max(y, -0.45), math.sin(th) * math.sin(ph) * 0.9 * k)

    for i in range(rings):
        for j in range(segs):
            a, b, c, d = at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)
            if i > 0:
                node.away("part", [a, b, d], (0, 0, 0))
            if i < rings - 1:
                node.away("part", [b, c, d], (0, 0, 0))
    return [node], ONE


def windmill():
    """A turbine blade's sail, about the Sail object: broad at the hub, narrow at the tip."""
    sail = Node("Sail", (0, 4.2, 0))
    half = 0.06
    outline = [(-0.45, -3.8), (0.45, -3.8), (0.22, 3.8), (-0.12, 3.8)]
    for z, f in ((-half, -1), (half, 1)):
        sail.polygon("part", [(x, y, z) for x, y in outline], (0, 0, f))
    for (xa, ya), (xb, yb) in zip(outline, outline[1:] + outline[:1]):
        sail.away("part", [(xa, ya, -half), (xb, yb, -half), (xb, yb, half), (xa, ya, half)], (0, 0, 0))
    return [sail], ONE


PROPS = {"tree": tree, "pine": pine, "house": house, "barn": barn, "fence": fence, "car": car, "lamp": lamp,
         "cone": cone, "rock": rock, "windmill": windmill, "silo": silo, "haybale": haybale, "barrier": barrier,
         "boundary": boundary, "billboard": billboard, "shelter": shelter, "bench": bench, "bin": litter_bin,
         "roofs": roofs}
