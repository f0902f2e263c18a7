"""Things the fish collects or carries: coins, shells, power-ups and the first gift.

They are warm and bright with a light rim so they pop against the blue sea.
"""

import math

from common import (
    GOLD,
    GOLD_DARK,
    OUTLINE,
    SEA_FOAM,
    WHITE,
    coin_defs,
    coin_icon,
    document,
    linear,
    radial,
    shell_icon,
    star_points,
    text,
)


def _coin(w, h, frame):
    # Four spin phases: face, turning, edge, turning back (mirrored shading).
    squash = (1.0, 0.55, 0.14, 0.55)[frame]
    cx, cy, r = w / 2, h / 2, w / 2 - 3
    defs = coin_defs("c") + radial("c2", [(0, "#fff6b0"), (0.5, GOLD), (1, "#d08a00")], cx=0.65, cy=0.35, r=0.7)
    defs += radial("glow", [(0, "#fff3a0", 0.6), (0.7, "#fff3a0", 0.25), (1, "#fff3a0", 0)])
    glow = f'<circle cx="{cx}" cy="{cy}" r="{w / 2}" fill="url(#glow)"/>'
    if frame == 0:
        art = coin_icon(cx, cy, r, "c")
    elif frame == 2:
        art = (
            f'<rect x="{cx - r * squash:.1f}" y="{cy - r:.1f}" width="{2 * r * squash:.1f}" height="{2 * r:.1f}" '
            f'rx="{r * squash:.1f}" fill="{GOLD_DARK}" stroke="#8a5a00" stroke-width="2"/>'
            f'<rect x="{cx - 1:.1f}" y="{cy - r + 4:.1f}" width="2" height="{2 * r - 8:.1f}" fill="#ffe98a"/>'
        )
    else:
        gid = "c" if frame == 1 else "c2"
        art = (
            f'<ellipse cx="{cx + (2 if frame == 1 else -2)}" cy="{cy}" rx="{r * squash:.1f}" ry="{r}" fill="{GOLD_DARK}"/>'
            f'<ellipse cx="{cx}" cy="{cy}" rx="{r * squash:.1f}" ry="{r}" fill="url(#{gid})" stroke="{GOLD_DARK}" stroke-width="2.5"/>'
            f'<ellipse cx="{cx}" cy="{cy}" rx="{r * squash * 0.6:.1f}" ry="{r * 0.6:.1f}" fill="none" stroke="{GOLD_DARK}" stroke-width="2" opacity="0.7"/>'
        )
    sparkle = ""
    if frame == 0:
        sparkle = f'<polygon points="{star_points(cx + r * 0.55, cy - r * 0.6, 6, 1.6, 4)}" fill="{WHITE}"/>'
    return document(w, h, glow + art + sparkle, defs)


def _shell(w, h):
    return document(w, h, shell_icon(w / 2, h / 2 + 1, w / 2 - 3), "")


def _pickup_frame(w, h, inner, defs=""):
    """A glowing bubble around an item so pickups read as 'grab me'."""
    cx, cy, r = w / 2, h / 2, w / 2 - 3
    defs += radial("halo", [(0, "#ffffff", 0.0), (0.7, "#bff7ff", 0.25), (1, "#7fe9ff", 0.9)])
    ring = (
        f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#halo)" stroke="#ffffff" stroke-width="3"/>'
        f'<path d="M{cx - r * 0.6:.1f},{cy - r * 0.55:.1f} A{r * 0.8:.1f},{r * 0.8:.1f} 0 0 1 {cx + r * 0.1:.1f},{cy - r * 0.82:.1f}" '
        f'fill="none" stroke="#ffffff" stroke-width="4" stroke-linecap="round" opacity="0.9"/>'
    )
    return document(w, h, ring + inner, defs)


