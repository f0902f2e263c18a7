#!/usr/bin/env python3
"""scene_preview.py <SIZES.md> <asset dir> <out dir>: mock screens built from the rendered images.

Each preview places images the way the scenes do (anchor, scale, 1024 x 640, y up) so the art can
be judged in play: readable, not crowded, everything on screen. Writes preview_<scene>.svg files.
"""

import base64
import os
import re
import sys

W, H = 1024, 640


class Screen:
    def __init__(self, sizes, asset_dir):
        self.sizes = sizes
        self.asset_dir = asset_dir
        self.parts = []
        self.cache = {}

    def _href(self, name):
        if name not in self.cache:
            with open(os.path.join(self.asset_dir, "image", name + ".png"), "rb") as f:
                self.cache[name] = "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")
        return self.cache[name]

    def sprite(self, name, x, y, ax=0.5, ay=0.5, sx=1.0, sy=None, opacity=1.0):
        """Places an image like the engine: anchor point (ax, ay) of the scaled box at (x, y), y up."""
        sy = sx if sy is None else sy
        w, h = self.sizes[name]
        left = x - ax * w * sx
        top = H - (y + (1 - ay) * h * sy)
        self.parts.append(
            f'<image x="{left:.1f}" y="{top:.1f}" width="{w * sx:.1f}" height="{h * sy:.1f}" '
            f'preserveAspectRatio="none" opacity="{opacity}" href="{self._href(name)}"/>'
        )
        return left, H - top - h * sy, w * sx, h * sy

    def label(self, s, x, y, size, fill, ax=0.5):
        anchor = {0: "start", 0.5: "middle", 1: "end"}[ax]
        self.parts.append(
            f'<text x="{x}" y="{H - y + size * 0.36:.1f}" font-family="sans-serif" font-weight="bold" font-size="{size}" '
            f'fill="{fill}" text-anchor="{anchor}" >{s}</text>'
        )

    def svg(self):
        return (
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">'
            f'<rect width="{W}" height="{H}" fill="#000"/>' + "".join(self.parts) + "</svg>"
        )


def hud(s):
    s.sprite("coinmark", 30, H - 25)
    s.label("1234", 70, H - 25, 35, "orange", ax=0)
    s.sprite("shellmark", 30, H - 65)
    s.label("56", 70, H - 65, 35, "orange", ax=0)
    hx, hy, hw, hh = s.sprite("heart", W / 2 - 300, H, ay=1)
    s.label("30", hx + hw + 5, hy + hh / 2, 35, "blue", ax=0)
    s.sprite("ui_heart_restore_bg", hx + 5, hy, ax=0, ay=1)
    s.sprite("ui_heart_restore_fg", hx + 5, hy, ax=0, ay=1)


def run_scene(s):
    s.sprite("background_sea2", -300, 0, ax=0, ay=0, sx=1, sy=1.2)
    s.sprite("start_line1", 0, H - 100, ax=0, ay=1)
    hud(s)
    for bar_x, icon, text, color in ((W / 2 - 30, "icon_run", "42%", "blue"), (W / 2 + 250, "icon_hiscore", "815", "magenta")):
        bx, by, bw, bh = s.sprite("ui_scorebg", bar_x, H, ay=1)
        s.sprite(icon, bx, by, ax=0, ay=0)
        s.label(text, bx + s.sizes[icon][0], by + bh / 2, 35, color, ax=0)
    s.sprite("ui_scorefg", W / 2 - 30, H, ay=1)
    s.sprite("btn_pause", W - 10, H - 10, ax=1, ay=1)
    fx, fy, fw, fh = s.sprite("fish1", 180, 320, sx=0.4)
    s.sprite("fishbubble1", fx + 20 * 0.4, fy + fh / 2, ax=1, ay=0, sx=0.16)
    s.sprite("equip_magnet", 180 + fw / 2, 320, ax=0)
    for lane, name in ((-2, "shrimp1"), (0, "blowfish1"), (2, "octopus1")):
        h = s.sizes[name][1]
        s.sprite(name, 330 + lane * 40 + 200, 320 + h * lane)
    s.sprite("coin_1", 420, 320 + 48)
    for i in range(6):
        s.sprite("shell", 600 + i * 55, 420)
    s.sprite("shark1", 880, H - 110 / 2 + 15, sx=1.3)
    s.sprite("shark2", 620, H / 3, sx=1.3)
    s.sprite("shark1", 620 + 30, H / 3 - 60, sx=0.5)
    s.sprite("tree1", 760, 0, ay=0, sx=1.3)
    s.sprite("seaurchin2", 960, H / 2, sx=1.3)
    s.sprite("jellyfish", 300, H, ay=1, sx=1.3)
    s.sprite("magnet", 980, H / 2 - 200, ay=0)
    s.sprite("shop_npc1", 120, 0, ay=0, sx=1.2)


