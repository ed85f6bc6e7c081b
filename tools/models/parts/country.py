"""The country's farm and roadside props, each part a node named after the template's object that
shows it and built about that object's origin: a silo (a ribbed tank with a ladder, a dome with a
vent), a round hay bale, a striped barrier on trestle legs, a barn's roof half, and the posts and
rails of a level's boundary fence. Parts in one colour take the template's colour; the others
carry their own."""
import math

from geom import Node
from glb import hex_colour


def silo():
    """The tank about the Tank object (4 m across, 10 m tall about its centre), hoops round it and
    a ladder up its side; the dome about the Cap object (on the tank's top), with a vent."""
    tank = Node("Tank", (0, 5.0, 0))
    tank.frustum_y("steel", (0, 0, 0), 2.0, 2.0, 10.0, segments=12, caps=False)
    for y in (-3.6, -1.2, 1.2, 3.6):  # the hoops between the tank's rings
        tank.frustum_y("hoop", (0, y, 0), 2.04, 2.04, 0.14, segments=12, caps=False)
    tank.frustum_y("hoop", (0, -4.9, 0), 2.1, 2.05, 0.2, segments=12, caps=False)  # the footing's rim
    for x in (-0.25, 0.25):  # the ladder on the side that faces +Z
        tank.strut("ladder", (x, -5.0, 2.12), (x, 5.1, 2.12), 0.03)
    for k in range(7):
        y = -4.2 + 1.4 * k
        tank.strut("ladder", (-0.25, y, 2.12), (0.25, y, 2.12), 0.02)
    cap = Node("Cap", (0, 10.0, 0))
    cap.dome("roof", (0, 0, 0), 2.08, 1.15, rings=3, segments=12)
    cap.frustum_y("hoop", (0, 0.02, 0), 2.12, 2.08, 0.12, segments=12, caps=False)  # the eave
    cap.frustum_y("hoop", (0, 1.25, 0), 0.32, 0.32, 0.3, segments=8)  # the vent on top
    cap.frustum_y("roof", (0, 1.48, 0), 0.45, 0.0, 0.22, segments=8, caps=False)
    return [tank, cap], {"steel": hex_colour("#C9CCD1"), "hoop": hex_colour("#8E949B"),
                         "ladder": hex_colour("#5E6369"), "roof": hex_colour("#A8ADB3")}


def haybale():
    """A round bale about the Bale object, its axis along Y (the template lays it on its side):
    1.4 m across and long, its edges rounded off and its ends showing the rolled straw."""
    bale = Node("Bale", (0, 0.7, 0))
    r, half, round_off = 0.7, 0.7, 0.12
    bale.frustum_y("straw", (0, 0, 0), r, r, 2 * (half - round_off), segments=12, caps=False)
    for s in (-1, 1):
        y = s * (half - round_off / 2)
        lo, hi = (r - round_off, r) if s < 0 else (r, r - round_off)
        bale.frustum_y("straw", (0, y, 0), lo, hi, round_off, segments=12, caps=False)
        ring = [(math.cos(2 * math.pi * i / 12), math.sin(2 * math.pi * i / 12)) for i in range(12)]
        bale.polygon("end", [((r - round_off) * a, s * half, (r - round_off) * b) for a, b in ring], (0, s, 0))
        # The roll's heart, a shade darker, just proud of the end.
        bale.polygon("core", [(0.28 * a, s * (half + 0.004), 0.28 * b) for a, b in ring[::2]], (0, s, 0))
    return [bale], {"straw": hex_colour("#E0C25A"), "end": hex_colour("#CDAE4A"), "core": hex_colour("#B39637")}


