"""The README's commands work as written: it names the binaries where the build
puts them, it holds the very test command .ci/run runs, and its program
command lines, run in order from a scratch top folder holding what the demo
leaves there, all succeed and write what the README says they write. The
demo script itself runs first, as the demo target runs it. docs/report.md's
sample of the bundled campaign is what its command gives.

usage: readme_commands.py SOURCE_DIR BUILD_DIR QUORVEX QUORVEX_REPORT
"""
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


def command_lines(readme):
    """The lines of the README's indented code blocks."""
    lines, previous_blank = [], True
    in_block = False
    for line in open(readme, encoding="utf-8").read().splitlines():
        if line.startswith("    ") and (previous_blank or in_block):
            in_block = True
            lines.append(line[4:])
        elif line.strip():
            in_block = False
        previous_blank = not line.strip()
    return lines


def main():
    source, build, quorvex, report = sys.argv[1:5]
    readme = os.path.join(source, "README.md")
    text = open(readme, encoding="utf-8").read()
    lines = command_lines(readme)

    # Where the binaries land, as the README says, from a build folder named build.
    for binary in (quorvex, report):
        shown = "build/" + os.path.relpath(binary, build)
        check(f"`{shown}`" in text, f"README.md does not name the binary as `{shown}`")

    # The test command is the one CI runs.
    ci = open(os.path.join(source, ".ci", "run"), encoding="utf-8").read().splitlines()
    marker = [i for i, line in enumerate(ci) if "test command of the README" in line]
    check(len(marker) == 1, ".ci/run: no step named as the README's test command")
    if marker:
        command = ci[marker[0] + 1].strip()
        check(command in lines, f"README.md does not show .ci/run's test command: {command}")

    programs = [line for line in lines if re.match(r"(build/quorvex |build/quorvex-report |\w+=\S+ |tar )", line)]
    check(len(programs) >= 4, f"README.md shows only {len(programs)} program command lines")

    with tempfile.TemporaryDirectory() as top:
        os.makedirs(os.path.join(top, "build"))
        os.symlink(quorvex, os.path.join(top, "build", "quorvex"))
        os.symlink(report, os.path.join(top, "build", "quorvex-report"))
        os.symlink(os.path.join(source, "tests"), os.path.join(top, "tests"))
        campaign = os.path.join(top, "build", "campaign")
        shutil.copytree(os.path.join(source, "examples", "campaign"), campaign)

        demo = subprocess.run(["sh", os.path.join(source, "examples", "demo.sh"), quorvex, campaign, report,
                               os.path.join(top, "build", "sample-report")], capture_output=True, text=True)
        check(demo.returncode == 0 and demo.stderr == "", f"demo.sh exits {demo.returncode}: {demo.stderr}")
        summary = os.path.join(top, "build", "sample-report", "summary.csv")
        if os.path.exists(summary):
            check(open(summary, encoding="utf-8").read() in demo.stdout, "demo.sh does not print the summary")
            check("\ncampaign,11,8,4,4,2,1,0,0,0,3601.665172,1.665172,8,0,0,\n" in demo.stdout,
                  f"demo.sh prints another summary: {demo.stdout[-400:]}")
        else:
            failures.append("demo.sh wrote no summary.csv")

        # One shell, so that the README's variables carry from line to line.
        script = "set -e\n" + "\n".join(programs) + "\n"
        run = subprocess.run(["sh", "-c", script], cwd=top, capture_output=True, text=True)
        check(run.returncode == 0, f"the README's commands exit {run.returncode}:\n{script}{run.stderr}")
        check("cannot read" not in run.stderr, f"the README's commands: {run.stderr}")
        written = re.findall(r"`(build/[\w./-]+\.(?:csv|html))`", text)
        written += [os.path.join(folder, "index.html")
                    for folder in re.findall(r"-o (build/[\w-]+)", "\n".join(programs))]
        check(len(written) >= 4, f"README.md names only {written} as written")
        for path in written:
            check(os.path.exists(os.path.join(top, path)), f"README.md says {path} is written; it is not")

    check_report_sample(source, report)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def check_report_sample(source, report):
    """docs/report.md's sample of the bundled campaign: its command, run as
    written from the top folder, gives every line it shows of each file."""
    doc = os.path.join(source, "docs", "report.md")
    # The block after a paragraph naming one of its files shows that file.
    shown, current, collecting, command = {}, None, False, None
    for line in open(doc, encoding="utf-8").read().splitlines():
        mentioned = re.findall(r"`build/sample-report/(\w+\.csv)`", line)
        if mentioned:
            current, collecting = mentioned[-1], False
        elif line.startswith("    quorvex-report -o build/sample-report "):
            command = line[4:]
        elif line.startswith("    ") and current:
            shown.setdefault(current, []).append(line[4:])
            collecting = True
        elif line.strip() and collecting:
            current, collecting = None, False
    check(command is not None and set(shown) == {"summary.csv", "runs.csv"},
          f"docs/report.md: no sample command, or it shows {sorted(shown)}")
    if command is None:
        return
    with tempfile.TemporaryDirectory() as top:
        os.symlink(os.path.join(source, "examples"), os.path.join(top, "examples"))
        run = subprocess.run([report] + command.split()[1:], cwd=top, capture_output=True, text=True)
        check(run.returncode == 0, f"docs/report.md: {command} exits {run.returncode}: {run.stderr}")
        for file, lines in shown.items():
            path = os.path.join(top, "build", "sample-report", file)
            real = open(path, encoding="utf-8").read().splitlines() if os.path.exists(path) else []
            for line in lines:
                check(line in real, f"docs/report.md: {file} shows a line the sample does not give: {line!r}")


if __name__ == "__main__":
    sys.exit(main())