def title_scene(s):
    s.sprite("back_stageselect", 0, 0, ax=0, ay=0)
    s.sprite("close2", W, H, ax=1, ay=1, sx=0.5)
    s.label("Total : 12345", 0, H - 15, 30, "black", ax=0)
    s.label("Lv : 3 (48%)", 0, H - 55, 30, "black", ax=0)
    s.sprite("logo", W / 2, H / 2)
    w = s.sizes["menu_play"][0]
    row_y = H / 4 - 20
    for dx, name in ((-(2 * w + 40), "menu_particle_on"), (-(w + 20), "menu_ranking"), (0, "menu_sound_on"), (w + 20, "menu_play")):
        s.sprite(name, W / 2 + dx, row_y, ay=1)


def stage_select(s):
    s.sprite("back_stageselect", 0, 0, ax=0, ay=0)
    hud(s)
    s.sprite("btn_pause", W - 10, H - 10, ax=1, ay=1)
    # The last page, unlocked to 88: two-digit numbers, the widest digits among them.
    bw, bh = s.sizes["ui_stagebutton_empty5"]
    for slot in range(1, 25):
        col, row = (slot - 1) % 6, (slot - 1) // 6
        x, y = 147 + col * (bw + 43), 445 - row * (bh + 12)
        stage = 72 + slot
        if stage <= 88:
            s.sprite("ui_stagebutton_empty5", x, y)
            s.label(str(stage), x, y, 55, "blue")
        else:
            s.sprite("ui_stagebutton_lock", x, y)
    aw = s.sizes["ui_left"][0]
    s.sprite("ui_left", aw / 2, H / 2)
    hw, hh = s.sizes["heartbuy"]
    for i, (count, price) in enumerate((("10", "100"), ("30", "200"), ("90", "500"))):
        cx = W / 2 + (i - 1) * (hw + 10)
        left, bottom, _, _ = s.sprite("heartbuy", cx, H / 2)
        s.label(count, left + hw / 2, bottom + hh / 2 + 40, 50, "blue")
        s.label(price, left + hw / 2 + 27, bottom + hh / 2 - 63, 40, "black")


def shops(s):
    s.sprite("background_sea2", 0, 0, ax=0, ay=0, sy=1.2)
    hud(s)
    px, py, pw, ph = s.sprite("itemshop_bg", W / 2, H / 2)
    r = int(ph / 2 - 30)
    for x, name in ((pw / 4 - 30, "itembuy_magnet"), (pw / 2, "itembuy_gun"), (pw * 3 / 4 + 30, "itembuy_shield")):
        s.sprite(name, px + x, py + r)
    s.sprite("close", px + pw + 10, py + ph - 10, ax=1, ay=1)
    s.sprite("btn_coinshop", px + pw - 10, py - 20, ax=0, ay=1)


def coin_shop(s):
    shops(s)
    cx, cy, cw, ch = s.sprite("coinshop_bg", W / 2, H / 2)
    y = int(ch / 2 - 30)
    for i, x in enumerate((cw / 5 - 30, 2 * cw / 5 - 10, 3 * cw / 5 + 10, 4 * cw / 5 + 30)):
        s.sprite(f"coinbuy_{i}", cx + x, cy + y)
    s.sprite("close1", cx + cw + 10, cy + ch - 10, ax=1, ay=1)