def barrier():
    """The beam about the Beam object (4 m long, 0.35 tall, its edges bevelled), the red bands
    painted slanting across both its faces about the Stripe object (which sits 1 cm in front of
    the beam), and a trestle leg about each Leg object (0.45 m up, 0.9 tall)."""
    beam = Node("Beam", (0, 0.9, 0))
    hx, hy, hz, bevel = 2.0, 0.175, 0.075, 0.04
    outline = [(-hy + bevel, -hz), (hy - bevel, -hz), (hy, -hz + bevel), (hy, hz - bevel),
               (hy - bevel, hz), (-hy + bevel, hz), (-hy, hz - bevel), (-hy, -hz + bevel)]  # (y, z) round the beam
    for (ya, za), (yb, zb) in zip(outline, outline[1:] + outline[:1]):
        beam.away("part", [(-hx, ya, za), (hx, ya, za), (hx, yb, zb), (-hx, yb, zb)], (0, 0, 0))
    for x in (-hx, hx):
        beam.polygon("part", [(x, y, z) for y, z in outline], (x, 0, 0))
    stripe = Node("Stripe", (0, 0.9, 0.01))
    slant, width, h = 0.18, 0.42, hy - bevel
    for x in (-1.5, -0.5, 0.5, 1.5):
        for z, f in ((hz - 0.01 + 0.004, 1), (-hz - 0.01 - 0.004, -1)):
            stripe.polygon("part", [(x - width / 2 - slant, -h, z), (x + width / 2 - slant, -h, z),
                                    (x + width / 2 + slant, h, z), (x - width / 2 + slant, h, z)], (0, 0, f))
    leg = Node("Leg")
    top, foot = (0, 0.43, 0), 0.2
    for z in (-foot, foot):  # an A of two bars on a foot
        leg.strut("part", (0, -0.4, z), top, 0.035)
    leg.box("part", (0, -0.425, 0), (0.12, 0.05, 0.5), faces="xXzZY")
    return [beam, stripe, leg], {"part": (1, 1, 1, 1)}


def barn_roof():
    """One half of a barn's pitched roof about its RoofL or RoofR object: a corrugated sheet 5.8 m
    up the slope (local X), 14.6 m along the ridge (local Z), its ribs running down the slope.
    The same either way round, so both halves draw it."""
    roof = Node("Roof")
    hx, hz, t = 2.9, 7.3, 0.15
    roof.box("part", (0, 0, 0), (2 * hx, 2 * t, 2 * hz))
    rib = 0.08
    k = 0
    while -hz + 0.5 + k * 1.1 < hz - 0.3:
        z = -hz + 0.5 + k * 1.1
        roof.box("part", (0, t + rib / 2, z), (2 * hx, rib, 0.16), faces="zZY")
        k += 1
    return [roof], {"part": (1, 1, 1, 1)}


def boundary():
    """The edge fence's parts: a post (0.25 m square, 1.6 tall about its centre) cut to a point,
    and a rail one metre long along Z (each rail is stretched to its run), its edges bevelled."""
    post = Node("Post")
    h, tip = 0.125, 0.8
    post.box("part", (0, -0.05, 0), (0.25, 1.5, 0.25), faces="xXzZ")
    for (xa, za), (xb, zb) in (((-h, -h), (h, -h)), ((h, -h), (h, h)), ((h, h), (-h, h)), ((-h, h), (-h, -h))):
        post.away("part", [(xa, tip - 0.1, za), (xb, tip - 0.1, zb), (0, tip + 0.08, 0)], (0, tip - 0.2, 0))
    rail = Node("Rail")
    hx, hy, b = 0.06, 0.11, 0.025
    outline = [(-hx + b, -hy), (hx - b, -hy), (hx, -hy + b), (hx, hy - b), (hx - b, hy), (-hx + b, hy),
               (-hx, hy - b), (-hx, -hy + b)]  # (x, y) round the rail
    for (xa, ya), (xb, yb) in zip(outline, outline[1:] + outline[:1]):
        rail.away("part", [(xa, ya, -0.5), (xb, yb, -0.5), (xb, yb, 0.5), (xa, ya, 0.5)], (0, 0, 0))
    return [post, rail], {"part": (1, 1, 1, 1)}
