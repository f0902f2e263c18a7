"""Everything that swims: the player's fish, what it eats and what kills it.

Edible things are round, warm and smiling; deadly things are dark, pointed and toothy.
Enemies face left (they come from the right); the fish and the opening shark face right.
"""

import math

from common import (
    DANGER,
    FISH,
    FISH_DARK,
    OUTLINE,
    WHITE,
    document,
    linear,
    radial,
    shade,
    star_points,
)


# -- player fish ---------------------------------------------------------------------------


def _fish(w, h, frame, dead=False):
    tail_tilt = (-14, 14, -6)[frame]
    body = "#b7b2a8" if dead else FISH
    dark = "#6f6a63" if dead else FISH_DARK
    defs = radial("body", [(0, shade(body, 1.45)), (0.6, body), (1, dark)], cx=0.6, cy=0.35, r=0.75)
    tail = (
        f'<g transform="rotate({tail_tilt} 58 70)">'
        f'<path d="M62,70 L14,30 Q4,70 14,110 Z" fill="{dark}" stroke="{OUTLINE}" stroke-width="5" stroke-linejoin="round"/>'
        f'<path d="M54,70 L22,44 M54,70 L22,96" stroke="{shade(dark, 0.75)}" stroke-width="3"/></g>'
    )
    dorsal = f'<path d="M82,30 Q112,4 150,26 Z" fill="{dark}" stroke="{OUTLINE}" stroke-width="5" stroke-linejoin="round"/>'
    belly_fin = f'<path d="M100,112 Q112,136 134,114 Z" fill="{dark}" stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round"/>'
    torso = f'<ellipse cx="118" cy="70" rx="72" ry="46" fill="url(#body)" stroke="{OUTLINE}" stroke-width="5"/>'
    stripes = (
        f'<path d="M92,28 Q80,70 92,112" fill="none" stroke="{WHITE}" stroke-width="11" opacity="0.9"/>'
        f'<path d="M92,28 Q80,70 92,112" fill="none" stroke="{OUTLINE}" stroke-width="2" opacity="0.5"/>'
    )
    side_fin_y = (84, 92, 88)[frame]
    side_fin = (
        f'<path d="M118,80 Q104,{side_fin_y + 14} 126,{side_fin_y + 10} Q134,90 128,80 Z" '
        f'fill="{shade(dark, 1.1)}" stroke="{OUTLINE}" stroke-width="3"/>'
    )
    if dead:
        eye = (
            '<circle cx="156" cy="56" r="16" fill="#ffffff" stroke="#1b2233" stroke-width="4"/>'
            '<path d="M147,47 L165,65 M165,47 L147,65" stroke="#1b2233" stroke-width="5" stroke-linecap="round"/>'
        )
        mouth = '<path d="M170,86 Q180,80 188,88" fill="none" stroke="#1b2233" stroke-width="4" stroke-linecap="round"/>'
        extra = ""
        for i, (sx, sy) in enumerate(((140, 18), (168, 10), (112, 14))):
            if i <= frame:
                extra += f'<polygon points="{star_points(sx, sy, 9, 4)}" fill="#ffe066" stroke="#1b2233" stroke-width="1.5"/>'
        art = tail + dorsal + belly_fin + torso + stripes + side_fin + eye + mouth
        wobble = (-6, 4, -2)[frame]
        art = f'<g transform="rotate({wobble} 110 74) translate(0,{4 + frame * 2}) scale(1,-1) translate(0,-140)">{art}</g>'
        return document(w, h, art + extra, defs)
    eye = (
        '<circle cx="156" cy="56" r="17" fill="#ffffff" stroke="#1b2233" stroke-width="4"/>'
        '<circle cx="160" cy="57" r="9" fill="#1b2233"/><circle cx="163" cy="53" r="3.5" fill="#ffffff"/>'
    )
    mouth = '<path d="M172,84 Q182,92 190,80" fill="none" stroke="#1b2233" stroke-width="4" stroke-linecap="round"/>'
    cheek = '<ellipse cx="170" cy="76" rx="8" ry="5" fill="#ff5f6d" opacity="0.5"/>'
    return document(w, h, tail + dorsal + belly_fin + torso + stripes + side_fin + eye + mouth + cheek, defs)


# -- edible ---------------------------------------------------------------------------------


