#!/usr/bin/env python3
# quorvex-report at the scale of a real study: generates campaigns of solver
# logs made from the real fixture logs (times rewritten, verdicts varied, a few
# disagreements), then times the report against cat of the same logs, and its
# page in headless Chromium: load, rendered, and three interactions.
#
#   report_study.py --report BUILD/quorvex-report --dir BUILD/bench-study
#
# Sizes are CAMPAIGNSxINSTANCES (default 50x1000,50x4000; 50x20000 is a
# million runs, about 7 GB). A study is generated once per size and seed and
# reused while its stamp matches. Its flat form (no family folders) and the one
# folder of all its logs are hard links to the same logs.
import argparse
import hashlib
import inspect
import math
import multiprocessing
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
FIXTURES = os.path.join(SOURCE, 'tests', 'fixtures', 'report')
LIMIT = 300.0

FAMILIES = ['bmc-ibm', 'bmc-intel', 'crypto-md5', 'crypto-sha1', 'pigeonhole', 'planning-blocks',
            'scheduling-jobshop', 'sw-verification', 'hw-equivalence', 'graph-coloring', 'random-3sat',
            'random-5sat', 'factoring', 'sudoku', 'fpga-routing', 'bioinformatics', 'multiplier-miter',
            'termination', 'cellular-automata', 'tiling']

# ---------------------------------------------------------------- templates

# The lines that state a time, per format; the number is group 2, with the
# spaces before it where the column is right-aligned (cadical's). Fields: cpu
# and wall are the run's times (rcpu, rwall runlim's), limit the stated limit.
TIME_LINES = [
    ('cpu', r'^(CPU time +: )(\S+)( s)$', '%.6g'),                                          # minisat
    ('cpu', r'^(c total process time since initialization:)( +\S+)( +seconds)$', '%.2f'),  # cadical
    ('wall', r'^(c total real time since initialization:)( +\S+)( +seconds)$', '%.2f'),
    ('cpu', r'^(c )(\S+)( seconds total run time)$', '%.1f'),                               # picosat
    ('cpu', r'^(c Total time \(this thread\) : )(\S+)( *)$', '%.2f'),                      # cryptominisat
    ('cpu', r'^(c all-threads sum CPU time : )(\S+)( +s)$', '%.2f'),
    ('rcpu', r'^(\[runlim\] time:\t+)(\S+)( seconds)$', '%.2f'),                             # runlim
    ('rwall', r'^(\[runlim\] real:\t+)(\S+)( seconds)$', '%.2f'),
    ('limit', r'^(\[runlim\] time limit:\t+)(\S+)( seconds)$', '%d'),
    ('limit', r'^(c Executed with command line: cryptominisat5 --maxtime )(\S+)( .*)$', '%d'),
]


class Template:
    """A fixture log cut into literal text and fields: rendering is one join."""

    def __init__(self, relative):
        with open(os.path.join(FIXTURES, relative), encoding='utf-8', errors='surrogateescape') as f:
            text = f.read()
        self.name = relative
        stem = os.path.basename(relative)[len('result_'):-len('.txt')]
        found = []  # (start, end, field, format, width of a right-aligned column or 0)
        for field, pattern, fmt in TIME_LINES:
            for m in re.finditer(pattern, text, re.M):
                aligned = m.group(2)[0] == ' '
                found.append((m.start(2), m.end(2), field, fmt, len(m.group(2)) if aligned else 0))
        for m in re.finditer(re.escape('instances/%s.cnf' % stem), text):
            found.append((m.start(), m.end(), 'instance', None, 0))
        found.sort()
        self.parts, self.fields = [], []
        at = 0
        for start, end, field, fmt, width in found:
            self.parts.append(text[at:start])
            self.fields.append((field, fmt, width))
            at = end
        self.parts.append(text[at:])

    def render(self, values):
        out = [self.parts[0]]
        for (field, fmt, width), part in zip(self.fields, self.parts[1:]):
            value = values[field]
            text = value if fmt is None else fmt % value
            if width:
                text = text.rjust(max(width, len(text) + 1))
            out.append(text)
            out.append(part)
        return ''.join(out).encode('utf-8', 'surrogateescape')


