#!/usr/bin/env python3
"""Writes engine/ClipTables.cpp: the ten waveshaper tables (eight distinct curves).

Usage: python3 tools/gen_clip_tables.py [output path]   (default: engine/ClipTables.cpp)

Each table holds 200 single-precision entries; entry i is the shaper's output for a filter-output
magnitude of i / 142.14300537109375. Everything below works on the slope of entry i, the slope of
the lookup's linear segment from entry i to entry i + 1 in output per unit of magnitude:

    m(i) = (entry[i+1] - entry[i]) * 142.14300537109375,   i = 0 .. 198.

A curve is given by

  * its fixed entries: decimal values; each is stored as the float nearest to the decimal;
  * its slope knots (i, slope, kind): STATED, a slope the curve has at entry i; SHAPE, a value
    chosen to give the curve its form (how quickly it rises, where a knee or a decay ends, the
    zero crossing of the slope half-way between the entries either side of a peak or a dip); or
    SOLVED, with one solved knot per stretch between neighbouring fixed entries;
  * its plateau, if any: the entry from which every entry is exactly the plateau value.

Between knots the slope is interpolated. A run of neighbouring knots of one sign, none zero, is
joined by a shape-preserving (Fritsch-Carlson) cubic in log |m|: the slope changes monotonically
between two knots and has its extremes at knots, and two knots alone give a constant ratio from
entry to entry, as in a saturating decay. Where a knot is zero or the sign changes, the slope runs
linearly. The solved knots (each of the sign of its stretch's rise) are found by Newton's method
so that the slopes of every stretch add up to its rise, times 142.14300537109375; a last factor per
stretch, within 1e-12 of 1, makes the exact running sums land on the fixed entries. The entries
between fixed entries are those running sums rounded to float. A plateau curve has slope zero from
its plateau entry on; the entries before the plateau stay below it (one that would round up to the
plateau value takes the float just beneath it).

Plain Python 3 standard library; the output depends only on the data below, so running the script
twice writes the same file.
"""

import math
import os
import struct
import sys
from fractions import Fraction

INV_STEP = 142.14300537109375  # 142.143f
COUNT = 200
LAST = COUNT - 1

STATED = "stated"
SHAPE = "shape"
SOLVED = "solved"

# The entries every twentieth and the last; shared by all curves below.
GRID = (20, 40, 60, 80, 100, 120, 140, 160, 180, 199)


def grid(*values):
    assert len(values) == len(GRID)
    return dict(zip(GRID, values))


# ---------------------------------------------------------------------------------------------
# The eight distinct curves. "fixed": entry -> decimal value. "knots": (i, slope, kind); for
# SOLVED knots the slope is None. "plateau": (entry, decimal value) or None.
# ---------------------------------------------------------------------------------------------

MODEL3_POSITIVE = {
    # Flat start (entry 1), steepening to 4.28 near entry 30, a first peak at 34, a dip at 39,
    # the maximum at 89, then an almost straight fall of about -0.017 to entry 199.
    "fixed": {
        1: "0.0020053312",
        34: "0.7486323",
        39: "0.7263772",
        89: "0.8448719",
        **grid("0.36722368", "0.7271844", "0.81602204", "0.84405977", "0.8443512", "0.8424129",
               "0.8401829", "0.83788055", "0.83555347", "0.8333333"),
    },
    "plateau": None,
    "knots": [
        (0, None, SOLVED),  # entry 1
        (2, 1.1, SHAPE),
        (5, 2.0, SHAPE),
        (10, None, SOLVED),  # entries 1..20
        (20, 3.9, SHAPE),
        (25, None, SOLVED),  # entries 20..34
        (30, 4.28, STATED),
        (32, 3.8, SHAPE),
        (33.5, 0.0, SHAPE),  # first peak at entry 34
        (36.3, None, SOLVED),  # entries 34..39
        (38.5, 0.0, SHAPE),  # dip at entry 39
        (39, None, SOLVED),  # entry 40
        (46, None, SOLVED),  # entries 40..60
        (60, 0.6, SHAPE),
        (70, None, SOLVED),  # entries 60..80
        (80, 0.026, SHAPE),
        (84, None, SOLVED),  # entries 80..89
        (88.5, 0.0, SHAPE),  # maximum at entry 89
        (94, None, SOLVED),  # entries 89..100
        (110, None, SOLVED),  # entries 100..120
        (130, None, SOLVED),  # entries 120..140
        (150, None, SOLVED),  # entries 140..160
        (170, None, SOLVED),  # entries 160..180
        (198, None, SOLVED),  # entries 180..199
    ],
}

