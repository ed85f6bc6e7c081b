"""The town's furniture and rooftops, each part a node named after the object that shows it and
built about that object's origin: a billboard's legs and its framed board, a bus shelter, a bench,
a litter bin, and three roofs (an office's plant room, a parapet roof for flats, a brick house's
cornice with its chimneys).

The roofs are one metre each way about their centre and stretched by their object's scale to the
building under them; every face of theirs looks along an axis, so the stretch keeps its light
right."""
from geom import Node
from glb import hex_colour


def billboard():
    """Two braced legs about the Post object (7 m tall about its centre) and the board's frame
    about the Frame object (7.4 x 3.6, 8.5 m up): a back, a rim round the
    poster, a walkway along the bottom, two lamps over the top and the mount it turns on."""
    legs = Node("Legs", (0, 3.5, 0))
    for x in (-0.7, 0.7):
        legs.box("steel", (x, -0.275, 0), (0.22, 6.45, 0.22), faces="xXzZ")
        legs.box("steel", (x, -3.42, 0), (0.5, 0.16, 0.5), faces="xXzZY")  # the foot
    for y in (-2.0, 0.4, 2.8):
        legs.box("steel", (0, y, 0), (1.4, 0.12, 0.1), faces="yYzZ")
    for ya, yb in ((-2.0, 0.4), (0.4, 2.8)):
        legs.strut("steel", (-0.7, ya, 0), (0.7, yb, 0), 0.04)
    legs.box("steel", (0, 3.03, 0), (1.8, 0.16, 0.5))  # the cap the board turns on
    frame = Node("Frame", (0, 8.5, 0))
    w, h = 3.7, 1.8
    frame.box("frame", (0, 0, -0.05), (2 * w, 2 * h, 0.2), faces="xXyYzZ")
    rim, proud = 0.16, 0.27
    for y in (-h + rim / 2, h - rim / 2):
        frame.box("frame", (0, y, proud / 2), (2 * w, rim, proud), faces="yYZ")
    for x in (-w + rim / 2, w - rim / 2):
        frame.box("frame", (x, 0, proud / 2), (rim, 2 * h - 2 * rim, proud), faces="xXZ")
    frame.box("steel", (0, -h - 0.05, 0.35), (2 * w - 0.4, 0.06, 0.6), faces="yYzZ")  # the walkway
    for x in (-2.0, 2.0):  # lamps that lean out over the poster
        frame.strut("steel", (x, h - 0.1, 0.05), (x, h + 0.35, 0.6), 0.03)
        frame.box("lamp", (x, h + 0.32, 0.75), (0.5, 0.1, 0.25), faces="xXyYzZ")
    frame.box("steel", (0, -h - 0.05, -0.05), (0.5, 0.1, 0.3), faces="xXzZ")  # down to the legs' cap
    return [legs, frame], {"steel": hex_colour("#5A5F66"), "frame": hex_colour("#2B2B2B"),
                           "lamp": hex_colour("#E8E4D8")}


def shelter():
    """A bus shelter about its Shelter object, its roof: 2.2 m deep (its back towards +X), 4.5 m
    long, 2.6 m up; posts at the corners, a glazed back and glazed ends half as deep."""
    node = Node("Shelter", (1.6, 2.6, -4.0))
    hx, hz = 1.1, 2.25
    node.box("roof", (0, 0, 0), (2 * hx, 0.15, 2 * hz))
    node.box("roof", (0, -0.16, 0), (2 * hx - 0.3, 0.17, 2 * hz - 0.3), faces="xXzZy")  # the fascia
    ground = -2.6
    for x in (-hx + 0.15, hx - 0.1):
        for z in (-hz + 0.1, hz - 0.1):
            node.box("post", (x, (ground - 0.07) / 2, z), (0.08, -ground - 0.07, 0.08), faces="xXzZ")
    node.box("glass", (hx - 0.1, -1.3, 0), (0.03, 1.9, 2 * hz - 0.3), faces="xX")
    for z in (-hz + 0.1, hz - 0.1):
        node.box("glass", (hx - 0.55, -1.3, z), (0.8, 1.9, 0.03), faces="zZ")
    node.box("post", (hx - 0.1, -2.3, 0), (0.06, 0.08, 2 * hz - 0.3), faces="xXY")  # the glazing's foot rail
    return [node], {"roof": hex_colour("#3B3B3B"), "post": hex_colour("#5A5F66"), "glass": hex_colour("#5D7886")}


