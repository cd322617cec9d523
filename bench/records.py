"""The answers that bench/run and bench/parts give studrec, and the store.dat
each must give back, worked out here apart from the program's own code.

Three kinds of input, each a count and that many records:
- "plain": names of up to 25 characters, the sex, a weight with two
  decimals and a two-digit age, as bench/run has always typed them;
- "third-decimal": the same records with every weight typed with a third
  decimal, a 0 ("61.250");
- "varied": answers that vary the way typed ones do: integer weights, one
  to three decimals, a leading blank, tab or sign, exponent forms ("6.15e1",
  "5.5E1", "7.25e+1", "612.5e-1"), names of many lengths, some longer than
  the 25-column field, ages of one to three digits, leading zeros ("007",
  "0021"), a leading blank or "+" on an age.

The weight of a varied record is stored as the float nearest to the typed
decimal, worked out exactly with fractions, never through a Python float,
whose own rounding would come first.
"""

import os
import random
from fractions import Fraction

KINDS = ("plain", "third-decimal", "varied")

FIRST = ["Ann", "Bob", "Carla", "Dmitri", "Eve", "Francesca", "Gus", "Hana"]
LAST = ["Lee", "Stone", "Okafor", "Ivanova", "Smith", "Montgomery", "Day"]

# What one record prints: "\nEnter name ", "sex ", "enter weight ",
# "enter age ", with the line feed as CR LF. No kind has a sex answer that
# is asked again.
PROMPTS_PER_RECORD = 13 + 4 + 13 + 10
FIRST_PROMPT = len("No of records to create: ")


def make(kind, count, directory):
    """Writes `count` records of `kind` to a file in `directory`; returns
    (its path, the bytes store.dat must then hold)."""
    answers, lines = [b"%d\n" % count], [b"%d\r\n" % count]
    if kind == "varied":
        rng = random.Random(31)
        made = (varied_record(rng) for _ in range(count))
    else:
        tail = "0" if kind == "third-decimal" else ""
        made = (plain_record(i, tail) for i in range(count))
    for a, line in made:
        answers.append(a)
        lines.append(line)
    path = os.path.join(directory, "records-%s-%d.txt" % (kind, count))
    with open(path, "wb") as f:
        f.write(b"".join(answers))
    return path, b"".join(lines)


def store_line(name, sex, weight, age):
    """The line of store.dat for the record's bytes `name`, its sex letter,
    its weight text and its age."""
    upper = bytes(c - 32 if 0x61 <= c <= 0x7A else c for c in name)
    return b"%-25s%c%-5s%-2d\r\n" % (upper, ord(sex.upper()), weight, age)


def plain_record(i, weight_tail):
    """Record i's answers and line; `weight_tail` is typed after the
    weight's two decimals."""
    name = ("%s %s %d" % (FIRST[i % len(FIRST)], LAST[i % len(LAST)], i))
    name = name[:25].encode()
    sex = "fmFM"[i % 4]
    weight = b"%d.%02d" % (40 + i % 60, i % 100)
    age = 18 + i % 70
    answers = b"%s\n%s\n%s%s\n%d\n" % (name, sex.encode(), weight,
                                       weight_tail.encode(), age)
    line = store_line(name, sex, weight, age)
    # The length of the lines that the floor program writes.
    assert len(line) == 35
    return answers, line


# Name parts as people type them: capitals or not, apostrophes, hyphens,
# letters outside a to z (in UTF-8, kept as they are).
GIVEN = ["ann", "Bob", "carla", "DMITRI", "Eve", "Francesca", "gus", "Hana",
         "Zoë", "José", "li", "Mary-Jane", "Ngozi", "Oluwaseun", "Yu"]
FAMILY = ["lee", "Stone", "O'Brien", "Ivanova", "smith", "Montgomery-Clarke",
          "Day", "Müller", "van der Berg", "McDonald", "Nakamura", "Ng",
          "Papadopoulos", "Wolfeschlegelsteinhausen"]


def varied_record(rng):
    """A record typed as a person might: (its answers, its line)."""
    parts = [rng.choice(GIVEN)]
    # Middle names, more now and then, for names past the field.
    while rng.random() < 0.3:
        parts.append(rng.choice(GIVEN))
    parts.append(rng.choice(FAMILY))
    name = " ".join(parts).encode()
    sex = rng.choice("fmFM")
    weight_answer, weight_text = varied_weight(rng)
    age_answer, age = varied_age(rng)
    answers = b"%s\n%s\n%s\n%s\n" % (name, sex.encode(), weight_answer,
                                     age_answer)
    return answers, store_line(name, sex, weight_text, age)