MODEL3_NEGATIVE = {
    # Flat start (entry 1), steepest near entry 12 (-2.6), about -1.25 over entries 30 to 36, a
    # knee at 56..60 (-0.99 to -0.30), the largest magnitude at 80, then a nearly straight
    # shrinking of the magnitude (slope about +0.013).
    "fixed": {
        1: "-0.0020033326",
        80: "-0.651986",
        **grid("-0.29766342", "-0.49750677", "-0.6435503", "-0.651986", "-0.6510435",
               "-0.64938635", "-0.6475625", "-0.64568776", "-0.64379543", "-0.6419923"),
    },
    "plateau": None,
    "knots": [
        (0, None, SOLVED),  # entry 1
        (1, -1.0, SHAPE),
        (2, -1.5, SHAPE),
        (5, None, SOLVED),  # entries 1..20
        (12, -2.6, STATED),
        (20, -2.0, SHAPE),
        (25, None, SOLVED),  # entries 20..40
        (30, -1.25, STATED),
        (36, -1.25, STATED),
        (45, None, SOLVED),  # entries 40..60
        (56, -0.99, STATED),
        (60, -0.30, STATED),
        (66, None, SOLVED),  # entries 60..80
        (74, -0.006, SHAPE),
        (79.5, 0.0, SHAPE),  # largest magnitude at entry 80
        (90, None, SOLVED),  # entries 80..100
        (110, None, SOLVED),  # entries 100..120
        (130, None, SOLVED),  # entries 120..140
        (150, None, SOLVED),  # entries 140..160
        (170, None, SOLVED),  # entries 160..180
        (198, None, SOLVED),  # entries 180..199
    ],
}

MODEL1_POSITIVE = {
    # Initial slope 1.50 easing to 0.87 at entry 11, back to 0.94 over entries 23 to 30, then
    # saturating (0.36 at entry 55, 0.16 at 62); exactly 0.35440952 from entry 133 on.
    "fixed": grid("0.13954912", "0.2683169", "0.3435216", "0.35404295", "0.3544012",
                  "0.35440934", "0.35440952", "0.35440952", "0.35440952", "0.35440952"),
    "plateau": (133, "0.35440952"),
    "knots": [
        (0, 1.50, STATED),
        (2, 1.2, SHAPE),
        (5, None, SOLVED),  # entries 0..20
        (11, 0.87, STATED),
        (23, 0.94, STATED),
        (30, 0.94, STATED),
        (36, None, SOLVED),  # entries 20..40
        (46, None, SOLVED),  # entries 40..60
        (55, 0.36, STATED),
        (62, 0.16, STATED),
        (70, None, SOLVED),  # entries 60..80
        (88, None, SOLVED),  # entries 80..100
        (108, None, SOLVED),  # entries 100..120
        (124, None, SOLVED),  # entries 120..133
        (133, 0.0, SHAPE),
    ],
}

MODEL1_NEGATIVE = {
    # Initial slope -1.51 easing to -0.96 at entry 10, steepening to -1.14 at 22, a sharp knee at
    # entries 23 and 24 (-0.87, -0.64), then easing steadily to about -0.04; still falling at 199.
    "fixed": grid("-0.15132982", "-0.23389295", "-0.28518945", "-0.3286876", "-0.36462578",
                  "-0.3921423", "-0.41104954", "-0.42315522", "-0.4309328", "-0.4359269"),
    "plateau": None,
    "knots": [
        (0, -1.51, STATED),
        (2, -1.21, SHAPE),
        (5, None, SOLVED),  # entries 0..20
        (10, -0.96, STATED),
        (22, -1.14, STATED),
        (23, -0.87, STATED),
        (24, -0.64, STATED),
        (27, -0.50, SHAPE),
        (33, None, SOLVED),  # entries 20..40
        (50, None, SOLVED),  # entries 40..60
        (70, None, SOLVED),  # entries 60..80
        (90, None, SOLVED),  # entries 80..100
        (110, None, SOLVED),  # entries 100..120
        (130, None, SOLVED),  # entries 120..140
        (150, None, SOLVED),  # entries 140..160
        (170, None, SOLVED),  # entries 160..180
        (198, None, SOLVED),  # entries 180..199
    ],
}

