// The page's summary table and its column list in the page's data, on a
// ranked report of real logs: the heading page.cpp writes, its rows without
// scripts and the list page.js lays its rows out by name the same columns in
// the same order, and every value a column names is in the data's rows (a
// key the data lacks would show as "undefined" once the script draws).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "run_report.hpp"
#include "support.hpp"

namespace {

// Reads index.html's data and summary table; prints "ok", else each fault on a line of its own.
constexpr const char* kCheck = R"py(
import html.parser, json, sys
page = open(sys.argv[1], encoding='utf-8').read()
data = json.loads(page.split('<script type="application/json" id="quorvex-data">', 1)[1].split('</script>', 1)[0])

class Table(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.inside, self.part, self.heads, self.rows = False, None, [], []
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == 'table' and attrs.get('id') == 'summary-table': self.inside = True
        if not self.inside: return
        if tag in ('thead', 'tbody'): self.part = tag
        if tag == 'th' and self.part == 'thead': self.heads.append(attrs.get('data-col'))
        if tag == 'tr' and self.part == 'tbody': self.rows.append(0)
        if tag == 'td' and self.part == 'tbody': self.rows[-1] += 1
    def handle_endtag(self, tag):
        if tag == 'table': self.inside = False
table = Table()
table.feed(page)
columns = data['summaryColumns']
faults = []
keys = [c['key'] for c in columns]
if table.heads != keys: faults.append('heading %s, list %s' % (table.heads, keys))
if not table.rows or any(n != len(columns) for n in table.rows): faults.append('cells per row %s' % table.rows)
if not data['ranking']: faults.append('no ranking')
for c in columns:
    if c['form'] not in ('rank', 'label', 'count', 'seconds', 'alert'): faults.append('form ' + c['form'])
    for row in data['summary']:
        for name in ('key', 'total'):
            if c['form'] in ('count', 'seconds', 'alert') and name in c and c[name] not in row:
                faults.append('summary rows lack ' + c[name])
    for row in data['ranking']:
        if 'range' in c and c['range'] not in row: faults.append('ranking rows lack ' + c['range'])
print('\n'.join(sorted(set(faults))) or 'ok')
)py";

}  // namespace

TEST(PageColumns, HeadingRowsAndDataNameTheSameColumns) {
    TempDir dir;
    writeFile(dir / "check.py", kCheck);
    const std::string fixtures = REPORT_FIXTURES_DIR;
    const RunResult outcome = runReport({"-q", "-t", "60", "--resamples", "200", "-o", dir / "out", fixtures + "/minisat",
                                         fixtures + "/cadical", fixtures + "/picosat"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string command =
        "/usr/bin/python3 " + (dir / "check.py") + " " + (dir / "out/index.html") + " > " + (dir / "result");
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(dir / "result"), "ok\n");
}