def varied_weight(rng):
    """A weight answer and the weight text that store.dat gets for it."""
    decimals = rng.choice([0, 1, 1, 2, 2, 3])
    # Mostly adults' weights; now and then one of three digits.
    scale = 10 ** decimals
    digits = rng.randrange(30 * scale, 130 * scale)
    if rng.random() < 0.05:
        digits += 100 * scale
    # The typed decimal is digits / 10^decimals; an exponent form moves the
    # point and makes it up.
    form = rng.random()
    if form < 0.15:
        mantissa = point_text(digits, decimals + 1)
        exponent = rng.choice(["e1", "E1", "e+1", "e01"])
    elif form < 0.2 and decimals > 0:
        mantissa = point_text(digits, decimals - 1)
        exponent = rng.choice(["e-1", "E-1"])
    else:
        mantissa = point_text(digits, decimals)
        exponent = ""
    sign = rng.choice([""] * 16 + ["+", "+", "-"])
    lead = rng.choice([""] * 8 + [" ", "  ", "\t"])
    answer = "%s%s%s%s" % (lead, sign, mantissa, exponent)
    value = Fraction(digits, scale)
    return answer.encode(), weight_text(sign == "-", value)


def point_text(digits, decimals):
    """The number digits / 10^decimals typed with that many decimals and a
    digit always before the point: "61.5", "6.15", "0.5"."""
    text = "%0*d" % (decimals + 1, digits)
    if decimals == 0:
        return text
    return text[:-decimals] + "." + text[-decimals:]


def varied_age(rng):
    """An age answer and the age it gives."""
    kind = rng.random()
    if kind < 0.1:
        age = rng.randrange(1, 10)
    elif kind < 0.2:
        age = rng.randrange(31, 100)
    elif kind < 0.25:
        age = rng.randrange(100, 125)
    else:
        age = rng.randrange(17, 31)
    form = rng.random()
    if form < 0.08:
        # Leading zeros: "007", "0021".
        text = "%0*d" % (len(str(age)) + rng.choice([1, 2]), age)
    elif form < 0.14:
        text = " %d" % age
    elif form < 0.2:
        text = "+%d" % age
    else:
        text = "%d" % age
    return text.encode(), age


def rounded(value):
    """The integer nearest to the Fraction `value`, halves to even."""
    whole = value.numerator // value.denominator
    rest = value - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return whole


def nearest_float32(value):
    """The float with a 24-bit significand nearest to the positive Fraction
    `value`, halves to even, as a Fraction; for normal magnitudes only."""
    assert value > 0
    # value = m * 2^e with m in [2^23, 2^24); the bit lengths give e to
    # within one.
    e = value.numerator.bit_length() - value.denominator.bit_length() - 23
    if value < Fraction(2) ** (e + 23):
        e -= 1
    assert Fraction(2) ** (e + 23) <= value < Fraction(2) ** (e + 24)
    assert -149 <= e <= 104
    return rounded(value / Fraction(2) ** e) * Fraction(2) ** e


def weight_text(negative, value):
    """The weight text of the float nearest to the typed decimal `value`
    (above zero) with the sign typed: its exact value to two decimals,
    halves to even, with "-" before it when the sign is set."""
    # From 10^19 on the text keeps only 20 significant digits.
    assert value < 10 ** 19
    hundredths = rounded(nearest_float32(value) * 100)
    return b"%s%d.%02d" % (b"-" if negative else b"", hundredths // 100,
                           hundredths % 100)


def clear_store(directory):
    """Removes store.dat from `directory`, so that the next run's check sees
    only what that run wrote."""
    path = os.path.join(directory, "store.dat")
    if os.path.exists(path):
        os.remove(path)


def check_store(directory, expected):
    """Stops the benchmark unless store.dat in `directory` holds `expected`."""
    try:
        with open(os.path.join(directory, "store.dat"), "rb") as f:
            got = f.read()
    except FileNotFoundError:
        raise SystemExit("bench: no store.dat was written") from None
    if got != expected:
        raise SystemExit("bench: store.dat does not hold the records written"
                         " (%d bytes, %d expected)" % (len(got), len(expected)))
