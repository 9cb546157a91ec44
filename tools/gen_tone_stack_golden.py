#!/usr/bin/env python3
"""Prints the golden rows of tests/engine/ToneStackTest.cpp: the tone stack's digital coefficients
for a set of control settings, and the outputs and states of a run of samples from rest.

Usage: python3 tools/gen_tone_stack_golden.py

Every value is derived here on its own, step by step in the tone stack's order of operations:
each double-precision operation is carried out exactly on rationals (fractions.Fraction) and
rounded once to the nearest double, ties to even; the rate's square is rounded to single precision
where the filter rounds it; the bass taper's exponential is evaluated to 60 significant digits
(decimal) and rounded to the nearest double, with a check that the 60 digits decide that
rounding. Python's own float operations, which are IEEE double operations, serve as a
cross-check of every rounded step. The printed rows are the bit patterns of the results, ready to
paste into the test. Where the platform's exp is not correctly rounded for an argument used here,
a note goes to standard error: the C++ code, which calls the runtime's exp, may then differ there.

Plain Python 3 standard library; the output depends only on the data below.
"""

import decimal
import math
import struct
import sys
from fractions import Fraction

# The coefficient rows: rate, treble, bass, mid. The first sixteen take eight settings, the bass
# at both ends of its taper among them, at a rate whose square is exact in single precision and
# one whose square is not. The last four make the table catch a change of grouping: each single
# reassociation of a sum in the prototype or the digital coefficients (such as a1 taken as
# m 0.00055 + (l 0.02227 + 0.00207625)) changes a bit of at least one row. The additions of the
# constants 3 and 1 in A1 to A3 show only at low rates, hence 1000 Hz in the last row.
SETTINGS = [
    (0.0, 0.0, 0.0),
    (0.5, 0.0, 0.4),
    (1.0, 0.0, 1.0),
    (0.0, 1.0, 0.0),
    (0.3, 1.0, 0.7),
    (1.0, 1.0, 1.0),
    (0.5, 0.6, 0.4),
    (0.9, 0.3, 0.2),
]
COEFFICIENT_ROWS = [(rate,) + s for rate in (48000.0, 44100.0) for s in SETTINGS] + [
    (48000.0, 0.8, 0.2, 1.0),
    (48000.0, 0.2, 0.6, 0.6),
    (48000.0, 0.0, 0.1, 0.7),
    (1000.0, 0.0, 0.1, 0.8),
]

# The run of samples from rest at 44100 Hz: input, treble, bass, mid of each sample.
RUN_RATE = 44100.0
RUN = [
    (1.0, 0.2, 0.4, 0.65),
    (0.0, 0.2, 0.4, 0.65),
    (0.0, 0.2, 0.4, 0.65),
    (-0.5, 0.2, 0.4, 0.65),
    (0.25, 0.2, 0.4, 0.65),
    (0.75, 0.9, 0.4, 0.65),
    (-1.0, 0.9, 0.1, 0.65),
    (0.125, 0.9, 0.1, 0.3),
    (0.3, 0.0, 1.0, 0.0),
    (-0.3, 1.0, 0.0, 1.0),
    (0.9, 0.5, 0.5, 0.5),
    (-0.9, 0.5, 0.5, 0.5),
    (0.05, 0.5, 0.5, 0.5),
    (0.0, 0.5, 0.5, 0.5),
    (0.0, 0.5, 0.5, 0.5),
    (0.0, 0.5, 0.5, 0.5),
]


def round_binary(q, bits):
    """q (a Fraction) rounded to `bits` significant bits, ties to even; normal range only."""
    if q == 0:
        return Fraction(0)
    sign = -1 if q < 0 else 1
    q = abs(q)
    e = q.numerator.bit_length() - q.denominator.bit_length()
    # Find e with 2^(bits-1) <= q / 2^(e - bits + 1) < 2^bits.
    while q >= Fraction(2) ** (e + 1):
        e += 1
    while q < Fraction(2) ** e:
        e -= 1
    scale = Fraction(2) ** (e - bits + 1)
    scaled = q / scale
    n, r = divmod(scaled.numerator, scaled.denominator)
    twice = 2 * r
    if twice > scaled.denominator or (twice == scaled.denominator and n % 2 == 1):
        n += 1
    return sign * n * scale


def double(q):
    return round_binary(q, 53)


def single(q):
    return round_binary(q, 24)


def as_float(q):
    f = float(q)  # exact: q is a double
    assert Fraction(f) == q
    return f


class D:
    """A double-precision value; every operation rounds its exact result once to double."""

    def __init__(self, q):
        self.q = double(Fraction(q))

    @staticmethod
    def literal(text):
        d = D(Fraction(text))
        assert as_float(d.q) == float(text)
        return d

    def _check(self, result, via_float):
        assert as_float(result.q) == via_float, (float(result.q), via_float)
        return result

    def __add__(self, o):
        return self._check(D(self.q + o.q), as_float(self.q) + as_float(o.q))

    def __sub__(self, o):
        return self._check(D(self.q - o.q), as_float(self.q) - as_float(o.q))

    def __mul__(self, o):
        return self._check(D(self.q * o.q), as_float(self.q) * as_float(o.q))

    def __truediv__(self, o):
        return self._check(D(self.q / o.q), as_float(self.q) / as_float(o.q))

    def bits(self):
        f = as_float(self.q)
        return int.from_bytes(struct.pack("<d", f), "little")


