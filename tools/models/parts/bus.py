"""A bus's model from its source (content/levels/buses/NAME.json): a shell with wheel arches, a
skirt, bumpers, mirrors, a doorway and lamp housings in its livery; side windows; windscreen and
rear window; the livery stripe; lamps that the game lights (headlights, indicators, brake lights);
a destination sign with the route number; a door leaf; wheels with a rim that shows them turn.

Each part is a node named after the bus's object that shows it, its geometry in that object's own
space (where the bus's generator places it: gen.bus.anchors), so the parts sit where the boxes
they replace sat and every object, collider and wheel keeps its name and place."""
import math

from geom import Node
from glb import hex_colour
from gen.bus import anchors

ARCH_RADIUS = 0.62
ARCH_CENTRE = 0.5
BODY_BOTTOM = 0.45
ROOF_RADIUS = 0.24

COLOURS = {
    "glass": "#22384F", "frame": "#15191D", "trim": "#2A2E33", "liner": "#111315", "doorway": "#1C2227",
    "lamp-housing": "#C9CED4", "indicator-dim": "#8A5A1E", "tail-dim": "#6E1712", "sign": "#0C0C0C",
    "sign-text": "#FFB21F", "tyre": "#1B1B1B", "rim": "#BFC5CC", "hub": "#4A4F55", "mirror": "#1E2226",
    "hold": "#AEB6BE",
}

# Digits on a 3 x 5 grid, top row first, for the destination sign.
DIGITS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"], "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"], "3": ["###", "..#", ".##", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"], "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"], "7": ["###", "..#", ".#.", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"], "9": ["###", "#.#", "###", "..#", "###"],
}


def arch_bottom(b, z):
    """The lowest point of the body's side at z: its floor line, or the top of a wheel arch."""
    y = BODY_BOTTOM
    for a in b["axles"]:
        d = z - a
        if abs(d) < ARCH_RADIUS:
            y = max(y, ARCH_CENTRE + math.sqrt(ARCH_RADIUS * ARCH_RADIUS - d * d))
    return y


def z_samples(b, z0, z1):
    zs = {z0, z1}
    for a in b["axles"]:
        for i in range(17):
            z = a - ARCH_RADIUS + 2 * ARCH_RADIUS * i / 16
            if z0 < z < z1:
                zs.add(round(z, 5))
    return sorted(zs)


def side_band(node, mat, b, x, y0, y1, z0, z1, off, follow_arches=True):
    """A band on the side at x (its sign says which), from y0 up to y1, z0 to z1, cut round the
    wheel arches, `off` metres proud of the side."""
    s = 1 if x > 0 else -1
    zs = z_samples(b, z0, z1) if follow_arches else [z0, z1]
    px = x + s * off
    for za, zb in zip(zs, zs[1:]):
        ba, bb = (max(y0, arch_bottom(b, za)), max(y0, arch_bottom(b, zb))) if follow_arches else (y0, y0)
        if ba >= y1 and bb >= y1:
            continue
        ba, bb = min(ba, y1), min(bb, y1)
        node.polygon(mat, [(px, ba, za), (px, bb, zb), (px, y1, zb), (px, y1, za)], (s, 0, 0))


