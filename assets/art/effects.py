"""Short-lived pictures: bubble trail, eat bursts, particles, magnet glow and the ink overlay.

Particles are white so the burst's colour tints them.
"""

import math
import random

from common import INK, SEA_FOAM, WHITE, bubble, document, radial, star_points


def _fishbubble(w, h, frame):
    # Three bubbles rise from the bottom right (the fish's tail) and wrap around in four steps.
    art = ""
    # The trail is shown at about a sixth of its size, so the bubbles are drawn big and bold.
    for k, (x, size) in enumerate(((84, 26), (54, 34), (80, 20))):
        phase = ((frame + k * 1.35) % 4) / 4
        y = h - 30 - phase * (h - 70)
        r = size * (0.75 + 0.4 * phase)
        art += (
            f'<circle cx="{x - phase * 24 + math.sin(phase * 6 + k) * 8:.1f}" cy="{y:.1f}" r="{r:.1f}" fill="{SEA_FOAM}" '
            f'fill-opacity="0.35" stroke="{WHITE}" stroke-width="7" opacity="{1 - phase * 0.3:.2f}"/>'
            f'<circle cx="{x - phase * 24 + math.sin(phase * 6 + k) * 8 - r * 0.35:.1f}" cy="{y - r * 0.35:.1f}" r="{r * 0.25:.1f}" fill="{WHITE}"/>'
        )
    return document(w, h, art)


def _burst(w, h, frame, color, dots):
    cx, cy = w / 2, h / 2
    t = (0.35, 0.65, 1.0)[frame]
    art = (
        f'<circle cx="{cx}" cy="{cy}" r="{(w / 2 - 6) * t:.1f}" fill="none" stroke="{color}" '
        f'stroke-width="{10 - frame * 3}" opacity="{1 - frame * 0.25:.2f}"/>'
    )
    if frame < 2:
        art += f'<circle cx="{cx}" cy="{cy}" r="{(w / 2 - 6) * t * 0.55:.1f}" fill="{WHITE}" opacity="{0.8 - frame * 0.4:.2f}"/>'
    for i in range(dots):
        a = i * math.tau / dots + 0.3
        d = (w / 2 - 8) * (0.4 + 0.6 * t)
        art += (
            f'<polygon points="{star_points(cx + d * math.cos(a), cy + d * math.sin(a), 8 - frame * 2, 3 - frame * 0.7, 4)}" '
            f'fill="{WHITE if i % 2 else color}" opacity="{1 - frame * 0.3:.2f}"/>'
        )
    return document(w, h, art)


def _particle_round(w, h):
    defs = radial("p", [(0, WHITE, 1), (0.45, WHITE, 0.8), (1, WHITE, 0)])
    return document(w, h, f'<circle cx="{w / 2}" cy="{h / 2}" r="{w / 2}" fill="url(#p)"/>', defs)


def _particle_x(w, h):
    defs = radial("p", [(0, WHITE, 1), (1, WHITE, 0)])
    c = w / 2
    arms = (
        f'<path d="M{c},{2} L{c + 3},{c - 3} L{w - 2},{c} L{c + 3},{c + 3} L{c},{h - 2} L{c - 3},{c + 3} L2,{c} L{c - 3},{c - 3} Z" '
        f'fill="{WHITE}" transform="rotate(45 {c} {c})"/>'
    )
    return document(w, h, f'<circle cx="{c}" cy="{c}" r="{c * 0.6}" fill="url(#p)"/>' + arms, defs)


def _particle_star(w, h):
    defs = radial("p", [(0, WHITE, 0.9), (1, WHITE, 0)])
    c = w / 2
    return document(
        w, h, f'<circle cx="{c}" cy="{c}" r="{c}" fill="url(#p)"/><polygon points="{star_points(c, c, c - 2, c * 0.42)}" fill="{WHITE}"/>', defs
    )


def _magnet_effect(w, h, frame):
    art = ""
    for i in range(3):
        r = 12 + i * 12 + frame * 6
        art += (
            f'<path d="M{r * 0.25:.1f},{h / 2 - r * 0.9:.1f} A{r},{r} 0 0 1 {r * 0.25:.1f},{h / 2 + r * 0.9:.1f}" '
            f'fill="none" stroke="{"#ff6b75" if (i + frame) % 2 else "#8fe9ff"}" stroke-width="4" stroke-linecap="round" '
            f'opacity="{0.95 - i * 0.25:.2f}"/>'
        )
    return document(w, h, art)


def _blackout(w, h):
    rng = random.Random(7)
    defs = radial("ink", [(0, "#1c1f36", 0.96), (0.7, INK, 0.97), (1, "#05060c", 0.99)], cx=0.5, cy=0.5, r=0.75)
    art = f'<rect width="{w}" height="{h}" fill="url(#ink)"/>'
    # Darker splats make the ink look poured, lighter swirls keep it from being a flat rectangle.
    for _ in range(18):
        x, y, r = rng.uniform(0, w), rng.uniform(0, h), rng.uniform(40, 140)
        art += f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{r:.0f}" fill="#04050a" opacity="0.5"/>'
    for _ in range(7):
        x, y, r = rng.uniform(80, w - 80), rng.uniform(60, h - 60), rng.uniform(30, 80)
        art += (
            f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{r:.0f}" ry="{r * 0.6:.0f}" fill="#3a3f6a" opacity="0.35"/>'
            f'<circle cx="{x + r * 0.3:.0f}" cy="{y - r * 0.2:.0f}" r="{r * 0.25:.0f}" fill="#5a5f8a" opacity="0.3"/>'
        )
    for _ in range(14):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        art += f'<circle cx="{x:.0f}" cy="{y:.0f}" r="{rng.uniform(3, 9):.0f}" fill="{SEA_FOAM}" opacity="0.12"/>'
    return document(w, h, art, defs)


DRAW = {
    "fishbubble1": lambda w, h: _fishbubble(w, h, 0),
    "fishbubble2": lambda w, h: _fishbubble(w, h, 1),
    "fishbubble3": lambda w, h: _fishbubble(w, h, 2),
    "fishbubble4": lambda w, h: _fishbubble(w, h, 3),
    "shrimp_fx1": lambda w, h: _burst(w, h, 0, "#ff8f80", 6),
    "shrimp_fx2": lambda w, h: _burst(w, h, 1, "#ff8f80", 6),
    "shrimp_fx3": lambda w, h: _burst(w, h, 2, "#ff8f80", 6),
    "blowfish_fx1": lambda w, h: _burst(w, h, 0, "#ffe36e", 8),
    "blowfish_fx2": lambda w, h: _burst(w, h, 1, "#ffe36e", 8),
    "blowfish_fx3": lambda w, h: _burst(w, h, 2, "#ffe36e", 8),
    "particle2": _particle_round,
    "particle_x": _particle_x,
    "particle_star": _particle_star,
    "magnet_effect1": lambda w, h: _magnet_effect(w, h, 0),
    "magnet_effect2": lambda w, h: _magnet_effect(w, h, 1),
    "blackout": _blackout,
}