def magnet_icon(cx, cy, s, rotate=0):
    """Red horseshoe magnet with silver tips, opening downward before rotation; about 2s wide."""
    t = s * 0.42
    arc = (
        f'<path d="M{cx - s:.1f},{cy + s * 0.7:.1f} L{cx - s:.1f},{cy:.1f} A{s:.1f},{s:.1f} 0 0 1 {cx + s:.1f},{cy:.1f} '
        f'L{cx + s:.1f},{cy + s * 0.7:.1f} L{cx + s - t:.1f},{cy + s * 0.7:.1f} L{cx + s - t:.1f},{cy:.1f} '
        f'A{s - t:.1f},{s - t:.1f} 0 0 0 {cx - s + t:.1f},{cy:.1f} L{cx - s + t:.1f},{cy + s * 0.7:.1f} Z" '
        f'fill="#e8323c" stroke="{OUTLINE}" stroke-width="{s * 0.1:.1f}" stroke-linejoin="round"/>'
    )
    tips = (
        f'<rect x="{cx - s:.1f}" y="{cy + s * 0.45:.1f}" width="{t:.1f}" height="{s * 0.45:.1f}" fill="#e6eef5" stroke="{OUTLINE}" stroke-width="{s * 0.08:.1f}"/>'
        f'<rect x="{cx + s - t:.1f}" y="{cy + s * 0.45:.1f}" width="{t:.1f}" height="{s * 0.45:.1f}" fill="#e6eef5" stroke="{OUTLINE}" stroke-width="{s * 0.08:.1f}"/>'
    )
    shine = f'<path d="M{cx - s * 0.75:.1f},{cy - s * 0.1:.1f} A{s * 0.8:.1f},{s * 0.8:.1f} 0 0 1 {cx - s * 0.2:.1f},{cy - s * 0.75:.1f}" fill="none" stroke="#ff9a9f" stroke-width="{s * 0.12:.1f}" stroke-linecap="round"/>'
    return f'<g transform="rotate({rotate} {cx} {cy})">{arc}{tips}{shine}</g>'


def gun_icon(cx, cy, s):
    """Teal bubble blaster pointing right, about 2s wide."""
    return (
        f'<rect x="{cx - s:.1f}" y="{cy - s * 0.35:.1f}" width="{s * 1.5:.1f}" height="{s * 0.6:.1f}" rx="{s * 0.25:.1f}" '
        f'fill="#1fb8a8" stroke="{OUTLINE}" stroke-width="{s * 0.1:.1f}"/>'
        f'<rect x="{cx + s * 0.45:.1f}" y="{cy - s * 0.22:.1f}" width="{s * 0.5:.1f}" height="{s * 0.34:.1f}" rx="{s * 0.08:.1f}" '
        f'fill="#ffd23f" stroke="{OUTLINE}" stroke-width="{s * 0.08:.1f}"/>'
        f'<path d="M{cx - s * 0.7:.1f},{cy + s * 0.2:.1f} L{cx - s * 0.85:.1f},{cy + s * 0.85:.1f} L{cx - s * 0.4:.1f},{cy + s * 0.85:.1f} '
        f'L{cx - s * 0.25:.1f},{cy + s * 0.2:.1f} Z" fill="#138a7e" stroke="{OUTLINE}" stroke-width="{s * 0.1:.1f}" stroke-linejoin="round"/>'
        f'<circle cx="{cx - s * 0.35:.1f}" cy="{cy - s * 0.62:.1f}" r="{s * 0.28:.1f}" fill="{SEA_FOAM}" fill-opacity="0.5" stroke="#ffffff" stroke-width="{s * 0.07:.1f}"/>'
        f'<rect x="{cx - s * 0.45:.1f}" y="{cy - s * 0.42:.1f}" width="{s * 0.2:.1f}" height="{s * 0.12:.1f}" fill="#138a7e"/>'
    )


def shield_icon(cx, cy, s):
    """Blue crest shield with a star, about 2s wide."""
    d = (
        f"M{cx:.1f},{cy - s:.1f} L{cx + s * 0.85:.1f},{cy - s * 0.7:.1f} Q{cx + s * 0.85:.1f},{cy + s * 0.5:.1f} {cx:.1f},{cy + s:.1f} "
        f'Q{cx - s * 0.85:.1f},{cy + s * 0.5:.1f} {cx - s * 0.85:.1f},{cy - s * 0.7:.1f} Z'
    )
    return (
        f'<path d="{d}" fill="#2f7fe0" stroke="{OUTLINE}" stroke-width="{s * 0.1:.1f}" stroke-linejoin="round"/>'
        f'<path d="M{cx:.1f},{cy - s * 0.72:.1f} L{cx + s * 0.6:.1f},{cy - s * 0.5:.1f} Q{cx + s * 0.6:.1f},{cy + s * 0.35:.1f} {cx:.1f},{cy + s * 0.72:.1f} Z" fill="#7fc4ff"/>'
        f'<polygon points="{star_points(cx, cy, s * 0.42, s * 0.18)}" fill="#ffd23f" stroke="{OUTLINE}" stroke-width="{s * 0.05:.1f}"/>'
    )


def _magnet(w, h):
    return _pickup_frame(w, h, magnet_icon(w / 2, h / 2 - 2, 20))


def _gun(w, h):
    return _pickup_frame(w, h, gun_icon(w / 2, h / 2 + 2, 23))


def _shield(w, h):
    return _pickup_frame(w, h, shield_icon(w / 2, h / 2, 22))


