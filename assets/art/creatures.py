"""Everything that swims: the player's fish, what it eats and what kills it.

Edible things are round, warm and smiling; deadly things are dark, pointed and toothy.
Enemies face left (they come from the right); the fish and the opening shark face right.
Deadly drawings and the fish reach out to the contact rectangles the game tests, so a contact
that kills is one the player sees.

Sections: player fish, edible (shrimp, blowfish, octopus), deadly (jaws, shark, angler, urchin,
seaweed tree, jellyfish), shop keeper, the DRAW table.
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
    # The front three quarters is what eats and what dies, so the fish fills that part of its box:
    # the dorsal fin's crest touches the top edge and the belly fin's tip the bottom edge right at
    # the middle of the front (x 125), and the snout touches the right edge at mid-height.
    tail_tilt = (-14, 14, -6)[frame]
    body = "#b7b2a8" if dead else FISH
    dark = "#6f6a63" if dead else FISH_DARK
    defs = radial("body", [(0, shade(body, 1.45)), (0.6, body), (1, dark)], cx=0.6, cy=0.35, r=0.75)
    tail = (
        f'<g transform="rotate({tail_tilt} 58 70)">'
        f'<path d="M62,70 L14,30 Q4,70 14,110 Z" fill="{dark}" stroke="{OUTLINE}" stroke-width="5" stroke-linejoin="round"/>'
        f'<path d="M54,70 L22,44 M54,70 L22,96" stroke="{shade(dark, 0.75)}" stroke-width="3"/></g>'
    )
    dorsal = (
        f'<path d="M84,34 C92,14 108,2.5 125,2.5 C138,2.5 150,12 160,32 Z" fill="{dark}" '
        f'stroke="{OUTLINE}" stroke-width="5" stroke-linejoin="round"/>'
        f'<path d="M104,30 Q114,14 125,9 M126,30 Q132,18 140,12" fill="none" stroke="{shade(dark, 0.75)}" stroke-width="3"/>'
    )
    belly_fin = (
        f'<path d="M98,108 C104,124 114,137.5 125,137.5 C136,137.5 144,124 150,108 Z" fill="{dark}" '
        f'stroke="{OUTLINE}" stroke-width="5" stroke-linejoin="round"/>'
    )
    torso = f'<ellipse cx="121" cy="70" rx="75" ry="46" fill="url(#body)" stroke="{OUTLINE}" stroke-width="5"/>'
    snout = f'<ellipse cx="190" cy="72" rx="7.5" ry="12" fill="{shade(body, 1.1)}" stroke="{OUTLINE}" stroke-width="4"/>'
    stripes = (
        f'<path d="M92,28 Q80,70 92,112" fill="none" stroke="{WHITE}" stroke-width="11" opacity="0.9"/>'
        f'<path d="M92,28 Q80,70 92,112" fill="none" stroke="{OUTLINE}" stroke-width="2" opacity="0.5"/>'
    )
    side_fin_y = (84, 92, 88)[frame]
    side_fin = (
        f'<path d="M118,80 Q104,{side_fin_y + 14} 126,{side_fin_y + 10} Q134,90 128,80 Z" '
        f'fill="{shade(dark, 1.1)}" stroke="{OUTLINE}" stroke-width="3"/>'
    )
    art = tail + dorsal + belly_fin + torso + snout + stripes + side_fin
    if dead:
        eye = (
            '<circle cx="154" cy="54" r="16" fill="#ffffff" stroke="#1b2233" stroke-width="4"/>'
            '<path d="M145,45 L163,63 M163,45 L145,63" stroke="#1b2233" stroke-width="5" stroke-linecap="round"/>'
        )
        mouth = '<path d="M178,80 Q186,76 192,82" fill="none" stroke="#1b2233" stroke-width="4" stroke-linecap="round"/>'
        extra = ""
        for i, (sx, sy) in enumerate(((140, 18), (168, 10), (112, 14))):
            if i <= frame:
                extra += f'<polygon points="{star_points(sx, sy, 9, 4)}" fill="#ffe066" stroke="#1b2233" stroke-width="1.5"/>'
        wobble = (-6, 4, -2)[frame]
        art = f'<g transform="rotate({wobble} 110 74) translate(0,{4 + frame * 2}) scale(1,-1) translate(0,-140)">{art + eye + mouth}</g>'
        return document(w, h, art + extra, defs)
    eye = (
        '<circle cx="154" cy="54" r="17" fill="#ffffff" stroke="#1b2233" stroke-width="4"/>'
        '<circle cx="158" cy="55" r="9" fill="#1b2233"/><circle cx="161" cy="51" r="3.5" fill="#ffffff"/>'
    )
    mouth = '<path d="M180,80 Q188,86 194,76" fill="none" stroke="#1b2233" stroke-width="4" stroke-linecap="round"/>'
    cheek = '<ellipse cx="168" cy="78" rx="8" ry="5" fill="#ff5f6d" opacity="0.5"/>'
    return document(w, h, art + eye + mouth + cheek, defs)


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


def _blunt_front(x_edge, top, bottom, depth, power=10):
    """Points of a blunt snout seen from the side: a rounded front whose outer edge lies at
    x_edge over most of its height and curls back `depth` units at the top and bottom ends."""
    mid, half = (top + bottom) / 2, (bottom - top) / 2
    pts = []
    for i in range(41):
        t = -1 + i / 20
        x = x_edge + depth * (1 - (1 - abs(t) ** power) ** (1 / power))
        pts.append((x, mid + t * half))
    return pts


def _path_through(points):
    return " ".join(f"L{x:.2f},{y:.2f}" for x, y in points)


def _jaws(front, top, bottom, corner, sag, count, length, fill, tooth, stroke):
    """A mouth open from its front lips at x `front` (between y top and bottom) back to its
    corner at `corner`, each jaw curving `sag` into it and lined with `count` teeth, shorter
    toward the corner; the lips round off in front, inside the head."""
    cx, cy = corner
    mid = (top + bottom) / 2

    def jaw_point(u, y0, toward):
        x = (1 - u) ** 2 * front + 2 * (1 - u) * u * (front + cx) / 2 + u * u * cx
        y = (1 - u) ** 2 * y0 + 2 * (1 - u) * u * (y0 + toward * sag) + u * u * cy
        return x, y

    def jaw(y0, toward):
        teeth = ""
        spacing = (cx - front) / (count + 1)
        for i in range(count):
            u = (i + 0.7) / (count + 1)
            x, y = jaw_point(u, y0, toward)
            tip = length * (1 - i / (count + 2))
            teeth += (
                f'<polygon points="{x - spacing * 0.42:.1f},{y:.1f} {x:.1f},{y + toward * tip:.1f} '
                f'{x + spacing * 0.42:.1f},{y:.1f}" fill="{tooth}"/>'
            )
        return teeth

    mouth = (
        f'<path d="M{front},{top} Q{(front + cx) / 2},{top + sag} {cx},{cy} Q{(front + cx) / 2},{bottom - sag} {front},{bottom} '
        f'Q{front - 7},{mid} {front},{top} Z" fill="{fill}" stroke="{stroke}" stroke-width="3" stroke-linejoin="round"/>'
    )
    return mouth + jaw(top, 1) + jaw(bottom, -1)


def _shark_body(frame, grin=1.0):
    """A stout shark in a 220 x 110 box facing left, jaws agape; mirrored by the caller when needed.

    A shark kills through a band of its box (all but the top and bottom 30 and the right 40 units
    at any scale up to 2), so the body stays thick from the snout to the tail, the head ends in a
    blunt, rounded snout just inside the left edge, and the tail's lobes carry the band to the
    right end.
    """
    tail_dy = (-2, 2)[frame]
    defs = linear("sk", [(0, "#5c7893"), (0.5, "#3e566e"), (0.51, "#dfe7ee"), (1, "#c3cdd6")])
    tail = (
        f'<path d="M164,20 L212,{4 + max(tail_dy, 0)} L205,32 L195,55 L205,78 L212,{106 + min(tail_dy, 0)} L164,90 Z" '
        f'fill="#4a627a" stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round"/>'
    )
    dorsal = f'<path d="M84,22 L112,3 L130,20 Z" fill="#3e566e" stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round"/>'
    fin = f'<path d="M100,80 L126,{104 + tail_dy // 2} L132,82 Z" fill="#3e566e" stroke="{OUTLINE}" stroke-width="3.5" stroke-linejoin="round"/>'
    front = _blunt_front(3.6, 6.5, 103.5, 26)
    (fx0, fy0), (fx1, fy1) = front[0], front[-1]
    body = (
        f'<path d="M{fx1:.2f},{fy1:.2f} {_path_through(front[::-1][1:])} '
        f'Q60,4 100,7 Q150,9 176,20 L180,90 Q150,101 100,103 Q60,106 {fx1:.2f},{fy1:.2f} Z" fill="url(#sk)" '
        f'stroke="{OUTLINE}" stroke-width="4.5" stroke-linejoin="round"/>'
    )
    gills = "".join(
        f'<path d="M{86 + i * 9},38 Q{81 + i * 9},55 {86 + i * 9},72" fill="none" stroke="#2a3b4d" stroke-width="3"/>' for i in range(3)
    )
    gape = 3 * frame * grin
    mouth = _jaws(12, 44 - gape, 78 + gape, (66, 58), 4, 6, 9, "#5a0f1a", "#ffffff", OUTLINE)
    nostril = '<path d="M14,30 Q18,27 22,30" fill="none" stroke="#1b2233" stroke-width="2.5" stroke-linecap="round"/>'
    eye = (
        '<circle cx="48" cy="28" r="8" fill="#ffffff" stroke="#1b2233" stroke-width="2.5"/>'
        f'<circle cx="46" cy="29" r="4.5" fill="{DANGER}"/><circle cx="46" cy="29" r="2" fill="#1b2233"/>'
        '<path d="M34,18 L60,25" stroke="#1b2233" stroke-width="5" stroke-linecap="round"/>'
    )
    return defs, dorsal + tail + body + fin + gills + mouth + nostril + eye


def _shark(w, h, frame):
    defs, art = _shark_body(frame)
    return document(w, h, f'<g transform="scale({w / 220:.4f},{h / 110:.4f})">{art}</g>', defs)


def _cutscene_shark(w, h, frame):
    defs, art = _shark_body(frame, grin=1.5)
    # Faces right: it swims off to the right at the start of a run.
    return document(w, h, f'<g transform="translate({w},0) scale({-w / 220:.4f},{h / 110:.4f})">{art}</g>', defs)


def _deepfish(w, h, frame):
    # Killing through the same band as a shark, the angler is a heavy loaf with a blunt head just
    # inside the left edge and its jaws agape across it; the lure hangs in front of the teeth.
    defs = radial("df", [(0, "#5b3b7a"), (0.7, "#2d1a44"), (1, "#160b24")], cx=0.45, cy=0.4, r=0.7) + radial(
        "lure", [(0, "#ffffff"), (0.35, "#f4ff7a"), (1, "#b6ff3a", 0)]
    )
    tail_dy = (-3, 3)[frame]
    tail = (
        f'<path d="M156,24 L196,{4 + max(tail_dy, 0)} L190,34 L184,60 L190,86 L196,{116 + min(tail_dy, 0)} L156,98 Z" '
        'fill="#2d1a44" stroke="#0a0512" stroke-width="4" stroke-linejoin="round"/>'
    )
    spines = "".join(
        f'<polygon points="{92 + i * 16},12 {99 + i * 16},2.5 {106 + i * 16},13" fill="#3d2459" stroke="#0a0512" stroke-width="2"/>'
        for i in range(4)
    )
    front = _blunt_front(3.6, 6.5, 113.5, 24)
    (fx1, fy1) = front[-1]
    body = (
        f'<path d="M{fx1:.2f},{fy1:.2f} {_path_through(front[::-1][1:])} '
        f'Q40,4 100,7 Q148,10 168,24 L170,96 Q148,110 100,112 Q40,116 {fx1:.2f},{fy1:.2f} Z" '
        'fill="url(#df)" stroke="#0a0512" stroke-width="4.5" stroke-linejoin="round"/>'
    )
    gape = 3 * frame
    mouth = _jaws(11, 28 - gape, 98 + gape, (86, 64), 10, 6, 16, "#0a0005", "#f2f2e6", "#0a0512")
    eye = f'<circle cx="72" cy="28" r="9" fill="#f4ff7a" stroke="#0a0512" stroke-width="2.5"/><circle cx="70" cy="28" r="4" fill="{DANGER}"/>'
    brow = '<path d="M58,16 L86,23" stroke="#0a0512" stroke-width="5" stroke-linecap="round"/>'
    glow = (14, 20)[frame]
    lure_x, lure_y = (20, 22)[frame], (44, 48)[frame]
    stalk = f'<path d="M64,12 Q40,{-8 + frame * 3} {lure_x},{lure_y}" fill="none" stroke="#4b2f66" stroke-width="4"/>'
    lure = f'<circle cx="{lure_x}" cy="{lure_y}" r="{glow}" fill="url(#lure)"/><circle cx="{lure_x}" cy="{lure_y}" r="5" fill="#faffc0"/>'
    return document(w, h, tail + spines + body + mouth + eye + brow + stalk + lure, defs)


def _urchin_reach(angle, cx, cy):
    """How far a spine at this angle reaches. An urchin kills through the left 90 units and the
    middle 80 of its box at scale 2, so in front the spines grow toward the corners and end on a
    rounded square just inside the image; behind, where nothing meets it, the corners round off more."""
    c, s = math.cos(angle), math.sin(angle)
    edge = min(cx, cy) - 1.4
    a, b, p = (edge, edge, 10.0) if c < 0 else (edge - 1, edge, 6.0)
    return (abs(c / a) ** p + abs(s / b) ** p) ** (-1 / p)


def _seaurchin(w, h, frame):
    core = (28, 29, 30, 29)[frame]
    cx, cy = 55, 55
    defs = radial("su", [(0, "#7a4a9a"), (0.7, "#3b1f52"), (1, "#1d0d2b")], cx=0.4, cy=0.35, r=0.7) + (
        f'<radialGradient id="sp" gradientUnits="userSpaceOnUse" cx="{cx}" cy="{cy}" r="62">'
        '<stop offset="0.4" stop-color="#1d0d2b"/><stop offset="0.8" stop-color="#5a2f80"/>'
        '<stop offset="1" stop-color="#b77fe0"/></radialGradient>'
    )
    spines = ""
    accents = ""
    count = 120
    for i in range(count):
        a = (i + frame / 4) * math.tau / count
        c, s = math.cos(a), math.sin(a)
        reach = _urchin_reach(a, cx, cy)
        if c > 0.8:
            # The spines behind are free to breathe: nothing meets the urchin from there.
            reach *= (1.0, 0.95, 0.9, 0.95)[frame]
        x, y = cx + reach * c, cy + reach * s
        base = 3.0 if i % 2 else 4.2
        bx, by = -s * base, c * base
        tx, ty = -s * 0.9, c * 0.9
        spines += (
            f'<polygon points="{cx + bx:.1f},{cy + by:.1f} {x + tx:.1f},{y + ty:.1f} {x - tx:.1f},{y - ty:.1f} {cx - bx:.1f},{cy - by:.1f}" '
            'fill="url(#sp)" stroke="#12061e" stroke-width="0.6"/>'
        )
        if i % 10 == 5:
            # Every tenth spine is a big one with a venom tip.
            bx, by = -s * 6, c * 6
            accents += (
                f'<polygon points="{cx + bx:.1f},{cy + by:.1f} {x:.1f},{y:.1f} {cx - bx:.1f},{cy - by:.1f}" '
                'fill="#2a1240" stroke="#12061e" stroke-width="1.4" stroke-linejoin="round"/>'
                f'<circle cx="{cx + (reach - 3) * c:.1f}" cy="{cy + (reach - 3) * s:.1f}" r="{(2.6, 3.0, 3.4, 3.0)[frame]}" fill="{DANGER}"/>'
            )
    body = f'<circle cx="{cx}" cy="{cy}" r="{core}" fill="url(#su)" stroke="#12061e" stroke-width="3"/>'
    eyes = (
        '<path d="M34,46 L46,52 M66,46 L54,52" stroke="#12061e" stroke-width="4" stroke-linecap="round"/>'
        '<circle cx="42" cy="56" r="5" fill="#ffec5c"/><circle cx="58" cy="56" r="5" fill="#ffec5c"/>'
        '<circle cx="42" cy="57" r="2.2" fill="#12061e"/><circle cx="58" cy="57" r="2.2" fill="#12061e"/>'
        '<path d="M42,69 Q50,64 58,69" fill="none" stroke="#12061e" stroke-width="3" stroke-linecap="round"/>'
    )
    face = f'<g transform="translate({cx - 50},0)">{eyes}</g>'
    return document(w, h, spines + accents + body + face, defs)


def _blade(x0, y0, x1, y1, width, fill, stroke="#071007"):
    """A seaweed blade: a pointed lens from its base (x0, y0) to its tip (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy) or 1
    nx, ny = -dy / length * width, dx / length * width
    mx, my = x0 + dx * 0.45, y0 + dy * 0.45
    return (
        f'<path d="M{x0:.1f},{y0:.1f} Q{mx + nx:.1f},{my + ny:.1f} {x1:.1f},{y1:.1f} '
        f'Q{mx - nx:.1f},{my - ny:.1f} {x0:.1f},{y0:.1f} Z" fill="{fill}" stroke="{stroke}" stroke-width="2.5" stroke-linejoin="round"/>'
    )


