"""Shared palette and SVG helpers for the Tidelark art modules.

Every drawing is a function (width, height) -> SVG body; `document` wraps it. Text uses the
generic bold sans-serif family so any installed font renders it.
"""

import math

# Undersea palette: cool blues for the world, warm colours for what the player wants.
SEA_DEEP = "#0b2a4a"
SEA_MID = "#12507a"
SEA_LIGHT = "#2f8fb8"
SEA_FOAM = "#bfefff"
SAND = "#e8c98a"
SAND_DARK = "#c49a5a"
CORAL = "#ff7a6b"
CORAL_DARK = "#c9463d"
GOLD = "#ffd23f"
GOLD_DARK = "#c98a00"
FISH = "#ff9a1f"
FISH_DARK = "#d4600a"
INK = "#10121f"
WHITE = "#ffffff"
DANGER = "#e8202a"
OUTLINE = "#1b2233"

FONT = 'font-family="sans-serif" font-weight="bold"'


def document(w, h, body, defs=""):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
        f'viewBox="0 0 {w} {h}">\n<defs>{defs}</defs>\n{body}\n</svg>\n'
    )


def shade(color, factor):
    """Scales an #rrggbb colour: factor < 1 darkens, > 1 lightens toward white."""
    r, g, b = (int(color[i : i + 2], 16) for i in (1, 3, 5))
    if factor <= 1:
        r, g, b = (int(c * factor) for c in (r, g, b))
    else:
        t = min(factor - 1, 1)
        r, g, b = (int(c + (255 - c) * t) for c in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"


def linear(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = _stop_xml(stops)
    return f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>'


def radial(gid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    fx = cx if fx is None else fx
    fy = cy if fy is None else fy
    s = _stop_xml(stops)
    return (
        f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}" fx="{fx}" fy="{fy}">'
        f"{s}</radialGradient>"
    )


def _stop_xml(stops):
    out = []
    for st in stops:
        o, c = st[0], st[1]
        a = st[2] if len(st) > 2 else 1
        op = f' stop-opacity="{a}"' if a != 1 else ""
        out.append(f'<stop offset="{o}" stop-color="{c}"{op}/>')
    return "".join(out)


def text(x, y, s, size, fill=WHITE, stroke=OUTLINE, stroke_width=None, anchor="middle", extra=""):
    sw = stroke_width if stroke_width is not None else max(1.5, size / 8)
    stroke_attr = f'stroke="{stroke}" stroke-width="{sw}" paint-order="stroke" stroke-linejoin="round"' if stroke else ""
    s = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    # librsvg ignores dominant-baseline, so (x, y) is turned into a baseline by hand: capitals
    # and digits of the bold face are about 0.72 em tall.
    return (
        f'<text x="{x}" y="{y + size * 0.36:.1f}" {FONT} font-size="{size}" text-anchor="{anchor}" '
        f'fill="{fill}" {stroke_attr} {extra}>{s}</text>'
    )


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append(f"{cx + r * math.cos(a):.1f},{cy + r * math.sin(a):.1f}")
    return " ".join(pts)


def coin_icon(cx, cy, r, gid="coinIcon"):
    """A gold coin seen face on; the caller must add coin_defs(gid) to defs."""
    return (
        f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="url(#{gid})" stroke="{GOLD_DARK}" stroke-width="{r * 0.12:.1f}"/>'
        f'<circle cx="{cx}" cy="{cy}" r="{r * 0.68:.1f}" fill="none" stroke="{GOLD_DARK}" stroke-width="{r * 0.08:.1f}" opacity="0.7"/>'
        f'<polygon points="{star_points(cx, cy, r * 0.45, r * 0.2)}" fill="{GOLD_DARK}" opacity="0.8"/>'
    )


def coin_defs(gid="coinIcon"):
    return radial(gid, [(0, "#fff6b0"), (0.55, GOLD), (1, "#e59a00")], cx=0.4, cy=0.35, r=0.7)


def shell_icon(cx, cy, s, fill="#ffb3c1", dark="#d0607a"):
    """A scallop shell centred at (cx, cy), about 2s wide."""
    ribs = []
    for i in range(-3, 4):
        a = math.radians(90 + i * 22)
        ribs.append(
            f'<line x1="{cx:.1f}" y1="{cy + s * 0.75:.1f}" x2="{cx + s * 0.92 * math.cos(a):.1f}" '
            f'y2="{cy + s * 0.75 - s * 1.35 * math.sin(a):.1f}" stroke="{dark}" stroke-width="{s * 0.08:.1f}" stroke-linecap="round"/>'
        )
    body = (
        f'<path d="M{cx - s * 0.25:.1f},{cy + s * 0.8:.1f} L{cx - s:.1f},{cy - s * 0.1:.1f} '
        f"Q{cx - s * 0.9:.1f},{cy - s * 0.85:.1f} {cx:.1f},{cy - s * 0.85:.1f} "
        f"Q{cx + s * 0.9:.1f},{cy - s * 0.85:.1f} {cx + s:.1f},{cy - s * 0.1:.1f} "
        f'L{cx + s * 0.25:.1f},{cy + s * 0.8:.1f} Z" fill="{fill}" stroke="{dark}" stroke-width="{s * 0.1:.1f}" stroke-linejoin="round"/>'
    )
    clip_id = f"shellclip{int(cx)}_{int(cy)}"
    clip = (
        f'<clipPath id="{clip_id}"><path d="M{cx - s * 0.25:.1f},{cy + s * 0.8:.1f} L{cx - s:.1f},{cy - s * 0.1:.1f} '
        f"Q{cx - s * 0.9:.1f},{cy - s * 0.85:.1f} {cx:.1f},{cy - s * 0.85:.1f} "
        f"Q{cx + s * 0.9:.1f},{cy - s * 0.85:.1f} {cx + s:.1f},{cy - s * 0.1:.1f} "
        f'L{cx + s * 0.25:.1f},{cy + s * 0.8:.1f} Z"/></clipPath>'
    )
    hinge = (
        f'<rect x="{cx - s * 0.4:.1f}" y="{cy + s * 0.6:.1f}" width="{s * 0.8:.1f}" height="{s * 0.3:.1f}" '
        f'rx="{s * 0.1:.1f}" fill="{fill}" stroke="{dark}" stroke-width="{s * 0.08:.1f}"/>'
    )
    return clip + body + f'<g clip-path="url(#{clip_id})">' + "".join(ribs) + "</g>" + hinge


def heart_path(cx, cy, s):
    """Heart of width about 2s centred at (cx, cy)."""
    return (
        f"M{cx:.1f},{cy + s * 0.85:.1f} "
        f"C{cx - s * 1.3:.1f},{cy - s * 0.05:.1f} {cx - s * 0.9:.1f},{cy - s * 1.05:.1f} {cx:.1f},{cy - s * 0.45:.1f} "
        f'C{cx + s * 0.9:.1f},{cy - s * 1.05:.1f} {cx + s * 1.3:.1f},{cy - s * 0.05:.1f} {cx:.1f},{cy + s * 0.85:.1f} Z'
    )


def bubble(cx, cy, r, opacity=0.85):
    return (
        f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{r:.1f}" fill="{SEA_FOAM}" fill-opacity="{opacity * 0.25:.2f}" '
        f'stroke="{SEA_FOAM}" stroke-opacity="{opacity}" stroke-width="{max(1.0, r * 0.14):.1f}"/>'
        f'<circle cx="{cx - r * 0.35:.1f}" cy="{cy - r * 0.35:.1f}" r="{r * 0.22:.1f}" fill="{WHITE}" fill-opacity="{opacity}"/>'
    )
