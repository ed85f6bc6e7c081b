"""The town that every city level is played in: a grid of streets with junctions, crossings,
pavements and kerbs, blocks of buildings of several kinds, a park, street lamps, trees,
billboards that face the camera and a cloud dome that follows the bus."""
import math
import random

from gen.shapes import mesh, obj, part, prop_part, r3, solid_box

# Street centre lines, both ways; the outer values are the edge of the town.
STREETS = [-120.0, -40.0, 40.0, 120.0]
EDGE = 175.0
HALF_ROAD = 7.0    # a 14 m carriageway
PAVEMENT = 4.0     # from the kerb to the building line
LANE = 2.2         # a lane's centre from the street's centre line
KERBSIDE = 5.4     # parked cars and bus bays from the centre line
ASPHALT, LINE, YELLOW, KERB, SLAB = "#4E5256", "#F2F2EE", "#F2C230", "#9C9A94", "#C9C4B8"


KERB_WIDTH = 0.25   # the kerb's rim, from the carriageway's edge
UNDER_WALLS = 0.5   # the pavement runs this far under the buildings' fronts, so no seam shows at their feet


def rim(name, cx, cz, w, d, width, y_height, color, **extra):
    """Four strips round a w by d rectangle about (cx, cz), `width` wide inside its edge: two along x
    the whole length, two along z between them. `y_height`: their centre's height and thickness."""
    y, h = y_height
    return [part(name, "Box", (cx, y, cz + s * (d - width) / 2), (w, h, width), color, castShadows=False, **extra)
            for s in (-1, 1)] + \
           [part(name, "Box", (cx + s * (w - width) / 2, y, cz), (width, h, d - 2 * width), color, castShadows=False,
                 **extra) for s in (-1, 1)]


def grid_point(p):
    """A route point in grid units: [i, j] with whole values on streets, fractions between them."""
    def at(v):
        k = min(int(math.floor(v)), 2)
        return STREETS[k] + (STREETS[k + 1] - STREETS[k]) * (v - k)
    return at(p[0]), at(p[1])


def spans():
    """The stretches between junctions along a street: (from, to) pairs."""
    cuts = [-EDGE] + [s for x in STREETS for s in (x - HALF_ROAD, x + HALF_ROAD)] + [EDGE]
    return [(cuts[k], cuts[k + 1]) for k in range(0, len(cuts), 2)]


def blocks():
    """Every block of the grid as (x0, z0, x1, z1, inner): the land between carriageways."""
    edges = [-EDGE] + STREETS + [EDGE]
    out = []
    for a in range(5):
        for b in range(5):
            x0 = edges[a] + (HALF_ROAD if a > 0 else 0)
            x1 = edges[a + 1] - (HALF_ROAD if a < 4 else 0)
            z0 = edges[b] + (HALF_ROAD if b > 0 else 0)
            z1 = edges[b + 1] - (HALF_ROAD if b < 4 else 0)
            out.append((x0, z0, x1, z1, 0 < a < 4 and 0 < b < 4))
    return out


