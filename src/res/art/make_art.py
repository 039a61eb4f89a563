#!/usr/bin/env python3
"""Draws the program's own artwork: the application icon and the About picture.

Run once by hand when the artwork changes; the outputs are committed beside the .rc.
A salmon rounded tile with a white rising arrow: programs that rise at logon.
"""
import math
import struct
from pathlib import Path

SALMON = (255, 160, 122)
DARK = (205, 92, 72)
WHITE = (255, 255, 255)


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def tile_pixel(x, y, size):
    """RGBA of the icon tile at pixel (x, y), y growing downwards."""
    u, v = (x + 0.5) / size, (y + 0.5) / size
    r = 0.18
    dx = max(r - u, 0, u - (1 - r))
    dy = max(r - v, 0, v - (1 - r))
    if math.hypot(dx, dy) > r:
        return (0, 0, 0, 0)
    color = mix(SALMON, DARK, v)
    # arrow: shaft and head pointing up
    if 0.42 <= u <= 0.58 and 0.40 <= v <= 0.82:
        color = WHITE
    if v >= 0.16 and v <= 0.46 and abs(u - 0.5) <= (v - 0.16) * 1.0:
        color = WHITE
    return color + (255,)


def icon_image(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        row = b""
        for x in range(size):
            r, g, b, a = tile_pixel(x, y, size)
            row += bytes((b, g, r, a))
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    and_mask = b"\0" * (mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def write_icon(path, sizes):
    images = [icon_image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    path.write_bytes(out + b"".join(images))


def picture_pixel(x, y, w, h):
    """The About picture: a tall salmon panel with the tile, a horizon and three rising dots."""
    v = y / h
    color = mix((255, 228, 214), SALMON, v)
    size = w * 0.6
    left, top = (w - size) / 2, h * 0.12
    if left <= x < left + size and top <= y < top + size:
        r, g, b, a = tile_pixel(int(x - left), int(y - top), int(size))
        if a:
            color = (r, g, b)
    if abs(y - h * 0.72) < 1.5:
        color = DARK
    for i, cx in enumerate((0.3, 0.5, 0.7)):
        cy = 0.86 - 0.04 * i
        if math.hypot(x - cx * w, y - cy * h) < w * 0.05:
            color = WHITE
    return color


def write_bitmap(path, w, h):
    stride = (w * 3 + 3) & ~3
    pixels = b""
    for y in range(h - 1, -1, -1):
        row = b"".join(bytes(reversed(picture_pixel(x, y, w, h))) for x in range(w))
        pixels += row + b"\0" * (stride - w * 3)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    path.write_bytes(file_header + info + pixels)


if __name__ == "__main__":
    here = Path(__file__).resolve().parent.parent
    write_icon(here / "NoltStartupManager.ico", [16, 32, 48])
    write_bitmap(here / "Nolt.bmp", 120, 180)
