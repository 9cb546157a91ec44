#!/usr/bin/env python3
"""Generates examples/guitar.wav: about ten seconds of dry, guitar-like playing, mono, 48 kHz,
24-bit PCM, peak at -6 dBFS. Strummed chords (down and up strokes, each string a few
milliseconds after the last) and a run of single notes, made by plucked-string synthesis.

The output is deterministic: a fixed seed, and nothing but Python's own arithmetic.

Each string is an extended Karplus-Strong loop (Jaffe and Smith):
  excitation  e[n]: one period of white noise through a one-pole low-pass (pluck hardness),
              the pick-position comb e[n] - e[n - round(beta L)], its mean removed, times the
              velocity
  loop        y[n] = e[n] + rho * A(z) H(z) y[n - L]
              H(z) = (1 - S) + S z^-1, S = 0.35         loss filter, delay S at low frequencies
              A(z) = (a + z^-1) / (1 + a z^-1)          tuning all-pass, a = (1 - d) / (1 + d)
              L + S + d = fs / f0, with d in [0.1, 1.1)
              rho = 10^(-3 / (T60 f0)): the loop gain that decays the fundamental by 60 dB in
              T60 seconds; a damped (muted) string switches to a T60 of 0.12 s
  pickup      out[n] = y[n] - 0.6 y[n - round(0.22 L)]
The strings are summed, passed through a 20 Hz first-order high-pass and scaled to the peak.

Usage: gen_example.py [OUT]   (default: examples/guitar.wav in the repository)
"""

import math
import os
import random
import struct
import sys
import wave

SAMPLE_RATE = 48000
DURATION = 10.0
PEAK_DBFS = -6.0
SEED = 20240611

# Chord shapes in standard tuning, low string first, as MIDI note numbers.
CHORDS = {
    "E": [40, 47, 52, 56, 59, 64],
    "A": [45, 52, 57, 61, 64],
    "D": [50, 57, 62, 66],
    "G": [43, 47, 50, 55, 59, 67],
    "C": [48, 52, 55, 60, 64],
    "Em": [40, 47, 52, 55, 59, 64],
}

BEAT = 60.0 / 100.0  # seconds per beat at 100 beats per minute
LOSS_S = 0.35  # the loss filter's weight of the previous sample


def midi_to_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


class Note:
    def __init__(self, note, start, stop, velocity, pick):
        self.freq = midi_to_hz(note)
        self.start = start  # seconds
        self.stop = stop  # seconds: the string is damped from here on
        self.velocity = velocity  # 0 to 1
        self.pick = pick  # pick position as a fraction of the string length


def strum(rng, chord, start, stop, velocity, up=False, strings=None):
    """The notes of one stroke across a chord shape; an up stroke runs high string first."""
    notes = CHORDS[chord]
    if strings is not None:
        notes = notes[-strings:]
    if up:
        notes = list(reversed(notes))
    events = []
    t = start
    for k, note in enumerate(notes):
        v = velocity * (1.0 - 0.04 * k) * rng.uniform(0.9, 1.0)
        events.append(Note(note, t, stop, v, rng.uniform(0.1, 0.2)))
        t += rng.uniform(0.007, 0.016)
    return events


def score(rng):
    """The playing: chords with down and up strokes, a run of single notes, a final ringing chord."""
    events = []
    b = BEAT
    bar = [("E", 0.0), ("A", 2.0), ("D", 4.0)]
    for chord, beat in bar:
        t = beat * b
        events += strum(rng, chord, t, t + 1.5 * b, 0.95)
        events += strum(rng, chord, t + 1.5 * b, t + 2.0 * b, 0.55, up=True, strings=4)
    # Single notes, eighths, each damped when the next one starts (with a short overlap).
    run = [52, 55, 57, 59, 62, 64, 62, 59]
    t0 = 6.0 * b
    for k, note in enumerate(run):
        start = t0 + k * 0.5 * b + rng.uniform(-0.004, 0.004)
        stop = t0 + (k + 1) * 0.5 * b + 0.03
        events.append(Note(note, start, stop, rng.uniform(0.75, 0.9), rng.uniform(0.12, 0.18)))
    t = 10.0 * b
    events += strum(rng, "G", t, t + 1.5 * b, 0.95)
    events += strum(rng, "G", t + 1.5 * b, t + 2.0 * b, 0.55, up=True, strings=4)
    t = 12.0 * b
    events += strum(rng, "C", t, t + 1.5 * b, 0.9)
    events += strum(rng, "C", t + 1.5 * b, t + 2.0 * b, 0.5, up=True, strings=4)
    t = 14.0 * b
    events += strum(rng, "Em", t, DURATION - 0.3, 1.0)
    return events


