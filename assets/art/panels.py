"""The item shop and coin shop panels."""

from common import OUTLINE, document, linear, shell_icon, star_points, text


def _panel(w, h, title, color):
    defs = linear("pn", [(0, "#eafcff"), (1, "#b9e6f2")]) + linear("tb", [(0, color), (1, color)])
    body = (
        f'<rect x="6" y="10" width="{w - 12}" height="{h - 14}" rx="34" fill="#0b2a4a" opacity="0.5"/>'
        f'<rect x="4" y="4" width="{w - 8}" height="{h - 12}" rx="34" fill="url(#pn)" stroke="{OUTLINE}" stroke-width="6"/>'
        f'<rect x="18" y="18" width="{w - 36}" height="{h - 40}" rx="24" fill="none" stroke="#7fc4d8" stroke-width="3" stroke-dasharray="14 8"/>'
        f'<rect x="{w / 2 - 170}" y="24" width="340" height="64" rx="32" fill="{color}" stroke="{OUTLINE}" stroke-width="5"/>'
        + text(w / 2, 56, title, 38)
        + shell_icon(60, 56, 20)
        + f'<polygon points="{star_points(w - 110, 56, 22, 9)}" fill="#ff8a65" stroke="#b24a2a" stroke-width="3"/>'
    )
    return document(w, h, body, defs)


DRAW = {
    "itemshop_bg": lambda w, h: _panel(w, h, "ITEM SHOP", "#2fbf71"),
    "coinshop_bg": lambda w, h: _panel(w, h, "COIN SHOP", "#f2a516"),
}
