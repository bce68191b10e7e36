"""docs/load_tables.py, the loader docs/pandas.md shows, read as it stands and
run on the tables quorvex writes for the sample campaign, plus logs whose
names pandas would mangle (NA, null, nan, a comma). The loaded frames are
checked against the raw text of the tables and against each other's totals:
the names stay text, empty cells are missing. The README's read_csv example
and the man page's are run on the same tables and checked alike.
Exit 77 (skipped) without pandas.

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
    import pandas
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


def python_blocks(markdown_path):
    text = open(markdown_path, encoding="utf-8").read()
    return re.findall(r"```python\n(.*?)```", text, re.S)


def man_examples(page):
    """The .EX blocks of a roff page that call read_csv, as Python text."""
    text = open(page, encoding="utf-8").read()
    blocks = re.findall(r"^\.EX\n(.*?)^\.EE$", text, re.S | re.M)
    return [block.replace("\\-", "-").replace("\\(dq", '"') for block in blocks if "read_csv(" in block]


# Logs whose benchmark names pandas reads as missing values unless told not to.
names_pandas_mangles = ["NA", "null", "nan"]


def check_solver_frame(table, lines, where):
    """A loaded -s table against its raw lines: five named columns, the names
    as text, empty cells missing, the totals line left out."""
    check(list(table.columns) == ["CNF", "Simplify time (s)", "Solve time (s)", "Sat.", "Verified"],
          f"{where}: -s columns {list(table.columns)}")
    names = [row[0] for row in lines[1:-1]]
    check(list(table["CNF"]) == names, f"{where}: -s names {list(table['CNF'])}, the file {names}")
    for name in names_pandas_mangles + ["a,b"]:
        check(name in list(table["CNF"]), f"{where}: -s lost the name {name!r}")
    check(not table["CNF"].isna().any(), f"{where}: a name read as missing")
    check(set(table["Sat."]) <= {"S", "U", "I"}, f"{where}: -s Sat. holds {set(table['Sat.'])}")
    empty = [row[4] == "" for row in lines[1:-1]]
    check(any(empty) and list(table["Verified"].isna()) == empty,
          f"{where}: -s empty Verified cells are not exactly the missing ones: {list(table['Verified'])}")
    check(set(table["Verified"].dropna()) <= {"VERIFIED", "NOT VERIFIED"}, f"{where}: -s Verified {set(table['Verified'])}")
    check(str(table["Solve time (s)"].dtype) == "float64", f"{where}: -s solve times are not numbers")
    row = table.set_index("CNF").loc["krelvo_queens8"]
    check((row["Simplify time (s)"], row["Solve time (s)"], row["Sat."], row["Verified"])
          == (0.004, 0.052, "S", "VERIFIED"), f"{where}: -s krelvo_queens8 row {list(row)}")
    check(table.set_index("CNF").loc["nan", "Solve time (s)"] == 1.25, f"{where}: -s nan row")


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

    # The README shows a read_csv call of its own, and so does the man page.
    examples = [("README.md", block) for block in python_blocks(readme)
                if "read_csv(" in block and not block.startswith(first_line)]
    check(len(examples) == 1, f"README.md shows {len(examples)} read_csv examples, not 1")
    pages = man_examples(os.path.join(source, "man", "quorvex.1"))
    check(len(pages) == 1, f"man/quorvex.1 shows {len(pages)} read_csv examples, not 1")
    examples += [("man/quorvex.1", "import pandas\nruns = " + block) for block in pages]
    for where, example in examples:
        check("keep_default_na=False" in example and 'na_values=[""]' in example,
              f"{where}: its read_csv does not keep names as text and empty cells missing")

    try:
        run_loader(source, quorvex, loader_path, examples)
    except Exception:
        failures.append(traceback.format_exc())
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def run_loader(source, quorvex, loader_path, examples):
    sys.path.insert(0, os.path.dirname(loader_path))
    loader = importlib.import_module("load_tables")

    with tempfile.TemporaryDirectory() as work:
        # Where the README's example finds it: the demo's copy under build/.
        campaign = os.path.join(work, "build", "campaign")
        shutil.copytree(os.path.join(source, "examples", "campaign"), campaign)
        # Benchmarks pandas would read as missing, and one whose name quorvex must quote.
        with open(os.path.join(campaign, "result_NA.txt"), "w") as f:
            f.write("s SATISFIABLE\nc Solver time: \x1b[38;5;106m2.5\x1b[0m s\nc Conflicts: 7, 8\n")
        with open(os.path.join(campaign, "result_null.txt"), "w") as f:
            f.write("s SATISFIABLE\nc VERIFIED\nc Conflicts: 9\n")
        with open(os.path.join(campaign, "result_nan.txt"), "w") as f:
            f.write("s UNSATISFIABLE\nc CPU time: 1.25\n")
        with open(os.path.join(campaign, "result_a,b.txt"), "w") as f:
            f.write("s UNSATISFIABLE\nc CPU time: 0.5\n")
        subprocess.run([quorvex, campaign, "-s", "all", "-stats", "all", "-bmc", "all", "-p", "all",
                        "-cnf", "all"], check=True)
        path = {option: os.path.join(campaign, prefix + "all.csv") for option, prefix in
                (("-s", ""), ("-stats", "stats_"), ("-bmc", "bmc_"), ("-p", "reductions_"), ("-cnf", "cnf_"))}

        # -s: five named columns, the benchmark names as a column, the totals apart.
        lines = raw(path["-s"])
        table = loader.solver_table(path["-s"])
        check_solver_frame(table, lines, "docs/load_tables.py")
        # The README's and the man page's read_csv, run as shown: the README's
        # from the top of the tree, the man page's beside "all.csv".
        for where, example in examples:
            namespace = {}
            here = os.getcwd()
            os.chdir(work if where == "README.md" else campaign)
            try:
                exec(compile(example, where, "exec"), namespace)
            finally:
                os.chdir(here)
            check("runs" in namespace, f"{where}: its example names no frame runs")
            if "runs" in namespace:
                check_solver_frame(namespace["runs"], lines, where)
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
        check(by_name.loc["null", "Conflicts"] == " 9", f"-stats null conflicts {by_name.loc['null', 'Conflicts']!r}")
        empty = sum(cell == "" for row in lines[1:] for cell in row)
        check(empty > 0 and int(table.isna().sum().sum()) == empty,
              f"-stats: {int(table.isna().sum().sum())} missing cells, the file has {empty} empty ones")
        check(pandas.isna(by_name.loc["minisat_php6", "C2V Ratio"]), "-stats an empty cell is not missing")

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