def result(s):
    s.sprite("background_sea2", -600, 0, ax=0, ay=0, sy=1.2)
    hud(s)
    s.sprite("fish1", 180, 300, sx=0.4)
    s.sprite("ending1", W / 2, H / 2)
    s.sprite("levelup", W / 2, H * 3 / 4)
    s.label("STAGE CLEAR!", W / 2, H / 2 + 50, 70, "black")
    w = s.sizes["menu_home"][0]
    for dx, name in ((-(w + 20), "menu_home"), (0, "menu_ranking"), (w + 20, "menu_nextplay")):
        s.sprite(name, W / 2 + dx, H / 2, ay=1)


def ink_and_pause(s):
    s.sprite("background_sea2", -900, 0, ax=0, ay=0, sy=1.2)
    s.sprite("cutscene_shark1", W - 50, 2 * H / 3, ax=1)
    s.sprite("fish1", 180, 320, sx=0.4)
    s.sprite("touchguide2", 4 * W / 5 - 20, H / 4)
    s.sprite("blackout", W, 0, ax=1, ay=0, sy=1.2, opacity=1.0)
    s.sprite("pauseMark", 3 * W / 4, 2 * H / 3)
    w = s.sizes["menu_home"][0]
    for dx, name in ((-(w + 20), "menu_home"), (0, "menu_sound_off"), (w + 20, "menu_resume")):
        s.sprite(name, W / 2 + dx, H / 2, ay=1)


def run_items(s):
    s.sprite("background_sea2", -800, 0, ax=0, ay=0, sy=1.2)
    hud(s)
    # Shielded fish grows to 1.2 and carries the shield and the gun at its nose.
    fx, fy, fw, fh = s.sprite("fish2", 180, 420, sx=1.2)
    s.sprite("equip_shield", 180 + fw / 2, 420, ax=0)
    gx, gy, gw, gh = s.sprite("equip_gun", 180 + fw / 2, 420, ax=0)
    s.sprite("bullet", 560, 420)
    # A normal fish with the magnet and its glow.
    mx, my, mw, mh = s.sprite("fish1", 180, 160, sx=0.4)
    ex, ey, ew, eh = s.sprite("equip_magnet", 180 + mw / 2, 160, ax=0)
    s.sprite("magnet_effect1", ex + ew, ey + eh / 2, ax=0)
    for i, name in enumerate(("coin_1", "coin_2", "coin_3", "coin_4")):
        s.sprite(name, 420 + i * 60, 160)
    for i, name in enumerate(("magnet", "gun", "shield")):
        s.sprite(name, 720 + i * 90, H / 2, ay=0)
    s.sprite("shrimp_fx1", 700, 200)
    s.sprite("blowfish_fx2", 820, 200)
    s.sprite("deepfish1", 880, 480, sx=1.2)
    s.sprite("firstgift2", W / 2, H / 2 + 40, opacity=0.0)
    s.sprite("end_line1", 980, 0, ax=0, ay=0)


SCENES = {
    "run_items": run_items,
    "run": run_scene,
    "title": title_scene,
    "stage_select": stage_select,
    "item_shop": shops,
    "coin_shop": coin_shop,
    "result": result,
    "ink_pause": ink_and_pause,
}


def main(argv):
    sizes_md, asset_dir, out_dir = argv[1], argv[2], argv[3]
    sizes = {}
    with open(sizes_md, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^\| image/([A-Za-z0-9_]+)\.png \| (\d+) \| (\d+) \|", line)
            if m:
                sizes[m.group(1)] = (int(m.group(2)), int(m.group(3)))
    os.makedirs(out_dir, exist_ok=True)
    for name, build in SCENES.items():
        s = Screen(sizes, asset_dir)
        build(s)
        with open(os.path.join(out_dir, f"preview_{name}.svg"), "w", encoding="utf-8") as f:
            f.write(s.svg())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