MODEL0A_POSITIVE = {
    # The steepest start, 4.51, easing smoothly (2.07 at entry 11, 0.16 at 20); exactly
    # 0.33212543 from entry 55 on.
    "fixed": grid("0.32909292", "0.33212492", "0.33212543", "0.33212543", "0.33212543",
                  "0.33212543", "0.33212543", "0.33212543", "0.33212543", "0.33212543"),
    "plateau": (55, "0.33212543"),
    "knots": [
        (0, 4.51, STATED),
        (5, None, SOLVED),  # entries 0..20
        (11, 2.07, STATED),
        (20, 0.16, STATED),
        (26, None, SOLVED),  # entries 20..40
        (40, None, SOLVED),  # entries 40..55
        (55, 0.0, SHAPE),
    ],
}

MODEL0A_NEGATIVE = {
    # Initial slope -4.58 easing to -4.13 at entry 4, a knee over entries 5 to 11 (-3.64 at 5,
    # -1.18 at 11), then a slowly flattening fall (about -0.016 at the end).
    "fixed": grid("-0.3010629", "-0.35727167", "-0.3957123", "-0.41901422", "-0.43245345",
                  "-0.44070813", "-0.44621348", "-0.45013815", "-0.4530779", "-0.4552599"),
    "plateau": None,
    "knots": [
        (0, -4.58, STATED),
        (4, -4.13, STATED),
        (5, -3.64, STATED),
        (11, -1.18, STATED),
        (15, None, SOLVED),  # entries 0..20
        (30, None, SOLVED),  # entries 20..40
        (50, None, SOLVED),  # entries 40..60
        (70, None, SOLVED),  # entries 60..80
        (90, None, SOLVED),  # entries 80..100
        (110, None, SOLVED),  # entries 100..120
        (130, None, SOLVED),  # entries 120..140
        (150, None, SOLVED),  # entries 140..160
        (170, None, SOLVED),  # entries 160..180
        (198, None, SOLVED),  # entries 180..199
    ],
}

MODEL0B_POSITIVE = {
    # Initial slope 2.43 easing smoothly (2.03 at entry 11, 1.26 at 20, 0.09 at 30); exactly
    # 0.33212543 from entry 67 on.
    "fixed": grid("0.28603384", "0.3320872", "0.3321254", "0.33212543", "0.33212543",
                  "0.33212543", "0.33212543", "0.33212543", "0.33212543", "0.33212543"),
    "plateau": (67, "0.33212543"),
    "knots": [
        (0, 2.43, STATED),
        (5, None, SOLVED),  # entries 0..20
        (11, 2.03, STATED),
        (20, 1.26, STATED),
        (25, None, SOLVED),  # entries 20..40
        (30, 0.09, STATED),
        (42, None, SOLVED),  # entries 40..60
        (60, None, SOLVED),  # entries 60..67
        (67, 0.0, SHAPE),
    ],
}

MODEL0B_NEGATIVE = {
    # Nearly straight, steepening from -2.45 to -2.53 up to entry 8, a sharp knee at entries 9
    # and 10 (-1.55, -1.10), then a slowly flattening fall (about -0.02 at the end).
    "fixed": grid("-0.22550514", "-0.2999719", "-0.35511208", "-0.39417002", "-0.41810185",
                  "-0.43194798", "-0.44042656", "-0.44605693", "-0.45005563", "-0.45291057"),
    "plateau": None,
    "knots": [
        (0, -2.45, STATED),
        (8, -2.53, STATED),
        (9, -1.55, STATED),
        (10, -1.10, STATED),
        (14, None, SOLVED),  # entries 0..20
        (30, None, SOLVED),  # entries 20..40
        (50, None, SOLVED),  # entries 40..60
        (70, None, SOLVED),  # entries 60..80
        (90, None, SOLVED),  # entries 80..100
        (110, None, SOLVED),  # entries 100..120
        (130, None, SOLVED),  # entries 120..140
        (150, None, SOLVED),  # entries 140..160
        (170, None, SOLVED),  # entries 160..180
        (198, None, SOLVED),  # entries 180..199
    ],
}

