#!/usr/bin/env python3
"""Writes the app icon's SVG: app_icon.py <out.svg>.

The player's fish (the creatures module's "fish1") on a rounded square of open water, for the
browser page's manifest; rsvg-convert renders it at each icon size.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art"))

import creatures  # noqa: E402
from common import SEA_FOAM, SEA_MID, document, linear  # noqa: E402

SIZE = 512
OPEN_WATER = "#348cc4"  # the game's open-water colour around the course


def icon():
    fish_w, fish_h = 200, 140
    fish = creatures.DRAW["fish1"](fish_w, fish_h)
    width = 400
    height = width * fish_h // fish_w
    x, y = (SIZE - width) // 2, (SIZE - height) // 2 + 16
    fish = fish.replace(
        f'width="{fish_w}" height="{fish_h}"', f'x="{x}" y="{y}" width="{width}" height="{height}"', 1
    )
    defs = linear("water", [(0, OPEN_WATER), (1, SEA_MID)])
    body = (
        f'<rect width="{SIZE}" height="{SIZE}" rx="96" fill="url(#water)"/>'
        f'<circle cx="120" cy="120" r="22" fill="none" stroke="{SEA_FOAM}" stroke-width="8" opacity="0.8"/>'
        f'<circle cx="170" cy="76" r="12" fill="none" stroke="{SEA_FOAM}" stroke-width="6" opacity="0.8"/>'
        f"{fish}"
    )
    return document(SIZE, SIZE, body, defs)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    os.makedirs(os.path.dirname(os.path.abspath(argv[1])), exist_ok=True)
    with open(argv[1], "w", encoding="utf-8") as f:
        f.write(icon())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