def _shrimp(w, h, frame):
    defs = linear("sh", [(0, "#ffc2b3"), (1, "#ff6f61")])
    segs = ""
    for i in range(5):
        cx = 30 + i * 11
        cy = 34 - math.sin(i / 4 * math.pi) * 6
        r = 17 - i * 1.6
        segs += f'<ellipse cx="{cx:.1f}" cy="{cy:.1f}" rx="{r * 0.8:.1f}" ry="{r:.1f}" fill="url(#sh)" stroke="#b8433b" stroke-width="2.5"/>'
    flap = (0, 8)[frame]
    tail = (
        f'<path d="M78,36 L94,{20 + flap} L90,{36} L94,{52 - flap} Z" fill="#ff8f80" stroke="#b8433b" stroke-width="2.5" stroke-linejoin="round"/>'
    )
    legs = ""
    for i in range(4):
        x = 30 + i * 10
        dx = (3, -3)[(frame + i) % 2]
        legs += f'<path d="M{x},48 L{x + dx},60" stroke="#d85a4f" stroke-width="3" stroke-linecap="round"/>'
    ant = (
        f'<path d="M20,26 Q6,{6 + flap} 2,{18 + flap}" fill="none" stroke="#d85a4f" stroke-width="2.5" stroke-linecap="round"/>'
        f'<path d="M22,24 Q14,{2 + flap // 2} 8,{4 + flap // 2}" fill="none" stroke="#d85a4f" stroke-width="2.5" stroke-linecap="round"/>'
    )
    eye = '<circle cx="22" cy="30" r="5.5" fill="#1b2233"/><circle cx="20.5" cy="28.5" r="1.8" fill="#ffffff"/>'
    smile = '<path d="M14,40 Q18,44 22,41" fill="none" stroke="#1b2233" stroke-width="2" stroke-linecap="round"/>'
    return document(w, h, legs + tail + segs + ant + eye + smile, defs)


def _blowfish(w, h, frame):
    r = (34, 38)[frame]
    defs = radial("bf", [(0, "#fffbe0"), (0.6, "#ffe36e"), (1, "#e0a92a")], cx=0.4, cy=0.35, r=0.7)
    fin_y = (0, 6)[frame]
    tail = f'<path d="M{50 + r - 4},45 L{96},{30 + fin_y} L{96},{60 - fin_y} Z" fill="#f2b93b" stroke="#8a5a12" stroke-width="3" stroke-linejoin="round"/>'
    body = f'<circle cx="50" cy="45" r="{r}" fill="url(#bf)" stroke="#8a5a12" stroke-width="3.5"/>'
    bumps = ""
    for i in range(12):
        a = i * math.tau / 12
        bumps += f'<circle cx="{50 + (r - 7) * math.cos(a):.1f}" cy="{45 + (r - 7) * math.sin(a):.1f}" r="3" fill="#e8b13a"/>'
    fin = f'<path d="M52,{52 + fin_y} Q64,{64 + fin_y} 70,{50 + fin_y}" fill="#f2b93b" stroke="#8a5a12" stroke-width="2.5"/>'
    eye = '<circle cx="36" cy="36" r="9" fill="#ffffff" stroke="#1b2233" stroke-width="2.5"/><circle cx="33" cy="37" r="5" fill="#1b2233"/><circle cx="31.5" cy="35" r="1.8" fill="#fff"/>'
    cheek = '<ellipse cx="34" cy="54" rx="7" ry="4" fill="#ff7a8a" opacity="0.6"/>'
    mouth = '<ellipse cx="20" cy="50" rx="4" ry="3.5" fill="#c45a3a" stroke="#1b2233" stroke-width="2"/>'
    return document(w, h, tail + body + bumps + fin + eye + cheek + mouth, defs)


