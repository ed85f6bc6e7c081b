"""The building blocks of generated content: objects, parts, colliders, and the writer that
pretty-prints them in a stable order so that a change to a level reads as a small diff."""
import json
import os

def r3(v):
    return [round(float(x), 3) for x in v]


def rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "pivot": pivot,
            "anchoredPosition": pos, "sizeDelta": size}


def fill():
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def mesh(shape, size, color, **extra):
    """A mesh; `texture` names a texture from content/textures laid over its colour, repeated
    `repeat` times a metre (a number, or [along u, along v])."""
    m = {"type": "Mesh", "shape": shape, "size": r3(size), "material": {"color": color}}
    if extra.pop("emissive", False):
        m["material"]["emissive"] = True
    texture, repeat = extra.pop("texture", None), extra.pop("repeat", 1.0)
    if texture:
        m["material"]["texture"] = "texture:" + texture
        m["material"]["textureScale"] = [round(float(r), 4) for r in (repeat if isinstance(repeat, (list, tuple)) else (repeat, repeat))]
    m.update(extra)
    return m


def obj(name, pos=None, rot=None, comps=None, children=None, **extra):
    o = {"name": name}
    o.update(extra)
    if pos is not None:
        o["position"] = r3(pos)
    if rot is not None:
        o["rotation"] = r3(rot)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def part(name, shape, pos, size, color, rot=None, **extra):
    return obj(name, pos, rot, [mesh(shape, size, color, **extra)])


def solid_box(name, pos, size, rot=None, center=(0, 0, 0)):
    return obj(name, pos, rot, [{"type": "BoxCollider", "size": r3(size), "center": r3(center)}])


def trigger(name, tag, pos, size, rot=None, comps=None, children=None):
    c = [{"type": "BoxCollider", "isTrigger": True, "size": r3(size), "center": [0, 2, 0]}]
    return obj(name, pos, rot, c + (comps or []), children, tag=tag)


# What each kind of failure zone is, as the failure card says it.
FAIL_REASONS = {
    "Cone": "You hit a cone.",
    "Barrier": "You hit a barrier.",
    "ParkedCar": "You hit a parked car.",
    "ParkedBus": "You hit a parked bus.",
    "Wall": "You hit a wall.",
    "Bog": "The bus got stuck in the bog.",
    "River": "The bus went into the river.",
}


def with_reason(o, kind):
    o["components"].append({"type": "FailureReason", "reason": FAIL_REASONS[kind]})
    return o


# --- reading sources and writing output -----------------------------------------------------------

WIDTH = 100


def _compact(v):
    return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))


def pretty(v, indent=0, lead=0):
    """JSON with two-space indents: anything that fits in WIDTH columns on one line, long lists
    of numbers (or of short lists such as points) wrapped, everything else one member per line. Keys keep the order they were
    built in, which the generator keeps fixed, so the same sources always give the same text."""
    pad = " " * indent
    flat = _compact(v)
    if len(flat) + indent + lead <= WIDTH or not isinstance(v, (dict, list)) or not v:
        return flat
    inner = " " * (indent + 2)
    if isinstance(v, dict):
        rows = []
        for k, x in v.items():
            key = json.dumps(k, ensure_ascii=False) + ": "
            rows.append(inner + key + pretty(x, indent + 2, len(key)))
        return "{\n" + ",\n".join(rows) + "\n" + pad + "}"
    if all(not isinstance(x, dict) and len(_compact(x)) <= 40 for x in v):
        lines, line = [], ""
        for x in v:
            item = _compact(x)
            if line and len(inner) + len(line) + len(item) + 2 > WIDTH:
                lines.append(line + ",")
                line = ""
            line = item if not line else line + ", " + item
        lines.append(line)
        return "[\n" + "\n".join(inner + s for s in lines) + "\n" + pad + "]"
    return "[\n" + ",\n".join(inner + pretty(x, indent + 2) for x in v) + "\n" + pad + "]"


def write(content, path, data, header):
    full = os.path.join(content, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write("// " + header + "\n// Written by tools/levelgen/levelgen.py from content/levels; edit those, not this file.\n")
        f.write(pretty(data))
        f.write("\n")


def read_source(path):
    """A level, bus or list source: JSON with whole-line // comments."""
    with open(path, encoding="utf-8") as f:
        text = "".join(line for line in f if not line.lstrip().startswith("//"))
    try:
        return json.loads(text)
    except json.JSONDecodeError as e:
        raise SystemExit(f"levelgen: {path}: {e}")