def streets():
    out = []
    for x in STREETS:
        for lo, hi in spans():
            mid, run = (lo + hi) / 2, hi - lo
            out.append(part("Street", "Box", (x, 0.01, mid), (2 * HALF_ROAD, 0.02, run), ASPHALT, castShadows=False,
                            texture="asphalt", repeat=0.25))
            out.append(part("Street", "Box", (mid, 0.01, x), (run, 0.02, 2 * HALF_ROAD), ASPHALT, castShadows=False,
                            texture="asphalt", repeat=0.25))
            for dx in (-0.15, 0.15):  # the double centre line
                out.append(part("CentreLine", "Box", (x + dx, 0.025, mid), (0.12, 0.01, run - 2), YELLOW, castShadows=False))
                out.append(part("CentreLine", "Box", (mid, 0.025, x + dx), (run - 2, 0.01, 0.12), YELLOW, castShadows=False))
            for s in (-1, 1):  # lane edges at the kerbside strip
                out.append(part("EdgeLine", "Box", (x + s * 4.0, 0.025, mid), (0.12, 0.01, run - 2), LINE, castShadows=False))
                out.append(part("EdgeLine", "Box", (mid, 0.025, x + s * 4.0), (run - 2, 0.01, 0.12), LINE, castShadows=False))
        for z in STREETS:
            out.append(part("Junction", "Box", (x, 0.01, z), (2 * HALF_ROAD, 0.02, 2 * HALF_ROAD), ASPHALT, castShadows=False,
                            texture="asphalt", repeat=0.25))
            # Zebra crossings on the four approaches.
            for k in range(-2, 3):
                off = k * 2.2
                for s in (-1, 1):
                    out.append(part("Zebra", "Box", (x + off, 0.025, z + s * (HALF_ROAD + 2.0)), (1.1, 0.01, 3.0), LINE,
                                    castShadows=False))
                    out.append(part("Zebra", "Box", (x + s * (HALF_ROAD + 2.0), 0.025, z + off), (3.0, 0.01, 1.1), LINE,
                                    castShadows=False))
    return out


# --- buildings -----------------------------------------------------------------------------------

OFFICE = ["#7FA7C9", "#9DB8CF", "#6D8FB0", "#A7B9C6"]
HOMES = ["#E3C9A0", "#D9A77C", "#E8DCC2", "#C98F74", "#BFD4B8"]
BRICK = ["#A4553F", "#8E4A36", "#B3654A"]
AWNING = ["#D64541", "#2FA84F", "#2D6CDF", "#F2B705", "#8E44AD"]


def roof(name, model, pos, size, color):
    """A rooftop: a unit model stretched by its object's scale to the building's size."""
    o = prop_part(name, pos, (1, 1, 1), color, f"roofs.glb#{model}")
    o["scale"] = r3(size)
    return o


def building(kind, x, z, w, d, facing, rnd):
    """One building, its front towards `facing` (degrees): office tower, flats, brick house or shop."""
    if kind == "office":
        h = rnd.choice((22, 26, 30, 36))
        body = rnd.choice(OFFICE)
        # Glass walls, a storey of four metres a copy of the texture, three metres a pane pair.
        kids = [part("Body", "Box", (0, h / 2, 0), (w, h, d), body, texture="front-office", repeat=(1 / 3, 1 / 4)),
                part("RoofSlab", "Box", (0, h + 0.05, 0), (w + 0.2, 0.1, d + 0.2), "#8C9196")]
        kids.append(roof("Roof", "PlantRoom", (0, h + 0.6, 0), (w * 0.5, 1.2, d * 0.5), "#8C9196"))
    elif kind == "flats":
        h = rnd.choice((10, 13, 16))
        body = rnd.choice(HOMES)
        # A window every four metres along, a storey every three up.
        kids = [part("Body", "Box", (0, h / 2, 0), (w, h, d), body, texture="front-plaster", repeat=(1 / 4, 1 / 3))]
        kids.append(part("Balconies", "Box", (0, h / 2, d / 2 + 0.4), (w * 0.6, h - 2.0, 0.8), "#EFEFEF"))
        kids.append(roof("Roof", "FlatRoof", (0, h + 0.25, 0), (w + 0.4, 0.5, d + 0.4), "#6E6A66"))
    elif kind == "brick":
        h = rnd.choice((8, 9, 11))
        kids = [part("Body", "Box", (0, h / 2, 0), (w, h, d), rnd.choice(BRICK), texture="front-brick",
                     repeat=(1 / 4, 1 / 3))]
        kids.append(roof("Cornice", "Cornice", (0, h + 0.3, 0), (w + 0.6, 0.6, d + 0.6), "#E8E0D0"))
    else:  # shop
        h = rnd.choice((5, 6))
        kids = [part("Body", "Box", (0, h / 2, 0), (w, h, d), rnd.choice(HOMES), texture="plaster", repeat=0.25),
                part("Window", "Box", (0, 1.6, d / 2 + 0.02), (w - 2.0, 2.0, 0.05), "#3E5C7A", castShadows=False),
                part("Awning", "Box", (0, 3.1, d / 2 + 1.0), (w - 1.0, 0.2, 2.0), rnd.choice(AWNING)),
                part("Sign", "Box", (0, h - 0.9, d / 2 + 0.05), (w * 0.6, 0.9, 0.1), "#FFFFFF", emissive=True)]
    # Buildings cast no shadow: drawn into the shadow map they cost half a frame on a software
    # renderer, and in a street of them the shade is hardly missed. Trees, lamps and cars keep theirs.
    for k in kids:
        k["components"][0]["castShadows"] = False
    return obj(kind.capitalize(), (x, 0, z), (0, facing, 0), children=kids)