# The ten tables: name, curve, mEndValue (the last entry to six significant digits).
TABLES = [
    ("kModel3PositiveTable", MODEL3_POSITIVE, "0.833333"),
    ("kModel3NegativeTable", MODEL3_NEGATIVE, "-0.641992"),
    ("kModel1PositiveTable", MODEL1_POSITIVE, "0.35441"),
    ("kModel1NegativeTable", MODEL1_NEGATIVE, "-0.435927"),
    ("kModel2PositiveTable", MODEL1_POSITIVE, "0.35441"),
    ("kModel2NegativeTable", MODEL1_NEGATIVE, "-0.435927"),
    ("kModel0APositiveTable", MODEL0A_POSITIVE, "0.332125"),
    ("kModel0ANegativeTable", MODEL0A_NEGATIVE, "-0.45526"),
    ("kModel0BPositiveTable", MODEL0B_POSITIVE, "0.332125"),
    ("kModel0BNegativeTable", MODEL0B_NEGATIVE, "-0.452911"),
]


# ---------------------------------------------------------------------------------------------
# Single precision
# ---------------------------------------------------------------------------------------------


def f32_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def f32_from_bits(b):
    return struct.unpack("<f", struct.pack("<I", b))[0]


def f32(x):
    """The float nearest to the double x (ties to even)."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def f32_below(x):
    """The largest float below the positive or negative float x."""
    b = f32_bits(x)
    return f32_from_bits(b - 1 if x > 0 else b + 1)


def f32_from_decimal(text):
    """The float nearest to the decimal text, rounded once (as a C++ compiler reads 'textf')."""
    q = Fraction(text)
    if q == 0:
        return 0.0
    b = f32_bits(f32(float(q)))
    best = None
    for c in (b - 1, b, b + 1):
        v = f32_from_bits(c)
        key = (abs(Fraction(v) - q), c & 1)
        if best is None or key < best[0]:
            best = (key, v)
    return best[1]


def literal(v):
    """The shortest decimal that reads back as the float v, with an f suffix."""
    if v == 0.0:
        return "0.0f"
    for digits in range(1, 10):
        text = "%.*g" % (digits, v)
        if f32_from_decimal(text) == v:
            break
    if "." not in text and "e" not in text:
        text += ".0"
    return text + "f"


# ---------------------------------------------------------------------------------------------
# Curve construction
# ---------------------------------------------------------------------------------------------


def pchip_tangents(xs, ys):
    """Shape-preserving (Fritsch-Carlson) tangents of the points (xs, ys): zero at a local
    extremum, the weighted harmonic mean of the neighbouring secants elsewhere, the secant of the
    end interval at either end."""
    n = len(xs)
    h = [xs[k + 1] - xs[k] for k in range(n - 1)]
    d = [(ys[k + 1] - ys[k]) / h[k] for k in range(n - 1)]
    t = [0.0] * n
    t[0], t[-1] = d[0], d[-1]
    for k in range(1, n - 1):
        if d[k - 1] * d[k] > 0:
            w1, w2 = 2 * h[k] + h[k - 1], h[k] + 2 * h[k - 1]
            t[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k])
    return t


def hermite(x0, x1, y0, y1, t0, t1, x):
    h = x1 - x0
    s = (x - x0) / h
    return ((2 * s**3 - 3 * s**2 + 1) * y0 + (s**3 - 2 * s**2 + s) * h * t0 +
            (-2 * s**3 + 3 * s**2) * y1 + (s**3 - s**2) * h * t1)


def slope_profile(knots, values, count):
    """The slopes of entries 0 .. count-1, interpolated between the knots.

    A run of neighbouring knots with slopes of one sign, none zero, is joined by a
    shape-preserving cubic in the logarithm of the slope's magnitude: between two knots the
    magnitude changes monotonically, it has its extremes at the knots, and two knots alone give a
    constant ratio from entry to entry (a geometric decay or growth). Between knots of which one
    is zero, or of opposite signs, the slope runs linearly. Before the first knot and after the
    last it is held.
    """
    xs = [float(k[0]) for k in knots]
    n = len(knots)
    linear_after = [not values[k] * values[k + 1] > 0 for k in range(n - 1)]
    # Runs of knots joined by log-cubic segments, with their tangents.
    tangent = [0.0] * n
    k = 0
    while k < n - 1:
        if linear_after[k]:
            k += 1
            continue
        j = k
        while j < n - 1 and not linear_after[j]:
            j += 1
        run = range(k, j + 1)
        ts = pchip_tangents([xs[r] for r in run], [math.log(abs(values[r])) for r in run])
        for r, tr in zip(run, ts):
            tangent[r] = tr
        k = j
    out = []
    seg = 0
    for i in range(count):
        if i <= xs[0]:
            out.append(values[0])
            continue
        if i >= xs[-1]:
            out.append(values[-1])
            continue
        while xs[seg + 1] <= i:
            seg += 1
        m0, m1 = values[seg], values[seg + 1]
        if linear_after[seg]:
            out.append(m0 + (m1 - m0) * (i - xs[seg]) / (xs[seg + 1] - xs[seg]))
        else:
            y = hermite(xs[seg], xs[seg + 1], math.log(abs(m0)), math.log(abs(m1)),
                        tangent[seg], tangent[seg + 1], i)
            out.append(math.copysign(math.exp(y), m0))
    return out


def solve(matrix, rhs):
    """Gaussian elimination in exact rational arithmetic on the given (float) coefficients."""
    n = len(rhs)
    a = [[Fraction(x) for x in row] + [Fraction(r)] for row, r in zip(matrix, rhs)]
    for col in range(n):
        pivot = next((r for r in range(col, n) if a[r][col] != 0), None)
        if pivot is None:
            raise ValueError("the solved knots do not determine the fixed entries")
        a[col], a[pivot] = a[pivot], a[col]
        for r in range(n):
            if r != col and a[r][col] != 0:
                f = a[r][col] / a[col][col]
                a[r] = [x - f * y for x, y in zip(a[r], a[col])]
    return [float(a[r][n] / a[r][r]) for r in range(n)]


def solve_knots(knots, stretches, rises, count):
    """The knot values, with the SOLVED ones set so each stretch's slopes add up to its rise.

    The solved knot of a stretch has the sign of the stretch's rise; the unknowns are the
    logarithms of the magnitudes, found by damped Newton steps (Jacobian by differences) from the
    stretches' mean slopes.
    """
    unknown = [k for k, knot in enumerate(knots) if knot[2] == SOLVED]
    assert len(unknown) == len(stretches), "need one solved knot per stretch between fixed entries"
    signs = [1.0 if r > 0 else -1.0 for r in rises]

    def knot_values(logs):
        values = [0.0 if knot[2] == SOLVED else float(knot[1]) for knot in knots]
        for k, sign, u in zip(unknown, signs, logs):
            values[k] = sign * math.exp(u)
        return values

    def residuals(logs):
        slopes = slope_profile(knots, knot_values(logs), count)
        return [sum(slopes[a:b]) - r for (a, b), r in zip(stretches, rises)]

    logs = [math.log(abs(r) / (b - a)) for (a, b), r in zip(stretches, rises)]
    res = residuals(logs)
    delta = 1e-7
    for _ in range(200):
        norm = max(abs(x) for x in res)
        if norm < 1e-12:
            return knot_values(logs)
        columns = []
        for c in range(len(logs)):
            shifted = logs[:]
            shifted[c] += delta
            columns.append([(x - y) / delta for x, y in zip(residuals(shifted), res)])
        jac = [[columns[c][r] for c in range(len(logs))] for r in range(len(res))]
        step = solve(jac, [-x for x in res])
        scale = 1.0
        while True:
            trial = [u + scale * d for u, d in zip(logs, step)]
            trial_res = residuals(trial)
            if max(abs(x) for x in trial_res) < norm or scale < 1e-9:
                break
            scale /= 2
        logs, res = trial, trial_res
    raise ValueError("the solved knots did not converge")


def build_curve(curve):
    """The 200 float entries of one curve."""
    knots = curve["knots"]
    xs = [k[0] for k in knots]
    assert xs == sorted(xs) and len(set(xs)) == len(xs), "knots out of order"
    fixed = {0: "0"}
    fixed.update(curve["fixed"])
    end = LAST
    if curve["plateau"] is not None:
        end, plateau_text = curve["plateau"]
        for e, text in fixed.items():
            if e >= end:
                assert Fraction(text) == Fraction(plateau_text), "fixed entry off the plateau"
        fixed = {e: t for e, t in fixed.items() if e < end}
        fixed[end] = plateau_text
    stops = sorted(fixed)
    stretches = list(zip(stops, stops[1:]))
    rises = [float((Fraction(fixed[b]) - Fraction(fixed[a])) * Fraction(INV_STEP))
             for a, b in stretches]
    # Slopes of entries 0 .. end-1; from the plateau entry on the slope is zero.
    values = solve_knots(knots, stretches, rises, end)
    slopes = [Fraction(m) for m in slope_profile(knots, values, end)]

    exact = [None] * COUNT
    for a, b in stretches:
        # The solve leaves a residual of the order of 1e-12; one factor per stretch, that close to
        # 1, makes the running sum land on the fixed entry exactly.
        rise = (Fraction(fixed[b]) - Fraction(fixed[a])) * Fraction(INV_STEP)
        total = sum(slopes[a:b])
        factor = rise / total if total != 0 else Fraction(1)
        level = Fraction(fixed[a])
        for i in range(a, b):
            exact[i] = level
            level += slopes[i] * factor / Fraction(INV_STEP)
        assert level == Fraction(fixed[b])
    for i in range(end, COUNT):
        exact[i] = Fraction(fixed[end])

    entries = [f32(float(x)) for x in exact]
    for e, text in fixed.items():
        entries[e] = f32_from_decimal(text)
    if curve["plateau"] is not None:
        top = entries[end]
        for i in range(end):
            if abs(entries[i]) >= abs(top):
                entries[i] = f32_below(top)
    entries[0] = 0.0
    return entries


# ---------------------------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------------------------

HEADER = """\
// Generated by tools/gen_clip_tables.py; do not edit by hand. Change the curve data in the
// script and run it again: python3 tools/gen_clip_tables.py
//
// The ten waveshaper tables, a positive and a negative side per stage type. Entry i is the
// shaper's output for a filter-output magnitude of i / 142.143f; the model-1 and model-2 tables
// hold the same curves. The tables are constant expressions, so that their entry counts are
// checked at compile time and their widened pairs are built at compile time too.

