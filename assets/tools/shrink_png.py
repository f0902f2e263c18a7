#!/usr/bin/env python3
"""Shrinks a rendered PNG for shipping: shrink_png.py PNGQUANT IN.png OUT.png.

Writes the 256-colour indexed copy (pngquant, quality 80 to 100, no dithering noise beyond what
that allows) when it is smaller, else the drawing as rendered. Smooth long gradients are where
indexing fails: pngquant refuses them below the quality floor, or its copy comes out larger, and
those images ship lossless.
"""
import os
import shutil
import subprocess
import sys


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    pngquant, source, out = argv[1:]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    quantized = out + ".indexed"
    if os.path.exists(quantized):
        os.remove(quantized)
    done = subprocess.run(
        [pngquant, "--quality=80-100", "--speed", "1", "--strip", "--force", "--output", quantized,
         "--", source],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    # Exit 99: the image cannot be indexed at the quality floor; 98: not smaller.
    if done.returncode == 0 and os.path.getsize(quantized) < os.path.getsize(source):
        os.replace(quantized, out)
        return 0
    if done.returncode not in (0, 98, 99):
        sys.stderr.write(f"shrink_png: pngquant failed ({done.returncode}) on {source}\n")
        return 1
    if os.path.exists(quantized):
        os.remove(quantized)
    shutil.copyfile(source, out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
