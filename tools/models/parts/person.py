"""A passenger in parts that the game colours and swings: torso, hips, a leg and an arm (each
hanging from its joint at the node's origin, so turning the object swings the limb), head and
hair. One model serves every passenger; their templates give the colours."""
from geom import Node


def person_model():
    # Few faces: a town holds dozens of people, and each is small on the screen.
    torso = Node("Torso", (0, 1.15, 0))  # about the Body object
    torso.sphere("part", (0, 0.04, 0), (0.23, 0.32, 0.14), rings=4, segments=8)
    hips = Node("Hips", (0, 0.45, 0))  # about the Legs object
    hips.sphere("part", (0, 0.47, 0), (0.18, 0.1, 0.12), rings=3, segments=8)
    leg = Node("Leg", (0.09, 0.9, 0))  # from the hip joint down
    leg.frustum_y("part", (0, -0.22, 0), 0.065, 0.08, 0.46, segments=6, caps=False)
    leg.frustum_y("part", (0, -0.6, 0), 0.05, 0.065, 0.34, segments=6, caps=False)
    leg.box("part", (0, -0.81, 0.04), (0.1, 0.08, 0.22))  # the shoe
    arm = Node("Arm", (0.27, 1.42, 0))  # from the shoulder joint down
    arm.frustum_y("part", (0, -0.28, 0), 0.04, 0.055, 0.56, segments=6)
    head = Node("Head", (0, 1.58, 0))
    head.sphere("part", (0, 0.0, 0), (0.11, 0.13, 0.12), rings=5, segments=8)
    head.box("part", (0, -0.01, 0.115), (0.03, 0.04, 0.03), faces="xXyYZ")  # the nose, so the head shows its way
    hair = Node("Hair", (0, 1.58, 0))  # over the head, about the same point
    hair.sphere("part", (0, 0.045, -0.015), (0.118, 0.1, 0.125), rings=4, segments=8)
    nodes = [torso, hips, leg, arm, head, hair]
    return [n.as_dict() for n in nodes], {"part": (1, 1, 1, 1)}
