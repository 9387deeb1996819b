#!/usr/bin/env python3
"""Makes packaging/windows/tunewell.ico of the PNG drawings of the icon in
packaging/icons/ (script/render-icons draws them from packaging/tunewell.svg),
stored as PNG entries, which every Windows since Vista reads and windres
embeds as they are.

    packaging/windows/make_ico.py [OUTPUT]
"""
import glob
import os
import re
import struct
import sys


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "tunewell.ico")
    images = []
    for path in glob.glob(os.path.join(here, "..", "icons", "tunewell-*.png")):
        size = int(re.search(r"tunewell-(\d+)\.png$", path).group(1))
        with open(path, "rb") as f:
            images.append((size, f.read()))
    images.sort()
    if not images:
        sys.exit("make_ico: no drawings in packaging/icons/")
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
