// The streaming log input: line splitting across block ends, lines cut at the
// line limit, and the line filters, which must never hide a line that changes
// a table.
#include "logreader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "modes.hpp"
#include "memory_log.hpp"

namespace {

// regular: opened as a listed regular file is, whose short read is its end.
std::vector<std::string> linesOf(const std::string& content, std::size_t blockSize, const LineFilter& filter = {},
                                 bool regular = false, std::size_t lineLimit = LogReader::defaultLineLimit,
                                 std::uint64_t* cutLines = nullptr, bool* insideLine = nullptr) {
    LogInput input(blockSize, lineLimit);
    openContent(input, content);
    if (regular) {
        const std::string path = "/proc/self/fd/" + std::to_string(input.file().fd());
        LogFile file;
        if (!file.openAt(AT_FDCWD, path.c_str(), true)) throw std::runtime_error("openAt failed");
        input.file() = std::move(file);
    }
    std::vector<std::string> lines;
    input.forEachLine(filter, [&](std::string_view line) { lines.emplace_back(line); });
    if (cutLines) *cutLines = input.reader().cutLines();
    if (insideLine) *insideLine = input.reader().endedInsideLine();
    return lines;
}

TEST(LogInput, SplitsLinesLikeGetlineWhateverTheBlockSize) {
    struct Case {
        std::string content;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"crlf\r\nlast\r", {"crlf\r", "last\r"}},
        {std::string("n\0ul\n\0", 6), {std::string("n\0ul", 4), std::string("\0", 1)}},
        {std::string(5000, 'x') + "\nshort\n", {std::string(5000, 'x'), "short"}},
        // Longer than the room kept for a line carried into the next block.
        {"a\n" + std::string(40000, 'y') + "\nb\n" + std::string(70000, 'z'),
         {"a", std::string(40000, 'y'), "b", std::string(70000, 'z')}},
    };
    for (bool regular : {false, true})
        for (std::size_t blockSize : {1, 2, 3, 7, 64, 1 << 20})
            for (const Case& c : cases)
                EXPECT_EQ(linesOf(c.content, blockSize, {}, regular), c.lines)
                    << "block " << blockSize << (regular ? ", regular" : "");
}

// A source that lends its text size bytes at a time from one buffer, which it
// scribbles over before each lend: a line kept past its block shows up wrong.
struct Lender {
    std::string text;
    std::size_t size = 1;
    std::size_t at = 0;
    std::size_t failAt = std::string::npos;  // the lend from here fails with EIO
    std::vector<char> lent = {};

    static ssize_t lend(void* context, const char** block) {
        auto& self = *static_cast<Lender*>(context);
        std::fill(self.lent.begin(), self.lent.end(), '#');
        if (self.at >= self.failAt) {
            errno = EIO;
            return -1;
        }
        const std::size_t n = std::min(self.size, self.text.size() - self.at);
        self.lent.assign(self.text.begin() + static_cast<std::ptrdiff_t>(self.at),
                         self.text.begin() + static_cast<std::ptrdiff_t>(self.at + n));
        self.at += n;
        *block = self.lent.data();
        return static_cast<ssize_t>(n);
    }
};

TEST(LogInput, LentBlocksSplitAsReadOnes) {
    const std::vector<std::string> texts = {
        "", "\n", "a", "a\n\nb", "crlf\r\nlast\r", "one\ntwo\nthree\n",
        "a\n" + std::string(40000, 'y') + "\nb\n" + std::string(70000, 'z'),
    };
    LogReader reader(64);  // one reader for all: nothing may carry from one text to the next
    for (const std::string& text : texts)
        for (std::size_t size : {1, 2, 3, 7, 4096, 1 << 20}) {
            Lender lender{text, size};
            std::vector<std::string> lines;
            const BlockSource source{nullptr, &lender, Lender::lend};
            EXPECT_EQ(reader.forEachLine(source, {}, [&](std::string_view line) { lines.emplace_back(line); }), 0);
            EXPECT_EQ(lines, linesOf(text, 1 << 20)) << "block " << size;
            EXPECT_EQ(reader.bytesRead(), text.size());
        }
    // A failing lend ends the lines where the text was cut; the line it cut is passed as it stands.
    Lender lender{"first\nsecond\nthird", 4, 0, 8};
    std::vector<std::string> lines;
    const BlockSource source{nullptr, &lender, Lender::lend};
    EXPECT_EQ(reader.forEachLine(source, {}, [&](std::string_view line) { lines.emplace_back(line); }), EIO);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "se"}));
}

