#!/usr/bin/env python3
"""The checks .ci/play makes of a played game, held against made-up logs and
screens: a silent level (its frames counted as heard, its mix all zeros)
fails, and a load showing another level's picture, or none, is named.

Usage: play_checks.py   (exit 0 when every case holds)"""
import importlib.machinery
import importlib.util
import os
import sys

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
loader = importlib.machinery.SourceFileLoader("play", os.path.join(root, ".ci", "play"))
spec = importlib.util.spec_from_loader("play", loader)
play = importlib.util.module_from_spec(spec)
loader.exec_module(play)

failures = []


def expect(what, got, wanted):
    if got != wanted:
        failures.append(f"{what}: got {got!r}, wanted {wanted!r}")


def mix_log(lines):
    return "".join(f"mix {level} frames 100 heard {h} peak {p}\n" for level, h, p in lines)


everyone = [(level, 40, 900) for level in ["hub"] + play.LEVELS]
expect("every level heard", play.mix_faults(mix_log(everyone)), [])
for name, heard, peak, fault in [
    ("frames heard over a mix of zeros", 100, 0, "the lake level mixed only zeros (heard 100, peak 0)"),
    ("a peak without a frame heard", 0, 7, "the lake level mixed only zeros (heard 0, peak 7)"),
    ("one frame with one sample of one", 1, 1, None),
]:
    log = [(level, heard, peak) if level == "lake" else (level, h, p) for level, h, p in everyone]
    expect(name, play.mix_faults(mix_log(log)), [fault] if fault else [])
# A level played twice (the hub, once between levels) sums its lines.
expect("a silent line beside a heard one", play.mix_faults(mix_log(everyone + [("hub", 0, 0)])), [])
expect("a level without its line",
       play.mix_faults(mix_log([e for e in everyone if e[0] != "forest"])), ["the forest level logged no mix"])

# The screens stand for their own mark counts here.
play.pictures.place_marks = lambda screen: screen
expect("each load its own picture", play.loading_places_faults([("load1.tga", 1), ("load7.tga", 7)]), [])
for marks, shown in [(3, "the orchard level's"), (0, "no level's (0 marks)"), (8, "no level's (8 marks)")]:
    expect(f"the meadow's load with {marks} marks", play.loading_places_faults([("load2.tga", marks)]),
           [f"load2.tga, the meadow level's load, shows {shown} loading picture"])

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
