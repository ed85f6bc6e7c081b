"""A passenger in parts that the game colours and swings: torso, hips, a leg and an arm (each
hanging from its joint at the node's origin, so turning the object swings the limb), head and
hair. One model serves every passenger; their templates give the colours."""
from geom import Node


def person_model():
    torso = Node("Torso", (0, 1.15, 0))  # about the Body object
    torso.sphere("part", (0, 0.02, 0), (0.21, 0.3, 0.13), rings=6, segments=10)
    torso.sphere("part", (0, 0.24, 0), (0.25, 0.09, 0.13), rings=4, segments=10)  # the shoulders
    hips = Node("Hips", (0, 0.45, 0))  # about the Legs object
    hips.sphere("part", (0, 0.47, 0), (0.18, 0.1, 0.12), rings=4, segments=10)
    leg = Node("Leg", (0.09, 0.9, 0))  # from the hip joint down
    leg.sphere("part", (0, -0.22, 0), (0.075, 0.23, 0.08), rings=5, segments=8)
    leg.sphere("part", (0, -0.62, 0), (0.06, 0.22, 0.065), rings=5, segments=8)
    leg.box("part", (0, -0.86, 0.04), (0.1, 0.07, 0.22))  # the shoe
    arm = Node("Arm", (0.27, 1.42, 0))  # from the shoulder joint down
    arm.sphere("part", (0, -0.16, 0), (0.055, 0.17, 0.06), rings=5, segments=8)
    arm.sphere("part", (0, -0.44, 0), (0.045, 0.15, 0.05), rings=5, segments=8)
    head = Node("Head", (0, 1.58, 0))
    head.sphere("part", (0, 0.0, 0), (0.11, 0.13, 0.12), rings=6, segments=10)
    head.box("part", (0, -0.01, 0.115), (0.03, 0.04, 0.03))  # the nose, so the head shows its way
    hair = Node("Hair", (0, 1.58, 0))  # over the head, about the same point
    hair.sphere("part", (0, 0.045, -0.015), (0.118, 0.1, 0.125), rings=5, segments=10)
    nodes = [torso, hips, leg, arm, head, hair]
    return [n.as_dict() for n in nodes], {"part": (1, 1, 1, 1)}