// The lines and cut count of text lent size bytes at a time.
std::vector<std::string> lentLinesOf(LogReader& reader, const std::string& text, std::size_t size,
                                     const LineFilter& filter = {}) {
    Lender lender{text, size};
    std::vector<std::string> lines;
    const BlockSource source{nullptr, &lender, Lender::lend};
    EXPECT_EQ(reader.forEachLine(source, filter, [&](std::string_view line) { lines.emplace_back(line); }), 0);
    EXPECT_EQ(reader.bytesRead(), text.size());
    return lines;
}

// Lines as getline splits them, each cut to limit bytes; cut counts the longer ones.
std::vector<std::string> cutTo(const std::string& text, std::size_t limit, std::uint64_t& cut) {
    std::vector<std::string> lines;
    cut = 0;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        cut += end - from > limit;
        lines.push_back(text.substr(from, std::min(end - from, limit)));
        from = end + 1;
    }
    return lines;
}

// Whatever the path, the block size and where blocks end, a line longer than
// the limit is handed on as its first limit bytes and counted, and the lines
// around it are whole.
TEST(LogInput, LinesPastTheLimitAreCutToItAndCounted) {
    const std::string x40k(40000, 'x'), y70k(70000, 'y');
    const std::vector<std::string> texts = {
        "",
        "short\n",
        "12345678\n",                        // the limit of 8 exactly
        "123456789\n",                       // one past it
        "1234567\n12345678\n123456789\n",
        std::string(100, 'a') + "\n",
        std::string(100, 'a') + "\n" + std::string(30, 'b') + "\n\n" + std::string(9, 'c') + "\nend\n",
        "first\n" + std::string(50, 'z'),     // the last line, without its newline, too long
        std::string(50, 'z'),
        std::string(20, 'l') + "\nn1\nn2\r\nn3\n",
        "a\n" + x40k + "\nb\n" + y70k,      // longer than the room kept for a carried line
        x40k + "\n" + x40k + "\n" + x40k,
    };
    for (std::size_t limit : {1, 8, 5000, 1 << 20}) {
        LogReader reader(64, limit);  // one for all the lent texts: no count may carry over
        for (const std::string& text : texts) {
            std::uint64_t expectedCut = 0;
            const std::vector<std::string> expected = cutTo(text, limit, expectedCut);
            const std::string where = "limit " + std::to_string(limit) + ", text of " + std::to_string(text.size());
            for (std::size_t size : {1, 2, 3, 7, 8, 9, 16, 4096, 1 << 20}) {
                if (size < 8 && text.size() > 1000) continue;  // a read or lend per byte of a long line
                for (bool regular : {false, true}) {
                    std::uint64_t cut = 0;
                    bool insideLine = false;
                    EXPECT_EQ(linesOf(text, size, {}, regular, limit, &cut, &insideLine), expected) << where << ", block " << size;
                    EXPECT_EQ(cut, expectedCut) << where << ", block " << size;
                    EXPECT_EQ(insideLine, !text.empty() && text.back() != '\n') << where << ", block " << size;
                }
                EXPECT_EQ(lentLinesOf(reader, text, size), expected) << where << ", lent " << size;
                EXPECT_EQ(reader.cutLines(), expectedCut) << where << ", lent " << size;
                // Whether the text ends inside a line, as a killed program's buffered output does.
                EXPECT_EQ(reader.endedInsideLine(), !text.empty() && text.back() != '\n') << where << ", lent " << size;
            }
        }
    }
}

// A cut line is passed when what is kept of it holds a keyword or trigger;
// one past the limit does not count.
TEST(LogInput, ACutLineIsFilteredOnWhatIsKeptOfIt) {
    const LineFilter filter({"total"}, "|");
    const std::string text = "total xxxxxxxxxxxx\n"   // kept: "total xxxx"
                             "xxxxxxxxxxxx total\n"   // the keyword past the limit
                             "xxxxx|xxxxxxxx\n"       // kept: "xxxxx|xxxx"
                             "xxxxxxxxxxxx |\n"       // the trigger past it
                             "xxxxxxtotal|\n"         // the keyword across the limit, the trigger past it
                             "total\n"
                             "| " + std::string(100, 'x');
    const std::vector<std::string> expected = {"total xxxx", "xxxxx|xxxx", "total", "| xxxxxxxx"};
    LogReader reader(64, 10);
    for (std::size_t size : {1, 3, 10, 11, 64, 4096}) {
        for (bool regular : {false, true}) {
            std::uint64_t cut = 0;
            EXPECT_EQ(linesOf(text, size, filter, regular, 10, &cut), expected) << "block " << size;
            EXPECT_EQ(cut, 6u) << "block " << size;
        }
        EXPECT_EQ(lentLinesOf(reader, text, size, filter), expected) << "lent " << size;
        EXPECT_EQ(reader.cutLines(), 6u) << "lent " << size;
    }
}