def _tree(w, h, frame):
    # A seaweed bush as wide as the part of its box that kills (all but the left, right and top
    # 20 units): blades of uneven length overlap down the whole height on both sides, a crown of
    # blades closes the top, and the stalk stands on a holdfast, so the fish dies where the
    # leaves are and no leaf is cut by the image.
    sway = (-1, 1)[frame]
    defs = linear("tr", [(0, "#2e4a2a"), (1, "#0f1f10")], x1=0, y1=0, x2=1, y2=0)

    def lean(y):
        return sway * 4 * (1 - y / 260)

    stalk = (
        f'<path d="M50,250 Q46,160 {54 + lean(120):.1f},90 Q{58 + lean(60):.1f},50 {56 + lean(30):.1f},28 '
        f'L{66 + lean(30):.1f},28 Q{70 + lean(60):.1f},52 {66 + lean(120):.1f},92 Q62,160 70,250 Z" '
        f'fill="url(#tr)" stroke="#071007" stroke-width="3"/>'
    )
    holdfast = (
        '<path d="M40,257 Q38,247 50,246 Q60,241 70,246 Q82,247 80,257 Z" fill="#1d3a1c" '
        'stroke="#071007" stroke-width="2.5" stroke-linejoin="round"/>'
    )
    # Uneven reach and droop, repeating every seven blades, so the tips never line up.
    reach = (3.5, 8.0, 5.0, 10.0, 4.0, 7.0, 9.0)
    droop = (0, 5, -3, 3, -1, 6, 1)
    back, front, thorns = "", "", ""
    for k, y in enumerate(range(252, 40, -17)):
        x = 60 + lean(y)
        tone = "#1d3a1c" if k % 2 else "#24461f"
        r = reach[k % 7]
        back_tip = 116 - reach[(k + 3) % 7]
        back += _blade(x + 2, y - 8, back_tip + lean(y - 20), y - 22 + droop[(k + 2) % 7], 10, shade(tone, 0.8))
        front += _blade(x - 2, y, r + lean(y - 14), y - 14 + droop[k % 7], 11, tone)
        for j in range(3):
            px = x - 14 - j * 13 + lean(y)
            py = y - 2 - j * 4
            thorns += f'<polygon points="{px:.1f},{py:.1f} {px - 3:.1f},{py + 7:.1f} {px + 3:.1f},{py + 1:.1f}" fill="#b3262a"/>'
    crown = ""
    for k, (tx, ty) in enumerate(((6, 19), (16, 7), (36, 3), (60, 2.5), (84, 3), (104, 7), (114, 19))):
        crown += _blade(60 + lean(44), 50, tx + lean(0), ty, 12, "#24461f" if k % 2 else "#1d3a1c")
    return document(w, h, back + stalk + holdfast + crown + front + thorns, defs)