def shell(b, node, at):
    W, H, L = b["width"], b["height"], b["length"]
    w, zf, zb = W / 2, L / 2, -L / 2
    ox, oy, oz = at
    n = Node("tmp")  # built in bus space, moved into the node's space at the end

    top = H - ROOF_RADIUS
    for s in (-1, 1):
        side_band(n, "body", b, s * w, BODY_BOTTOM, top, zb, zf, 0.0)
        side_band(n, "trim", b, s * w, BODY_BOTTOM, 0.62, zb, zf, 0.012)  # the skirt
        # Arch liners and the wall behind each wheel, so nothing shows through the cut-outs.
        for a in b["axles"]:
            zs = [a - ARCH_RADIUS + 2 * ARCH_RADIUS * i / 16 for i in range(17)]
            inner = s * (w - 0.5)
            for za, zc in zip(zs, zs[1:]):
                ya, yc = arch_bottom(b, za), arch_bottom(b, zc)
                n.polygon("liner", [(s * w, ya, za), (s * w, yc, zc), (inner, yc, zc), (inner, ya, za)],
                          (0, ARCH_CENTRE - (ya + yc) / 2, a - (za + zc) / 2))
                n.polygon("liner", [(inner, BODY_BOTTOM, za), (inner, BODY_BOTTOM, zc), (inner, yc, zc), (inner, ya, za)],
                          (s, 0, 0))
    # Roof: the top edges rounded, extruded along the bus.
    prof = [(-w, top)]
    for i in range(1, 5):
        t = math.pi / 2 * i / 4
        prof.append((-(w - ROOF_RADIUS) - ROOF_RADIUS * math.cos(t), top + ROOF_RADIUS * math.sin(t)))
    prof += [(-x, y) for x, y in reversed(prof)]
    for (xa, ya), (xb, yb) in zip(prof, prof[1:]):
        na, nb = (xa - math.copysign(w - ROOF_RADIUS, xa) if abs(xa) > w - ROOF_RADIUS else 0, ya - top), \
                 (xb - math.copysign(w - ROOF_RADIUS, xb) if abs(xb) > w - ROOF_RADIUS else 0, yb - top)
        n.smooth_quad("body", [(xa, ya, zb), (xb, yb, zb), (xb, yb, zf), (xa, ya, zf)],
                      [(na[0], na[1], 0), (nb[0], nb[1], 0), (nb[0], nb[1], 0), (na[0], na[1], 0)])
    cap = [(-w, BODY_BOTTOM), (w, BODY_BOTTOM)] + [(x, y) for x, y in reversed(prof)]
    n.polygon("body", [(x, y, zf) for x, y in cap], (0, 0, 1))
    n.polygon("body", [(x, y, zb) for x, y in cap], (0, 0, -1))
    n.box("trim", (0, BODY_BOTTOM - 0.02, 0), (W - 0.02, 0.04, L - 0.02), faces="y")  # the floor from below

    # Bumpers, mirrors, the doorway, lamp housings and the rear's dim lamps.
    for z, f in ((zf + 0.05, 1), (zb - 0.05, -1)):
        n.box("trim", (0, 0.62, z), (W + 0.06, 0.32, 0.14))
    for s in (-1, 1):
        n.box("mirror", (s * (w + 0.16), H - 0.95, zf - 0.3), (0.34, 0.05, 0.05))
        n.box("mirror", (s * (w + 0.33), H - 1.2, zf - 0.3), (0.06, 0.42, 0.22))
    d = b["door"]
    n.polygon("doorway", [(w + 0.01, 0.48, d - 0.6), (w + 0.01, 0.48, d + 0.6), (w + 0.01, 2.75, d + 0.6),
                          (w + 0.01, 2.75, d - 0.6)], (1, 0, 0))
    for s in (-1, 1):
        lamp_quad(n, "lamp-housing", (s * (w - 0.6), 0.8, zf + 0.01), 0.5, 0.26, 1)
        lamp_quad(n, "indicator-dim", (s * (w - 0.2), 0.9, zf + 0.01), 0.26, 0.16, 1)
        lamp_quad(n, "tail-dim", (s * (w - 0.3), 0.8, zb - 0.01), 0.32, 0.24, -1)
        lamp_quad(n, "indicator-dim", (s * (w - 0.3), 1.45, zb - 0.01), 0.26, 0.16, -1)
    move(n, node, at)


def lamp_quad(n, mat, centre, width, height, facing):
    x, y, z = centre
    n.polygon(mat, [(x - width / 2, y - height / 2, z), (x + width / 2, y - height / 2, z),
                    (x + width / 2, y + height / 2, z), (x - width / 2, y + height / 2, z)], (0, 0, facing))


