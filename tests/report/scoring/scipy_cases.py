"""The table of paired-test cases the statistics' tests read, with the
p-values SciPy gives: scipy.stats.wilcoxon(x, y) with its defaults and
scipy.stats.binomtest(b, b + c, 0.5) for McNemar's exact test.

usage: scipy_cases.py            print the table
       scipy_cases.py --check F  recompute with the installed SciPy and compare with F
Exit 77 (skipped) without SciPy (Debian: python3-scipy).

Lines: "wilcoxon NAME P" then "x ..." and "y ..." (values by repr, so that
they read back as the same doubles); "mcnemar B C P"; "tied NAME S P" then
"x ..." and "y ...", P being scipy.stats.wilcoxon(d) on the differences x - y
with the ties of resolution S zeroed (at most S apart, or 1 % of the larger,
as src/report/scoring/faster.hpp says). P is "none" where
SciPy gives no value (nan, or the error it raises for all-zero differences).
"""
import math
import random
import sys
import warnings

try:
    import scipy.stats
except ImportError:
    print("SciPy is not installed (Debian: python3-scipy)")
    sys.exit(77)


def par2_like(rng, n, limit, solved_share, scale):
    """PAR-2 scores: a time where solved, else twice the limit."""
    return [round(rng.uniform(0, limit) * scale, 3) if rng.random() < solved_share else 2.0 * limit
            for _ in range(n)]


def wilcoxon_cases():
    rng = random.Random(20240117)
    cases = [
        ("empty", [], []),
        ("one pair", [3.0], [1.5]),
        ("all zero", [1.0, 2.0, 3.0], [1.0, 2.0, 3.0]),
        ("small exact", [1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30],
         [0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.06, 3.14, 1.29]),
        ("exact centre", [1.0, 2.0, 3.0, 4.0], [2.0, 4.0, 6.0, 0.0]),
        ("exact with ties", [1.0, 2.0, 3.0, 4.0, 5.0, 6.0], [0.0, 3.0, 2.0, 5.0, 3.0, 8.0]),
        ("exact with ties low", [2.0, 2.0, 2.0, 2.0, 2.0, 1.0, 9.0], [1.0, 1.0, 1.0, 0.0, 0.0, 2.0, 0.0]),
        ("zeros in a small sample", [1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0], [1.0, 1.0, 3.0, 2.0, 8.0, 1.0, 2.5]),
    ]
    for n in (10, 49, 50, 51, 52):
        x = [round(rng.uniform(0, 10), 3) for _ in range(n)]
        y = [round(v + rng.gauss(0.3, 1.0), 3) for v in x]
        y = [v if v != x[i] else v + 0.5 for i, v in enumerate(y)]
        cases.append((f"no zeros n={n}", x, y))
    x = [round(rng.uniform(0, 10), 3) for _ in range(50)]
    y = [round(v + rng.gauss(0.3, 1.0), 3) for v in x]
    y[7] = x[7]
    cases.append(("one zero n=50", x, y))
    x = [float(rng.randint(0, 5)) for _ in range(40)]
    y = [float(rng.randint(0, 5)) for _ in range(40)]
    cases.append(("ties and zeros n=40", x, y))
    for n, share_x, share_y in ((200, 0.6, 0.5), (1000, 0.7, 0.7), (2500, 0.4, 0.45)):
        x = par2_like(rng, n, 1000.0, share_x, 1.0)
        y = par2_like(rng, n, 1000.0, share_y, 1.0)
        cases.append((f"par2 n={n}", x, y))
    x = par2_like(rng, 3000, 5000.0, 0.5, 1.0)
    y = [v if v == 10000.0 or rng.random() < 0.9 else round(v * 0.5, 3) for v in x]
    cases.append(("mostly zero n=3000", x, y))
    x = [round(rng.uniform(1, 2), 3) for _ in range(400)]
    y = [round(v + 1 + rng.uniform(0, 1), 3) for v in x]
    cases.append(("far apart n=400", x, y))
    return cases