def block_buildings(x0, z0, x1, z1, rnd, kinds):
    """Buildings along the block's four sides, fronts to the street, behind the pavement."""
    out = []
    bx0, bz0, bx1, bz1 = x0 + PAVEMENT, z0 + PAVEMENT, x1 - PAVEMENT, z1 - PAVEMENT
    depth = min(16.0, (bz1 - bz0) / 2 - 1, (bx1 - bx0) / 2 - 1)
    if depth < 6:
        return out

    def row(a0, a1, place):
        a = a0
        while a1 - a > 8:
            w = min(a1 - a, rnd.choice((12.0, 16.0, 20.0)))
            if a1 - a - w < 8:
                w = a1 - a
            place(a + w / 2, w - 1.0, rnd.choice(kinds))
            a += w
    row(bx0, bx1, lambda c, w, k: out.append(building(k, c, bz0 + depth / 2, w, depth, 180, rnd)))
    row(bx0, bx1, lambda c, w, k: out.append(building(k, c, bz1 - depth / 2, w, depth, 0, rnd)))
    row(bz0 + depth, bz1 - depth, lambda c, w, k: out.append(building(k, bx0 + depth / 2, c, w, depth, 270, rnd)))
    row(bz0 + depth, bz1 - depth, lambda c, w, k: out.append(building(k, bx1 - depth / 2, c, w, depth, 90, rnd)))
    return out


def tree(x, z, s=1.0):
    """A street or park tree: the country's broad-leaved tree model, scaled, in the town's greens."""
    trunk = prop_part("Trunk", (0, 1.5 * s, 0), (0.5, 3.0, 0.5), "#6B4A2B", "tree.glb#Trunk")
    trunk["scale"] = r3((s, s, s))
    crown = prop_part("Crown", (0, 4.0 * s, 0), (3.6, 3.6, 3.6), "#4E9A3A", "tree.glb#StreetCrown")
    crown["scale"] = r3((0.9 * s, 0.9 * s, 0.9 * s))
    return obj("Tree", (x, 0, z), children=[trunk, crown])


def park(x0, z0, x1, z1, rnd):
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    out = [part("Lawn", "Box", (cx, 0.17, cz), (x1 - x0 - 2 * PAVEMENT, 0.04, z1 - z0 - 2 * PAVEMENT), "#6DB33F",
                castShadows=False, texture="grass", repeat=0.25),
           part("Fountain", "Cylinder", (cx, 0.5, cz), (8.0, 0.7, 8.0), "#B8B2A6"),
           part("Water", "Cylinder", (cx, 0.75, cz), (7.0, 0.2, 7.0), "#4A9BD8", castShadows=False)]
    for _ in range(14):
        x = rnd.uniform(x0 + 9, x1 - 9)
        z = rnd.uniform(z0 + 9, z1 - 9)
        if math.hypot(x - cx, z - cz) > 9:
            out.append(tree(x, z, rnd.uniform(0.9, 1.3)))
    # Benches round the fountain, their backs to the trees, each with a bin at its end.
    lawn = 0.19
    for dx, dz, turn in ((7, 0, 0), (-7, 0, 180), (0, 7, -90), (0, -7, 90)):
        out.append(prop_part("Bench", (cx + dx, lawn + 0.45, cz + dz), (0.6, 0.1, 3.0), "#7A5230", "bench.glb#Bench",
                             rot=(0, turn, 0), own_colours=True))
        bx, bz = (dx, 2.2) if dz == 0 else (2.2, dz)
        out.append(prop_part("Bin", (cx + bx, lawn, cz + bz), (0.6, 1.0, 0.6), "#2E6B3F", "bin.glb#Bin", own_colours=True))
    return out


