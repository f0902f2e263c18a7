"""Backgrounds, course lines, the logo and the stage clear picture.

The backgrounds stay mid-blue and low in contrast so creatures, coins and buttons stand out.
"""

import math
import random

from common import OUTLINE, SAND, SAND_DARK, WHITE, bubble, coin_defs, coin_icon, document, linear, radial, star_points, text

TILE = 1136


def _reef_tile(rng, width, height, floor):
    """One tile of distant rocks, weeds and bubbles, in tile coordinates (y down)."""
    art = ""
    # Far rocks.
    # Both the rock line and the sand wave span exactly one tile and end where they start, so
    # neighbouring copies meet without overlap (an overlap would double the translucent rocks).
    steps = 12
    edge = height - floor - 90
    pts = [f"0,{height}", f"0,{edge}"]
    for i in range(1, steps):
        pts.append(f"{i * width / steps + rng.uniform(-25, 25):.0f},{height - floor - rng.uniform(40, 150):.0f}")
    pts += [f"{width},{edge}", f"{width},{height}"]
    art += f'<polygon points="{" ".join(pts)}" fill="#1d5b86" opacity="0.55"/>'
    # Sand floor with a soft wave.
    seg = width / 8
    wave = " ".join(
        f"Q{i * seg + seg / 2:.1f},{height - floor - 10 + rng.uniform(-8, 8):.0f} {(i + 1) * seg:.1f},{height - floor}" for i in range(8)
    )
    art += f'<path d="M0,{height - floor} {wave} L{width},{height} L0,{height} Z" fill="url(#sand)"/>'
    # Soft weeds and coral, kept pale so they read as scenery, not as obstacles.
    for _ in range(9):
        bx = rng.uniform(20, width - 20)
        tall = rng.uniform(40, 90)
        lean = rng.uniform(-18, 18)
        art += (
            f'<path d="M{bx:.0f},{height - floor + 6} Q{bx + lean:.0f},{height - floor - tall / 2:.0f} {bx + lean * 0.3:.0f},{height - floor - tall:.0f}" '
            f'fill="none" stroke="#3f9e8a" stroke-width="7" stroke-linecap="round" opacity="0.75"/>'
        )
    for _ in range(4):
        cx = rng.uniform(40, width - 40)
        c = rng.choice(["#f28b82", "#f7b267", "#c39bd3"])
        for k in range(3):
            a = -90 + (k - 1) * 30
            art += (
                f'<line x1="{cx:.0f}" y1="{height - floor + 4}" x2="{cx + 30 * math.cos(math.radians(a)):.0f}" '
                f'y2="{height - floor + 4 + 30 * math.sin(math.radians(a)):.0f}" stroke="{c}" stroke-width="8" stroke-linecap="round" opacity="0.8"/>'
            )
    for _ in range(14):
        art += bubble(rng.uniform(0, width), rng.uniform(20, height - floor - 30), rng.uniform(3, 8), 0.35)
    return art


