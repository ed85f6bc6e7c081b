"""A small glTF 2.0 binary (.glb) writer: named nodes, each with one named mesh whose primitives
carry their own material (a base colour), positions, normals and indices.

Geometry comes in the game's axes (+X right, +Y up, +Z forward, left-handed, faces wound so that
(b - a) x (c - a) points out). glTF's are right-handed with the asset's front along +Z, so X is
mirrored on the way out (which also turns the winding into glTF's counter-clockwise); the game's
loader mirrors it back. The output is byte-for-byte stable for the same input, so a check can
hold the committed files to this tool.
"""
import json
import struct

FLOAT, UINT32 = 5126, 5125
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963


def _pad(b, fill):
    return b + fill * ((4 - len(b) % 4) % 4)


def write_glb(nodes, materials, generator="coachline modelgen"):
    """nodes: [{"name", "translation": (x, y, z), "primitives": [(material, positions, normals, indices)]}]
    materials: {name: (r, g, b, a)}. Returns the file's bytes."""
    mat_names = sorted({p[0] for n in nodes for p in n["primitives"]})
    mat_index = {m: i for i, m in enumerate(mat_names)}
    buf = bytearray()
    views, accessors, meshes, gl_nodes = [], [], [], []

    def add_view(data, target):
        while len(buf) % 4:
            buf.append(0)
        views.append({"buffer": 0, "byteOffset": len(buf), "byteLength": len(data), "target": target})
        buf.extend(data)
        return len(views) - 1

    def add_vec3(values):
        flat = []
        for v in values:
            flat += [-v[0], v[1], v[2]]
        view = add_view(struct.pack("<%df" % len(flat), *flat), ARRAY_BUFFER)
        lo = [min(v[i] for v in values) for i in range(3)]
        hi = [max(v[i] for v in values) for i in range(3)]
        lo[0], hi[0] = -hi[0], -lo[0]
        accessors.append({"bufferView": view, "componentType": FLOAT, "count": len(values), "type": "VEC3",
                          "min": [round(x, 5) for x in lo], "max": [round(x, 5) for x in hi]})
        return len(accessors) - 1

    for n in nodes:
        prims = []
        for mat, pos, nrm, idx in n["primitives"]:
            if not idx:
                continue
            pa = add_vec3(pos)
            na = add_vec3(nrm)
            accessors.append({"bufferView": add_view(struct.pack("<%dI" % len(idx), *idx), ELEMENT_ARRAY_BUFFER),
                              "componentType": UINT32, "count": len(idx), "type": "SCALAR"})
            prims.append({"attributes": {"NORMAL": na, "POSITION": pa}, "indices": len(accessors) - 1,
                          "material": mat_index[mat], "mode": 4})
        node = {"name": n["name"]}
        if prims:
            meshes.append({"name": n["name"], "primitives": prims})
            node["mesh"] = len(meshes) - 1
        t = n.get("translation", (0, 0, 0))
        if any(t):
            node["translation"] = [round(-t[0], 5), round(t[1], 5), round(t[2], 5)]
        gl_nodes.append(node)

    doc = {
        "asset": {"version": "2.0", "generator": generator},
        "scene": 0,
        "scenes": [{"nodes": list(range(len(gl_nodes)))}],
        "nodes": gl_nodes,
        "meshes": meshes,
        "materials": [{"name": m, "pbrMetallicRoughness": {
            "baseColorFactor": [round(c, 4) for c in materials[m]], "metallicFactor": 0.0, "roughnessFactor": 0.8}}
            for m in mat_names],
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(buf)}],
    }
    js = _pad(json.dumps(doc, separators=(",", ":"), sort_keys=True).encode(), b" ")
    bin_chunk = _pad(bytes(buf), b"\0")
    total = 12 + 8 + len(js) + 8 + len(bin_chunk)
    return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(js), b"JSON") + js +
            struct.pack("<I4s", len(bin_chunk), b"BIN\0") + bin_chunk)


def hex_colour(h, a=1.0):
    h = h.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, a)
