#!/usr/bin/env python3
"""Draws the program icon (a key cap sending an infrared beam) and writes it as
ombrix.ico with 16, 32 and 48 pixel images, 32-bit BGRA. Deterministic."""
import math
import struct
import sys


def pixel(size, x, y):
    """RGBA of pixel (x, y), y down, for an icon of the given size."""
    u = (x + 0.5) / size
    v = (y + 0.5) / size
    # Infrared beam: three arcs around the top-right corner.
    d = math.hypot(u - 0.95, v - 0.05)
    for r in (0.22, 0.34, 0.46):
        if abs(d - r) < 0.035 and u > 0.5 and v < 0.5:
            return (220, 30, 40, 255)
    # Key cap: rounded square in the lower left.
    x0, y0, x1, y1, rad = 0.06, 0.30, 0.70, 0.94, 0.10
    cx = min(max(u, x0 + rad), x1 - rad)
    cy = min(max(v, y0 + rad), y1 - rad)
    if math.hypot(u - cx, v - cy) <= rad:
        inner = 0.09
        if x0 + inner <= u <= x1 - inner and y0 + inner * 0.6 <= v <= y1 - inner * 1.4:
            # Top face with a letter-like bar pattern.
            if 0.30 <= u <= 0.46 and 0.44 <= v <= 0.70 and (u < 0.35 or v < 0.49 or abs(v - 0.57) < 0.03):
                return (40, 40, 48, 255)
            return (235, 235, 240, 255)
        return (90, 90, 104, 255)
    return (0, 0, 0, 0)


def image(size):
    rows = []
    for y in range(size - 1, -1, -1):  # DIBs are stored bottom-up
        for x in range(size):
            r, g, b, a = pixel(size, x, y)
            rows.append(struct.pack("<BBBB", b, g, r, a))
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    and_mask = bytearray()
    for y in range(size - 1, -1, -1):
        row = bytearray(mask_row)
        for x in range(size):
            if pixel(size, x, y)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        and_mask += row
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + bytes(and_mask)


def main(path):
    sizes = (16, 32, 48)
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "ombrix.ico")
