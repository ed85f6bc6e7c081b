"""The radio's channel icons, drawn from simple shapes into small PNG files (sprites/channel-N.png):
a rounded tile in the channel's colour with a white sign on it. Same bytes on every run."""
import math
import struct
import zlib

SIZE = 64
SAMPLES = 3  # per pixel side, for smooth edges


def _png(width, height, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def _in_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def _tile(x, y):
    r, m = 0.22, 0.06  # corner radius and margin, of the icon's size
    cx, cy = min(max(x, m + r), 1 - m - r), min(max(y, m + r), 1 - m - r)
    return math.hypot(x - cx, y - cy) <= r


# Signs in the unit square, y down.
def _note(x, y):
    head = ((x - 0.40) / 0.13) ** 2 + ((y - 0.68) / 0.10) ** 2 <= 1
    stem = 0.50 <= x <= 0.56 and 0.26 <= y <= 0.68
    flag = _in_polygon(x, y, [(0.53, 0.26), (0.72, 0.36), (0.72, 0.46), (0.53, 0.37)])
    return head or stem or flag


def _waves(x, y):
    d = math.hypot(x - 0.3, y - 0.7)
    if d <= 0.08:
        return True
    ang = math.degrees(math.atan2(0.7 - y, x - 0.3))
    return -5 <= ang <= 95 and any(abs(d - r) <= 0.045 for r in (0.22, 0.36, 0.50))


def _star(x, y):
    pts = []
    for k in range(10):
        a = math.radians(-90 + 36 * k)
        r = 0.36 if k % 2 == 0 else 0.15
        pts.append((0.5 + r * math.cos(a), 0.53 + r * math.sin(a)))
    return _in_polygon(x, y, pts)


def _bolt(x, y):
    return _in_polygon(x, y, [(0.56, 0.14), (0.28, 0.56), (0.47, 0.56), (0.40, 0.86), (0.72, 0.42), (0.53, 0.42),
                              (0.62, 0.14)])


CHANNELS = [("channel-1", (0xE0, 0x7A, 0x1F), _note), ("channel-2", (0x2E, 0x86, 0xC1), _waves),
            ("channel-3", (0x8E, 0x44, 0xAD), _star), ("channel-4", (0xC0, 0x39, 0x2B), _bolt)]


def channel_icon(color, sign):
    px = []
    n = SAMPLES * SAMPLES
    for j in range(SIZE):
        for i in range(SIZE):
            tile = white = 0
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    x, y = (i + (si + 0.5) / SAMPLES) / SIZE, (j + (sj + 0.5) / SAMPLES) / SIZE
                    if _tile(x, y):
                        tile += 1
                        white += sign(x, y)
            if tile == 0:
                px += [0, 0, 0, 0]
                continue
            w = white / tile
            px += [round(c + (255 - c) * w) for c in color] + [round(255 * tile / n)]
    return _png(SIZE, SIZE, px)


def channel_icons():
    """{file name under content/: PNG bytes}"""
    return {f"sprites/{name}.png": channel_icon(color, sign) for name, color, sign in CHANNELS}
