#!/usr/bin/env python3
"""Writes the game's models, content/models/**/*.glb, from the buses' sources and the shapes
described in tools/models/parts:

    python3 tools/models/modelgen.py [--check] [content-dir]

A bus's model follows its source in content/levels/buses (size, axles, door, livery); change the
source or a part's shape and run this again (and levelgen.py, which places the parts). --check
writes nothing and fails if a committed model is not what this tool makes.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "parts"))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "levelgen"))

from glb import write_glb  # noqa: E402
from levelgen import load_sources  # noqa: E402
from gen.bus import model_path  # noqa: E402
import bus  # noqa: E402
import person  # noqa: E402
import props  # noqa: E402


def models(content):
    """Every model as {content-relative path: bytes}."""
    out = {}
    for i, b in enumerate(load_sources(content)["buses"]):
        nodes, mats = bus.bus_model(b, route=str(12 + 11 * i))
        out[model_path(b)] = write_glb(nodes, mats)
    nodes, mats = person.person_model()
    out["models/people/person.glb"] = write_glb(nodes, mats)
    for name, make in sorted(props.PROPS.items()):
        nodes, mats = make()
        out[f"models/props/{name}.glb"] = write_glb([n.as_dict() for n in nodes], mats)
    return out


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    content = os.path.abspath(args[0] if args else os.path.join(HERE, "..", "..", "content"))
    want = models(content)
    folder = os.path.join(content, "models")
    have = set()
    if os.path.isdir(folder):
        for root, _, files in os.walk(folder):
            for f in files:
                if f.endswith(".glb"):
                    have.add(os.path.relpath(os.path.join(root, f), content).replace(os.sep, "/"))
    bad = []
    for rel, data in sorted(want.items()):
        path = os.path.join(content, rel)
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                bad.append(f"{rel} is not what modelgen makes")
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    for rel in sorted(have - want.keys()):
        if check:
            bad.append(f"{rel} is not made by modelgen")
        else:
            os.remove(os.path.join(content, rel))
    for line in bad:
        print("modelgen: " + line, file=sys.stderr)
    if bad:
        print("modelgen: run python3 tools/models/modelgen.py", file=sys.stderr)
        return 1
    if not check:
        print(f"modelgen: {len(want)} models written")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
