# Loading quorvex's tables into pandas: one function per table option.
# Every cell is read as text first, so that a benchmark named "NA", "null" or
# "nan" stays a name while an empty cell is still missing (NaN), then the
# number columns are converted (text that is no number becomes NaN too).
import csv

import pandas as pd


def _read(path, numbers, names=None, totals_line=False):
    table = pd.read_csv(
        path,
        header=0,  # the first line is the header; names, when given, replace it
        names=names,
        dtype=str,
        keep_default_na=False,  # "NA", "null", "nan", "None" are names, not missing values
        na_values=[""],  # only an empty cell is missing
        skipfooter=1 if totals_line else 0,  # the totals line is no row
        engine="python",  # skipfooter needs the python parser
    )
    for column in numbers:
        table[column] = pd.to_numeric(table[column], errors="coerce")
    return table


def totals(path):
    """The last line of an -s or -bmc table, as a list of text cells."""
    with open(path, newline="") as f:
        return list(csv.reader(f))[-1]


def solver_table(path):
    """-s NAME: NAME.csv. Its rows have five cells under a four-name header (the
    fifth, unnamed, is the model check: VERIFIED, NOT VERIFIED or empty), and
    it ends in the line 'Total time:,TIME,SAT:,N,UNSAT:,N'."""
    names = ["CNF", "Simplify time (s)", "Solve time (s)", "Sat.", "Verified"]
    return _read(path, names[1:3], names=names, totals_line=True)


def solver_totals(path):
    """The totals line of NAME.csv: total time, SAT and UNSAT counts."""
    _, time, _, sat, _, unsat = totals(path)
    return {"Total time": float(time), "SAT": int(sat), "UNSAT": int(unsat)}


def stats_table(path):
    """-stats NAME: stats_NAME.csv. Every cell but the solve time is the text
    the log printed after the colon: it may start with a blank or go on with
    a rate, e.g. ' 3106 (98750.52 confl/time_this_thread)'."""
    return _read(path, ["Solve time (s)"])


def bmc_table(path):
    """-bmc NAME: bmc_NAME.csv. It ends in the line 'Total Verify time :,TIME'."""
    numbers = ["Variables", "Clauses", "Simplify time (s)", "Solve time (s)", "BMC time (s)",
               "MDM Calls", "MDs", "MDs Assumed", "Timeout"]
    return _read(path, numbers, totals_line=True)


def bmc_total(path):
    """The total verify time of bmc_NAME.csv."""
    return float(totals(path)[1])


def reductions_table(path):
    """-p NAME: reductions_NAME.csv. Every column but CNF is a number."""
    header = pd.read_csv(path, nrows=0).columns
    return _read(path, header[1:])


def cnf_table(path):
    """-cnf NAME: cnf_NAME.csv, the one column CNF."""
    return _read(path, [])


if __name__ == "__main__":
    # python3 load_tables.py DIRECTORY NAME: every table of one quorvex run.
    import os
    import sys

    directory, name = sys.argv[1], sys.argv[2]
    print(solver_table(os.path.join(directory, name + ".csv")))
    print(solver_totals(os.path.join(directory, name + ".csv")))
    print(stats_table(os.path.join(directory, "stats_" + name + ".csv")))
    print(bmc_table(os.path.join(directory, "bmc_" + name + ".csv")))
    print(bmc_total(os.path.join(directory, "bmc_" + name + ".csv")))
    print(reductions_table(os.path.join(directory, "reductions_" + name + ".csv")))
    print(cnf_table(os.path.join(directory, "cnf_" + name + ".csv")))
