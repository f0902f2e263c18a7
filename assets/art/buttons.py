"""Buttons: menus, shop offers, stage buttons, arrows and close buttons.

A pressed image ("_push") is the normal one darker and sunk a few pixels.
"""

from common import (
    OUTLINE,
    WHITE,
    coin_defs,
    coin_icon,
    document,
    heart_path,
    linear,
    shade,
    shell_icon,
    star_points,
    text,
)
from items import gun_icon, magnet_icon, shield_icon


def _plate(w, h, color, pressed, rx=22, gid="plate"):
    """Rounded, lit button plate; returns (defs, art, dy) where dy sinks the content when pressed."""
    top = shade(color, 1.35 if not pressed else 0.95)
    bottom = shade(color, 0.85 if not pressed else 0.6)
    lip = shade(color, 0.55 if not pressed else 0.4)
    dy = 4 if pressed else 0
    defs = linear(gid, [(0, top), (1, bottom)])
    art = (
        f'<rect x="3" y="{7 - dy * 0.5 + dy:.0f}" width="{w - 6}" height="{h - 10}" rx="{rx}" fill="{lip}"/>'
        f'<rect x="3" y="{3 + dy}" width="{w - 6}" height="{h - 10}" rx="{rx}" fill="url(#{gid})" stroke="{OUTLINE}" stroke-width="4"/>'
        f'<rect x="{rx * 0.6:.0f}" y="{8 + dy}" width="{w - rx * 1.2:.0f}" height="{(h - 10) * 0.28:.0f}" rx="{rx * 0.5:.0f}" fill="#ffffff" opacity="{0.28 if not pressed else 0.12}"/>'
    )
    if pressed:
        art += f'<rect x="3" y="{3 + dy}" width="{w - 6}" height="{h - 10}" rx="{rx}" fill="#000000" opacity="0.18"/>'
    return defs, art, dy


def _menu(w, h, color, word, icon, pressed=False):
    defs, art, dy = _plate(w, h, color, pressed)
    art += f'<g transform="translate(0,{dy})">{icon}{text(w / 2, h - 30, word, 24)}</g>'
    return document(w, h, art, defs)


# Icons are drawn in a 150 x 110 button around (75, 40).
ICON_PLAY = f'<polygon points="62,18 62,62 98,40" fill="{WHITE}" stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round"/>'
ICON_NEXT = (
    f'<polygon points="48,18 48,62 78,40" fill="{WHITE}" stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round"/>'
    f'<polygon points="76,18 76,62 106,40" fill="{WHITE}" stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round"/>'
)
ICON_HOME = (
    f'<path d="M75,14 L106,40 L96,40 L96,64 L54,64 L54,40 L44,40 Z" fill="{WHITE}" stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round"/>'
    f'<rect x="68" y="46" width="14" height="18" fill="#2f7fe0" stroke="{OUTLINE}" stroke-width="3"/>'
)
ICON_RESUME = (
    f'<circle cx="75" cy="40" r="24" fill="none" stroke="{WHITE}" stroke-width="7"/>'
    f'<polygon points="68,27 68,53 88,40" fill="{WHITE}" stroke="{OUTLINE}" stroke-width="3" stroke-linejoin="round"/>'
)
ICON_RANKING = (
    f'<rect x="46" y="38" width="18" height="26" fill="#c0c8d8" stroke="{OUTLINE}" stroke-width="3"/>'
    f'<rect x="66" y="22" width="18" height="42" fill="#ffd23f" stroke="{OUTLINE}" stroke-width="3"/>'
    f'<rect x="86" y="44" width="18" height="20" fill="#e0995a" stroke="{OUTLINE}" stroke-width="3"/>'
    f'<polygon points="{star_points(75, 12, 9, 4)}" fill="#ffd23f" stroke="{OUTLINE}" stroke-width="2"/>'
)