def render_note(rng, note, out):
    """Adds one plucked string into out (a list of floats at SAMPLE_RATE)."""
    fs = SAMPLE_RATE
    period = fs / note.freq
    length = int(math.floor(period - LOSS_S - 0.1))
    d = period - LOSS_S - length
    a = (1.0 - d) / (1.0 + d)

    t60 = 7.0 * (82.41 / note.freq) ** 0.5
    rho_ring = 10.0 ** (-3.0 / (t60 * note.freq))
    rho_damped = 10.0 ** (-3.0 / (0.12 * note.freq))

    # Excitation: one period of noise, low-passed (softer plucks darker), pick-position comb.
    hardness = 0.35 + 0.5 * (1.0 - note.velocity)
    noise = [rng.uniform(-1.0, 1.0) for _ in range(length)]
    lp = []
    state = 0.0
    for x in noise:
        state = (1.0 - hardness) * x + hardness * state
        lp.append(state)
    m = max(1, int(round(note.pick * length)))
    exc = [lp[n] - (lp[n - m] if n >= m else 0.0) for n in range(length)]
    mean = sum(exc) / length
    exc = [(x - mean) * note.velocity for x in exc]

    pickup = max(1, int(round(0.22 * length)))
    buf = [0.0] * length
    idx = 0
    prev = 0.0  # loss filter's previous input
    ap_x1 = 0.0  # all-pass previous input and output
    ap_y1 = 0.0

    first = int(round(note.start * fs))
    damp_at = int(round(note.stop * fs))
    last = min(len(out), damp_at + int(0.5 * fs))
    rho = rho_ring
    for n in range(first, last):
        k = n - first
        if n == damp_at:
            rho = rho_damped
        delayed = buf[idx]
        h = (1.0 - LOSS_S) * delayed + LOSS_S * prev
        prev = delayed
        ap = a * h + ap_x1 - a * ap_y1
        ap_x1 = h
        ap_y1 = ap
        y = rho * ap + (exc[k] if k < length else 0.0)
        buf[idx] = y
        idx += 1
        if idx == length:
            idx = 0
        out[n] += y - 0.6 * buf[idx - 1 - pickup]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(os.path.dirname(here), "examples", "guitar.wav")
    path = sys.argv[1] if len(sys.argv) > 1 else default
    rng = random.Random(SEED)
    total = int(DURATION * SAMPLE_RATE)
    mix = [0.0] * total
    for note in score(rng):
        render_note(rng, note, mix)

    # 20 Hz first-order high-pass: y[n] = g (y[n-1] + x[n] - x[n-1]), g = 1 / (1 + 2 pi fc / fs).
    g = 1.0 / (1.0 + 2.0 * math.pi * 20.0 / SAMPLE_RATE)
    x1 = 0.0
    y1 = 0.0
    for n in range(total):
        x = mix[n]
        y1 = g * (y1 + x - x1)
        x1 = x
        mix[n] = y1

    peak = max(abs(x) for x in mix)
    scale = 10.0 ** (PEAK_DBFS / 20.0) / peak
    full = 8388607
    frames = bytearray()
    for x in mix:
        frames += struct.pack("<i", int(round(x * scale * full)))[:3]
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(3)
        w.setframerate(SAMPLE_RATE)
        w.writeframes(bytes(frames))
    print(f"{path}: {total} frames, peak {PEAK_DBFS} dBFS")


if __name__ == "__main__":
    main()