#include "ClipTable.h"

namespace korvo::engine {

// clang-format off
"""

FOOTER = "// clang-format on\n"


def format_footer():
    lines = [
        "// Every table holds ClipTable::kEntries entries on the same grid, as the lookups assume.",
        "constexpr bool OnTheGrid(const ClipTable& table) {",
        "  return table.mCount == ClipTable::kEntries && table.mInvStep == 142.143f;",
        "}",
    ]
    for name, _, _ in TABLES:
        lines.append("static_assert(OnTheGrid(%s));" % name)
    lines.append("")
    for k in range(0, len(TABLES), 2):
        positive, negative = TABLES[k][0], TABLES[k + 1][0]
        prefix = positive[: -len("PositiveTable")]
        assert negative == prefix + "NegativeTable"
        lines.append("constexpr WideClipTable %sWideTable =" % prefix)
        lines.append("    WidenClipTables(%s, %s);" % (positive, negative))
    return "\n".join(lines) + "\n"


WIDTH = 100


def format_table(name, entries, end_value):
    lines = ["constexpr ClipTable %s = {" % name]
    lines.append("    0.0f, %s, 142.143f, %d," % (literal(f32_from_decimal(end_value)), COUNT))
    lines.append("    {")
    line = ""
    for v in entries:
        item = literal(v) + ","
        if line and len(line) + 1 + len(item) > WIDTH:
            lines.append(line)
            line = ""
        line = (line + " " + item) if line else "        " + item
    lines.append(line)
    lines.append("    }};")
    return "\n".join(lines) + "\n"


def generate():
    built = {}
    parts = [HEADER]
    for name, curve, end_value in TABLES:
        key = id(curve)
        if key not in built:
            built[key] = build_curve(curve)
        parts.append("\n" + format_table(name, built[key], end_value))
    parts.append("\n" + FOOTER)
    parts.append("\n" + format_footer())
    parts.append("\n}  // namespace korvo::engine\n")
    return "".join(parts)


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = argv[1] if len(argv) > 1 else os.path.join(root, "engine", "ClipTables.cpp")
    text = generate()
    with open(path, "w", newline="\n") as out:
        out.write(text)


if __name__ == "__main__":
    main(sys.argv)
