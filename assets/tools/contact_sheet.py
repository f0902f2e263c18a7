#!/usr/bin/env python3
"""contact_sheet.py <SIZES.md> <asset dir> <out.svg> [module]: one sheet with every image (or
every image one art module draws) and its name.

Images are embedded as data so the sheet renders without touching other files. Each cell shows
the image on the sea colour it is played on, scaled down to fit when it is large.
"""

import base64
import os
import re
import sys

CELL_W, CELL_H, LABEL_H, COLS = 240, 190, 34, 8


def main(argv):
    sizes_md, asset_dir, out = argv[1], argv[2], argv[3]
    module = argv[4] if len(argv) > 4 else None
    rows = []
    with open(sizes_md, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^\| (image/[A-Za-z0-9_]+\.png) \| (\d+) \| (\d+) \| ([a-z]+) \|", line)
            if m and (module is None or m.group(4) == module):
                rows.append((m.group(1), int(m.group(2)), int(m.group(3))))
    n_rows = (len(rows) + COLS - 1) // COLS
    width, height = COLS * CELL_W, n_rows * (CELL_H + LABEL_H) + 60
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}">',
        '<defs><pattern id="check" width="16" height="16" patternUnits="userSpaceOnUse">'
        '<rect width="16" height="16" fill="#2a83b5"/><rect width="8" height="8" fill="#2f8fc0"/>'
        '<rect x="8" y="8" width="8" height="8" fill="#2f8fc0"/></pattern></defs>',
        f'<rect width="{width}" height="{height}" fill="#0b2a4a"/>',
        f'<text x="16" y="38" font-family="sans-serif" font-weight="bold" font-size="28" fill="#ffffff">'
        f"Tidelark art{': ' + module if module else ''}: {len(rows)} images</text>",
    ]
    for i, (path, w, h) in enumerate(rows):
        x0 = (i % COLS) * CELL_W
        y0 = 60 + (i // COLS) * (CELL_H + LABEL_H)
        parts.append(f'<rect x="{x0 + 4}" y="{y0 + 4}" width="{CELL_W - 8}" height="{CELL_H - 8}" fill="url(#check)"/>')
        png = os.path.join(asset_dir, path)
        if os.path.exists(png):
            with open(png, "rb") as f:
                data = base64.b64encode(f.read()).decode("ascii")
            scale = min(1.0, (CELL_W - 16) / w, (CELL_H - 16) / h)
            dw, dh = w * scale, h * scale
            parts.append(
                f'<image x="{x0 + (CELL_W - dw) / 2:.1f}" y="{y0 + (CELL_H - dh) / 2:.1f}" width="{dw:.1f}" height="{dh:.1f}" '
                f'href="data:image/png;base64,{data}"/>'
            )
        else:
            parts.append(f'<text x="{x0 + 20}" y="{y0 + 90}" font-family="sans-serif" font-size="16" fill="#ff5f6d">missing</text>')
        name = path[len("image/") :]
        parts.append(
            f'<text x="{x0 + CELL_W / 2}" y="{y0 + CELL_H + 14}" font-family="sans-serif" font-size="14" '
            f'text-anchor="middle" fill="#ffffff">{name}</text>'
            f'<text x="{x0 + CELL_W / 2}" y="{y0 + CELL_H + 30}" font-family="sans-serif" font-size="12" '
            f'text-anchor="middle" fill="#9fd0ff">{w} x {h}</text>'
        )
    parts.append("</svg>")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(parts))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
