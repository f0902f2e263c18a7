#!/usr/bin/env python3
"""Writes the app icon's SVG: app_icon.py [--maskable] <out.svg>.

The player's fish (the creatures module's "fish1") on a rounded square of open water, for the
browser page's manifest; rsvg-convert renders it at each icon size. The maskable icon fills the
whole square with water and keeps the fish inside the middle circle a launcher may cut it to.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art"))

import creatures  # noqa: E402
from common import SEA_FOAM, SEA_MID, document, linear  # noqa: E402

SIZE = 512
OPEN_WATER = "#348cc4"  # the game's open-water colour around the course


def icon(maskable=False):
    fish_w, fish_h = 200, 140
    fish = creatures.DRAW["fish1"](fish_w, fish_h)
    # The safe zone is a circle of 0.4 of the size: a 300 x 210 fish's corners stay inside it.
    width = 300 if maskable else 400
    height = width * fish_h // fish_w
    x, y = (SIZE - width) // 2, (SIZE - height) // 2 + 16
    fish = fish.replace(
        f'width="{fish_w}" height="{fish_h}"', f'x="{x}" y="{y}" width="{width}" height="{height}"', 1
    )
    defs = linear("water", [(0, OPEN_WATER), (1, SEA_MID)])
    corner = 0 if maskable else 96
    bubbles = ((150, 150, 18, 7), (190, 116, 10, 5)) if maskable else ((120, 120, 22, 8), (170, 76, 12, 6))
    body = f'<rect width="{SIZE}" height="{SIZE}" rx="{corner}" fill="url(#water)"/>'
    for cx, cy, r, stroke in bubbles:
        body += (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="none" stroke="{SEA_FOAM}" '
                 f'stroke-width="{stroke}" opacity="0.8"/>')
    body += fish
    return document(SIZE, SIZE, body, defs)


def main(argv):
    maskable = len(argv) == 3 and argv[1] == "--maskable"
    if len(argv) != (3 if maskable else 2):
        sys.stderr.write(__doc__)
        return 2
    out = argv[-1]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "w", encoding="utf-8") as f:
        f.write(icon(maskable))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