def billboard(name, x, z, color, text_color):
    """A sign on braced legs; the framed board turns to face the camera, the legs stay upright."""
    return obj(name, (x, 0, z), children=[
        prop_part("Post", (0, 3.5, 0), (0.4, 7.0, 0.4), "#5A5F66", "billboard.glb#Legs"),
        obj("Board", (0, 8.5, 0), comps=[{"type": "LookAtCamera", "lookOnlyAtStart": False}], children=[
            prop_part("Frame", (0, 0, 0), (7.4, 3.6, 0.3), "#2B2B2B", "billboard.glb#Frame", own_colours=True),
            part("Poster", "Box", (0, 0, 0.17), (7.0, 3.2, 0.05), color, emissive=True),
            part("Stripe", "Box", (0, -0.6, 0.21), (5.0, 0.7, 0.04), text_color, emissive=True),
            part("Badge", "Sphere", (-2.4, 0.7, 0.22), (1.2, 1.2, 0.1), text_color, emissive=True)])])


def clouds(rnd):
    """The cloud dome: puffs in a ring high over the town; SCS keeps it over the bus and turns it."""
    puffs = []
    for k in range(18):
        a = 2 * math.pi * k / 18 + rnd.uniform(-0.1, 0.1)
        r = rnd.uniform(220, 320)
        x, z, y = math.cos(a) * r, math.sin(a) * r, rnd.uniform(80, 120)
        s = rnd.uniform(0.8, 1.4)
        puffs.append(obj("Cloud", (x, y, z), (0, math.degrees(-a), 0), children=[
            part("Puff", "Sphere", (0, 0, 0), (40 * s, 12 * s, 22 * s), "#FFFFFF", emissive=True, castShadows=False),
            part("Puff", "Sphere", (14 * s, 3 * s, 4 * s), (26 * s, 10 * s, 16 * s), "#F4F7FA", emissive=True,
                 castShadows=False),
            part("Puff", "Sphere", (-13 * s, 2 * s, -3 * s), (24 * s, 9 * s, 15 * s), "#F4F7FA", emissive=True,
                 castShadows=False)]))
    return obj("CloudDome", comps=[{"type": "SCS", "Player": "/CameraRig", "CloudsSpeed": 0.6}], children=puffs)


def mark_static(o):
    """Marks the meshes of a part of the town that never moves, so the renderer may merge them;
    an object with a behaviour of its own (a board turning to the camera) keeps its subtree out."""
    comps = o.get("components", [])
    if any(c["type"] != "Mesh" for c in comps if not c["type"].endswith("Collider")):
        return
    for c in comps:
        if c["type"] == "Mesh":
            c["static"] = True
    for k in o.get("children", []):
        mark_static(k)