def _octopus(w, h, frame):
    defs = radial("oc", [(0, "#f6c4ff"), (0.6, "#c77be0"), (1, "#8e3fb0")], cx=0.45, cy=0.35, r=0.7)
    arms = ""
    for i in range(6):
        x0 = 18 + i * 11
        sway = (8, -8)[(frame + i) % 2]
        arms += (
            f'<path d="M{x0},56 Q{x0 + sway},{76} {x0 - sway * 0.5:.1f},{94} '
            f'Q{x0 + sway * 0.8:.1f},{98} {x0 + 4},{90}" fill="none" stroke="#a955c9" stroke-width="9" stroke-linecap="round"/>'
        )
    head = '<path d="M12,58 Q10,6 45,6 Q80,6 78,58 Q45,70 12,58 Z" fill="url(#oc)" stroke="#5e2475" stroke-width="3.5"/>'
    spots = '<circle cx="58" cy="22" r="4" fill="#e7a6f5"/><circle cx="66" cy="34" r="3" fill="#e7a6f5"/><circle cx="26" cy="18" r="3" fill="#e7a6f5"/>'
    eyes = (
        '<ellipse cx="32" cy="38" rx="8" ry="10" fill="#fff" stroke="#1b2233" stroke-width="2.5"/>'
        '<ellipse cx="56" cy="38" rx="8" ry="10" fill="#fff" stroke="#1b2233" stroke-width="2.5"/>'
        '<circle cx="30" cy="40" r="4.5" fill="#1b2233"/><circle cx="54" cy="40" r="4.5" fill="#1b2233"/>'
    )
    mouth = '<ellipse cx="44" cy="54" rx="4" ry="3" fill="#5e2475"/>'
    return document(w, h, arms + head + spots + eyes + mouth, defs)


# -- deadly ---------------------------------------------------------------------------------


def _shark_body(frame, facing_left=True, grin=1.0):
    """A shark in a 220 x 110 box facing left; mirrored by the caller when needed."""
    tail_dy = (-10, 10)[frame]
    defs = linear("sk", [(0, "#5c7893"), (0.55, "#3e566e"), (0.56, "#dfe7ee"), (1, "#c3cdd6")])
    tail = (
        f'<path d="M176,56 L216,{14 + tail_dy} Q206,56 216,{98 + tail_dy} Z" fill="#4a627a" stroke="{OUTLINE}" '
        f'stroke-width="4" stroke-linejoin="round"/>'
    )
    dorsal = f'<path d="M92,26 L126,3 L132,30 Z" fill="#3e566e" stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round"/>'
    fin = f'<path d="M104,78 L124,{104 + tail_dy // 3} L132,76 Z" fill="#3e566e" stroke="{OUTLINE}" stroke-width="3.5" stroke-linejoin="round"/>'
    body = (
        f'<path d="M8,58 Q20,24 90,22 Q160,22 184,52 Q160,90 90,92 Q24,92 8,58 Z" fill="url(#sk)" '
        f'stroke="{OUTLINE}" stroke-width="4.5"/>'
    )
    gills = "".join(f'<path d="M{70 + i * 8},42 Q{66 + i * 8},56 {70 + i * 8},70" fill="none" stroke="#2a3b4d" stroke-width="3"/>' for i in range(3))
    jaw = 66 + (0, 4)[frame] * grin
    mouth = f'<path d="M12,60 Q36,{jaw + 6} 60,62 L56,70 Q34,{jaw + 14} 14,64 Z" fill="#5a0f1a" stroke="{OUTLINE}" stroke-width="3"/>'
    teeth = "".join(
        f'<polygon points="{18 + i * 8},{61 + i * 0.5:.1f} {22 + i * 8},{69 + i * 0.3:.1f} {26 + i * 8},{61 + i * 0.5:.1f}" fill="#ffffff"/>'
        for i in range(5)
    )
    eye = (
        '<circle cx="40" cy="44" r="8" fill="#ffffff" stroke="#1b2233" stroke-width="2.5"/>'
        f'<circle cx="38" cy="45" r="4.5" fill="{DANGER}"/><circle cx="38" cy="45" r="2" fill="#1b2233"/>'
        '<path d="M28,34 L52,40" stroke="#1b2233" stroke-width="5" stroke-linecap="round"/>'
    )
    return defs, tail + dorsal + fin + body + gills + mouth + teeth + eye


def _shark(w, h, frame):
    defs, art = _shark_body(frame)
    return document(w, h, f'<g transform="scale({w / 220:.4f},{h / 110:.4f})">{art}</g>', defs)


def _cutscene_shark(w, h, frame):
    defs, art = _shark_body(frame, grin=1.5)
    # Faces right: it swims off to the right at the start of a run.
    return document(w, h, f'<g transform="translate({w},0) scale({-w / 220:.4f},{h / 110:.4f})">{art}</g>', defs)