def _speaker(on):
    art = f'<path d="M48,32 L60,32 L76,18 L76,62 L60,48 L48,48 Z" fill="{WHITE}" stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round"/>'
    if on:
        art += (
            f'<path d="M84,30 Q92,40 84,50" fill="none" stroke="{WHITE}" stroke-width="5" stroke-linecap="round"/>'
            f'<path d="M92,22 Q106,40 92,58" fill="none" stroke="{WHITE}" stroke-width="5" stroke-linecap="round"/>'
        )
    else:
        art += f'<path d="M86,28 L106,52 M106,28 L86,52" stroke="#ff5f6d" stroke-width="7" stroke-linecap="round"/>'
    return art


def _sparkles(on):
    fill = "#ffd23f" if on else "#c8d0dc"
    art = (
        f'<polygon points="{star_points(70, 40, 22, 8, 4)}" fill="{fill}" stroke="{OUTLINE}" stroke-width="3"/>'
        f'<polygon points="{star_points(98, 24, 10, 4, 4)}" fill="{fill}" stroke="{OUTLINE}" stroke-width="2"/>'
        f'<polygon points="{star_points(96, 56, 8, 3, 4)}" fill="{fill}" stroke="{OUTLINE}" stroke-width="2"/>'
    )
    if not on:
        art += f'<path d="M50,18 L104,62" stroke="#ff5f6d" stroke-width="7" stroke-linecap="round"/>'
    return art


def _close(w, h):
    s = w / 64
    body = (
        f'<circle cx="{w / 2}" cy="{h / 2}" r="{w / 2 - 3 * s:.1f}" fill="#e8323c" stroke="{OUTLINE}" stroke-width="{4 * s:.1f}"/>'
        f'<circle cx="{w / 2}" cy="{h / 2}" r="{w / 2 - 9 * s:.1f}" fill="none" stroke="#ff9a9f" stroke-width="{2 * s:.1f}"/>'
        f'<path d="M{20 * s:.1f},{20 * s:.1f} L{44 * s:.1f},{44 * s:.1f} M{44 * s:.1f},{20 * s:.1f} L{20 * s:.1f},{44 * s:.1f}" '
        f'stroke="{WHITE}" stroke-width="{8 * s:.1f}" stroke-linecap="round"/>'
    )
    return document(w, h, body)


def _btn_pause(w, h):
    body = (
        f'<circle cx="{w / 2}" cy="{h / 2}" r="{w / 2 - 3}" fill="#2f7fe0" stroke="{OUTLINE}" stroke-width="4"/>'
        f'<circle cx="{w / 2}" cy="{h / 2}" r="{w / 2 - 9}" fill="none" stroke="#9fd0ff" stroke-width="2"/>'
        f'<rect x="26" y="22" width="10" height="36" rx="3" fill="{WHITE}" stroke="{OUTLINE}" stroke-width="2"/>'
        f'<rect x="44" y="22" width="10" height="36" rx="3" fill="{WHITE}" stroke="{OUTLINE}" stroke-width="2"/>'
    )
    return document(w, h, body)


def _coinshop_button(w, h, pressed):
    defs, art, dy = _plate(w, h, "#f2a516", pressed, rx=18)
    art += f'<g transform="translate(0,{dy})">{coin_icon(25, h / 2 - 2, 14, "cb")}{text(91, h / 2 - 2, "COIN SHOP", 16)}</g>'
    return document(w, h, art, defs + coin_defs("cb"))


def _price_strip(w, y, price, gid):
    return (
        f'<rect x="16" y="{y - 20}" width="{w - 32}" height="40" rx="20" fill="#fff3d6" stroke="{OUTLINE}" stroke-width="3"/>'
        + coin_icon(40, y, 14, gid)
        + text(w / 2 + 14, y, price, 26, fill="#1b2233", stroke=None)
    )


def _itembuy(w, h, which, pressed):
    color, icon, word, price = {
        "magnet": ("#e8646c", magnet_icon(w / 2, 58, 30), "MAGNET", "30"),
        "gun": ("#26b3a4", gun_icon(w / 2, 62, 36), "GUN", "50"),
        "shield": ("#3f86e6", shield_icon(w / 2, 62, 34), "SHIELD", "100"),
    }[which]
    defs, art, dy = _plate(w, h, color, pressed, rx=24)
    content = f'<circle cx="{w / 2}" cy="62" r="46" fill="#ffffff" opacity="0.3"/>' + icon
    content += text(w / 2, 126, word, 24)
    content += _price_strip(w, 164, price, "ib")
    art += f'<g transform="translate(0,{dy})">{content}</g>'
    return document(w, h, art, defs + coin_defs("ib"))