def exp(x):
    """exp of a double, correctly rounded to double."""
    ctx = decimal.Context(prec=60)
    v = ctx.exp(decimal.Decimal(as_float(x.q)))
    exact = Fraction(v)
    f = float(exact)
    # The 60 digits must decide the rounding: the interval they leave lies between the midpoints
    # to the neighbouring doubles.
    err = Fraction(10) ** (v.adjusted() - 59)
    below = (Fraction(f) + Fraction(math.nextafter(f, -math.inf))) / 2
    above = (Fraction(f) + Fraction(math.nextafter(f, math.inf))) / 2
    assert below < exact - err and exact + err < above
    if math.exp(as_float(x.q)) != f:
        print("note: this platform's exp(%r) is not correctly rounded" % as_float(x.q), file=sys.stderr)
    return D(Fraction(f))


def rate_terms(rate):
    """mRate, mRateSq, mRate3 for a rate in 1..192000."""
    n = int(rate)  # truncation toward zero
    c = D(single(Fraction(n)))
    c = D(min(Fraction(192000), max(Fraction(1), c.q)))
    cs = single(c.q)
    c2 = D(single(cs * cs))
    c3 = c * D(3)
    return c, c2, c3


L = D.literal


def coefficients(t, b, m, c, c2, c3):
    t, b, m = D(Fraction(t)), D(Fraction(b)), D(Fraction(m))
    one, zero, three = D(1), D(0), D(3)
    l = exp((b - one) * L("3.4"))
    a1 = (m * L("0.00055") + l * L("0.02227")) + L("0.00207625")
    a2 = (
        ((l * L("1.2248500000000003e-05") - L("5.596250000000005e-08"))
         - m * L("3.0621250000000006e-07")) * m
        + l * L("1.784904e-05")
    ) + L("5.442360000000002e-07")
    a3 = (
        ((l * L("9.245610000000004e-10") - m * L("2.3114025000000008e-11"))
         - L("3.8387250000000005e-12")) * m
        + l * L("1.0781100000000005e-09")
    ) + L("2.695275000000001e-11")
    b1 = ((t * L("6.75e-05") + m * L("0.00055")) + l * L("0.02227")) + L("0.0005567500000000001")
    b2 = (
        ((L("3.433375000000001e-07") - m * L("3.0621250000000006e-07")) * m
         + t * L("9.801000000000002e-08"))
        + (m * L("1.2248500000000003e-05") + L("1.8770400000000002e-06")) * l
    ) + L("4.6926e-08")
    b3 = (
        (L("2.695275000000001e-11") - m * L("2.695275000000001e-11"))
        + l * L("1.0781100000000005e-09")
    ) * t + (
        (l * L("9.245610000000004e-10") - m * L("2.3114025000000008e-11"))
        + L("2.3114025000000008e-11")
    ) * m
    A0 = zero - ((((c * a3) + a2) * c2 + a1 * c) + one)
    return {
        "A1": ((c3 * a3) + a2) * c2 - (a1 * c + three),
        "A2": ((a2 - c3 * a3) * c2 + a1 * c) - three,
        "A3": ((c * a3 - a2) * c2 + a1 * c) - one,
        "B0": (zero - b1) * c - ((c * b3) + b2) * c2,
        "B1": ((c3 * b3) + b2) * c2 + (zero - b1) * c,
        "B2": (b2 - c3 * b3) * c2 + c * b1,
        "B3": ((c * b3) - b2) * c2 + c * b1,
        "g": one / A0,
    }


def hexbits(d):
    return "0x%016X" % d.bits()


def main():
    # The taper's two ends, as the tone stack states them.
    assert as_float(exp((D(0) - D(1)) * L("3.4")).q) == 0.03337326996032608

    print("  // rate, treble, bass, mid: A1, A2, A3, B0, B1, B2, B3, g")
    names = ("A1", "A2", "A3", "B0", "B1", "B2", "B3", "g")
    for rate, t, b, m in COEFFICIENT_ROWS:
        k = coefficients(t, b, m, *rate_terms(rate))
        words = ", ".join(hexbits(k[n]) for n in names)
        print("  {{%r, %r, %r, %r}, {%s}}," % (rate, t, b, m, words))

    print()
    print("  // x, treble, bass, mid: y, w (at %r Hz, from rest)" % RUN_RATE)
    c, c2, c3 = rate_terms(RUN_RATE)
    w1 = w2 = w3 = D(0)
    for x, t, b, m in RUN:
        k = coefficients(t, b, m, c, c2, c3)
        xd = D(Fraction(x))
        w = xd - ((k["A1"] * w1 + k["A2"] * w2) + k["A3"] * w3) * k["g"]
        y = (((k["B0"] * w + k["B1"] * w1) + k["B2"] * w2) + k["B3"] * w3) * k["g"]
        print("  {%r, %r, %r, %r, %s, %s}," % (x, t, b, m, hexbits(y), hexbits(w)))
        w1, w2, w3 = w, w1, w2


if __name__ == "__main__":
    main()