def _deepfish(w, h, frame):
    defs = radial("df", [(0, "#5b3b7a"), (0.7, "#2d1a44"), (1, "#160b24")], cx=0.4, cy=0.4, r=0.7) + radial(
        "lure", [(0, "#ffffff"), (0.35, "#f4ff7a"), (1, "#b6ff3a", 0)]
    )
    glow = (16, 24)[frame]
    lure_x, lure_y = (14, 12)[frame], (10, 16)[frame]
    stalk = f'<path d="M70,34 Q50,{-4 + frame * 4} {lure_x},{lure_y}" fill="none" stroke="#4b2f66" stroke-width="4"/>'
    lure = f'<circle cx="{lure_x}" cy="{lure_y}" r="{glow}" fill="url(#lure)"/><circle cx="{lure_x}" cy="{lure_y}" r="5" fill="#faffc0"/>'
    tail_dy = (-8, 8)[frame]
    tail = f'<path d="M160,64 L198,{30 + tail_dy} L192,64 L198,{98 + tail_dy} Z" fill="#2d1a44" stroke="#0a0512" stroke-width="4" stroke-linejoin="round"/>'
    body = '<path d="M20,64 Q24,26 90,24 Q150,26 166,64 Q150,104 90,108 Q28,106 20,64 Z" fill="url(#df)" stroke="#0a0512" stroke-width="4.5"/>'
    spines = "".join(f'<polygon points="{96 + i * 14},28 {102 + i * 14},8 {108 + i * 14},30" fill="#3d2459" stroke="#0a0512" stroke-width="2"/>' for i in range(4))
    mouth = '<path d="M20,60 Q50,56 74,66 Q50,96 22,84 Z" fill="#0a0005" stroke="#0a0512" stroke-width="3"/>'
    fangs = "".join(
        f'<polygon points="{26 + i * 10},{60 + i} {30 + i * 10},{74 + i} {34 + i * 10},{61 + i}" fill="#f2f2e6"/>' for i in range(5)
    ) + "".join(
        f'<polygon points="{28 + i * 10},{86 - i * 2} {32 + i * 10},{74 - i * 2} {36 + i * 10},{85 - i * 2}" fill="#f2f2e6"/>' for i in range(4)
    )
    eye = f'<circle cx="62" cy="46" r="9" fill="#f4ff7a" stroke="#0a0512" stroke-width="2.5"/><circle cx="60" cy="46" r="4" fill="{DANGER}"/>'
    brow = '<path d="M48,34 L74,42" stroke="#0a0512" stroke-width="5" stroke-linecap="round"/>'
    return document(w, h, tail + spines + body + mouth + fangs + eye + brow + stalk + lure, defs)


def _seaurchin(w, h, frame):
    spine = (40, 46, 52, 46)[frame]
    core = (26, 27, 28, 27)[frame]
    defs = radial("su", [(0, "#7a4a9a"), (0.7, "#3b1f52"), (1, "#1d0d2b")], cx=0.4, cy=0.35, r=0.7)
    cx = cy = 55
    spines = ""
    for i in range(20):
        a = i * math.tau / 20 + frame * 0.08
        l = spine * (1.0 if i % 2 == 0 else 0.82)
        x, y = cx + l * math.cos(a), cy + l * math.sin(a)
        bx, by = -math.sin(a) * 4.5, math.cos(a) * 4.5
        spines += (
            f'<polygon points="{cx + bx:.1f},{cy + by:.1f} {x:.1f},{y:.1f} {cx - bx:.1f},{cy - by:.1f}" '
            f'fill="#2a1240" stroke="#12061e" stroke-width="1.2"/>'
            f'<circle cx="{x:.1f}" cy="{y:.1f}" r="2.2" fill="{DANGER}"/>'
        )
    body = f'<circle cx="{cx}" cy="{cy}" r="{core}" fill="url(#su)" stroke="#12061e" stroke-width="3"/>'
    eyes = (
        '<path d="M40,46 L52,52 M70,46 L58,52" stroke="#12061e" stroke-width="4" stroke-linecap="round"/>'
        f'<circle cx="47" cy="56" r="5" fill="#ffec5c"/><circle cx="63" cy="56" r="5" fill="#ffec5c"/>'
        '<circle cx="47" cy="57" r="2.2" fill="#12061e"/><circle cx="63" cy="57" r="2.2" fill="#12061e"/>'
        '<path d="M47,69 Q55,64 63,69" fill="none" stroke="#12061e" stroke-width="3" stroke-linecap="round"/>'
    )
    return document(w, h, spines + body + eyes, defs)


