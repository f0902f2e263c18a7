#!/usr/bin/env python3
"""Writes one image's SVG: render.py <module> <image name> <width> <height> <out.svg>.

The module (creatures, items, ...) holds a DRAW table from image name to a function
(width, height) -> SVG document. The file is rewritten only when its text changes, so an
unchanged drawing does not trigger a new PNG.
"""

import importlib
import os
import sys


def main(argv):
    if len(argv) != 6:
        sys.stderr.write(__doc__)
        return 2
    module, name, w, h, out = argv[1], argv[2], int(argv[3]), int(argv[4]), argv[5]
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    draw = importlib.import_module(module).DRAW.get(name)
    if draw is None:
        sys.stderr.write(f"render.py: {module} has no drawing for {name}\n")
        return 1
    svg = draw(w, h)
    if os.path.exists(out):
        with open(out, encoding="utf-8") as f:
            if f.read() == svg:
                return 0
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        f.write(svg)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
