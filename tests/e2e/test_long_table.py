"""A long table through the real binary on a pipe: 20,000 records typed,
listed by creat and by show, every byte checked against rows rendered here,
score column included, by a formatter of this test's own."""

import random
import struct
import unittest
from decimal import Decimal
from fractions import Fraction

from harness import (FAREWELL, PROMPT, Record, SessionTest, banner,
                     build_date, creat_input, creat_output, gbk, readable,
                     row, run, table)

ROWS = 20_000


def to_float32(text):
    """The float a decimal text reads as: the nearest one, ties to even,
    beyond the largest one infinity. Gives (negative, value), `value` the
    exact Fraction, or None for infinity."""
    exact = Fraction(Decimal(text))
    negative = exact < 0 or text.startswith("-")
    magnitude = abs(exact)
    if magnitude == 0:
        return negative, Fraction(0)
    exponent = magnitude.numerator.bit_length() - \
        magnitude.denominator.bit_length()
    while Fraction(2) ** exponent > magnitude:
        exponent -= 1
    while Fraction(2) ** (exponent + 1) <= magnitude:
        exponent += 1
    # 24 significant bits for a normal value; a fixed step of 2^-149 below.
    step = Fraction(2) ** (max(exponent, -126) - 23)
    scaled = magnitude / step
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    value = whole * step
    if value >= Fraction(2) ** 128:
        return negative, None
    return negative, value


def score_text(text):
    """The score column for a score typed as `text`, without its fill: six
    significant digits of the exact binary value rounded half up, trailing
    fraction zeros removed, from 10^-4 up to below 10^6 without an exponent,
    otherwise with one of three digits, "1.#INF" past the largest float and
    "0" for either zero."""
    negative, value = to_float32(text)
    sign = "-" if negative else ""
    if value is None:
        return sign + "1.#INF"
    if value == 0:
        return "0"
    exponent = len(str(value.numerator)) - len(str(value.denominator))
    while Fraction(10) ** exponent > value:
        exponent -= 1
    while Fraction(10) ** (exponent + 1) <= value:
        exponent += 1
    scaled = value / Fraction(10) ** (exponent - 5) + Fraction(1, 2)
    digits = scaled.numerator // scaled.denominator
    if digits == 10 ** 6:
        digits //= 10
        exponent += 1
    if -4 <= exponent < 6:
        decimals = 5 - exponent
        text = str(digits).rjust(decimals + 1, "0")
        whole, fraction = text[:len(text) - decimals], text[len(text) -
                                                             decimals:]
        fraction = fraction.rstrip("0")
        return sign + whole + ("." + fraction if fraction else "")
    mantissa = str(digits)
    fraction = mantissa[1:].rstrip("0")
    return (sign + mantissa[0] + ("." + fraction if fraction else "")
            + "e" + ("-" if exponent < 0 else "+") + "%03d" % abs(exponent))


# Scores at the edges of each rule: ties at the sixth digit (rounded up,
# where printf would round to even), a carry into a new digit, the edges of
# the plain form, values with no short decimal, subnormals, infinity and
# both zeros.
EDGE_SCORES = [
    "0", "-0", "100", "59.5", "0.5", "-3", "75.25", "0.1", "0.2", "0.3",
    "123456.5", "123457.5", "-123456.5", "999999.5", "999999.4", "999999",
    "1e6", "1000000", "1.5e6", "1234567", "16777216", "16777217", "3.4e38",
    "0.0001", "0.00009999999", "0.000099999", "0.00001", "1e-5", "1e-40",
    "1e-45", "1.17549435e-38", "1e39", "-1e39", "2.5", "12.34565",
    "0.125", "1024.0625", "65535.5", "99999.95", "9.999995", "0.00012345675",
]


def random_score(rng):
    kind = rng.randrange(4)
    if kind == 0:  # as a teacher types them
        return "%d.%d" % (rng.randrange(101), rng.randrange(100))
    if kind == 1:  # whole numbers
        return str(rng.randrange(-1000, 100_000))
    if kind == 2:  # any finite float, written out in full
        while True:
            (value,) = struct.unpack(
                "<f", struct.pack("<I", rng.getrandbits(32)))
            if value == value and abs(value) != float("inf"):
                return "%.9g" % value
    return rng.choice(EDGE_SCORES)


TEXTS = ["a", "Li", "Zhang", "abcdefg", "abcdefgh", "abcdefghi", "学生",
         "学生信息", "北京路", "上海市浦东新区", "x" * 11, "y" * 12, "z" * 13]


def random_text(rng, longest):
    if rng.randrange(50) == 0:
        return "m" * longest
    return rng.choice([t for t in TEXTS if len(t.encode("gbk")) <= longest])


def random_record(rng, index):
    number = rng.choice([index + 1, -(index + 1), rng.randrange(1, 2 ** 31),
                         -rng.randrange(1, 2 ** 31)])
    return Record(number, random_text(rng, 51),
                  rng.randrange(-2 ** 31, 2 ** 31), random_text(rng, 9),
                  random_text(rng, 49), random_text(rng, 49),
                  random_text(rng, 49), random_score(rng))


class ScoreTextTest(unittest.TestCase):
    """The formatter here, against texts worked out by hand."""

    def test_hand_worked_cases(self):
        cases = [("100", "100"), ("0.5", "0.5"), ("-0", "0"),
                 ("123456.5", "123457"), ("999999.5", "1e+006"),
                 ("1234567", "1.23457e+006"), ("0.0001", "0.0001"),
                 ("0.00001", "1e-005"), ("0.1", "0.1"), ("1e39", "1.#INF"),
                 ("-1e39", "-1.#INF"), ("1e-45", "1.4013e-045"),
                 ("2.5", "2.5"), ("75.25", "75.25"), ("3.4e38", "3.4e+038")]
        for typed, shown in cases:
            self.assertEqual(score_text(typed), shown, typed)


class LongTableTest(SessionTest):
    def test_twenty_thousand_rows_on_a_pipe(self):
        rng = random.Random(20_000)
        records = [random_record(rng, i) for i in range(ROWS)]
        for i, score in enumerate(EDGE_SCORES):
            records[i * 97] = records[i * 97].but(score=score)
        rows = [row(*r[:7], score_text(r[7])) for r in records]
        result = run(creat_input(records) + "show\nquit\n")
        self.assertEqual(result.status, 0, result.stderr[-2000:])
        date = build_date(result.stdout)
        self.assertIsNotNone(date, result.stdout[:200])
        expected = gbk(banner(date) + creat_output(records, rows) + PROMPT
                       + table(*rows) + PROMPT + FAREWELL)
        if result.stdout != expected:
            # The first line that differs, not four megabytes of output.
            got = result.stdout.split(b"\n")
            want = expected.split(b"\n")
            line = next((i for i, (a, b) in enumerate(zip(got, want))
                         if a != b), min(len(got), len(want)))
            self.fail("line %d of %d (expected %d): %r, expected %r" % (
                line + 1, len(got), len(want),
                readable(got[line]) if line < len(got) else None,
                readable(want[line]) if line < len(want) else None))

if __name__ == "__main__":
    unittest.main()