def move(src, dst, at):
    """Copies src's faces into dst, shifted from bus space into the space of an object at `at`."""
    for mat, (pos, nrm, idx) in src.prims.items():
        p, nn, ii = dst._prim(mat)
        base = len(p)
        p.extend((x - at[0], y - at[1], z - at[2]) for x, y, z in pos)
        nn.extend(nrm)
        ii.extend(base + i for i in idx)


def windows(b, node, at, y0, y1, door_gap=True):
    W, L = b["width"], b["length"]
    w, zf, zb = W / 2, L / 2, -L / 2
    n = Node("tmp")
    z0, z1 = zb + 0.45, zf - 0.4
    for s in (-1, 1):
        spans = [(z0, z1)]
        if s > 0 and door_gap:
            d = b["door"]
            spans = [(z0, d - 0.7), (d + 0.7, z1)]
        for a, c in spans:
            if c - a < 0.4:
                continue
            count = max(1, round((c - a) / 1.45))
            step = (c - a) / count
            for k in range(count):
                pa, pc = a + k * step + 0.07, a + (k + 1) * step - 0.07
                n.polygon("frame", [(s * (w + 0.02), y0 - 0.04, pa - 0.04), (s * (w + 0.02), y0 - 0.04, pc + 0.04),
                                    (s * (w + 0.02), y1 + 0.04, pc + 0.04), (s * (w + 0.02), y1 + 0.04, pa - 0.04)],
                          (s, 0, 0))
                n.polygon("glass", [(s * (w + 0.035), y0, pa), (s * (w + 0.035), y0, pc), (s * (w + 0.035), y1, pc),
                                    (s * (w + 0.035), y1, pa)], (s, 0, 0))
    move(n, node, at)


def screens(b, node, at):
    W, H, L = b["width"], b["height"], b["length"]
    w, zf, zb = W / 2, L / 2, -L / 2
    n = Node("tmp")
    top = H - 0.55
    lamp_quad(n, "frame", (0, (1.02 + top) / 2, zf + 0.015), W - 0.14, top - 1.02 + 0.08, 1)
    lamp_quad(n, "glass", (0, (1.06 + top) / 2, zf + 0.03), W - 0.26, top - 1.06, 1)
    lamp_quad(n, "frame", (0, H - 0.95, zb - 0.015), W - 0.5, 0.98, -1)
    lamp_quad(n, "glass", (0, H - 0.95, zb - 0.03), W - 0.62, 0.86, -1)
    move(n, node, at)


def stripe(b, node, at):
    W, L = b["width"], b["length"]
    w, zf, zb = W / 2, L / 2, -L / 2
    n = Node("tmp")
    for s in (-1, 1):
        side_band(n, "stripe", b, s * w, 0.925, 1.275, zb, zf, 0.015)
    lamp_quad(n, "stripe", (0, 1.125, zb - 0.015), W, 0.3, -1)
    move(n, node, at)


def hold(b, node, at):
    """The coach's luggage hold doors along both sides, in the metal of the hold."""
    W = b["width"]
    n = Node("tmp")
    for s in (-1, 1):
        side_band(n, "hold", b, s * W / 2, 0.66, 1.2, -3.5, 1.5, 0.02)
    move(n, node, at)


def sign(b, node, at, route):
    W, H, L = b["width"], b["height"], b["length"]
    n = Node("tmp")
    zf = L / 2 + 0.03
    lamp_quad(n, "sign", (0, H - 0.3, zf), W - 0.7, 0.34, 1)
    cell = 0.048
    width = len(route) * 4 * cell - cell
    x0 = -width / 2
    for k, ch in enumerate(route):
        for r, row in enumerate(DIGITS[ch]):
            for c, on in enumerate(row):
                if on == "#":
                    # Read from in front, where the bus's right (+X) is on the reader's left.
                    cx = -(x0 + (k * 4 + c) * cell + cell / 2)
                    cy = H - 0.3 + (2 - r) * cell
                    lamp_quad(n, "sign-text", (cx, cy, zf + 0.008), cell * 0.8, cell * 0.8, 1)
    move(n, node, at)