def _jellyfish(w, h):
    # A box jellyfish: a jellyfish kills through its whole box, so the bell is wide at the top,
    # its rounded corners and its sides just inside the image, and a curtain of stingers hangs
    # from it to just above the bottom edge, the outermost ones down the sides.
    defs = radial("jf", [(0, "#ffd6f5", 0.95), (0.6, "#f06bc9", 0.9), (1, "#a0247e", 0.95)], cx=0.45, cy=0.35, r=0.75)
    stingers = ""
    count = 9
    for i in range(count):
        x = 4.2 + i * (91.6 / (count - 1))
        outer = i in (0, count - 1)
        sway = 0.5 if outer else 2.4
        pts = " ".join(f"{x + sway * math.sin(k * 1.1 + i * 0.5):.1f},{58 + k * 5.4:.1f}" for k in range(17))
        stingers += (
            f'<polyline points="{pts}" fill="none" stroke="#ffe94a" stroke-width="5" stroke-linejoin="round"/>'
            f'<polyline points="{pts}" fill="none" stroke="#c2185b" stroke-width="2"/>'
            f'<circle cx="{x:.1f}" cy="144.6" r="3.6" fill="{DANGER}" stroke="#5a0a22" stroke-width="1.2"/>'
        )
    rim = "".join(f"Q{92 - i * 14 + 7:.1f},{66 if i % 2 == 0 else 62} {92 - i * 14:.1f},60 " for i in range(6))
    bell = (
        f'<path d="M2.9,5 Q2.9,2.9 5,2.9 L95,2.9 Q97.1,2.9 97.1,5 L96.6,58 Q95,62 92,60 {rim}'
        'Q5,62 3.4,58 Z" fill="url(#jf)" stroke="#7a1560" stroke-width="3.5" stroke-linejoin="round"/>'
    )
    shine = '<path d="M14,22 Q18,9 34,8" fill="none" stroke="#ffffff" stroke-width="5" stroke-linecap="round" opacity="0.7"/>'
    ribs = "".join(
        f'<path d="M{x},6 Q{x + (x - 50) * 0.08:.1f},34 {x},56" fill="none" stroke="#ffd6f5" stroke-width="2" opacity="0.45"/>'
        for x in (20, 35, 65, 80)
    )
    eyes = (
        '<path d="M28,28 L44,35 M72,28 L56,35" stroke="#4a0a3a" stroke-width="4" stroke-linecap="round"/>'
        '<circle cx="38" cy="40" r="4.5" fill="#4a0a3a"/><circle cx="62" cy="40" r="4.5" fill="#4a0a3a"/>'
        '<path d="M40,52 Q50,47 60,52" fill="none" stroke="#4a0a3a" stroke-width="3" stroke-linecap="round"/>'
    )
    return document(w, h, stingers + bell + ribs + shine + eyes, defs)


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