def bench():
    """A bench about its Bench object, the seat (0.45 m up, 0.6 deep, 3 m long): three slats, two
    for the back on the +X side, and a frame at each end."""
    node = Node("Bench", (1.9, 0.45, -4.0))
    for x in (-0.2, 0.0, 0.2):
        node.box("wood", (x, 0, 0), (0.17, 0.05, 3.0), faces="xXyYzZ")
    for y in (0.32, 0.52):
        node.box("wood", (0.31, y, 0), (0.04, 0.14, 3.0), faces="xXyYzZ")
    for z in (-1.2, 1.2):
        node.box("iron", (-0.24, -0.24, z), (0.05, 0.42, 0.05), faces="xXzZ")
        node.box("iron", (0.26, -0.05, z), (0.05, 0.8, 0.05), faces="xXzZY")
        node.box("iron", (0.0, -0.04, z), (0.54, 0.04, 0.05), faces="yzZ")
    return [node], {"wood": hex_colour("#7A5230"), "iron": hex_colour("#2F3337")}


def litter_bin():
    """A litter bin about its Bin object (its foot): a round tub on a post with a rim and a lid."""
    node = Node("Bin")
    node.frustum_y("tub", (0, 0.62, 0), 0.24, 0.27, 0.56, segments=8, caps=False)
    node.frustum_y("rim", (0, 0.92, 0), 0.29, 0.29, 0.06, segments=8, caps=False)
    node.frustum_y("rim", (0, 0.96, 0), 0.27, 0.12, 0.04, segments=8)
    node.box("rim", (0, 0.17, 0), (0.08, 0.34, 0.08), faces="xXzZ")
    return [node], {"tub": hex_colour("#2E6B3F"), "rim": hex_colour("#24282C")}


def roofs():
    """Unit rooftops, each 1 x 1 x 1 about its centre before its object stretches it."""
    plant = Node("PlantRoom")  # an office's plant room: a housing with a lid and a vent
    plant.box("part", (0, -0.06, 0), (1.0, 0.88, 1.0), faces="xXzZ")
    plant.box("part", (0, 0.44, 0), (1.06, 0.12, 1.06), faces="xXzZY")
    plant.box("part", (0.2, 0.62, -0.18), (0.26, 0.24, 0.3), faces="xXzZY")
    flat = Node("FlatRoof")  # flats: a slab with a parapet round a lower roof, and a stair house
    rim, low, i = 0.03, 0.1, 0.5 - 0.03
    flat.box("part", (0, 0, 0), (1.0, 1.0, 1.0), faces="xXzZy")
    for x in (-0.5 + rim / 2, 0.5 - rim / 2):  # the parapet's top
        flat.box("part", (x, 0, 0), (rim, 1.0, 1.0), faces="Y")
    for z in (-0.5 + rim / 2, 0.5 - rim / 2):
        flat.box("part", (0, 0, z), (1.0 - 2 * rim, 1.0, rim), faces="Y")
    for a, f in ((-i, 1), (i, -1)):  # its inner faces, looking in
        flat.polygon("part", [(a, low, -i), (a, low, i), (a, 0.5, i), (a, 0.5, -i)], (f, 0, 0))
        flat.polygon("part", [(-i, low, a), (i, low, a), (i, 0.5, a), (-i, 0.5, a)], (0, 0, f))
    flat.polygon("part", [(-i, low, -i), (i, low, -i), (i, low, i), (-i, low, i)], (0, 1, 0))
    flat.box("part", (0.28, 2.5, -0.22), (0.16, 4.8, 0.18), faces="xXzZY")
    cornice = Node("Cornice")  # a brick house's: a moulding in two steps, a roof and two chimneys
    cornice.box("part", (0, -0.3, 0), (0.965, 0.4, 0.965), faces="xXzZy")
    cornice.box("part", (0, 0.2, 0), (1.0, 0.6, 1.0), faces="xXzZyY")
    for x in (-0.34, 0.34):
        cornice.box("part", (x, 1.6, 0.05), (0.06, 2.2, 0.1), faces="xXzZY")
    return [plant, flat, cornice], {"part": (1, 1, 1, 1)}
