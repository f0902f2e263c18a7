#!/usr/bin/env python3
"""Splits a native build's assets for the page: split_assets.py ASSETS FIRST_LIST FIRST_DIR LATE.

FIRST_DIR gets the font, the files FIRST_LIST names (what the title needs) and first.txt listing
them, and, for every other image, its PNG header alone: the game lays scenes out by image sizes,
which the header holds, so it can measure a scene whose pixels have not arrived. LATE gets every
other image and sound in one package: a 4-byte little-endian length, a JSON index of
[path, size] pairs in that order, then the files' bytes one after another.
"""
import json
import os
import shutil
import struct
import sys

PNG_HEADER = 33  # signature (8) and the IHDR chunk (25), which holds the size


def files(root, folder):
    base = os.path.join(root, folder)
    return sorted(f"{folder}/{n}" for n in os.listdir(base) if not n.startswith("."))


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    assets, first_list, first_dir, late = argv[1:]
    with open(first_list, encoding="utf-8") as f:
        first = [l.strip() for l in f if l.strip() and not l.startswith("#")]
    shipped = files(assets, "image") + files(assets, "sound")
    missing = [p for p in first if p not in shipped]
    if missing:
        sys.stderr.write(f"split_assets: not among the assets: {', '.join(missing)}\n")
        return 1
    if os.path.isdir(first_dir):
        shutil.rmtree(first_dir)
    for folder in ("image", "sound"):
        os.makedirs(os.path.join(first_dir, folder))
    shutil.copytree(os.path.join(assets, "font"), os.path.join(first_dir, "font"))
    index, blobs = [], []
    for p in shipped:
        with open(os.path.join(assets, p), "rb") as f:
            data = f.read()
        if p in first:
            out = data
        elif p.startswith("image/"):
            out = data[:PNG_HEADER]
            index.append([p, len(data)])
            blobs.append(data)
        else:
            index.append([p, len(data)])
            blobs.append(data)
            continue
        with open(os.path.join(first_dir, p), "wb") as f:
            f.write(out)
    with open(os.path.join(first_dir, "first.txt"), "w", encoding="utf-8") as f:
        f.write("".join(p + "\n" for p in first))
    head = json.dumps(index, separators=(",", ":")).encode()
    os.makedirs(os.path.dirname(os.path.abspath(late)), exist_ok=True)
    with open(late + ".part", "wb") as f:
        f.write(struct.pack("<I", len(head)))
        f.write(head)
        for b in blobs:
            f.write(b)
    os.replace(late + ".part", late)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