TEST(LogInput, ReportsAFailedReadAndCountsEntriesWithoutTextAsEnded) {
    char fifoDir[] = "/tmp/quorvex-fifo-XXXXXX";
    ASSERT_NE(mkdtemp(fifoDir), nullptr);
    const std::string fifo = std::string(fifoDir) + "/log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        int result;
    };
    // Offset 0 of a process's memory is never mapped: the open succeeds, every read fails.
    const std::vector<Case> cases = {
        {"/proc/self/mem", EIO},
        {"/", 0},   // a directory: EISDIR, the end of a log without lines
        {fifo, 0},  // a FIFO without a writer: at its end at once
    };
    for (const Case& c : cases) {
        for (std::size_t blockSize : {1, 1 << 20}) {
            LogInput input(blockSize);
            ASSERT_TRUE(input.open(c.path)) << c.path;
            int lines = 0;
            EXPECT_EQ(input.forEachLine({}, [&](std::string_view) { ++lines; }), c.result) << c.path;
            EXPECT_EQ(lines, 0) << c.path;
        }
    }
    LogInput input(3);
    openContent(input, "a\nb");
    EXPECT_EQ(input.forEachLine({}, [](std::string_view) {}), 0);
    LogInput closed;
    EXPECT_EQ(closed.forEachLine({}, [](std::string_view) {}), EBADF);
    unlink(fifo.c_str());
    rmdir(fifoDir);
}

TEST(LogInput, FilterPassesExactlyTheLinesWithAKeywordOrTrigger) {
    const LineFilter filter({"Solver time", "total"}, "|");
    const std::string content = "c Solver time: 1\nnothing here\ntotalx\nc |-\nalmost Solver tim\ntota\n|\nend total";
    const std::vector<std::string> expected = {"c Solver time: 1", "totalx", "c |-", "|", "end total"};
    // A trigger on the last line, which ends without a newline: the search goes on behind it.
    const std::string triggerLast = "x\nc |-\nlast |";
    const std::vector<std::string> expectedLast = {"c |-", "last |"};
    LogReader reader;
    for (std::size_t blockSize : {1, 5, 16, 1 << 20}) {
        EXPECT_EQ(linesOf(content, blockSize, filter), expected);
        EXPECT_EQ(lentLinesOf(reader, content, blockSize, filter), expected);
        EXPECT_EQ(linesOf(triggerLast, blockSize, filter), expectedLast);
        EXPECT_EQ(lentLinesOf(reader, triggerLast, blockSize, filter), expectedLast);
    }
}

// A reader that wants every line until it has seen two, then the lines of
// one filter until it has seen a "switch" line, then another's.
TEST(LogInput, AFilterChosenAfterEachLineTakesEffectAtTheNextLine) {
    const LineFilter first({"key"}, ""), second({"other"}, "");
    const std::string content = "a\nb\nc\nkey 1\nother 1\nswitch key\nkey 2\nother 2\n" + std::string(300, 'x') +
                                " key\nlast other";
    const std::vector<std::string> expected = {"a", "b", "key 1", "switch key", "other 2", "last other"};
    for (const std::size_t lineLimit : {std::size_t{100}, LogReader::defaultLineLimit})
        for (const std::size_t blockSize : {1, 2, 5, 16, 1 << 20}) {
            LogInput input(blockSize, lineLimit);
            openContent(input, content);
            std::vector<std::string> lines;
            const auto choose = [&]() -> const LineFilter* {
                if (lines.size() < 2) return nullptr;
                return std::find(lines.begin(), lines.end(), "switch key") == lines.end() ? &first : &second;
            };
            input.reader().forEachLineChosen(
                input.file(), [&](std::string_view line) { lines.emplace_back(line); }, choose);
            EXPECT_EQ(lines, expected) << "block " << blockSize << ", limit " << lineLimit;
            // The long line is cut once, whichever filter read over it.
            EXPECT_EQ(input.reader().cutLines(), lineLimit == 100 ? 1u : 0u) << "block " << blockSize;
        }
}

