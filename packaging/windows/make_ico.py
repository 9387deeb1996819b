#!/usr/bin/env python3
"""Makes packaging/windows/tunewell.ico from packaging/tunewell.svg: the
picture drawn by rsvg-convert at each size Windows asks for, stored as PNG
entries (which every Windows since Vista reads, and windres embeds as is).

    packaging/windows/make_ico.py [OUTPUT]
"""
import os
import struct
import subprocess
import sys
import tempfile

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    svg = os.path.join(here, "..", "tunewell.svg")
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "tunewell.ico")
    images = []
    with tempfile.TemporaryDirectory() as tmp:
        for size in SIZES:
            png = os.path.join(tmp, f"{size}.png")
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png, svg],
                           check=True)
            with open(png, "rb") as f:
                images.append((size, f.read()))
    # ICONDIR, then one ICONDIRENTRY per image, then the images.
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, png in images:
        side = 0 if size >= 256 else size  # 0 stands for 256
        data += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    for _, png in images:
        data += png
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
