#!/usr/bin/env python3
"""Draws the application icon (a dark rounded square with a blue shell prompt,
a tilde, a dollar sign and a block cursor, above two small panes) and writes
it as RGBA PNGs. Uses only the standard library so it runs anywhere.

    python3 tools/make_icons.py            # writes the committed icons
"""
import math
import struct
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUTPUTS = {
    ROOT / "frontend/public/icon.png": 128,
    ROOT / "resources/icons/32x32.png": 32,
    ROOT / "resources/icons/128x128.png": 128,
    ROOT / "resources/icons/128x128@2x.png": 256,
}

# The drawing lives in a 128 x 128 unit square.
BACKGROUND = (0x1E, 0x1F, 0x26, 255)
PANE_FILL = (0x2A, 0x2C, 0x36, 255)
PANE_BORDER = (0x52, 0x58, 0x66, 255)
PROMPT = (0x38, 0xBD, 0xF8, 255)
STROKE = 5.0


def arc(cx, cy, r, start_deg, end_deg, steps=24):
    return [
        (cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a)))
        for a in (start_deg + (end_deg - start_deg) * i / steps for i in range(steps + 1))
    ]


def polyline_segments(points):
    return list(zip(points, points[1:]))


TILDE = [(18 + 26 * t / 32, 46 - 4.5 * math.sin(2 * math.pi * t / 32)) for t in range(33)]
DOLLAR_S = arc(62, 40, 8, -30, -270) + arc(62, 56, 8, -90, 150)
DOLLAR_BAR = [(62, 27), (62, 69)]
STROKES = (
    polyline_segments(TILDE) + polyline_segments(DOLLAR_S) + polyline_segments(DOLLAR_BAR)
)
STROKE_BOX = (14, 22, 76, 74)  # x0, y0, x1, y1: skip distance tests outside


def in_rounded_rect(x, y, x0, y0, x1, y1, r):
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment_distance_sq(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length_sq = dx * dx + dy * dy
    t = 0.0 if length_sq == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length_sq))
    ex, ey = ax + t * dx - px, ay + t * dy - py
    return ex * ex + ey * ey


def color_at(x, y):
    """The colour of one sample point, painted back to front."""
    color = (0, 0, 0, 0)
    if in_rounded_rect(x, y, 4, 4, 124, 124, 24):
        color = BACKGROUND
    for x0 in (20, 68):
        if in_rounded_rect(x, y, x0, 78, x0 + 40, 108, 5):
            inner = in_rounded_rect(x, y, x0 + 2.5, 80.5, x0 + 37.5, 105.5, 3)
            color = PANE_FILL if inner else PANE_BORDER
    if in_rounded_rect(x, y, 82, 31, 98, 61, 1.5):
        color = PROMPT
    bx0, by0, bx1, by1 = STROKE_BOX
    if bx0 <= x <= bx1 and by0 <= y <= by1:
        half_sq = (STROKE / 2) ** 2
        if any(segment_distance_sq(x, y, a, b) <= half_sq for a, b in STROKES):
            color = PROMPT
    return color


def render(size, samples=4):
    scale = 128.0 / size
    offsets = [(i + 0.5) / samples for i in range(samples)]
    count = samples * samples
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0.0
            for oy in offsets:
                for ox in offsets:
                    cr, cg, cb, ca = color_at((px + ox) * scale, (py + oy) * scale)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a == 0:
                row += b"\0\0\0\0"
            else:
                row += bytes((round(r / a), round(g / a), round(b / a), round(a / count)))
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    raw = b"".join(b"\0" + row for row in rows)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(raw, 9))
        + chunk(b"IEND", b"")
    )


def main():
    rendered = {}
    for path, size in OUTPUTS.items():
        if size not in rendered:
            rendered[size] = png(size, render(size))
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(rendered[size])
        print(f"{path.relative_to(ROOT)}: {size}x{size}, {len(rendered[size])} bytes")


if __name__ == "__main__":
    main()
