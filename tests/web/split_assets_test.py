#!/usr/bin/env python3
"""The page's asset pack holds what the asset pipeline lists as shipped, never a stale file a
reused build folder keeps (WAVs from before the sounds were Vorbis, an image since dropped).

split_assets_test.py [CLASS]: SplitTakesTheListedFiles splits small fixtures; BuiltSiteMatchesItsList
checks a built site's late.data against its asset folder's list (TIDELARK_SITE, TIDELARK_ASSETS).
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SPLIT = os.path.join(SOURCE, "src", "web", "split_assets.py")
FIRST_ASSETS = os.path.join(SOURCE, "src", "web", "first_assets.txt")


def png(width, height, pixels):
    """A PNG's signature and IHDR, which the split keeps of a late image, then stand-in pixels."""
    ihdr = struct.pack(">II5B", width, height, 8, 6, 0, 0, 0)
    chunk = struct.pack(">I", len(ihdr)) + b"IHDR" + ihdr + b"crc!"
    return b"\x89PNG\r\n\x1a\n" + chunk + pixels


def read_late(path):
    """late.data's index as [path, size] pairs, and the bytes of each file it holds."""
    with open(path, "rb") as f:
        data = f.read()
    (length,) = struct.unpack("<I", data[:4])
    index = json.loads(data[4 : 4 + length])
    at, files = 4 + length, {}
    for name, size in index:
        files[name] = data[at : at + size]
        at += size
    return index, files, at == len(data)


def tree(root):
    """Every file below root, relative, with its bytes."""
    out = {}
    for base, _, names in os.walk(root):
        for n in names:
            p = os.path.join(base, n)
            with open(p, "rb") as f:
                out[os.path.relpath(p, root)] = f.read()
    return out


# What the fixture's pipeline made and lists; the title needs logo.png and button_click.ogg.
SHIPPED = {
    "font/face.ttf": b"font bytes",
    "image/logo.png": png(40, 20, b"logo pixels"),
    "image/wave.png": png(64, 8, b"wave pixels"),
    "sound/button_click.ogg": b"OggS click",
    "sound/coin.ogg": b"OggS coin",
    "icon/icon_192.png": png(192, 192, b"icon"),
}
FIRST = ["image/logo.png", "sound/button_click.ogg"]
# What an older build left beside them.
STALE = {
    "sound/coin.wav": b"RIFF old coin",
    "sound/start.wav": b"RIFF old start",
    "image/dropped.png": png(8, 8, b"old"),
    "font/older.ttf": b"old font",
}


class SplitTakesTheListedFiles(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.assets = os.path.join(self.scratch.name, "assets")
        self.first_list = os.path.join(self.scratch.name, "first_assets.txt")
        self.first_dir = os.path.join(self.scratch.name, "first")
        self.late = os.path.join(self.scratch.name, "site", "late.data")
        self.put(SHIPPED)
        with open(os.path.join(self.assets, "manifest.txt"), "w", encoding="utf-8") as f:
            f.write("".join(p + "\n" for p in SHIPPED))
        with open(self.first_list, "w", encoding="utf-8") as f:
            f.write("# the title's\n" + "".join(p + "\n" for p in FIRST))

    def tearDown(self):
        self.scratch.cleanup()

    def put(self, files):
        for p, data in files.items():
            os.makedirs(os.path.dirname(os.path.join(self.assets, p)), exist_ok=True)
            with open(os.path.join(self.assets, p), "wb") as f:
                f.write(data)

    def split(self):
        args = [sys.executable, SPLIT, self.assets, self.first_list, self.first_dir, self.late]
        return subprocess.run(args, capture_output=True, text=True)

    def check_split(self, why):
        run = self.split()
        self.assertEqual(run.returncode, 0, run.stderr)
        index, files, whole = read_late(self.late)
        self.assertEqual(index, [["image/wave.png", len(SHIPPED["image/wave.png"])],
                                 ["sound/coin.ogg", len(SHIPPED["sound/coin.ogg"])]], why)
        self.assertTrue(whole, "late.data holds bytes past its files")
        for p, data in files.items():
            self.assertEqual(data, SHIPPED[p], p)
        self.assertEqual(tree(self.first_dir), {
            "first.txt": "".join(p + "\n" for p in FIRST).encode(),
            "font/face.ttf": SHIPPED["font/face.ttf"],
            "image/logo.png": SHIPPED["image/logo.png"],
            "image/wave.png": SHIPPED["image/wave.png"][:33],
            "sound/button_click.ogg": SHIPPED["sound/button_click.ogg"],
        }, why)

    def test_stale_files_in_a_reused_folder_stay_out_of_both_parts(self):
        self.check_split("a fresh folder")
        self.put(STALE)
        self.check_split("the same folder again, with an older build's files in it")

    def test_a_title_file_in_the_folder_but_not_on_the_list_is_refused(self):
        with open(os.path.join(self.assets, "manifest.txt"), "w", encoding="utf-8") as f:
            f.write("".join(p + "\n" for p in SHIPPED if p != "sound/button_click.ogg"))
        run = self.split()
        self.assertEqual(run.returncode, 1)
        self.assertIn("sound/button_click.ogg", run.stderr)
        self.assertFalse(os.path.exists(self.late))

    def test_a_missing_list_or_listed_file_is_refused_and_the_last_pack_kept(self):
        self.check_split("before the list went wrong")
        with open(self.late, "rb") as f:
            before = f.read()
        cases = [
            ("listed file missing", lambda: os.remove(os.path.join(self.assets, "sound/coin.ogg")),
             "sound/coin.ogg"),
            ("no list", lambda: os.remove(os.path.join(self.assets, "manifest.txt")),
             "manifest.txt"),
        ]
        for name, damage, said in cases:
            damage()
            run = self.split()
            self.assertEqual(run.returncode, 1, name)
            self.assertIn(said, run.stderr, name)
            with open(self.late, "rb") as f:
                self.assertEqual(f.read(), before, name)
            self.assertIn("font/face.ttf", tree(self.first_dir), name)


class BuiltSiteMatchesItsList(unittest.TestCase):
    def test_late_data_holds_exactly_the_listed_files_the_title_does_not_take(self):
        site, assets = os.environ.get("TIDELARK_SITE"), os.environ.get("TIDELARK_ASSETS")
        if not site or not assets:
            self.skipTest("TIDELARK_SITE and TIDELARK_ASSETS name no built site")
        with open(os.path.join(assets, "manifest.txt"), encoding="utf-8") as f:
            shipped = [l.strip() for l in f if l.strip()]
        with open(FIRST_ASSETS, encoding="utf-8") as f:
            first = {l.strip() for l in f if l.strip() and not l.startswith("#")}
        late = sorted(p for p in shipped if p.split("/")[0] in ("image", "sound") and p not in first)
        index, files, whole = read_late(os.path.join(site, "late.data"))
        self.assertEqual(sorted(p for p, _ in index), late)
        self.assertTrue(whole)
        for p, data in files.items():
            with open(os.path.join(assets, p), "rb") as f:
                self.assertEqual(data, f.read(), p)


if __name__ == "__main__":
    unittest.main()
