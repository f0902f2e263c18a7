#!/usr/bin/env python3
"""Encodes a synthesized WAV as Ogg Vorbis: encode_sound.py OGGENC IN.wav OUT.ogg [GAIN].

GAIN (a factor, default 1) scales the samples first. Lossy coding overshoots a sharp peak by up
to half a decibel, so the effects, mastered to peak at -6 dBFS, are given 0.94 (-0.54 dB) to keep
their peaks where the mix expects them. Quality 3; a fixed stream serial keeps the file the same
from build to build (the page's cache is named by its files' hashes).
"""
import array
import os
import subprocess
import sys
import wave


def main(argv):
    if len(argv) not in (4, 5):
        sys.stderr.write(__doc__)
        return 2
    oggenc, source, out = argv[1:4]
    gain = float(argv[4]) if len(argv) == 5 else 1.0
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    scaled = out + ".scaled.wav"
    with wave.open(source, "rb") as w:
        params = w.getparams()
        frames = w.readframes(w.getnframes())
    if params.sampwidth != 2:
        sys.stderr.write(f"encode_sound: {source} is not 16-bit\n")
        return 1
    samples = array.array("h", frames)
    if sys.byteorder != "little":
        samples.byteswap()
    for i, s in enumerate(samples):
        samples[i] = max(-32768, min(32767, round(s * gain)))
    if sys.byteorder != "little":
        samples.byteswap()
    with wave.open(scaled, "wb") as w:
        w.setparams(params)
        w.writeframes(samples.tobytes())
    done = subprocess.run([oggenc, "-Q", "-q", "3", "--serial", "1", "-o", out, scaled], check=False)
    os.remove(scaled)
    return done.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