def _tree(w, h, frame):
    sway = (-12, 12)[frame]
    defs = linear("tr", [(0, "#2e4a2a"), (1, "#0f1f10")], x1=0, y1=0, x2=1, y2=0)
    stalk = (
        f'<path d="M52,260 Q44,180 {60 + sway * 0.4:.1f},120 Q{70 + sway:.1f},60 {60 + sway * 1.4:.1f},8 '
        f'L{70 + sway * 1.4:.1f},10 Q{82 + sway:.1f},62 {72 + sway * 0.4:.1f},122 Q60,182 70,260 Z" '
        f'fill="url(#tr)" stroke="#071007" stroke-width="3"/>'
    )
    leaves = ""
    for i in range(7):
        y = 230 - i * 32
        t = (260 - y) / 260
        x = 60 + sway * t * 1.3
        side = 1 if i % 2 == 0 else -1
        tip_x = x + side * 50
        tip_y = y - 34
        leaves += (
            f'<path d="M{x:.1f},{y} Q{x + side * 40:.1f},{y - 4} {tip_x:.1f},{tip_y} '
            f'Q{x + side * 20:.1f},{y - 26} {x:.1f},{y - 18} Z" fill="#1d3a1c" stroke="#071007" stroke-width="2.5"/>'
        )
        for k in range(3):
            px = x + side * (12 + k * 12)
            py = y - 4 - k * 9
            leaves += f'<polygon points="{px:.1f},{py:.1f} {px + side * 3:.1f},{py + 9:.1f} {px + side * 7:.1f},{py - 1:.1f}" fill="#8a1c1c"/>'
    thorns = ""
    for i in range(8):
        y = 240 - i * 30
        t = (260 - y) / 260
        x = 61 + sway * t * 1.2
        side = 1 if i % 2 else -1
        thorns += f'<polygon points="{x + side * 6:.1f},{y} {x + side * 20:.1f},{y - 8} {x + side * 6:.1f},{y - 10}" fill="#b3262a" stroke="#3a0808" stroke-width="1.2"/>'
    return document(w, h, stalk + leaves + thorns, defs)


def _jellyfish(w, h):
    defs = radial("jf", [(0, "#ffd6f5", 0.95), (0.6, "#f06bc9", 0.85), (1, "#a0247e", 0.9)], cx=0.45, cy=0.4, r=0.65)
    stingers = ""
    for i, x in enumerate((18, 34, 50, 66, 82)):
        pts = []
        for k in range(9):
            pts.append(f"{x + (5 if k % 2 else -5)},{56 + k * 11 + (i % 2) * 4}")
        stingers += (
            f'<polyline points="{" ".join(pts)}" fill="none" stroke="#ffe94a" stroke-width="5" stroke-linejoin="miter"/>'
            f'<polyline points="{" ".join(pts)}" fill="none" stroke="#c2185b" stroke-width="2"/>'
            f'<circle cx="{x - 5}" cy="{56 + 8 * 11 + (i % 2) * 4}" r="4" fill="{DANGER}" stroke="#5a0a22" stroke-width="1.5"/>'
        )
    bell = '<path d="M6,58 Q4,4 50,4 Q96,4 94,58 Q84,52 72,60 Q60,52 50,60 Q40,52 28,60 Q16,52 6,58 Z" fill="url(#jf)" stroke="#7a1560" stroke-width="3.5"/>'
    shine = '<path d="M22,24 Q30,12 46,12" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round" opacity="0.7"/>'
    eyes = (
        '<path d="M30,30 L44,36 M70,30 L56,36" stroke="#4a0a3a" stroke-width="4" stroke-linecap="round"/>'
        '<circle cx="38" cy="40" r="4" fill="#4a0a3a"/><circle cx="62" cy="40" r="4" fill="#4a0a3a"/>'
    )
    return document(w, h, stingers + bell + shine + eyes, defs)