def _coin_pile(cx, cy, n, gid):
    # A bigger pack is a taller pile; back coins first so the front ones overlap them.
    art = ""
    spots = [(0, 12), (-20, 12), (20, 12), (-10, -2), (10, -2), (0, -16), (-30, 12), (30, 12), (-20, -16)]
    for dx, dy in sorted(spots[:n], key=lambda p: p[1]):
        art += coin_icon(cx + dx, cy + dy, 15, gid)
    return art


def _coinbuy(w, h, offer, pressed):
    color = ("#c77be0", "#f2a516", "#f28b30", "#e8504a")[offer]
    defs, art, dy = _plate(w, h, color, pressed, rx=22)
    if offer == 0:
        content = text(w / 2, 26, "900 shells", 20)
        content += shell_icon(w / 2 - 30, 70, 19) + shell_icon(w / 2 + 30, 70, 19) + shell_icon(w / 2, 64, 19)
        content += text(w / 2, 108, "->", 26)
        content += f'<rect x="14" y="126" width="{w - 28}" height="40" rx="20" fill="#fff3d6" stroke="{OUTLINE}" stroke-width="3"/>'
        content += coin_icon(42, 146, 14, "cc") + text(w / 2 + 14, 146, "100", 26, fill="#1b2233", stroke=None)
    else:
        amount = ("1000", "2500", "5000")[offer - 1]
        content = _coin_pile(w / 2, 78, (3, 6, 9)[offer - 1], "cc")
        content += f'<rect x="14" y="116" width="{w - 28}" height="44" rx="22" fill="#fff3d6" stroke="{OUTLINE}" stroke-width="3"/>'
        content += text(w / 2, 138, amount, 32, fill="#1b2233", stroke=None)
        content += text(w / 2, 26, "COINS", 20)
    art += f'<g transform="translate(0,{dy})">{content}</g>'
    return document(w, h, art, defs + coin_defs("cc"))


def _heartbuy(w, h, pressed):
    # The count label sits at (w/2, 60) and the price label at (127, 163), both drawn by the game.
    defs, art, dy = _plate(w, h, "#ff6b81", pressed, rx=28)
    hg = linear("hg", [(0, "#ff9aaa"), (1, "#e0203a")])
    content = (
        f'<path d="{heart_path(w / 2, 62, 58)}" fill="url(#hg)" stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round"/>'
        f'<ellipse cx="{w / 2}" cy="60" rx="40" ry="26" fill="#ffffff" opacity="0.92"/>'
        + text(w / 2, 114, "HEARTS", 20)
        + f'<rect x="28" y="142" width="{w - 56}" height="42" rx="21" fill="#fff3d6" stroke="{OUTLINE}" stroke-width="3"/>'
        + coin_icon(58, 163, 14, "hb")
    )
    art += f'<g transform="translate(0,{dy})">{content}</g>'
    return document(w, h, art, defs + hg + coin_defs("hb"))


def _arrow(w, h, left):
    pts = "64,14 18,60 64,106 64,80 74,80 74,40 64,40" if left else "16,14 62,60 16,106 16,80 6,80 6,40 16,40"
    body = (
        f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" rx="18" fill="#0b2a4a" fill-opacity="0.45" stroke="#bfefff" stroke-width="3"/>'
        f'<polygon points="{pts}" fill="#ffd23f" stroke="{OUTLINE}" stroke-width="4" stroke-linejoin="round"/>'
    )
    return document(w, h, body)


