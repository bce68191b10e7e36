"""The man pages and docs/quorvex-tables.md describe the programs as they are: every
option the help text lists and no other, every column the tables really have
and no other, and the version the build carries.

usage: match_programs.py SOURCE_DIR QUORVEX [QUORVEX_REPORT] VERSION
(QUORVEX_REPORT may be an empty argument when it is not built.)
"""
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def unescape(text):
    text = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", text)
    return text.replace("\\-", "-").replace("\\&", "").replace("\\(lq", '"').replace("\\(rq", '"')


def macro_args(rest):
    return [quoted if quoted or bare == "" else bare
            for quoted, bare in re.findall(r'"((?:[^"]|"")*)"|(\S+)', rest)]


def sections(page):
    """{title: [lines]} for every .SH and .SS of a roff page."""
    result, title = {}, ""
    for line in open(page, encoding="utf-8").read().splitlines():
        match = re.match(r"\.S[HS]\s+(.*)", line)
        if match:
            title = unescape(" ".join(macro_args(match.group(1))))
            result[title] = []
        else:
            result.setdefault(title, []).append(line)
    return result


def tags(lines):
    """The bold names of the tag lines (after .TP or .TQ) of a section."""
    names = []
    for previous, line in zip(lines, lines[1:]):
        if previous.strip() not in (".TP", ".TQ"):
            continue
        match = re.match(r"\.(B|BR|BI)\s+(.*)", line)
        if not match:
            continue
        args = macro_args(match.group(2))
        bold = [" ".join(args)] if match.group(1) == "B" else args[0::2]
        names += [unescape(name).strip() for name in bold]
    return names


def section(page_sections, needle, page):
    found = [lines for title, lines in page_sections.items() if needle in title]
    check(len(found) == 1, f"{page}: one section titled with {needle!r}, found {len(found)}")
    return found[0] if found else []


def markdown_columns(path):
    """{heading: [column names]}: the names in backticks in the first cell of
    each table row under each heading of a markdown file."""
    result, heading = {}, ""
    for line in open(path, encoding="utf-8").read().splitlines():
        if line.startswith("#"):
            heading = line.lstrip("#").strip()
            result[heading] = []
        elif line.startswith("|") and not re.match(r"\|[\s:-]*\|", line):
            first = line.split("|")[1]
            result.setdefault(heading, []).extend(re.findall(r"`([^`]+)`", first))
    return result


def same(actual, documented, where):
    missing = [name for name in actual if name not in documented]
    extra = [name for name in documented if name not in actual]
    check(not missing, f"{where}: not described: {missing}")
    check(not extra, f"{where}: described but the program has none: {extra}")


def help_options(text, at_line_start):
    options = set()
    for line in text.splitlines():
        stripped = line.strip()
        if not stripped.startswith("-"):
            continue
        if at_line_start:
            options.add(stripped.split()[0])
        else:
            head = re.split(r"\s{2,}|\t", stripped)[0]
            options.update(re.findall(r"(?<![\w-])(--?[A-Za-z][\w-]*)", head))
    return options


def header(path):
    with open(path, newline="") as f:
        return next(csv.reader(f))


def shown_samples(markdown_path):
    """[(option, file, [lines])]: the indented lines under each line of the
    form `-s all` → `all.csv` of a markdown file."""
    samples, current = [], None
    for line in open(markdown_path, encoding="utf-8").read().splitlines():
        match = re.match(r"^`(-\w+) (\w+)` → `([^`]+)`\s*$", line)
        if match:
            current = (match.group(1), match.group(3), [])
            samples.append(current)
        elif current and line.startswith("    "):
            current[2].append(line[4:])
        elif current and line.strip():
            current = None
    return samples


def main():
    source, quorvex, report, version = sys.argv[1:5]
    man_q = os.path.join(source, "man", "quorvex.1")
    man_r = os.path.join(source, "man", "quorvex-report.1")
    columns_md = os.path.join(source, "docs", "quorvex-tables.md")

    for page in (man_q, man_r):
        title = open(page, encoding="utf-8").readline()
        check(title.startswith(".TH ") and f"quorvex {version}" in title,
              f"{page}: .TH line does not carry the version {version}: {title.strip()}")

    # quorvex: options of the help text against the page's OPTIONS.
    help_text = subprocess.run([quorvex, "-h"], capture_output=True, text=True, check=True).stdout
    q_sections = sections(man_q)
    same(sorted(help_options(help_text, True)), tags(section(q_sections, "OPTIONS", man_q)),
         f"{man_q} OPTIONS against quorvex -h")

    # quorvex: the columns of each table the sample campaign gives.
    doc_columns = markdown_columns(columns_md)
    with tempfile.TemporaryDirectory() as work:
        campaign = os.path.join(work, "campaign")
        shutil.copytree(os.path.join(source, "examples", "campaign"), campaign)
        subprocess.run([quorvex, campaign, "-s", "all", "-stats", "all", "-bmc", "all", "-p", "all",
                        "-cnf", "all"], check=True)
        # Sample lines shown in the README are lines the sample campaign really gives.
        for markdown in (os.path.join(source, "README.md"), columns_md):
            for option, file, lines in shown_samples(markdown):
                written = os.path.join(campaign, file)
                check(os.path.exists(written), f"{markdown}: {option} writes no {file}")
                if os.path.exists(written):
                    real = open(written, encoding="utf-8", newline="").read().splitlines()
                    for line in lines:
                        check(line in real, f"{markdown}: {file} shows a line the sample campaign does not give: "
                              f"{line!r}")
        for option, file in (("-s", "all.csv"), ("-stats", "stats_all.csv"), ("-bmc", "bmc_all.csv"),
                             ("-p", "reductions_all.csv"), ("-cnf", "cnf_all.csv")):
            cells = header(os.path.join(campaign, file))
            same(cells, tags(section(q_sections, f"({option})", man_q)), f"{man_q} table {option}")
            headings = [h for h in doc_columns if f"`{option} NAME`" in h]
            check(len(headings) == 1, f"{columns_md}: one heading with `{option} NAME`, found {len(headings)}")
            if headings:
                same(cells, doc_columns[headings[0]], f"{columns_md} table {option}")

    # quorvex-report, once it is built.
    if report:
        r_sections = sections(man_r)
        run = subprocess.run([report, "--help"], capture_output=True, text=True)
        check(run.returncode == 0, f"quorvex-report --help exits {run.returncode}")
        same(sorted(help_options(run.stdout, False)), tags(section(r_sections, "OPTIONS", man_r)),
             f"{man_r} OPTIONS against quorvex-report --help")
        run = subprocess.run([report, "--version"], capture_output=True, text=True)
        check(version in run.stdout, f"quorvex-report --version prints {run.stdout!r}, not {version}")
        fixtures = os.path.join(source, "tests", "fixtures", "report")
        with tempfile.TemporaryDirectory() as out:
            # With --replicates, so that the columns only it writes are among those compared.
            run = subprocess.run([report, "-q", "--replicates", "-o", out, os.path.join(fixtures, "minisat"),
                                  os.path.join(fixtures, "cadical")], capture_output=True, text=True)
            check(run.returncode in (0, 1), f"quorvex-report on two fixture campaigns exits {run.returncode}: "
                  f"{run.stderr}")
            for file in ("runs.csv", "summary.csv", "ranking.csv", "pairs.csv"):
                path = os.path.join(out, file)
                check(os.path.exists(path), f"quorvex-report wrote no {file}")
                if os.path.exists(path):
                    same(header(path), tags(section(r_sections, file, man_r)), f"{man_r} {file}")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