def _shop_npc(w, h, frame):
    """A friendly turtle merchant with a cap and a coin bag, standing on the floor, facing left."""
    defs = radial("shellg", [(0, "#9fdc7a"), (0.7, "#4f9a3c"), (1, "#2f6a24")], cx=0.45, cy=0.35, r=0.7)
    flip = (0, 8)[frame]
    legs = (
        f'<ellipse cx="{30 - flip // 2}" cy="100" rx="12" ry="8" fill="#9ed67a" stroke="#2b4a22" stroke-width="3"/>'
        f'<ellipse cx="{72 + flip // 2}" cy="100" rx="12" ry="8" fill="#9ed67a" stroke="#2b4a22" stroke-width="3"/>'
    )
    shell = '<path d="M16,92 Q14,40 56,38 Q98,40 94,92 Z" fill="url(#shellg)" stroke="#22461b" stroke-width="3.5"/>'
    pattern = (
        '<polygon points="56,50 70,60 66,78 46,78 42,60" fill="none" stroke="#2f6a24" stroke-width="3"/>'
        '<path d="M42,60 L24,62 M70,60 L86,62 M46,78 L34,90 M66,78 L78,90" stroke="#2f6a24" stroke-width="3"/>'
    )
    rim = '<rect x="12" y="86" width="86" height="10" rx="5" fill="#e8c98a" stroke="#8a6a32" stroke-width="2.5"/>'
    head = '<circle cx="20" cy="52" r="16" fill="#9ed67a" stroke="#2b4a22" stroke-width="3"/>'
    eye = '<circle cx="14" cy="48" r="4" fill="#1b2233"/><circle cx="13" cy="46.5" r="1.4" fill="#fff"/>'
    smile = '<path d="M8,58 Q14,64 22,60" fill="none" stroke="#1b2233" stroke-width="2.5" stroke-linecap="round"/>'
    cap = (
        '<path d="M6,40 Q8,22 24,24 Q36,26 34,40 Z" fill="#e84a5f" stroke="#7a1a2a" stroke-width="2.5"/>'
        '<rect x="0" y="37" width="36" height="6" rx="3" fill="#c0304a" stroke="#7a1a2a" stroke-width="2"/>'
    )
    arm_y = (70, 62)[frame]
    bag = (
        f'<path d="M10,{arm_y} Q0,{arm_y + 6} 2,{arm_y + 18}" fill="none" stroke="#9ed67a" stroke-width="8" stroke-linecap="round"/>'
        f'<circle cx="4" cy="{arm_y + 22}" r="11" fill="#c98a3a" stroke="#6a4418" stroke-width="2.5"/>'
        f'<text x="4" y="{arm_y + 27}" font-family="sans-serif" font-weight="bold" font-size="13" text-anchor="middle" '
        f'fill="#ffd23f">$</text>'
    )
    art = legs + shell + pattern + rim + head + eye + smile + cap + bag
    return document(w, h, f'<g transform="translate(12,6) scale(0.88)">{art}</g>', defs)


DRAW = {
    "fish1": lambda w, h: _fish(w, h, 0),
    "fish2": lambda w, h: _fish(w, h, 1),
    "fishdead1": lambda w, h: _fish(w, h, 0, dead=True),
    "fishdead2": lambda w, h: _fish(w, h, 1, dead=True),
    "fishdead3": lambda w, h: _fish(w, h, 2, dead=True),
    "shrimp1": lambda w, h: _shrimp(w, h, 0),
    "shrimp2": lambda w, h: _shrimp(w, h, 1),
    "blowfish1": lambda w, h: _blowfish(w, h, 0),
    "blowfish2": lambda w, h: _blowfish(w, h, 1),
    "octopus1": lambda w, h: _octopus(w, h, 0),
    "octopus2": lambda w, h: _octopus(w, h, 1),
    "shark1": lambda w, h: _shark(w, h, 0),
    "shark2": lambda w, h: _shark(w, h, 1),
    "cutscene_shark1": lambda w, h: _cutscene_shark(w, h, 0),
    "cutscene_shark2": lambda w, h: _cutscene_shark(w, h, 1),
    "deepfish1": lambda w, h: _deepfish(w, h, 0),
    "deepfish2": lambda w, h: _deepfish(w, h, 1),
    "seaurchin1": lambda w, h: _seaurchin(w, h, 0),
    "seaurchin2": lambda w, h: _seaurchin(w, h, 1),
    "seaurchin3": lambda w, h: _seaurchin(w, h, 2),
    "seaurchin4": lambda w, h: _seaurchin(w, h, 3),
    "tree1": lambda w, h: _tree(w, h, 0),
    "tree2": lambda w, h: _tree(w, h, 1),
    "jellyfish": _jellyfish,
    "shop_npc1": lambda w, h: _shop_npc(w, h, 0),
    "shop_npc2": lambda w, h: _shop_npc(w, h, 1),
}
