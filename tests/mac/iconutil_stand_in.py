#!/usr/bin/env python3
"""Stands in for macOS's iconutil in the icon check: `iconutil_stand_in.py -c icns -o OUT ICONSET`.

Fails unless ICONSET holds exactly the ten PNG files an .icns is packed from, each
a PNG image, square, at its pixel size; then writes OUT so the build step completes.
"""
import os
import struct
import sys

EXPECTED = {}
for size in (16, 32, 128, 256, 512):
    EXPECTED[f"icon_{size}x{size}.png"] = size
    EXPECTED[f"icon_{size}x{size}@2x.png"] = size * 2


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        raise ValueError("not a PNG file")
    return struct.unpack(">II", header[16:24])


def main(argv):
    if len(argv) != 6 or argv[1] != "-c" or argv[2] != "icns" or argv[3] != "-o":
        print(f"unexpected arguments: {argv[1:]}")
        return 2
    output, iconset = argv[4], argv[5]
    names = sorted(os.listdir(iconset))
    problems = []
    if set(names) != set(EXPECTED):
        problems.append(f"iconset holds {names}, expected {sorted(EXPECTED)}")
    for name in names:
        if name not in EXPECTED:
            continue
        try:
            width, height = png_size(os.path.join(iconset, name))
        except Exception as error:
            problems.append(f"{name}: {error}")
            continue
        if (width, height) != (EXPECTED[name], EXPECTED[name]):
            problems.append(f"{name}: {width}x{height}, expected {EXPECTED[name]}x{EXPECTED[name]}")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    with open(output, "wb") as f:
        f.write(b"icns")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