def town(clear=()):
    """The town; `clear` are places (x, z) kept free of lamps and trees, the levels' stops."""
    rnd = random.Random(16)
    # The grass shows only outside the town, whose streets and blocks cover all within EDGE: it is
    # four pieces round that, reaching a metre under the town's rim, not one plane under it all
    # that every pixel of street would go over a second time. Their corners sit on the pattern's
    # 4 m grid as the one plane's did, so the grass runs on across their seams.
    inner = EDGE - 1
    out = (450 - inner) / 2 + inner
    grass = [("GroundNorth", (0, out), (900, 450 - inner)), ("GroundSouth", (0, -out), (900, 450 - inner)),
             ("GroundWest", (-out, 0), (450 - inner, 2 * inner)), ("GroundEast", (out, 0), (450 - inner, 2 * inner))]
    kids = [obj("Ground", (0, -0.03, 0),
                comps=[{"type": "BoxCollider", "size": [900, 1.0, 900], "center": [0, -0.47, 0]}],
                children=[part(name, "Plane", (x, 0, z), (w, 1, d), "#7DB356", castShadows=False, texture="grass",
                               repeat=0.25) for name, (x, z), (w, d) in grass])]
    kids += streets()
    ads = [("#2D6CDF", "#FFD23F"), ("#D64541", "#FFFFFF"), ("#2FA84F", "#FFFFFF"), ("#8E44AD", "#FFD23F")]
    for n, (x0, z0, x1, z1, inner) in enumerate(blocks()):
        cx, cz, w, d = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
        # The kerb, a darker rim at the carriageway's edge, then the pavement inside it and a plain
        # slab under the buildings and yards. Rims, not whole-block slabs one over another: a
        # software renderer pays for every pixel of a face under another, seen or not.
        kids += rim("Kerb", cx, cz, w, d, KERB_WIDTH, (0.07, 0.14), KERB, texture="kerb")
        kids += rim("Pavement", cx, cz, w - 2 * KERB_WIDTH, d - 2 * KERB_WIDTH, PAVEMENT - KERB_WIDTH + UNDER_WALLS,
                    (0.08, 0.15), SLAB, texture="pavement", repeat=1 / 1.2)
        # Its top 2.5 cm under the pavement's, which runs over it under the fronts: far enough
        # apart for the depth test at any distance in town.
        kids.append(part("BlockBase", "Box", (cx, 0.065, cz), (w - 2 * PAVEMENT, 0.13, d - 2 * PAVEMENT), SLAB,
                         castShadows=False))
        if inner and abs(cx) < 1 and abs(cz) < 1:
            kids += park(x0, z0, x1, z1, rnd)
            continue
        kinds = ("office", "office", "flats", "shop") if inner and abs(cx) < 50 and abs(cz) < 50 else \
            ("flats", "brick", "shop", "flats", "office") if inner else ("brick", "flats", "shop")
        kids += block_buildings(x0, z0, x1, z1, rnd, kinds)
        # One solid body for the block's buildings: the bus cannot drive into them.
        kids.append(solid_box("BlockWalls", (cx, 0, cz), (w - 2 * PAVEMENT, 30, d - 2 * PAVEMENT), center=(0, 15, 0)))
    # Lamps and trees along the pavements, leaving the stops clear: the passengers walk to the door
    # there and the stop camera looks along the kerb.
    def free(px, pz):
        return all(math.hypot(px - qx, pz - qz) > 14 for qx, qz in clear)
    for x in STREETS:
        for lo, hi in spans():
            if hi - lo < 20:
                continue
            a = lo + 6
            k = 0
            while a < hi - 6:
                for s in (-1, 1):
                    off = s * (HALF_ROAD + 1.0)
                    turn = 90 if s < 0 else 270
                    inset = s * (HALF_ROAD + 1.6)
                    if k % 2 == 0:
                        if free(x + off, a):
                            kids.append(obj("Lamp", (x + off, 0.15, a), (0, turn, 0), template="props/lamp"))
                        if free(a, x + off):
                            kids.append(obj("Lamp", (a, 0.15, x + off), (0, turn - 90, 0), template="props/lamp"))
                    elif abs(x) < 130:
                        if free(x + inset, a):
                            kids.append(tree(x + inset, a, 0.8))
                        if free(a, x + inset):
                            kids.append(tree(a, x + inset, 0.8))
                a += 18
                k += 1
    # Billboards on pavement corners, high over the traffic.
    for k, (x, z) in enumerate(((-31, -31), (31, 31), (49, -49), (-49, 49), (111, 49), (-111, -49), (49, 111),
                                (-31, -111))):
        color, text = ads[k % len(ads)]
        kids.append(billboard("Billboard", x, z, color, text))
    for k in kids:
        mark_static(k)
    return obj("Town", children=kids), clouds(rnd)
