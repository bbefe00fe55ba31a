#!/usr/bin/env python3
"""Synthesises the game's sound clips with sox into Sounds/*.wav of the runtime tree.

All clips are 44.1 kHz mono 16-bit WAV (small, and loaded by SDL_mixer without a decoder), peak
normalised below full scale so nothing clips. The reel loops are built so their end joins their start
sample-exactly: every tone in them completes whole periods in the loop, and the clicks are one click
shape (filtered before it is repeated, with its ringing inside its own frame) repeated a whole number of
times. sox runs with -R so its noise, and with it every file, is the same on every build.

Usage: make_sounds.py --out ASSET_DIR [--list]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

RATE = 44100
LOOP_SAMPLES = RATE  # one second

CLIPS = ["buttonSound", "stopSound", "winSound", "adjustSound", "creditSound",
         "reelSound_0", "reelSound_1", "reelSound_2"]


def sox(*args):
    subprocess.run(["sox", "-R", "-V1"] + [str(a) for a in args], check=True)


def fmt(path):
    return ["-r", RATE, "-c", 1, "-b", 16, path]


class Builder:
    def __init__(self, tmp):
        self.tmp = tmp
        self.n = 0

    def temp(self):
        self.n += 1
        return os.path.join(self.tmp, "part%03d.wav" % self.n)

    def synth(self, length, *rest):
        out = self.temp()
        sox("-r", RATE, "-c", 1, "-n", *fmt(out), "synth", length, *rest)  # the rate of -n, or sox resamples
        return out

    def effect(self, src, *effects):
        out = self.temp()
        sox(src, *fmt(out), *effects)
        return out

    def mix(self, parts):
        out = self.temp()
        if len(parts) == 1:
            shutil.copyfile(parts[0], out)
        else:
            sox("-m", *sum((["-v", round(1.0 / len(parts), 4), p] for p in parts), []), *fmt(out))
        return out

    def finish(self, src, dst, peak_db=-3.0, *effects):
        sox(src, *fmt(dst + ".part.wav"), *effects, "gain", "-n", peak_db)
        os.replace(dst + ".part.wav", dst)


def button(b, dst):
    # A short bright click: two partials an octave apart, decaying in 70 ms.
    s = b.synth(0.07, "sine", 1480, "sine", "mix", 2960)
    b.finish(b.effect(s, "fade", "l", 0.001, 0.07, 0.066), dst, -6.0)


def credit(b, dst):
    # The counter's coin tick, played every 0.1 s: high, short, soft.
    s = b.synth(0.06, "sine", 2637, "sine", "mix", 3951)
    b.finish(b.effect(s, "fade", "l", 0.0005, 0.06, 0.058), dst, -8.0)


def stop(b, dst):
    # A reel landing: a falling low thump with a dull knock on top.
    thump = b.effect(b.synth(0.22, "sine", "150:55"), "fade", "l", 0.002, 0.22, 0.2)
    knock = b.effect(b.synth(0.05, "brownnoise"), "lowpass", 1400, "fade", "l", 0, 0.05, 0.048, "pad", 0, 0.17)
    b.finish(b.mix([thump, knock]), dst, -3.0)


def adjust(b, dst):
    # The nudge: a quick ratcheting rise, as long as the reel's 0.3 s move.
    s = b.synth(0.28, "square", "260:620")
    b.finish(b.effect(s, "lowpass", 1800, "tremolo", 28, 85, "fade", "q", 0.01, 0.28, 0.09), dst, -9.0)


def win(b, dst):
    # A rising major arpeggio of plucked notes ending on a held octave with a bell on top.
    notes = [(523.25, 0.00), (659.26, 0.08), (783.99, 0.16), (1046.50, 0.24), (1318.51, 0.32)]
    parts = []
    for freq, start in notes:
        tone = b.synth(0.7, "pluck", freq, "sine", "mix", freq * 2)
        parts.append(b.effect(tone, "fade", "l", 0.002, 0.7, 0.6, "pad", start))
    bell = b.synth(0.6, "sine", 2093, "sine", "mix", 3136)
    parts.append(b.effect(bell, "fade", "l", 0.002, 0.6, 0.58, "pad", 0.32))
    b.finish(b.mix(parts), dst, -3.0, "reverb", 20, 50, 40, "trim", 0, 1.1, "fade", "t", 0, 1.1, 0.15)


def reel_loop(b, dst, clicks_per_loop, hum, click_lowpass, accent):
    period = LOOP_SAMPLES // clicks_per_loop
    assert period * clicks_per_loop == LOOP_SAMPLES and all(LOOP_SAMPLES * f % RATE == 0 for f in hum)
    # One click frame: a filtered burst whose ringing dies out well inside the frame.
    burst = b.synth("%ds" % 260, "whitenoise")
    click = b.effect(burst, "lowpass", click_lowpass, "highpass", 300, "fade", "l", 0, "260s", "250s",
                     "pad", 0, "%ds" % (period - 260), "trim", 0, "%ds" % period)
    soft = b.effect(click, "vol", accent)
    pair = b.temp()
    sox(click, soft, *fmt(pair))
    pairs = b.effect(pair, "repeat", clicks_per_loop // 2 - 1, "trim", 0, "%ds" % LOOP_SAMPLES)
    # The hum: whole periods only, so it starts and ends at phase zero.
    tones = []
    for i, f in enumerate(hum):
        tones.append(b.effect(b.synth("%ds" % LOOP_SAMPLES, "sine", f), "vol", 0.35 / (i + 1)))
    b.finish(b.mix([pairs] + tones), dst, -4.0, "trim", 0, "%ds" % LOOP_SAMPLES)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", help="the runtime tree to write into")
    parser.add_argument("--list", action="store_true", help="print the outputs, one per line, and stop")
    parser.add_argument("--inputs", action="store_true", help="print the system files read, and stop")
    args = parser.parse_args()
    if args.inputs:
        print("\n".join([]))
        return 0
    if args.list:
        print("\n".join("Sounds/%s.wav" % c for c in CLIPS))
        return 0
    if not args.out:
        parser.error("--out is required")
    if shutil.which("sox") is None:
        print("make_sounds: sox not found (install tools/debian-packages.txt)", file=sys.stderr)
        return 1
    sounds = os.path.join(args.out, "Sounds")
    os.makedirs(sounds, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="quintaro-sox-")
    try:
        b = Builder(tmp)
        path = lambda name: os.path.join(sounds, name + ".wav")  # noqa: E731
        button(b, path("buttonSound"))
        credit(b, path("creditSound"))
        stop(b, path("stopSound"))
        adjust(b, path("adjustSound"))
        win(b, path("winSound"))
        reel_loop(b, path("reelSound_0"), 20, [60, 120], 2400, 0.55)
        reel_loop(b, path("reelSound_1"), 18, [50, 150], 1800, 0.7)
        reel_loop(b, path("reelSound_2"), 14, [75, 225], 3200, 0.45)
    finally:
        shutil.rmtree(tmp)
    return 0


if __name__ == "__main__":
    sys.exit(main())