def _background_sea(w, h):
    rng = random.Random(11)
    floor = 36
    defs = linear("sea", [(0, "#4fb3d9"), (0.45, "#2a83b5"), (1, "#15517e")]) + linear(
        "sand", [(0, SAND), (1, SAND_DARK)]
    ) + linear("ray", [(0, WHITE, 0.22), (1, WHITE, 0)])
    rays = ""
    for i in range(5):
        x = 90 + i * 230
        rays += f'<polygon points="{x},0 {x + 70},0 {x + 10 + i * 7},{h * 0.8:.0f} {x - 60},{h * 0.8:.0f}" fill="url(#ray)"/>'
    tile = rays + _reef_tile(rng, TILE, h, floor)
    # The picture is periodic with the tile width: copies on both sides catch shapes that cross an edge.
    body = f'<rect width="{w}" height="{h}" fill="url(#sea)"/>'
    body += f'<defs><g id="tile">{tile}</g></defs>'
    for k in range(-1, w // TILE + 2):
        body += f'<use href="#tile" x="{k * TILE}"/>'
    return document(w, h, body, defs)


def _back_stageselect(w, h):
    rng = random.Random(5)
    defs = linear("sea", [(0, "#5cc3e6"), (0.5, "#2f8fc0"), (1, "#1a5d8c")]) + linear("sand", [(0, SAND), (1, SAND_DARK)]) + radial(
        "light", [(0, WHITE, 0.35), (1, WHITE, 0)]
    )
    body = f'<rect width="{w}" height="{h}" fill="url(#sea)"/>'
    body += f'<ellipse cx="{w / 2}" cy="{h * 0.45}" rx="{w * 0.45}" ry="{h * 0.4}" fill="url(#light)"/>'
    body += _reef_tile(rng, w, h, 30)
    # A sunken treasure chest and a friendly starfish in the corners.
    body += (
        '<g transform="translate(900,560)"><rect x="0" y="20" width="90" height="50" rx="6" fill="#8a5a2b" stroke="#3e2410" stroke-width="4"/>'
        '<path d="M0,24 Q45,-14 90,24 Z" fill="#a86e35" stroke="#3e2410" stroke-width="4"/>'
        '<rect x="38" y="22" width="14" height="18" fill="#ffd23f" stroke="#3e2410" stroke-width="3"/></g>'
        f'<polygon points="{star_points(70, 600, 30, 13)}" fill="#ff8a65" stroke="#b24a2a" stroke-width="3"/>'
    )
    return document(w, h, body, defs)


def _start_line(w, h):
    # A buoy rope with a START flag, just in front of the fish's nose.
    x = w - 24
    body = f'<line x1="{x}" y1="0" x2="{x}" y2="{h}" stroke="#fff3d6" stroke-width="8" stroke-dasharray="18 10" opacity="0.9"/>'
    for y in range(30, h, 70):
        body += f'<circle cx="{x}" cy="{y}" r="9" fill="#ff5f4a" stroke="{OUTLINE}" stroke-width="2.5"/>'
    body += f'<rect x="{x - 150}" y="8" width="150" height="54" rx="10" fill="#2fbf71" stroke="{OUTLINE}" stroke-width="4"/>'
    body += text(x - 75, 36, "START", 30)
    return document(w, h, body)


def _end_line(w, h):
    cell = 20
    body = ""
    for row in range(h // cell):
        for col in range(2):
            fill = "#ffffff" if (row + col) % 2 == 0 else "#1b2233"
            body += f'<rect x="{20 + col * cell}" y="{row * cell}" width="{cell}" height="{cell}" fill="{fill}" opacity="0.85"/>'
    body += f'<rect x="0" y="12" width="{w}" height="120" rx="10" fill="#ff5f6d" stroke="{OUTLINE}" stroke-width="4"/>'
    for i, ch in enumerate("GOAL"):
        body += text(w / 2, 30 + i * 28, ch, 28)
    return document(w, h, body)


def _logo(w, h):
    defs = linear("lt", [(0, "#fff3a0"), (0.5, "#ffc93c"), (1, "#ff8a1f")]) + linear("wave", [(0, "#7fe9ff"), (1, "#2f8fb8")], x2=1, y2=0)
    body = ""
    for i, (x, y, r) in enumerate(((40, 60, 14), (70, 30, 9), (600, 50, 12), (575, 24, 7), (610, 190, 10))):
        body += bubble(x, y, r, 0.9)
    body += f'<path d="M60,196 Q160,170 260,196 T460,196 T600,190" fill="none" stroke="url(#wave)" stroke-width="12" stroke-linecap="round"/>'
    body += (
        f'<text x="{w / 2}" y="{100 + 122 * 0.36:.0f}" font-family="sans-serif" font-weight="bold" font-size="122" text-anchor="middle" '
        f'fill="url(#lt)" stroke="#0b2a4a" stroke-width="14" paint-order="stroke" '
        f'stroke-linejoin="round" letter-spacing="2">Tidelark</text>'
    )
    # A tiny fish swims under the title.
    body += (
        '<g transform="translate(476,196) scale(0.22)"><ellipse cx="118" cy="70" rx="72" ry="46" fill="#ff9a1f" stroke="#1b2233" stroke-width="10"/>'
        '<path d="M62,70 L14,30 Q4,70 14,110 Z" fill="#d4600a" stroke="#1b2233" stroke-width="10"/>'
        '<circle cx="156" cy="56" r="14" fill="#fff"/><circle cx="160" cy="57" r="8" fill="#1b2233"/></g>'
    )
    return document(w, h, body, defs)


def _ending(w, h):
    defs = radial("burst", [(0, "#fffbe0", 0.95), (0.6, "#bff3ff", 0.75), (1, "#7fd8f0", 0.0)]) + coin_defs("ec")
    body = f'<ellipse cx="{w / 2}" cy="{h / 2}" rx="{w / 2}" ry="{h / 2}" fill="url(#burst)"/>'
    for i in range(16):
        a = i * math.tau / 16
        body += (
            f'<polygon points="{w / 2 + 120 * math.cos(a):.0f},{h / 2 + 70 * math.sin(a):.0f} '
            f'{w / 2 + 290 * math.cos(a - 0.07):.0f},{h / 2 + 150 * math.sin(a - 0.07):.0f} '
            f'{w / 2 + 290 * math.cos(a + 0.07):.0f},{h / 2 + 150 * math.sin(a + 0.07):.0f}" fill="#fff3a0" opacity="0.45"/>'
        )
    # Stars and coins keep to the corners: the result label crosses the middle and the buttons
    # hang below it.
    for x, y, r in ((34, 70, 24), (566, 70, 24), (26, 170, 16), (574, 170, 16)):
        body += f'<polygon points="{star_points(x, y, r, r * 0.45)}" fill="#ffd23f" stroke="{OUTLINE}" stroke-width="3"/>'
    for x, y in ((24, 250), (46, 274), (554, 274), (576, 250)):
        body += coin_icon(x, y, 14, "ec")
    return document(w, h, body, defs)


DRAW = {
    "background_sea2": _background_sea,
    "back_stageselect": _back_stageselect,
    "start_line1": _start_line,
    "end_line1": _end_line,
    "logo": _logo,
    "ending1": _ending,
}