# Per solver kind, the fixture logs of each way a run ends. 'timeout' logs
# are runs stopped at the limit; 'unknown' ones end without an answer below it.
KINDS = {
    'minisat': dict(sat=['minisat/result_sat50.txt'], unsat=['minisat/result_unsat60.txt', 'minisat/result_php7.txt'],
                    timeout=['ends/minisat-cpulim/result_php12.txt'], unknown=['ends/minisat-cpulim/result_php12.txt'],
                    memout=['ends/runlim-memout-minisat/result_php12.txt'], error=['minisat/result_bad-header.txt']),
    'minisat-verb': dict(sat=['minisat-verb/result_sat50.txt'],
                         unsat=['minisat-verb/result_unsat60.txt', 'minisat-verb/result_php7.txt'],
                         timeout=['ends/minisat-cpulim/result_php12.txt', 'minisat-verb/result_php12.txt'],
                         unknown=['ends/minisat-cpulim/result_php12.txt'],
                         memout=['ends/runlim-memout-minisat/result_php12.txt'],
                         error=['minisat-verb/result_bad-header.txt']),
    'cadical': dict(sat=['cadical/result_sat50.txt'], unsat=['cadical/result_unsat60.txt', 'cadical/result_php7.txt'],
                    timeout=['cadical/result_php12.txt'], unknown=[],
                    memout=['ends/ulimit-badalloc-cadical/result_php12.txt'], error=['cadical/result_bad-header.txt']),
    'cadical-v': dict(sat=['cadical-v/result_sat50.txt'],
                      unsat=['cadical-v/result_unsat60.txt', 'cadical-v/result_php7.txt'],
                      timeout=['cadical-v/result_php12.txt'], unknown=[],
                      memout=['ends/ulimit-badalloc-cadical/result_php12.txt'],
                      error=['cadical-v/result_bad-header.txt']),
    'picosat': dict(sat=['picosat-v/result_sat50.txt'],
                    unsat=['picosat-v/result_unsat60.txt', 'picosat-v/result_php7.txt'],
                    timeout=['picosat-v/result_php12.txt'], unknown=['picosat-v/result_php12.txt'], memout=[],
                    error=['picosat-v/result_bad-header.txt']),
    'cryptominisat': dict(sat=['cryptominisat/result_sat50.txt'],
                          unsat=['cryptominisat/result_unsat60.txt', 'cryptominisat/result_php7.txt'],
                          timeout=['ends/cryptominisat-maxtime/result_php12.txt'], unknown=[],
                          memout=['ends/runlim-badalloc-cryptominisat/result_php12.txt'],
                          error=['cryptominisat/result_bad-header.txt']),
    'runlim-cadical': dict(sat=['runlim-cadical/result_sat50.txt'],
                           unsat=['runlim-cadical/result_unsat60.txt', 'runlim-cadical/result_php7.txt'],
                           timeout=['runlim-cadical/result_php12.txt'], unknown=[],
                           memout=['ends/runlim-memout-cadical/result_php12.txt'],
                           error=['runlim-cadical/result_bad-header.txt']),
    'runlim-minisat': dict(sat=['runlim-minisat/result_sat50.txt'],
                           unsat=['runlim-minisat/result_unsat60.txt', 'runlim-minisat/result_php7.txt'],
                           timeout=['runlim-minisat/result_php12.txt'],
                           unknown=['ends/runlim-nomem-minisat/result_php12.txt'],
                           memout=['ends/runlim-memout-minisat/result_php12.txt'],
                           error=['runlim-minisat/result_bad-header.txt']),
}
KIND_ORDER = list(KINDS)


def load_templates():
    cache = {}
    kinds = {}
    for kind, ends in KINDS.items():
        for paths in ends.values():
            for p in paths:
                if p not in cache:
                    cache[p] = Template(p)
        kinds[kind] = {end: [cache[p] for p in paths] for end, paths in ends.items()}
    return kinds


def generator_digest():
    # What the logs are made from, so that edits to the timing code keep the study.
    digest = hashlib.sha256(repr((KINDS, TIME_LINES, FAMILIES, LIMIT)).encode())
    for part in (Template, generate, generate_campaign, log_uniform):
        digest.update(inspect.getsource(part).encode())
    for paths in KINDS.values():
        for group in paths.values():
            for p in group:
                with open(os.path.join(FIXTURES, p), 'rb') as f:
                    digest.update(f.read())
    return digest.hexdigest()[:16]


# ---------------------------------------------------------------- the study