def tied_cases():
    """Times as two timings of one run give them: a few hundredths apart, some far apart."""
    rng = random.Random(20270103)
    cases = []
    for n, resolution in ((12, 0.05), (40, 0.05), (40, 0.0), (60, 0.5), (300, 0.05), (2000, 0.05)):
        x = [round(rng.uniform(0.01, 50), 2) for _ in range(n)]
        y = []
        for v in x:
            roll = rng.random()
            if roll < 0.5:
                y.append(round(v + rng.uniform(-0.06, 0.06), 2))  # within or about the resolution
            elif roll < 0.6:
                y.append(round(v * rng.uniform(0.985, 1.015), 2))  # about 1 %
            elif roll < 0.7:
                y.append(2000.0)  # unsolved: twice a 1000 s limit
            else:
                y.append(round(v * rng.uniform(0.5, 2), 2))
        cases.append((f"tied n={n} S={resolution}", resolution, x, y))
    cases.append(("tied all within", 0.05, [1.0, 2.0, 3.0], [1.02, 1.97, 3.05]))
    cases.append(("tied none within", 0.05, [1.0, 2.0, 3.0, 4.0, 5.0, 6.0], [1.5, 2.7, 3.9, 4.2, 5.3, 7.0]))
    return cases


def zeroed(x, y, resolution):
    return [0.0 if abs(a - b) <= max(resolution, 0.01 * max(a, b)) * (1 + 1e-12) else a - b for a, b in zip(x, y)]


def wilcoxon_d(d):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        try:
            return scipy.stats.wilcoxon(d).pvalue
        except ValueError:
            return None


MCNEMAR = [(0, 0), (0, 1), (1, 0), (3, 3), (2, 5), (5, 2), (0, 10), (7, 8), (10, 40), (100, 130),
           (1000, 1100), (5000, 5400), (0, 200), (12, 0), (3000, 3000)]


def p_text(p):
    return "none" if p is None or math.isnan(p) else repr(float(p))


def wilcoxon_p(x, y):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        try:
            return scipy.stats.wilcoxon(x, y).pvalue
        except ValueError:
            return None


def table():
    lines = []
    for name, x, y in wilcoxon_cases():
        lines.append(f"wilcoxon {name.replace(' ', '_')} {p_text(wilcoxon_p(x, y))}")
        lines.append("x " + " ".join(repr(float(v)) for v in x))
        lines.append("y " + " ".join(repr(float(v)) for v in y))
    for b, c in MCNEMAR:
        p = scipy.stats.binomtest(b, b + c, 0.5).pvalue if b + c > 0 else None
        lines.append(f"mcnemar {b} {c} {p_text(p)}")
    for name, resolution, x, y in tied_cases():
        lines.append(f"tied {name.replace(' ', '_')} {resolution!r} {p_text(wilcoxon_d(zeroed(x, y, resolution)))}")
        lines.append("x " + " ".join(repr(float(v)) for v in x))
        lines.append("y " + " ".join(repr(float(v)) for v in y))
    return "\n".join(lines) + "\n"


def close(a, b):
    if a == "none" or b == "none":
        return a == b
    a, b = float(a), float(b)
    return abs(a - b) <= 1e-9 * abs(b) + 1e-300


def main():
    if len(sys.argv) == 1:
        sys.stdout.write(table())
        return 0
    if len(sys.argv) != 3 or sys.argv[1] != "--check":
        print(__doc__)
        return 2
    with open(sys.argv[2]) as f:
        committed = f.read().splitlines()
    fresh = table().splitlines()
    if len(committed) != len(fresh):
        print(f"{sys.argv[2]}: {len(committed)} lines, SciPy's table {len(fresh)}: regenerate it")
        return 1
    failures = 0
    for old, new in zip(committed, fresh):
        a, b = old.split(" "), new.split(" ")
        same = a[:-1] == b[:-1] and close(a[-1], b[-1]) if a[0] in ("wilcoxon", "mcnemar", "tied") else a == b
        if not same:
            failures += 1
            print(f"committed: {old[:200]}\nSciPy:     {new[:200]}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
