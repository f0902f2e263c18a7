"""Heads-up display pieces and on-screen messages."""

from common import (
    OUTLINE,
    WHITE,
    coin_defs,
    coin_icon,
    document,
    heart_path,
    linear,
    shell_icon,
    star_points,
    text,
)


def _coinmark(w, h):
    return document(w, h, coin_icon(w / 2, h / 2, w / 2 - 2, "c"), coin_defs("c"))


def _shellmark(w, h):
    return document(w, h, shell_icon(w / 2, h / 2 + 1, w / 2 - 3))


def _heart(w, h):
    defs = linear("hg", [(0, "#ff8a9a"), (1, "#e0203a")])
    return document(
        w,
        h,
        f'<path d="{heart_path(w / 2, h / 2 + 1, w / 2 - 3)}" fill="url(#hg)" stroke="{OUTLINE}" stroke-width="3" stroke-linejoin="round"/>'
        f'<ellipse cx="{w * 0.32:.1f}" cy="{h * 0.3:.1f}" rx="5" ry="3.5" fill="#ffffff" opacity="0.8" transform="rotate(-30 {w * 0.32:.1f} {h * 0.3:.1f})"/>',
        defs,
    )


def _bar_bg(w, h):
    return document(
        w,
        h,
        f'<rect x="2" y="2" width="{w - 4}" height="{h - 4}" rx="{h / 2 - 2}" fill="#0b2a4a" fill-opacity="0.55" stroke="#bfefff" stroke-width="3"/>',
    )


def _bar_fg(w, h):
    # The fill is drawn over the bar's label, so it runs as a bright track along the bottom rim,
    # clear of the digits, and the label stays readable at every percentage.
    defs = linear("fg", [(0, "#b8ffd8"), (0.5, "#4fe08f"), (1, "#1f9f5a")])
    return document(
        w,
        h,
        f'<rect x="8" y="{h - 8.5}" width="{w - 16}" height="5" rx="2.5" fill="url(#fg)" stroke="#0b2a4a" stroke-width="1"/>',
        defs,
    )


def _icon_run(w, h):
    body = (
        f'<circle cx="{w / 2}" cy="{h / 2}" r="{w / 2 - 2}" fill="#2f8fb8" stroke="#bfefff" stroke-width="3"/>'
        '<g transform="translate(6,12) scale(0.2)"><ellipse cx="118" cy="70" rx="72" ry="46" fill="#ff9a1f" stroke="#1b2233" stroke-width="10"/>'
        '<path d="M62,70 L14,30 Q4,70 14,110 Z" fill="#d4600a" stroke="#1b2233" stroke-width="10"/>'
        '<circle cx="156" cy="56" r="14" fill="#fff"/><circle cx="160" cy="57" r="8" fill="#1b2233"/></g>'
    )
    return document(w, h, body)


def _icon_hiscore(w, h):
    body = (
        f'<circle cx="{w / 2}" cy="{h / 2}" r="{w / 2 - 2}" fill="#8e3fb0" stroke="#f6c4ff" stroke-width="3"/>'
        '<path d="M14,16 L38,16 L36,28 Q26,36 16,28 Z" fill="#ffd23f" stroke="#1b2233" stroke-width="2.5"/>'
        '<path d="M14,19 Q6,19 9,25 Q12,29 16,28 M38,19 Q46,19 43,25 Q40,29 36,28" fill="none" stroke="#1b2233" stroke-width="2.5"/>'
        '<rect x="23" y="32" width="6" height="6" fill="#ffd23f" stroke="#1b2233" stroke-width="2"/>'
        '<rect x="17" y="38" width="18" height="6" rx="2" fill="#ffd23f" stroke="#1b2233" stroke-width="2"/>'
    )
    return document(w, h, body)


def _restore_bg(w, h):
    return document(w, h, f'<rect x="1" y="1" width="{w - 2}" height="{h - 2}" rx="{h / 2 - 1}" fill="#0b2a4a" fill-opacity="0.7" stroke="#ffc2cc" stroke-width="2"/>')


def _restore_fg(w, h):
    return document(w, h, f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="{h / 2 - 3}" fill="#ff6b81"/>')


def _touchguide(w, h, frame):
    press = frame == 1
    dy = 12 if press else 0
    body = ""
    if press:
        for r, op in ((26, 0.9), (42, 0.6), (58, 0.35)):
            body += f'<circle cx="70" cy="46" r="{r}" fill="none" stroke="#ffffff" stroke-width="5" opacity="{op}"/>'
    else:
        body += '<path d="M70,20 L58,36 M70,20 L82,36 M70,20 L70,50" stroke="#ffffff" stroke-width="6" stroke-linecap="round" fill="none" opacity="0.9"/>'
    hand = (
        f'<g transform="translate(0,{dy})">'
        '<path d="M62,60 Q62,44 70,44 Q78,44 78,60 L78,86 Q84,80 92,84 Q98,78 106,84 Q114,80 120,88 L120,120 '
        'Q118,146 96,150 L78,150 Q60,146 52,124 L40,102 Q36,92 46,90 Q54,90 62,102 Z" '
        f'fill="#ffe0c2" stroke="{OUTLINE}" stroke-width="5" stroke-linejoin="round"/>'
        f'<path d="M92,84 L92,102 M106,84 L106,104" stroke="{OUTLINE}" stroke-width="3"/></g>'
    )
    return document(w, h, body + hand)


def _banner(w, h, words, fill, size):
    defs = linear("bn", [(0, fill), (1, fill)])
    body = f'<rect x="4" y="10" width="{w - 8}" height="{h - 20}" rx="{(h - 20) / 2}" fill="#0b2a4a" fill-opacity="0.6" stroke="#ffffff" stroke-width="4"/>'
    body += f'<polygon points="{star_points(30, h / 2, 16, 7)}" fill="#ffd23f" stroke="{OUTLINE}" stroke-width="2"/>'
    body += f'<polygon points="{star_points(w - 30, h / 2, 16, 7)}" fill="#ffd23f" stroke="{OUTLINE}" stroke-width="2"/>'
    body += text(w / 2, h / 2, words, size, fill=fill)
    return document(w, h, body, defs)


def _pausemark(w, h):
    body = f'<rect x="4" y="10" width="{w - 8}" height="{h - 20}" rx="{(h - 20) / 2}" fill="#0b2a4a" fill-opacity="0.6" stroke="#ffffff" stroke-width="4"/>'
    body += '<rect x="36" y="30" width="14" height="40" rx="3" fill="#ffffff"/><rect x="58" y="30" width="14" height="40" rx="3" fill="#ffffff"/>'
    body += text(w / 2 + 30, h / 2 + 2, "PAUSE", 46, fill=WHITE)
    return document(w, h, body)


DRAW = {
    "coinmark": _coinmark,
    "shellmark": _shellmark,
    "heart": _heart,
    "ui_scorebg": _bar_bg,
    "ui_scorefg": _bar_fg,
    "icon_run": _icon_run,
    "icon_hiscore": _icon_hiscore,
    "ui_heart_restore_bg": _restore_bg,
    "ui_heart_restore_fg": _restore_fg,
    "touchguide1": lambda w, h: _touchguide(w, h, 0),
    "touchguide2": lambda w, h: _touchguide(w, h, 1),
    "pauseMark": _pausemark,
    "levelup": lambda w, h: _banner(w, h, "LEVEL UP!", "#8ff7c0", 40),
    "newrecord": lambda w, h: _banner(w, h, "NEW RECORD!", "#ffd23f", 32),
}