def _stage_button(w, h, color):
    # The game centres the stage number on the button in blue at size 55. The light plate holds
    # the line box of the widest two-digit number in a wide sans face (digits 0.7 em, a line
    # 1.2 em: 77 x 66) with a few units to spare, so no number spills whatever font lays it out.
    defs = linear("sb", [(0, shade(color, 1.3)), (1, shade(color, 0.85))])
    body = (
        f'<rect x="4" y="8" width="{w - 8}" height="{h - 10}" rx="22" fill="{shade(color, 0.55)}"/>'
        f'<rect x="4" y="4" width="{w - 8}" height="{h - 10}" rx="22" fill="url(#sb)" stroke="{OUTLINE}" stroke-width="4"/>'
        f'<rect x="{w / 2 - 43}" y="{h / 2 - 37}" width="86" height="74" rx="11" fill="{shade(color, 1.85)}"/>'
        f'<circle cx="17" cy="17" r="3" fill="#ffffff" opacity="0.8"/><circle cx="25" cy="11" r="2" fill="#ffffff" opacity="0.8"/>'
    )
    return document(w, h, body, defs)


def _stage_lock(w, h):
    body = (
        f'<rect x="4" y="8" width="{w - 8}" height="{h - 10}" rx="22" fill="#3a4656"/>'
        f'<rect x="4" y="4" width="{w - 8}" height="{h - 10}" rx="22" fill="#6b7a8c" stroke="{OUTLINE}" stroke-width="4"/>'
        '<path d="M36,48 L36,36 Q36,20 50,20 Q64,20 64,36 L64,48" fill="none" stroke="#d8dee6" stroke-width="8"/>'
        f'<rect x="28" y="44" width="44" height="34" rx="6" fill="#ffd23f" stroke="{OUTLINE}" stroke-width="4"/>'
        f'<circle cx="50" cy="58" r="5" fill="{OUTLINE}"/><rect x="48" y="60" width="4" height="10" fill="{OUTLINE}"/>'
    )
    return document(w, h, body)


DRAW = {
    "btn_pause": _btn_pause,
    "menu_play": lambda w, h: _menu(w, h, "#2fbf71", "PLAY", ICON_PLAY),
    "menu_nextplay": lambda w, h: _menu(w, h, "#22a3a0", "NEXT", ICON_NEXT),
    "menu_home": lambda w, h: _menu(w, h, "#2f7fe0", "HOME", ICON_HOME),
    "menu_resume": lambda w, h: _menu(w, h, "#2fbf71", "RESUME", ICON_RESUME),
    "menu_ranking": lambda w, h: _menu(w, h, "#8e5fd0", "RANKING", ICON_RANKING),
    "menu_sound_on": lambda w, h: _menu(w, h, "#f2a516", "SOUND", _speaker(True)),
    "menu_sound_off": lambda w, h: _menu(w, h, "#7b8794", "SOUND", _speaker(False)),
    "menu_particle_on": lambda w, h: _menu(w, h, "#e8607a", "EFFECTS", _sparkles(True)),
    "menu_particle_off": lambda w, h: _menu(w, h, "#7b8794", "EFFECTS", _sparkles(False)),
    "close": _close,
    "close1": _close,
    "close2": _close,
    "btn_coinshop": lambda w, h: _coinshop_button(w, h, False),
    "btn_coinshop_push": lambda w, h: _coinshop_button(w, h, True),
    "ui_left": lambda w, h: _arrow(w, h, True),
    "ui_right": lambda w, h: _arrow(w, h, False),
    "ui_stagebutton_empty3": lambda w, h: _stage_button(w, h, "#2fb8d8"),
    "ui_stagebutton_empty2": lambda w, h: _stage_button(w, h, "#ff8a65"),
    "ui_stagebutton_empty4": lambda w, h: _stage_button(w, h, "#a873e0"),
    "ui_stagebutton_empty5": lambda w, h: _stage_button(w, h, "#f2b632"),
    "ui_stagebutton_lock": _stage_lock,
    "heartbuy": lambda w, h: _heartbuy(w, h, False),
    "heartbuy_push": lambda w, h: _heartbuy(w, h, True),
}
for _item in ("magnet", "gun", "shield"):
    DRAW[f"itembuy_{_item}"] = lambda w, h, i=_item: _itembuy(w, h, i, False)
    DRAW[f"itembuy_{_item}_push"] = lambda w, h, i=_item: _itembuy(w, h, i, True)
for _offer in range(4):
    DRAW[f"coinbuy_{_offer}"] = lambda w, h, o=_offer: _coinbuy(w, h, o, False)
    DRAW[f"coinbuy_{_offer}_push"] = lambda w, h, o=_offer: _coinbuy(w, h, o, True)