def log_uniform(rng, low, high):
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def generate(root, campaigns, instances, seed, flat):
    """Writes root/CNN-KIND[/FAMILY]/result_INSTANCE.txt; returns (logs, bytes)."""
    rng = random.Random('%d/instances/%d' % (seed, instances))
    weights = [1.0 / (i + 1) ** 0.7 for i in range(len(FAMILIES))]  # a few big families, a tail of small ones
    insts = []
    for i in range(instances):
        family = rng.choices(FAMILIES, weights)[0]
        truth = 'sat' if rng.random() < 0.45 else 'unsat'
        hardness = log_uniform(rng, 0.01, 900.0)  # some beyond every campaign's 300 s
        insts.append((family, '%s-%05d' % (family, i), truth, hardness, rng.randrange(2)))
    # A few instances where one campaign answers the opposite: a wrong solver.
    wrong = {}
    for i in rng.sample(range(instances), max(3, instances // 250)):
        wrong[i] = rng.randrange(campaigns)

    # Each campaign draws from its own seeded generator, so campaigns are
    # written in parallel with the same bytes as one after the other.
    jobs = [(root, c, insts, wrong, seed, instances, flat) for c in range(campaigns)]
    workers = min(campaigns, len(os.sched_getaffinity(0)) if hasattr(os, 'sched_getaffinity') else os.cpu_count())
    if workers > 1:
        with multiprocessing.get_context('fork').Pool(workers) as pool:
            done = pool.starmap(generate_campaign, jobs, chunksize=1)
    else:
        done = [generate_campaign(*job) for job in jobs]
    return sum(d[0] for d in done), sum(d[1] for d in done)


def generate_campaign(root, c, insts, wrong, seed, instances, flat):
    """Writes one campaign's logs; returns (logs, bytes)."""
    templates = load_templates()
    logs = size = 0
    kind = KIND_ORDER[c % len(KIND_ORDER)]
    ends = templates[kind]
    crng = random.Random('%d/campaign/%d/%d' % (seed, c, instances))
    speed = log_uniform(crng, 0.3, 3.0)
    label = 'C%02d-%s' % (c, kind)
    made = set()
    for i, (family, name, truth, hardness, variant) in enumerate(insts):
        cpu = max(0.01, hardness * speed * math.exp(crng.gauss(0.0, 0.6)))
        roll = crng.random()
        if roll < 0.003:
            end = 'error'
            cpu = log_uniform(crng, 0.01, 0.5)
        elif roll < 0.03 and ends['memout']:
            end = 'memout'
            cpu = log_uniform(crng, 1.0, LIMIT * 0.9)
        elif roll < 0.045 and ends['unknown']:
            end = 'unknown'
            cpu = log_uniform(crng, 0.5, LIMIT * 0.9)
        elif cpu > LIMIT and crng.random() < 0.9:
            end = 'timeout'
            cpu = LIMIT + crng.uniform(0.0, 3.0)
        else:  # an answer, late when over the limit
            end = truth
            if wrong.get(i) == c:
                end = 'unsat' if truth == 'sat' else 'sat'
                cpu = min(cpu, LIMIT * 0.8)
        group = ends[end]
        template = group[variant % len(group)]
        wall = cpu * crng.uniform(1.0, 1.05)
        values = {'cpu': cpu, 'wall': wall, 'rcpu': cpu * crng.uniform(0.98, 1.0),
                  'rwall': wall + crng.uniform(0.05, 1.4), 'limit': LIMIT,
                  'instance': 'instances/%s/%s.cnf' % (family, name)}
        if flat:
            folder = os.path.join(root, label)
            path = os.path.join(folder, 'result_%s.txt' % name)
        else:
            folder = os.path.join(root, label, family)
            path = os.path.join(folder, 'result_%s.txt' % name)
        if folder not in made:
            os.makedirs(folder, exist_ok=True)
            made.add(folder)
        data = template.render(values)
        fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        os.write(fd, data)
        os.close(fd)
        logs += 1
        size += len(data)
    return logs, size


def study_stamp(campaigns, instances, seed, flat):
    return 'campaigns %d instances %d seed %d flat %d generator %s' % (campaigns, instances, seed, flat,
                                                                      generator_digest())


def current_study(root, wanted):
    try:
        with open(os.path.join(root, '.study')) as f:
            lines = f.read().split('\n')
        if lines[0] == wanted:
            return int(lines[1]), int(lines[2])
    except (OSError, IndexError, ValueError):
        pass
    return None


def linked(nested, root, name_of):
    """Hard links to every log of the nested study, at name_of(campaign, name) under root; (logs, bytes)."""
    logs = size = 0
    for campaign in campaign_dirs(nested):
        for folder, _, files in os.walk(campaign):
            for name in files:
                source = os.path.join(folder, name)
                target = os.path.join(root, name_of(os.path.basename(campaign), name))
                os.makedirs(os.path.dirname(target), exist_ok=True)
                os.link(source, target)
                logs += 1
                size += os.path.getsize(source)
    return logs, size


def ensure_study(base, campaigns, instances, seed, flat, one_folder=False):
    """The study's folder, generated once; (root, logs, bytes). A flat study, and the
    one folder of all logs, are hard links to the study's logs: no more disk."""
    suffix = '-one' if one_folder else '-flat' if flat else ''
    root = os.path.join(base, '%dx%d%s' % (campaigns, instances, suffix))
    wanted = study_stamp(campaigns, instances, seed, flat) + (' one folder' if one_folder else '')
    known = current_study(root, wanted)
    if known:
        return (root,) + known
    nested = os.path.join(base, '%dx%d' % (campaigns, instances))
    if one_folder:
        ensure_study(base, campaigns, instances, seed, False)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    start = time.monotonic()
    if one_folder:
        print('linking %s ...' % root, file=sys.stderr, flush=True)
        logs, size = linked(nested, root, lambda campaign, name: os.path.join(
            'all', 'result_%s-%s' % (campaign, name[len('result_'):])))
    elif flat and current_study(nested, study_stamp(campaigns, instances, seed, False)):
        print('linking %s ...' % root, file=sys.stderr, flush=True)
        logs, size = linked(nested, root, os.path.join)
    else:
        print('generating %s ...' % root, file=sys.stderr, flush=True)
        logs, size = generate(root, campaigns, instances, seed, flat)
    print('  %d logs, %.0f MB in %.1f s' % (logs, size / 1e6, time.monotonic() - start), file=sys.stderr)
    with open(os.path.join(root, '.study'), 'w') as f:
        f.write('%s\n%d\n%d\n' % (wanted, logs, size))
    return root, logs, size


def campaign_dirs(root):
    return sorted(os.path.join(root, d) for d in os.listdir(root)
                  if not d.startswith('.') and os.path.isdir(os.path.join(root, d)))


# ---------------------------------------------------------------- timing

def timed_cat(dirs):
    # Every log of the study, as the report reads them; the study holds nothing else.
    command = 'find %s -type f -print0 | xargs -0 cat > /dev/null' % ' '.join("'%s'" % d for d in dirs)
    start = time.monotonic()
    subprocess.run(command, shell=True, check=True)
    return time.monotonic() - start


def timed_report(report, out, dirs, errlog):
    with open(errlog, 'wb') as err:
        start = time.monotonic()
        process = subprocess.Popen([report, '-q', '-t', '%g' % LIMIT, '-o', out] + dirs,
                                   stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.monotonic() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    return elapsed, usage.ru_maxrss / 1024.0, process.returncode


def count_rows(path):
    try:
        with open(path, 'rb') as f:
            return max(0, sum(1 for _ in f) - 1)
    except OSError:
        return None


# ---------------------------------------------------------------- the page

sys.path.insert(0, os.path.join(SOURCE, 'tests', 'report', 'output', 'page'))
try:
    from browser_check import Browser, problems, WIDTH, HEIGHT
except ImportError:  # the page figures become n/a
    Browser = None

RENDERED = ("(window.quorvex && typeof window.quorvex.rendered === 'number') ? window.quorvex.rendered"
            " : (window.quorvex ? -1 : -2)")
LOADED = "(() => { const n = performance.getEntriesByType('navigation')[0]; return n ? n.loadEventStart : null; })()"

# Each interaction is timed inside the page: the action, then two animation frames
# so the new state has been painted; null when the page has no such control.
# Beside the time each says what it did, so a figure that measured nothing shows.
FRAMES = "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
SHOWN = "document.querySelectorAll('#instances-table tbody tr').length"
INTERACTIONS = [
    ('sort by c0', """(async () => {
  const th = document.querySelector('#instances-table thead th[data-col="c0"]');
  if (!th) return null;
  const t0 = performance.now();
  th.click();
  %s
  const ms = performance.now() - t0;
  return {ms, did: 'sorted by ' + th.textContent.trim() + ' (' + (th.getAttribute('aria-sort') || 'no aria-sort') + ')'};
})()""" % FRAMES),
    ('scatter pair', """(async () => {
  const y = document.querySelector('#scatter-y');
  if (!y || y.options.length < 2) return null;
  const x = document.querySelector('#scatter-x');
  const other = [...y.options].find(o => o.value !== y.value && (!x || o.value !== x.value))
             || [...y.options].find(o => o.value !== y.value);
  const t0 = performance.now();
  y.value = other.value;
  y.dispatchEvent(new Event('change', {bubbles: true}));
  %s
  const ms = performance.now() - t0;
  return {ms, did: 'y = ' + other.textContent + (x ? ' against x = ' + x.selectedOptions[0].textContent : '')};
})()""" % FRAMES),
    ('family filter', """(async () => {
  const f = document.querySelector('#filter-family');
  if (!f || f.options.length < 2) return null;
  const t0 = performance.now();
  f.value = f.options[1].value;
  f.dispatchEvent(new Event('change', {bubbles: true}));
  %s
  const ms = performance.now() - t0;
  return {ms, did: 'family ' + f.options[1].textContent + ', ' + %s + ' rows shown'};
})()""" % (FRAMES, SHOWN)),
]


def measure_page(chromium, html, timeout):
    result = {'load_ms': None, 'rendered_ms': None, 'note': '', 'problems': [], 'did': []}
    for name, _ in INTERACTIONS:
        result[name] = None
    if Browser is None or not chromium:
        result['note'] = 'no Chromium' if not chromium else 'browser_check.py not found'
        return result
    profile = tempfile.mkdtemp(prefix='quorvex-bench-chromium-')
    browser = Browser(chromium, profile)
    deadline = time.monotonic() + timeout
    step = 'start'
    try:
        target = browser.call('Target.createTarget', {'url': 'about:blank'}, deadline=deadline)['targetId']
        session = browser.call('Target.attachToTarget', {'targetId': target, 'flatten': True},
                               deadline=deadline)['sessionId']
        for domain in ('Page', 'Runtime', 'Log'):
            browser.call(domain + '.enable', session=session, deadline=deadline)
        browser.call('Emulation.setDeviceMetricsOverride',
                     {'width': WIDTH, 'height': HEIGHT, 'deviceScaleFactor': 1, 'mobile': False},
                     session=session, deadline=deadline)
        browser.events.clear()

        def evaluate(expression, wait=False):
            answer = browser.call('Runtime.evaluate', {'expression': expression, 'returnByValue': True,
                                                       'awaitPromise': wait}, session=session, deadline=deadline)
            if 'exceptionDetails' in answer:
                raise RuntimeError(answer['exceptionDetails'].get('text', 'exception'))
            return answer['result'].get('value')

        step = 'load'
        start = time.monotonic()
        browser.call('Page.navigate', {'url': 'file://' + os.path.abspath(html)}, session=session, deadline=deadline)
        browser.wait_for('Page.loadEventFired', deadline)
        loaded_at = time.monotonic()
        step = 'render'
        deadline = loaded_at + timeout  # each step gets the whole timeout
        in_page = evaluate(LOADED)
        # The page's own clock (ms since navigation start); the pipe's if it has none.
        result['load_ms'] = in_page if isinstance(in_page, (int, float)) and in_page > 0 else (loaded_at - start) * 1e3
        # A page without the hook never says it has rendered: give up on it
        # soon; one with the hook is waited for up to the timeout.
        while True:
            value = evaluate(RENDERED)
            if isinstance(value, (int, float)) and value >= 0:
                result['rendered_ms'] = value
                break
            if value == -2 and time.monotonic() - loaded_at > 10:
                result['note'] = 'the page sets no window.quorvex'
                break
            if time.monotonic() > deadline - 5:
                result['note'] = 'not rendered within %d s' % timeout
                break
            time.sleep(0.02)
        if result['rendered_ms'] is not None:
            for name, expression in INTERACTIONS:
                step = name
                deadline = time.monotonic() + timeout
                try:
                    answer = evaluate(expression, wait=True)
                    if answer:
                        result[name] = answer['ms']
                        result['did'].append('%s: %s' % (name, answer['did']))
                except RuntimeError as error:
                    result['problems'].append('%s: %s' % (name, error))
        browser.drain(0.3)
        result['problems'] += problems(browser.events)
    except Exception as error:  # reported, not raised: the other figures still print
        result['note'] = 'browser at %s: %s' % (step, error)
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)
    return result


# ---------------------------------------------------------------- main

def parse_sizes(text):
    sizes = []
    for item in text.split(','):
        c, n = item.lower().split('x')
        sizes.append((int(c), int(n)))
    return sizes


def fmt(value, pattern):
    return 'n/a' if value is None else pattern % value


def mark(value, bound):
    if value is None or bound is None:
        return ''
    return ' ok' if value <= bound else ' OVER'


def main():
    parser = argparse.ArgumentParser(description='quorvex-report on a generated study of real logs')
    parser.add_argument('--report', required=True, help='the quorvex-report binary')
    parser.add_argument('--dir', required=True, help='where studies are generated and reports written')
    parser.add_argument('--sizes', default=os.environ.get('BENCH_REPORT_SIZES', '50x1000,50x4000'),
                        help='CAMPAIGNSxINSTANCES,... (env BENCH_REPORT_SIZES)')
    parser.add_argument('--runs', type=int, default=int(os.environ.get('BENCH_REPORT_RUNS', '3')),
                        help='timed runs of report and cat after a warm-up run (env BENCH_REPORT_RUNS)')
    parser.add_argument('--seed', type=int, default=int(os.environ.get('BENCH_REPORT_SEED', '1')))
    parser.add_argument('--flat', action='store_true', default=os.environ.get('BENCH_REPORT_FLAT') == '1',
                        help='logs at the top of each campaign, no family folders (env BENCH_REPORT_FLAT=1)')
    parser.add_argument('--one-folder', action='store_true', default=os.environ.get('BENCH_REPORT_ONE_FOLDER') == '1',
                        help='all logs of a study in one campaign folder, linked (env BENCH_REPORT_ONE_FOLDER=1)')
    parser.add_argument('--chromium', default=os.environ.get('CHROMIUM') or shutil.which('chromium')
                        or shutil.which('chromium-browser') or shutil.which('google-chrome'))
    parser.add_argument('--no-page', action='store_true', default=os.environ.get('BENCH_REPORT_PAGE') == '0',
                        help='skip the browser (env BENCH_REPORT_PAGE=0)')
    parser.add_argument('--page-timeout', type=float, default=float(os.environ.get('BENCH_REPORT_PAGE_TIMEOUT', '120')))
    parser.add_argument('--generate-only', action='store_true')
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)  # the table after the progress lines, not before
    report = os.path.abspath(args.report)
    os.makedirs(args.dir, exist_ok=True)

    columns = []
    for campaigns, instances in parse_sizes(args.sizes):
        root, logs, size = ensure_study(args.dir, campaigns, instances, args.seed, args.flat, args.one_folder)
        if args.generate_only:
            continue
        dirs = campaign_dirs(root)
        out = root + '.report'
        errlog = root + '.report.stderr'
        print('timing %d x %d ...' % (campaigns, instances), file=sys.stderr, flush=True)
        timed_cat(dirs)  # warm cache
        timed_report(report, out, dirs, errlog)
        cats, reports, rss, codes = [], [], [], set()
        for _ in range(max(1, args.runs)):  # alternating, so drift hits both alike
            cats.append(timed_cat(dirs))
            elapsed, peak, code = timed_report(report, out, dirs, errlog)
            reports.append(elapsed)
            rss.append(peak)
            codes.add(code)
        html = os.path.join(out, 'index.html')
        files = sum(len(f) for _, _, f in os.walk(out))
        rows = count_rows(os.path.join(out, 'runs.csv'))
        with open(errlog, 'rb') as f:
            stderr_lines = sum(1 for _ in f)
        page = measure_page(args.chromium, html, args.page_timeout) if not args.no_page and os.path.exists(html) \
            else {'note': 'skipped' if args.no_page else 'no index.html', 'problems': []}
        columns.append(dict(campaigns=campaigns, instances=instances, logs=logs, size=size,
                            cat=statistics.median(cats), report=statistics.median(reports), rss=max(rss),
                            codes=sorted(codes), html=os.path.getsize(html) if os.path.exists(html) else None,
                            files=files, rows=rows, stderr=stderr_lines, page=page, errlog=errlog))
    if args.generate_only:
        return 0
    print_table(columns, args.runs)
    return 0


def print_table(columns, runs):
    cores = len(os.sched_getaffinity(0)) if hasattr(os, 'sched_getaffinity') else os.cpu_count()
    print()
    print('quorvex-report on generated studies: -q -t %g, all %d cores, warm cache, median of %d runs'
          % (LIMIT, cores, runs))
    print()
    header = ['figure']
    for col in columns:
        header += ['%d x %d (%dk runs)' % (col['campaigns'], col['instances'], col['logs'] // 1000), 'bound']
    lines = []

    def row(name, cells):
        lines.append([name] + [c for pair in cells for c in pair])

    def bounds(col):
        small = col['logs'] <= 50000  # the 50k-run study has the tight bounds
        million = col['logs'] >= 1000000  # a million runs: memory and time bounded too, the page less tightly
        return dict(html=10e6 if small else 40e6 if million else None, page=2000.0 if small else 4000.0 if million
                    else 5000.0, act=200.0 if small else 300.0 if million else None, cat=1.5 if million else 1.0,
                    rss=300.0 if million else None)

    row('logs (MB)', [('%.0f' % (c['size'] / 1e6), '') for c in columns])
    row('cat (s)', [('%.2f' % c['cat'], '') for c in columns])
    row('quorvex-report (s)', [('%.2f' % c['report'], '') for c in columns])
    row('ratio to cat', [('%.2f%s' % (c['report'] / c['cat'], mark(c['report'] / c['cat'], bounds(c)['cat'])),
                          '<= %g' % bounds(c)['cat']) for c in columns])
    row('peak RSS (MB)', [('%.0f%s' % (c['rss'], mark(c['rss'], bounds(c)['rss'])),
                           '<= %d' % bounds(c)['rss'] if bounds(c)['rss'] else '') for c in columns])
    row('runs.csv rows', [(fmt(c['rows'], '%d') + ('' if c['rows'] == c['logs'] else ' (of %d logs)' % c['logs']), '')
                          for c in columns])
    row('index.html (MB)', [(fmt(c['html'] and c['html'] / 1e6, '%.2f') + mark(c['html'], bounds(c)['html']),
                             '<= %d' % (bounds(c)['html'] / 1e6) if bounds(c)['html'] else '') for c in columns])
    row('files in OUT', [('%d' % c['files'], '') for c in columns])
    row('page load (ms)', [(fmt(c['page'].get('load_ms'), '%.0f') + mark(c['page'].get('load_ms'), bounds(c)['page']),
                            '<= %d' % bounds(c)['page']) for c in columns])
    row('page rendered (ms)', [(fmt(c['page'].get('rendered_ms'), '%.0f')
                                + mark(c['page'].get('rendered_ms'), bounds(c)['page']), '<= %d' % bounds(c)['page'])
                               for c in columns])
    for name, _ in INTERACTIONS:
        row(name + ' (ms)', [(fmt(c['page'].get(name), '%.0f') + mark(c['page'].get(name), bounds(c)['act']),
                              '<= %d' % bounds(c)['act'] if bounds(c)['act'] else '') for c in columns])
    widths = [max(len(str(r[i])) for r in [header] + lines) for i in range(len(header))]
    for r in [header, ['-' * w for w in widths]] + lines:
        print('| ' + ' | '.join(str(cell).ljust(w) for cell, w in zip(r, widths)) + ' |')
    print()
    for c in columns:
        size = '%d x %d' % (c['campaigns'], c['instances'])
        if c['codes'] != [0]:
            print('%s: quorvex-report exit status %s (stderr in %s)' % (size, ','.join(map(str, c['codes'])), c['errlog']))
        print('%s: %d lines on stderr (warnings, disagreements: %s)' % (size, c['stderr'], c['errlog']))
        if c['page'].get('note'):
            print('%s: page: %s' % (size, c['page']['note']))
        for did in c['page'].get('did', []):
            print('%s: %s' % (size, did))
        for problem in c['page'].get('problems', [])[:10]:
            print('%s: page problem: %s' % (size, problem.replace('\n', ' ')[:300]))


if __name__ == '__main__':
    sys.exit(main())