// Random logs made of the pieces the parsers look for.
std::string randomLog(std::mt19937& random) {
    static const std::vector<std::string> pieces = {"Solver time",
                                                    "Simplifier time",
                                                    "c total process time",
                                                    "total",
                                                    "simplify",
                                                    "Simplification time",
                                                    "CPU time",
                                                    "UNSATISFIABLE",
                                                    "SATISFIABLE",
                                                    "NOT VERIFIED",
                                                    "VERIFIED",
                                                    "C2V ratio",
                                                    "Conflicts",
                                                    "Propagations",
                                                    "Search decisions",
                                                    "All decisions",
                                                    "MDM calls",
                                                    "variables",
                                                    "clauses",
                                                    "Assumed",
                                                    "Decisions",
                                                    "Search",
                                                    "Runtime decision procedure",
                                                    "TIMEOUT",
                                                    "simplification time",
                                                    "VERIFICATION SUCCESSFUL",
                                                    "VERIFICATION FAILED",
                                                    "UNKNOWN",
                                                    "VERIFICATION ERROR",
                                                    "c | Read",
                                                    "Tried redundancies",
                                                    "Original redundancies",
                                                    "Learnt redundancies",
                                                    "c |-",
                                                    "c |s",
                                                    "c |v",
                                                    "c |--",
                                                    "\x1b[38;5;106m",
                                                    "\x1b[0m",
                                                    "\x1b[38;5;78m",
                                                    "\x1b[38;5;168m",
                                                    "\x1b[32m",
                                                    "\x1b[38;5;125m",
                                                    "\x1b[",
                                                    ":",
                                                    " ",
                                                    "  ",
                                                    "\t",
                                                    ".",
                                                    "c ",
                                                    "12",
                                                    "0.5",
                                                    "1e999",
                                                    "-3",
                                                    "99999999999999999999",
                                                    "0x1p4",
                                                    "nan",
                                                    "\r",
                                                    "\n",
                                                    "\n",
                                                    "\n",
                                                    std::string(1, '\0'),
                                                    "\x80\xff",
                                                    ",",
                                                    "\"",
                                                    "|",
                                                    "x",
                                                    "Solver",
                                                    "time"};
    std::string log;
    int count = std::uniform_int_distribution<int>(0, 60)(random);
    for (int i = 0; i < count; ++i)
        log += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    return log;
}

// Reads random logs with a mode's filter and with every line; rows, drops and
// totals must agree, also where lines are cut to a limit of a few bytes.
template <class Mode>
void expectFilterChangesNothing(std::mt19937& random) {
    typename Mode::Totals filteredTotals{}, everyTotals{};
    for (int round = 0; round < 3000; ++round) {
        const std::string log = randomLog(random);
        const std::size_t blockSize = round % 4 == 0 ? 3 : 1 << 20;
        const std::size_t lineLimit = round % 3 == 0 ? 1 + static_cast<std::size_t>(round) % 40 : LogReader::defaultLineLimit;
        LogInput input(blockSize, lineLimit);
        typename Mode::Record filteredRecord, everyRecord;
        openContent(input, log);
        std::string rowFiltered = "b";
        bool keptFiltered = readLog<Mode>(input.reader(), input.file(), Mode::lines(), filteredRecord, rowFiltered);
        openContent(input, log);
        std::string rowEvery = "b";
        bool keptEvery = readLog<Mode>(input.reader(), input.file(), LineFilter{}, everyRecord, rowEvery);
        ASSERT_EQ(keptFiltered, keptEvery) << Mode::message << ": " << log;
        ASSERT_EQ(rowFiltered, rowEvery) << Mode::message << ": " << log;
        if (keptFiltered) {
            Mode::fold(filteredRecord, filteredTotals);
            Mode::fold(everyRecord, everyTotals);
        }
    }
    EXPECT_EQ(Mode::trailer(filteredTotals), Mode::trailer(everyTotals));
}

TEST(LineFilters, EveryModeGivesTheSameRowsAsReadingEveryLine) {
    std::mt19937 random(20261222);
    expectFilterChangesNothing<SolverTable>(random);
    expectFilterChangesNothing<StatsTable>(random);
    expectFilterChangesNothing<BmcTable>(random);
    expectFilterChangesNothing<ReductionsTable>(random);
}

}  // namespace
