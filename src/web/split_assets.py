#!/usr/bin/env python3
"""Splits a native build's assets for the page: split_assets.py ASSETS FIRST_LIST FIRST_DIR LATE.

The files are those the asset pipeline lists in ASSETS/manifest.txt, never the folder's listing: a
reused build folder keeps files older builds made. FIRST_DIR gets the font, the files FIRST_LIST
names (what the title needs) and first.txt listing them, and, for every other image, its PNG
header alone: the game lays scenes out by image sizes, which the header holds, so it can measure a
scene whose pixels have not arrived. LATE gets every other image and sound in one package: a 4-byte
little-endian length, a JSON index of [path, size] pairs in that order, then the files' bytes one
after another.
"""
import json
import os
import shutil
import struct
import sys

PNG_HEADER = 33  # signature (8) and the IHDR chunk (25), which holds the size
MANIFEST = "manifest.txt"


def listed(assets):
    """The manifest's paths, or None (said why) when it is missing or names a file that is not there."""
    try:
        with open(os.path.join(assets, MANIFEST), encoding="utf-8") as f:
            paths = [l.strip() for l in f if l.strip()]
    except OSError as e:
        sys.stderr.write(f"split_assets: cannot read the asset list: {e}; build tl_assets first\n")
        return None
    absent = [p for p in paths if not os.path.isfile(os.path.join(assets, p))]
    if absent:
        sys.stderr.write(f"split_assets: {MANIFEST} lists missing files: {', '.join(absent)}\n")
        return None
    return paths


def files(paths, folder):
    return sorted(p for p in paths if p.startswith(folder + "/"))


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    assets, first_list, first_dir, late = argv[1:]
    with open(first_list, encoding="utf-8") as f:
        first = [l.strip() for l in f if l.strip() and not l.startswith("#")]
    paths = listed(assets)
    if paths is None:
        return 1
    shipped = files(paths, "image") + files(paths, "sound")
    missing = [p for p in first if p not in shipped]
    if missing:
        sys.stderr.write(f"split_assets: not among the assets: {', '.join(missing)}\n")
        return 1
    if os.path.isdir(first_dir):
        shutil.rmtree(first_dir)
    for folder in ("image", "sound"):
        os.makedirs(os.path.join(first_dir, folder))
    os.makedirs(os.path.join(first_dir, "font"))
    for p in files(paths, "font"):
        shutil.copyfile(os.path.join(assets, p), os.path.join(first_dir, p))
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