def lamps(b, name, at):
    """Lamp lenses in the game's own colour for them (the object's, lit when the bus says so)."""
    W, L = b["width"], b["length"]
    w, zf, zb = W / 2, L / 2, -L / 2
    n = Node("tmp")
    if name == "Headlights":
        for s in (-1, 1):
            lamp_quad(n, "lamp", (s * (w - 0.6), 0.8, zf + 0.02), 0.44, 0.2, 1)
    elif name in ("LampL", "LampR"):
        s = -1 if name == "LampL" else 1
        lamp_quad(n, "lamp", (s * (w - 0.2), 0.9, zf + 0.02), 0.24, 0.14, 1)
        lamp_quad(n, "lamp", (s * (w - 0.3), 1.45, zb - 0.02), 0.24, 0.14, -1)
        # A repeater low on the side, behind the front wheel.
        n.polygon("lamp", [(s * (w + 0.02), 1.02, zf - 1.6), (s * (w + 0.02), 1.02, zf - 1.4),
                           (s * (w + 0.02), 1.1, zf - 1.4), (s * (w + 0.02), 1.1, zf - 1.6)], (s, 0, 0))
    else:  # BrakeLights
        for s in (-1, 1):
            lamp_quad(n, "lamp", (s * (w - 0.3), 0.8, zb - 0.02), 0.3, 0.22, -1)
    node = Node(name, at)
    move(n, node, at)
    return node


def leaf(b, node):
    """The door leaf (0.06 x 2.4 x 1.1 about its centre) in the livery, with two tall panes."""
    node.box("body", (0, 0, 0), (0.06, 2.4, 1.1))
    for s in (-1, 1):
        for z in (-0.27, 0.27):
            node.polygon("glass", [(s * 0.035, -0.9, z - 0.22), (s * 0.035, -0.9, z + 0.22),
                                   (s * 0.035, 1.05, z + 0.22), (s * 0.035, 1.05, z - 0.22)], (s, 0, 0))


def wheel(node, side):
    """A wheel about its centre, its axle along X; the rim on the outer face (side -1 left, +1 right)
    with five bolts off centre, so it shows the wheel turning."""
    node.cylinder_x("tyre", (0, 0, 0), 0.5, 0.36, segments=16)
    face = side * 0.185
    node.disc_x("rim", (face, 0, 0), 0.31, (side, 0, 0), segments=16)
    node.disc_x("hub", (face + side * 0.01, 0, 0), 0.1, (side, 0, 0), segments=8)
    for k in range(5):
        t = 2 * math.pi * k / 5
        node.box("hub", (face + side * 0.01, 0.2 * math.cos(t), 0.2 * math.sin(t)), (0.03, 0.06, 0.06),
                 faces="X" if side > 0 else "x")


def bus_model(b, route):
    a = anchors(b)
    nodes = []

    def node(name, build, *args):
        nd = Node(name, a[name])
        build(b, nd, a[name], *args)
        nodes.append(nd)

    node("Body", shell)
    node("Windows", windows, b["height"] - 1.5, b["height"] - 0.5)
    if b.get("decks", 1) == 2:
        node("LowerWindows", windows, b["height"] / 2 - 0.8, b["height"] / 2 + 0.1)
    node("Windscreen", screens)
    node("Stripe", stripe)
    if b.get("luggageRack"):
        node("Luggage", hold)
    node("Sign", sign, route)
    for name in ("Headlights", "LampL", "LampR", "BrakeLights"):
        nodes.append(lamps(b, name, a[name]))
    lf = Node("Leaf", a["Leaf"])
    leaf(b, lf)
    nodes.append(lf)
    for side, name in ((-1, "WheelL"), (1, "WheelR")):
        wn = Node(name)
        wheel(wn, side)
        nodes.append(wn)
    materials = {k: hex_colour(v) for k, v in COLOURS.items()}
    materials.update({"body": hex_colour(b["body"]), "stripe": hex_colour(b["stripe"]), "lamp": (1, 1, 1, 1)})
    return [n.as_dict() for n in nodes], materials