def _equip_magnet(w, h):
    # Carried at the fish's nose with the poles facing forward (right).
    return document(w, h, magnet_icon(w / 2 - 2, h / 2, 20, rotate=-90))


def _equip_gun(w, h):
    return document(w, h, gun_icon(w / 2 + 2, h / 2 - 4, 30))


def _equip_shield(w, h):
    defs = linear("sg", [(0, "#bff7ff", 0.2), (0.6, "#5fd8ff", 0.55), (1, "#ffffff", 0.9)], x1=0, y1=0, x2=1, y2=0)
    d = f"M8,6 Q{w + 40},{h / 2} 8,{h - 6} Q{w - 14},{h / 2} 8,6 Z"
    arcs = "".join(
        f'<path d="M{14 + i * 6},{20 + i * 10} Q{w - 4 - i * 6},{h / 2} {14 + i * 6},{h - 20 - i * 10}" fill="none" '
        f'stroke="#ffffff" stroke-width="2" opacity="{0.7 - i * 0.2:.1f}"/>'
        for i in range(3)
    )
    return document(w, h, f'<path d="{d}" fill="url(#sg)" stroke="#e8fbff" stroke-width="3"/>' + arcs, defs)


def _bullet(w, h):
    defs = radial("bb", [(0, "#ffffff"), (0.5, "#bff7ff", 0.8), (1, "#5fd8ff", 0.6)], cx=0.35, cy=0.35)
    trail = "".join(
        f'<circle cx="{6 + i * 5}" cy="{h / 2 + (2 if i % 2 else -2)}" r="{2 + i}" fill="#bff7ff" opacity="{0.3 + i * 0.15:.2f}"/>' for i in range(3)
    )
    shot = f'<ellipse cx="{w - 12}" cy="{h / 2}" rx="11" ry="10" fill="url(#bb)" stroke="#ffffff" stroke-width="2"/>'
    return document(w, h, trail + shot, defs)


def _gift(w, h, frame):
    defs = linear("box", [(0, "#4fd1c5"), (1, "#1e8f86")]) + radial(
        "glow", [(0, "#fff6b0", 0.95), (0.6, "#ffd23f", 0.35), (1, "#ffd23f", 0)]
    )
    art = ""
    if frame == 1:
        art += f'<circle cx="{w / 2}" cy="{h / 2}" r="{w / 2}" fill="url(#glow)"/>'
        for i in range(12):
            a = i * math.tau / 12
            art += (
                f'<line x1="{w / 2 + 70 * math.cos(a):.1f}" y1="{h / 2 + 70 * math.sin(a):.1f}" '
                f'x2="{w / 2 + 106 * math.cos(a):.1f}" y2="{h / 2 + 106 * math.sin(a):.1f}" stroke="#fff3a0" stroke-width="6" stroke-linecap="round"/>'
            )
    art += (
        f'<rect x="50" y="96" width="120" height="92" rx="8" fill="url(#box)" stroke="{OUTLINE}" stroke-width="5"/>'
        f'<rect x="42" y="72" width="136" height="32" rx="8" fill="#5fe3d6" stroke="{OUTLINE}" stroke-width="5"/>'
        f'<rect x="98" y="72" width="24" height="116" fill="#ff5f6d" stroke="{OUTLINE}" stroke-width="4"/>'
        f'<path d="M110,72 Q80,30 66,56 Q62,76 110,72 Z" fill="#ff5f6d" stroke="{OUTLINE}" stroke-width="4"/>'
        f'<path d="M110,72 Q140,30 154,56 Q158,76 110,72 Z" fill="#ff5f6d" stroke="{OUTLINE}" stroke-width="4"/>'
    )
    art += coin_icon(78, 150, 18, "gc") + text(130, 150, "300", 30, fill="#ffd23f")
    art += text(w / 2, 206, "GIFT!", 24, fill=WHITE)
    return document(w, h, art, defs + coin_defs("gc"))


DRAW = {
    "coin_1": lambda w, h: _coin(w, h, 0),
    "coin_2": lambda w, h: _coin(w, h, 1),
    "coin_3": lambda w, h: _coin(w, h, 2),
    "coin_4": lambda w, h: _coin(w, h, 3),
    "shell": _shell,
    "magnet": _magnet,
    "gun": _gun,
    "shield": _shield,
    "equip_magnet": _equip_magnet,
    "equip_gun": _equip_gun,
    "equip_shield": _equip_shield,
    "bullet": _bullet,
    "firstgift1": lambda w, h: _gift(w, h, 0),
    "firstgift2": lambda w, h: _gift(w, h, 1),
}
