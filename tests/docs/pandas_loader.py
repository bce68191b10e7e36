"""docs/load_tables.py, the loader docs/pandas.md shows, read as it stands and
run on the tables quorvex writes for the sample campaign, plus two logs whose
names pandas would mangle. The loaded frames are checked against the raw text
of the tables and against each other's totals. Exit 77 (skipped) without pandas.

usage: pandas_loader.py SOURCE_DIR QUORVEX
"""
import csv
import importlib
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import traceback

try:
    import pandas  # noqa: F401
except ImportError:
    print("pandas is not installed (Debian: python3-pandas)")
    sys.exit(77)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def raw(path):
    with open(path, newline="") as f:
        return list(csv.reader(f))


def shown_blocks(markdown_path, first_line):
    """The ```python blocks of a markdown file that begin with first_line."""
    text = open(markdown_path, encoding="utf-8").read()
    blocks = re.findall(r"```python\n(.*?)```", text, re.S)
    return [block for block in blocks if block.startswith(first_line)]


def main():
    source, quorvex = sys.argv[1], sys.argv[2]
    loader_path = os.path.join(source, "docs", "load_tables.py")
    loader_text = open(loader_path, encoding="utf-8").read()
    first_line = loader_text.splitlines()[0]

    # The page shows the file exactly, and so does README.md once it holds it.
    shown = shown_blocks(os.path.join(source, "docs", "pandas.md"), first_line)
    check(len(shown) == 1, f"docs/pandas.md shows {len(shown)} copies of docs/load_tables.py, not 1")
    readme = os.path.join(source, "README.md")
    for name, blocks in (("docs/pandas.md", shown), ("README.md", shown_blocks(readme, first_line))):
        for block in blocks:
            check(block == loader_text, f"{name}: the loader it shows differs from docs/load_tables.py")

    try:
        run_loader(source, quorvex, loader_path)
    except Exception:
        failures.append(traceback.format_exc())
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def run_loader(source, quorvex, loader_path):
    sys.path.insert(0, os.path.dirname(loader_path))
    loader = importlib.import_module("load_tables")

    with tempfile.TemporaryDirectory() as work:
        campaign = os.path.join(work, "campaign")
        shutil.copytree(os.path.join(source, "examples", "campaign"), campaign)
        # A benchmark pandas would read as missing, and one whose name quorvex must quote.
        with open(os.path.join(campaign, "result_NA.txt"), "w") as f:
            f.write("s SATISFIABLE\nc Solver time: \x1b[38;5;106m2.5\x1b[0m s\nc Conflicts: 7, 8\n")
        with open(os.path.join(campaign, "result_a,b.txt"), "w") as f:
            f.write("s UNSATISFIABLE\nc CPU time: 0.5\n")
        subprocess.run([quorvex, campaign, "-s", "all", "-stats", "all", "-bmc", "all", "-p", "all",
                        "-cnf", "all"], check=True)
        path = {option: os.path.join(campaign, prefix + "all.csv") for option, prefix in
                (("-s", ""), ("-stats", "stats_"), ("-bmc", "bmc_"), ("-p", "reductions_"), ("-cnf", "cnf_"))}

        # -s: five named columns, the benchmark names as a column, the totals apart.
        lines = raw(path["-s"])
        table = loader.solver_table(path["-s"])
        check(list(table.columns) == ["CNF", "Simplify time (s)", "Solve time (s)", "Sat.", "Verified"],
              f"-s columns {list(table.columns)}")
        check(list(table["CNF"]) == [row[0] for row in lines[1:-1]], f"-s names {list(table['CNF'])}")
        check("NA" in list(table["CNF"]) and "a,b" in list(table["CNF"]), "-s lost the names NA or a,b")
        check(set(table["Sat."]) <= {"S", "U", "I"}, f"-s Sat. holds {set(table['Sat.'])}")
        check(set(table["Verified"]) <= {"", "VERIFIED", "NOT VERIFIED"}, f"-s Verified {set(table['Verified'])}")
        check(str(table["Solve time (s)"].dtype) == "float64", "-s solve times are not numbers")
        row = table.set_index("CNF").loc["krelvo_queens8"]
        check((row["Simplify time (s)"], row["Solve time (s)"], row["Sat."], row["Verified"])
              == (0.004, 0.052, "S", "VERIFIED"), f"-s krelvo_queens8 row {list(row)}")
        totals = loader.solver_totals(path["-s"])
        answered = table[table["Sat."] != "I"]
        check(totals["SAT"] == (table["Sat."] == "S").sum() and totals["UNSAT"] == (table["Sat."] == "U").sum(),
              f"-s totals {totals} against the rows")
        check(math.isclose(totals["Total time"],
                           (answered["Simplify time (s)"] + answered["Solve time (s)"]).sum(), abs_tol=1e-5),
              f"-s total time {totals['Total time']} against the rows")

        # -stats: the header's eight columns; text cells stay text.
        lines = raw(path["-stats"])
        table = loader.stats_table(path["-stats"])
        check(list(table.columns) == lines[0], f"-stats columns {list(table.columns)}")
        check(len(table) == len(lines) - 1, f"-stats has {len(table)} rows, the file {len(lines) - 1}")
        by_name = table.set_index("CNF")
        check(by_name.loc["krelvo_queens8", "Propagations"] == "48210 (9.1 M/s)", "-stats krelvo propagations")
        check(by_name.loc["zendrel_php5", "C2V Ratio"] == " 0.98", "-stats zendrel C2V ratio")
        check(by_name.loc["NA", "Conflicts"] == " 7, 8", f"-stats NA conflicts {by_name.loc['NA', 'Conflicts']!r}")
        check(by_name.loc["NA", "Solve time (s)"] == 2.5, "-stats NA solve time")

        # -bmc: thirteen columns, the totals line apart.
        lines = raw(path["-bmc"])
        table = loader.bmc_table(path["-bmc"])
        check(list(table.columns) == lines[0], f"-bmc columns {list(table.columns)}")
        check(list(table["CNF"]) == [row[0] for row in lines[1:-1]], f"-bmc names {list(table['CNF'])}")
        check(lines[-1][0] == "Total Verify time :", f"-bmc last line {lines[-1]}")
        check(math.isclose(loader.bmc_total(path["-bmc"]), table["BMC time (s)"].sum(), abs_tol=1e-5),
              "-bmc total verify time against the rows")
        row = table.set_index("CNF").loc["bmc_array_k20"]
        check((row["Variables"], row["Clauses"], row["BMC result"], row["MDs"]) == (22011, 97313, "FAILED", 340),
              f"-bmc bmc_array_k20 row {list(row)}")

        # -p: every column but CNF a number.
        lines = raw(path["-p"])
        table = loader.reductions_table(path["-p"])
        check(list(table.columns) == lines[0], f"-p columns {list(table.columns)}")
        check(len(table) == len(lines) - 1, f"-p has {len(table)} rows, the file {len(lines) - 1}")
        check(all(str(table[column].dtype) in ("int64", "float64") for column in table.columns[1:]),
              f"-p dtypes {list(table.dtypes)}")
        row = table.set_index("CNF").loc["reduce_php7"]
        check(list(row) == [56, 204, 9, 38, 17, 18, 64, 21, 9, 33, 15], f"-p reduce_php7 row {list(row)}")

        # -cnf
        table = loader.cnf_table(path["-cnf"])
        check(list(table["CNF"]) == ["php6", "rand100", "rand60"], f"-cnf {list(table['CNF'])}")

        # The loader as a program, as docs/pandas.md runs it.
        run = subprocess.run([sys.executable, loader_path, campaign, "all"], capture_output=True, text=True)
        check(run.returncode == 0 and "krelvo_queens8" in run.stdout,
              f"python3 load_tables.py exits {run.returncode}: {run.stderr}")


if __name__ == "__main__":
    sys.exit(main())
