// Formulas: the hash of their clauses in every compression, what makes a
// file no formula, the verdicts on models, finding formulas in folders, and
// the metadata CSV.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "formula.hpp"
#include "pipeline.hpp"
#include "run_report.hpp"

namespace fs = std::filesystem;

namespace {

// Reads a formula with no models to check, so the list of checks must come back empty. The
// expectation is the non-fatal kind because an ASSERT cannot be used in a function that returns a
// value; the caller gets the formula either way and judges its problem field itself.
Formula readPlain(const std::string& path) {
    std::vector<ModelCheck> checks;
    Formula formula = readFormula(path, {}, checks);
    EXPECT_TRUE(checks.empty());
    return formula;
}

// markSeen comes first so that a model with an empty list still counts as one whose log had v
// lines. The closing 0 is not added here: a caller that wants an ended model puts it in the list,
// as in {1, 2, 3, 0}.
Model modelOf(const std::vector<long long>& literals) {
    Model model;
    model.markSeen();
    for (long long literal : literals) model.add(literal);
    return model;
}

// Asks the shell, whose exit status is 0 only when it can resolve the name. Tests use this to skip
// a compressor the machine lacks instead of failing on it.
bool haveTool(const std::string& tool) {
    const std::string command = "command -v " + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A failed ASSERT leaves only this helper, not the test that called it, so the caller runs on with
// whatever files exist. For a pipeline the status is that of its last command: in "xz ... | head",
// xz being cut off by head does not count as a failure.
void shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// Gets the expected hash from a separate Python script, so that the reader is not compared with
// itself. The path goes into the command unquoted and must hold no spaces or shell characters. If
// the script cannot run, the result is not a hash, which the callers notice by comparing it or by
// checking its length.
std::string independentHash(const std::string& path) {
    const std::string script = std::string(REPORT_FIXTURES_DIR) + "/../../report/formulas/cnf_hash.py";
    const std::string command = "python3 " + script + " " + path;
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        // The size is no limit on the output: fgets hands over a longer line in pieces, and the
        // loop joins them.
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // Without its trailing newlines the text can be compared with Formula::hash and used in a file
    // name.
    return out;
}

// A random formula written with every kind of whitespace, comment and line
// break the reader accepts, large enough to cross its blocks many times.
std::string messyFormula(unsigned seed, int clauses) {
    // The standard fixes the sequence of mt19937 for a given seed, and the values are reduced with
    // % rather than by a distribution, whose results differ between libraries. The same seed and
    // clause count therefore give the same text everywhere.
    std::mt19937 random(seed);
    // Each gap holds at least one whitespace character, so two numbers never run together. Those
    // with a newline split clauses over several lines, which the reader has to accept.
    static const char* const gaps[] = {" ", "  ", "\t", " \t ", "\n", "\r\n", "\n\n"};
    std::string text = "c made for a test\np cnf 100000 " + std::to_string(clauses) + "\n";
    for (int c = 0; c < clauses; ++c) {
        // Lengths run from 0 to 4. A length of 0 writes a lone "0", an empty clause, so that case
        // is covered too.
        const int length = static_cast<int>(random() % 5);
        for (int l = 0; l < length; ++l) {
            // Variables stay within 1 to 100000, the count in the header above; a larger one would
            // make the file a "beyond the header's variables" problem instead of a formula.
            long long variable = 1 + static_cast<long long>(random() % 100000);
            if (random() % 2) variable = -variable;
            text += std::to_string(variable);
            text += gaps[random() % 7];
        }
        text += "0";
        // The comment gets a newline before it because a 'c' is accepted only at the start of a
        // line, and one after it so that the next clause is not swallowed by the comment.
        text += random() % 10 == 0 ? "\nc a comment\n" : gaps[random() % 7];
    }
    return text;
}

}  // namespace

// The hash covers the literals and closing zeros joined by single spaces, without header, comments
// or layout. That is why the first eight cases, all with the clauses (1 -2) and (3), share one
// hash.
TEST(FormulaHash, CanonicalTextOfTheClauses) {
    struct Case {
        const char* text;
        const char* hash;  // printf '...' | md5sum
        long long variables, clauses;
        // What is odd about a file that still reads as a formula, such as a missing or disagreeing
        // header. A note leaves problem empty and does not change the hash.
        const char* note;
    };
    // The expected counts come from the clauses and not from the header: with "p cnf 5 4" over two
    // clauses whose largest variable is 3, they are 3 and 2, and the note tells the difference. A
    // last clause without its 0 is counted and hashed as if it were closed.
    const Case cases[] = {
        {"p cnf 3 2\n1 -2 0\n3 0\n", "e8f7bd612409cfb57be740d3ecddfb6f", 3, 2, ""},                 // "1 -2 0 3 0"
        {"c first\np cnf 3 2\nc between\n1\n-2\n0 3\n0\nc last", "e8f7bd612409cfb57be740d3ecddfb6f", 3, 2, ""},
        {"p cnf 3 2\r\n1\t-2  0\r\n\t 3 0\r\n", "e8f7bd612409cfb57be740d3ecddfb6f", 3, 2, ""},
        {"p cnf 3 2\n1 -2 0\n3", "e8f7bd612409cfb57be740d3ecddfb6f", 3, 2, ""},                     // no final 0
        {"p cnf 3 2\n01 -002 0 3 0\n", "e8f7bd612409cfb57be740d3ecddfb6f", 3, 2, ""},               // leading zeros
        {"1 -2 0 3 0", "e8f7bd612409cfb57be740d3ecddfb6f", 3, 2, "no 'p cnf' header"},
        {"p cnf 5 4\n1 -2 0\n3 0\n", "e8f7bd612409cfb57be740d3ecddfb6f", 3, 2,
         "the header declares 5 variables, the largest used is 3; the header declares 4 clauses, there are 2"},
        {"p cnf 3 1\n1 -2 0\n3 0\n", "e8f7bd612409cfb57be740d3ecddfb6f", 3, 2, "the header declares 1 clauses, there are 2"},
        {"p  cnf  1  1 \n1 0\n", "a451306aa6a2be8fd7cd44dc5f9511ae", 1, 1, ""},                     // "1 0"
        {"p cnf 0 1\n0\n", "cfcd208495d565ef66e7dff9f98764da", 0, 1, ""},                           // "0": an empty clause
        {"p cnf 0 0\n", "d41d8cd98f00b204e9800998ecf8427e", 0, 0, ""},                              // ""
        {"p cnf 3 2\n-1 2 0\n-3 0\n%\n0\n\n", "43c28bf14d66bb2d33157d3ee7efa702", 3, 2, ""},       // SATLIB's ending
        {"p cnf 20 1\n10 -20 0", "e7e67bb6b6afc574141c8750ee89023a", 20, 1, ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(dir / "f.cnf", c.text);
        const Formula formula = readPlain(dir / "f.cnf");
        // Checked along with the hash because a file with a problem has an empty one; this line
        // then shows the reason beside the mismatch.
        EXPECT_EQ(formula.problem, "");
        EXPECT_EQ(formula.hash, c.hash);
        EXPECT_EQ(formula.variables, c.variables);
        EXPECT_EQ(formula.clauses, c.clauses);
        EXPECT_EQ(formula.note, c.note);
        EXPECT_EQ(formula.path, dir / "f.cnf");
    }
}

TEST(FormulaHash, SameInEveryCompressionToldByContent) {
    TempDir dir;
    const std::string text = messyFormula(7, 20000);
    writeFile(dir / "f.cnf", text);
    const Formula plain = readPlain(dir / "f.cnf");
    // Fatal, because a failed read has an empty hash: if the plain and the compressed reads both
    // failed, their hashes would compare equal further down.
    ASSERT_EQ(plain.problem, "");
    // Ties the plain hash to an outside value first, so that the compressed files below need only
    // be compared with it.
    ASSERT_EQ(plain.hash, independentHash(dir / "f.cnf"));
    struct Tool {
        const char *command, *suffix;
    };
    const Tool tools[] = {{"xz", "xz"}, {"lzma", "lzma"}, {"gzip", "gz"}, {"bzip2", "bz2"}, {"zstd", "zst"}};
    // Counts the compressors actually tried, for the check after the loop.
    int compressed = 0;
    for (const Tool& tool : tools) {
        if (!haveTool(tool.command)) continue;
        SCOPED_TRACE(tool.suffix);
        const std::string path = dir / ("f.cnf." + std::string(tool.suffix));
        // With -c the tools write to standard output and leave f.cnf in place for the next one.
        shell(std::string(tool.command) + " -c " + (dir / "f.cnf") + " > " + path + " 2>/dev/null");
        const Formula formula = readPlain(path);
        EXPECT_EQ(formula.problem, "");
        EXPECT_EQ(formula.hash, plain.hash);
        EXPECT_EQ(formula.clauses, 20000);
        // The name does not matter, the content does.
        fs::rename(path, dir / "misnamed.cnf");
        // The suffix is now a plain .cnf over compressed bytes, so only the content can tell the
        // reader to decompress. Each round's rename replaces the misnamed file of the round
        // before.
        EXPECT_EQ(readPlain(dir / "misnamed.cnf").hash, plain.hash);
        ++compressed;
    }
    // On a machine with none of the tools the loop would compare nothing; this makes the test fail
    // there rather than pass empty.
    EXPECT_GT(compressed, 0);
}

TEST(FormulaHash, AgreesWithAnIndependentComputationAcrossBlocks) {
    // Formulas named as benchmark databases name them, HASH-name.cnf, by the
    // test's own script; several MB, so tokens straddle the reader's blocks.
    TempDir dir;
    for (unsigned seed : {1u, 2u, 3u}) {
        // Only the first seed writes the big file, with 400000 clauses; the other two stay at 3000
        // to keep the test quick.
        writeFile(dir / "tmp.cnf", messyFormula(seed, seed == 1 ? 400000 : 3000));
        const std::string hash = independentHash(dir / "tmp.cnf");
        // Stops here when python3 or the script gave no MD5 in hex, before the output becomes part
        // of a file name.
        ASSERT_EQ(hash.size(), 32u);
        const std::string name = hash + "-random" + std::to_string(seed) + ".cnf";
        fs::rename(dir / "tmp.cnf", dir / name);
        const Formula formula = readPlain(dir / name);
        EXPECT_EQ(formula.problem, "");
        // Rebuilds the file name from the reader's own hash, so a difference shows both full
        // names.
        EXPECT_EQ(formula.hash + "-random" + std::to_string(seed) + ".cnf", name);
    }
    std::vector<std::string> warnings;
    const auto formulas = findFormulas({dir.path()}, warnings);
    EXPECT_EQ(formulas.size(), 3u);
    // The instance is the file name without ".cnf", hash prefix included. The rename above left no
    // tmp.cnf behind, so exactly the three named files are found.
    for (const auto& [instance, path] : formulas) EXPECT_EQ(fs::path(path).filename().string(), instance + ".cnf");
}

TEST(FormulaProblems, EachWithItsReasonAndNoHash) {
    TempDir dir;
    struct Case {
        const char* name;
        // A std::string because some contents are built by expression, like the header padded with
        // 195 spaces.
        std::string content;
        const char* problem;
    };
    const Case cases[] = {
        {"junk.cnf", "p cnf 3 2\n1 -2 0\n3 x 0\n", "not CNF: line 3: found 'x'"},
        {"glued.cnf", "p cnf 3 2\n1 -2 0\n3 4x 0\n", "not CNF: line 3: found '4x'"},
        {"minus0.cnf", "p cnf 3 1\n1 -0\n", "not CNF: line 2: found '-0'"},
        {"minus.cnf", "p cnf 3 1\n1 - 2 0\n", "not CNF: line 2: found '-'"},
        {"plus.cnf", "p cnf 3 1\n+1 0\n", "not CNF: line 2: found '+1'"},
        {"comment.cnf", "p cnf 3 1\n1 2 0 c not at the line's start\n", "not CNF: line 2: found 'c'"},
        {"huge.cnf", "1 12345678901234567890 0\n", "not CNF: line 1: found '12345678901234567890'"},
        {"beyond.cnf", "p cnf 3 2\n1 -2 0\n\n-4 0\n", "not CNF: line 4: literal -4 beyond the header's 3 variables"},
        {"header.cnf", "p dnf 3 2\n1 0\n", "not CNF: line 1: a header other than 'p cnf VARIABLES CLAUSES': 'p dnf 3 2'"},
        {"header2.cnf", "p cnf 3\n1 0\n", "not CNF: line 1: a header other than 'p cnf VARIABLES CLAUSES': 'p cnf 3'"},
        {"twice.cnf", "p cnf 3 2\np cnf 3 2\n1 0\n", "not CNF: line 2: a second header"},
        {"late.cnf", "1 0\np cnf 3 2\n", "not CNF: line 2: the header after clauses"},
        {"binary.cnf", std::string("1 2 \x01\x02 0\n", 9), "not CNF: line 1: found '?" "?'"},
        {"empty.cnf", "", "empty (no header, no clauses)"},
        {"comments.cnf", "c only\nc comments\n", "empty (no header, no clauses)"},
        {"long-junk.cnf", "p cnf 3 1\n1 23456789abcdefghijklmnopqrstuvwxyz 0\n",
         "not CNF: line 2: found '23456789abcdefghijkl...'"},
        {"long-header.cnf", "p cnf 3 1" + std::string(195, ' ') + "junk\n1 0\n",
         "not CNF: line 1: a header other than 'p cnf VARIABLES CLAUSES': 'p cnf 3 1           ...'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir / c.name, c.content);
        // A complete, closed model, so that the empty list of checks below is due to the file's
        // problem and not to a lack of anything to check.
        Model model = modelOf({1, 2, 3, 0});
        std::vector<ModelCheck> checks;
        const Formula formula = readFormula(dir / c.name, {&model}, checks);
        EXPECT_EQ(formula.problem, c.problem);
        EXPECT_EQ(formula.hash, "");
        // No verdict is given on a file that is no formula, not even for the clauses read before
        // the fault.
        EXPECT_TRUE(checks.empty());
        // The message never depends on where the reader's blocks end.
        for (std::size_t block : {1, 2, 3, 5, 8, 13})
            EXPECT_EQ(readFormula(dir / c.name, {&model}, checks, block).problem, c.problem) << "blocks of " << block;
    }

    // The link itself exists but its target does not: that is reported with the system's error
    // text, while a path with nothing at it, two lines below, is simply "not found".
    fs::create_symlink(dir / "nowhere", dir / "dangling.cnf");
    EXPECT_EQ(readPlain(dir / "dangling.cnf").problem, "cannot read: No such file or directory");
    EXPECT_EQ(readPlain(dir / "absent.cnf").problem, "not found");
    fs::create_directory(dir / "folder.cnf");
    EXPECT_EQ(readPlain(dir / "folder.cnf").problem, "cannot read: Is a directory");
}

TEST(FormulaProblems, DamagedCompressedFiles) {
    if (!haveTool("xz") || !haveTool("gzip")) GTEST_SKIP() << "xz or gzip missing";
    TempDir dir;
    // 50000 clauses pack to far more than 20000 bytes, so the cut below really loses data instead
    // of copying the whole file.
    writeFile(dir / "f.cnf", messyFormula(5, 50000));
    shell("xz -c " + (dir / "f.cnf") + " | head -c 20000 > " + (dir / "truncated.cnf.xz"));
    shell("gzip -c " + (dir / "f.cnf") + " > " + (dir / "corrupt.cnf.gz"));
    {   // the deflate stream overwritten in the middle
        std::string bytes = readFile(dir / "corrupt.cnf.gz");
        ASSERT_GT(bytes.size(), 2000u);
        // Overwrites 400 bytes well behind the gzip header, so the file is still recognised as
        // gzip by its content and fails only while being decompressed.
        for (std::size_t i = 1000; i < 1400; ++i) bytes[i] = static_cast<char>(0xff);
        writeFile(dir / "corrupt.cnf.gz", bytes);
    }
    for (const char* name : {"truncated.cnf.xz", "corrupt.cnf.gz"}) {
        SCOPED_TRACE(name);
        Model model = modelOf({1, 0});
        std::vector<ModelCheck> checks;
        const Formula formula = readFormula(dir / name, {&model}, checks);
        // rfind with position 0 tests for a prefix. The rest of the message is not compared, since
        // its wording belongs to the decompression; the next line only asks that there is some.
        EXPECT_EQ(formula.problem.rfind("cannot decompress: ", 0), 0u) << formula.problem;
        EXPECT_GT(formula.problem.size(), std::string("cannot decompress: ").size());
        EXPECT_EQ(formula.hash, "");
        EXPECT_TRUE(checks.empty());
    }
}

TEST(FormulaProblems, DamageAfterTheTextsOwnFaultOrEnd) {
    // The text before the damage is read first: its own fault, or its end at
    // '%', stands, whatever the block size and however far the decompressor got.
    if (!haveTool("gzip")) GTEST_SKIP() << "gzip missing";
    TempDir dir;
    const std::string tail = messyFormula(7, 30000);
    writeFile(dir / "junk.cnf", "p cnf 3 1\n1 x 0\n" + tail);
    writeFile(dir / "ended.cnf", "p cnf 3 1\n1 -2 0\n%\n" + tail);
    const struct {
        const char* name;
        const char* problem;
    } cases[] = {{"junk", "not CNF: line 2: found 'x'"}, {"ended", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string packed = dir / (std::string(c.name) + ".cnf.gz");
        shell("gzip -c " + (dir / (std::string(c.name) + ".cnf")) + " > " + packed);
        std::string bytes = readFile(packed);
        // Far enough in that the decompressor hands on text before it (it decodes 64 KiB at a time).
        ASSERT_GT(bytes.size(), 100000u);
        // Damages 400 bytes from the middle on, so the fault or the '%' near the start lies in
        // text that decompresses before the damage is met.
        for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 400; ++i) bytes[i] = static_cast<char>(0xff);
        writeFile(packed, bytes);
        // The reader works in several threads, so a single pass could succeed by lucky timing.
        // Twenty rounds at three block sizes make 60 reads of each file, from one block of 1 MiB
        // down to blocks of 7 bytes.
        for (int round = 0; round < 20; ++round)
            for (std::size_t block : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{7}}) {
                std::vector<ModelCheck> checks;
                const Formula formula = readFormula(packed, {}, checks, block);
                // Fatal, so that a failure is reported once and not for all remaining rounds.
                ASSERT_EQ(formula.problem, c.problem) << "blocks of " << block;
            }
    }
}

// Every model is handed to a single readFormula call, which returns one check per pointer in the
// same order. The test therefore also shows that a bad model among them does not disturb the
// verdicts on the others.
TEST(FormulaModels, VerdictsInOnePass) {
    TempDir dir;
    // (1 v -2) (2 v 3) (-1 v -3) (3): satisfied by 1, 2, 3=false? no: 3 must hold, so -1, and then -2.
    writeFile(dir / "f.cnf", "p cnf 4 4\n1 -2 0\n2 3 0\n-1 -3 0\n3 0\n");
    struct Case {
        const char* what;
        std::vector<long long> literals;
        // Separates a log without v lines from one with v lines that set nothing: an empty list
        // with false is Missing, a list of only the closing 0 is Wrong at clause 1.
        bool seen;
        ModelVerdict verdict;
        const char* reason;
    };
    // Wrong needs a model that is complete. {1, 2, 3, 0} satisfies clauses 1 and 2 but makes both
    // -1 and -3 false, so clause 3 is reported. {-1, -2} without a 0 fails clause 2, yet the lost
    // part could have set 3, so it is Missing. {-1, -2, 3} without a 0 already satisfies all four
    // clauses and is Verified.
    const Case cases[] = {
        {"a full model", {-1, -2, 3, 4, 0}, true, ModelVerdict::Verified, ""},
        {"a partial model", {-1, -2, 3, 0}, true, ModelVerdict::Verified, ""},
        {"in any order, duplicates", {3, -2, 3, -1, -2, 0}, true, ModelVerdict::Verified, ""},
        {"the declared but unused variable", {-1, -2, 3, -4, 0}, true, ModelVerdict::Verified, ""},
        {"clause 3 broken", {1, 2, 3, 0}, true, ModelVerdict::Wrong, "clause 3 unsatisfied"},
        {"clause 1 first", {-1, 2, -3, 0}, true, ModelVerdict::Wrong, "clause 1 unsatisfied"},
        {"nothing given", {0}, true, ModelVerdict::Wrong, "clause 1 unsatisfied"},
        {"no v lines", {}, false, ModelVerdict::Missing, "no model (no v lines)"},
        {"both values", {-1, -2, 3, 1, 0}, true, ModelVerdict::Missing, "variable 1 given both values"},
        {"after the 0", {-1, -2, 3, 0, 4}, true, ModelVerdict::Missing, "literal 4 after the closing 0"},
        {"beyond the formula", {-1, -2, 3, -5, 0}, true, ModelVerdict::Missing, "model sets variable 5, the formula has 4"},
        {"cut short and wrong", {-1, -2}, true, ModelVerdict::Missing, "model without its closing 0, clause 2 unsatisfied"},
        {"cut short but enough", {-1, -2, 3}, true, ModelVerdict::Verified, ""},
    };
    std::vector<Model> models;
    for (const Case& c : cases) {
        Model model;
        if (c.seen) model.markSeen();
        for (long long literal : c.literals) model.add(literal);
        models.push_back(model);
    }
    // The pointers are taken only after the vector has its final size; taken inside the loop
    // above, they would dangle as soon as push_back reallocated it.
    std::vector<const Model*> pointers;
    for (const Model& model : models) pointers.push_back(&model);
    // A null pointer stands for a run with no model at all and must get the same verdict and
    // reason as a model without v lines.
    pointers.push_back(nullptr);
    std::vector<ModelCheck> checks;
    const Formula formula = readFormula(dir / "f.cnf", pointers, checks);
    ASSERT_EQ(formula.problem, "");
    // One more than the cases, for the null pointer; fatal because the loop below indexes checks.
    ASSERT_EQ(checks.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(checks[i].verdict, cases[i].verdict);
        EXPECT_EQ(checks[i].reason, cases[i].reason);
    }
    EXPECT_EQ(checks.back().verdict, ModelVerdict::Missing);
    EXPECT_EQ(checks.back().reason, "no model (no v lines)");
}

TEST(FormulaModels, ManyModelsOverALargeFormula) {
    // A planted assignment satisfies every clause; a model differing in one
    // variable breaks exactly the clauses that relied on it, the first reported.
    TempDir dir;
    std::mt19937 random(11);
    const int variables = 2000, clauses = 200000;
    std::vector<int> planted(variables + 1);
    // Holds +1 for true and -1 for false, so v * planted[v] is the literal that is true under the
    // assignment. Index 0 stays unused, as variables start at 1.
    for (int v = 1; v <= variables; ++v) planted[v] = random() % 2 ? 1 : -1;
    std::string text = "p cnf 2000 200000\n";
    std::vector<std::vector<int>> all;
    for (int c = 0; c < clauses; ++c) {
        std::vector<int> clause;
        for (int l = 0; l < 3; ++l) {
            const int v = 1 + static_cast<int>(random() % variables);
            // The first literal agrees with the planted assignment, which makes every clause
            // satisfiable by it. The other two get a random sign, so some clauses depend on the
            // first alone.
            clause.push_back(l == 0 ? v * planted[v] : (random() % 2 ? v : -v));
        }
        for (int literal : clause) text += std::to_string(literal) + " ";
        text += "0\n";
        all.push_back(clause);
    }
    writeFile(dir / "f.cnf", text);
    std::vector<Model> models(40);
    std::vector<long long> expectedWrong(models.size(), 0);
    for (std::size_t m = 0; m < models.size(); ++m) {
        models[m].markSeen();
        // Model 0 gets 0, which equals no variable, and stays the planted assignment. The others
        // have exactly one variable turned round.
        const int flipped = m == 0 ? 0 : 1 + static_cast<int>(random() % variables);
        for (int v = 1; v <= variables; ++v) models[m].add(v == flipped ? -v * planted[v] : v * planted[v]);
        models[m].add(0);
        // Works out the expected answer by brute force over the stored clauses and stops at the
        // first broken one. With nothing flipped the loop is skipped and the entry keeps its 0,
        // meaning Verified.
        for (int c = 0; c < clauses && flipped; ++c) {
            bool satisfied = false;
            // value gives 1 for true, -1 for false and 0 for unset, so a literal holds exactly
            // when the value matches its sign.
            for (int literal : all[c]) satisfied = satisfied || models[m].value(std::abs(literal)) == (literal > 0 ? 1 : -1);
            if (!satisfied) {
                // Clauses are numbered from 1 in the reasons, while c counts from 0.
                expectedWrong[m] = c + 1;
                break;
            }
        }
    }
    std::vector<const Model*> pointers;
    for (const Model& model : models) pointers.push_back(&model);
    std::vector<ModelCheck> checks;
    const Formula formula = readFormula(dir / "f.cnf", pointers, checks);
    ASSERT_EQ(formula.problem, "");
    ASSERT_EQ(checks.size(), models.size());
    int wrong = 0;
    for (std::size_t m = 0; m < models.size(); ++m) {
        SCOPED_TRACE(m);
        if (expectedWrong[m] == 0) {
            EXPECT_EQ(checks[m].verdict, ModelVerdict::Verified);
        } else {
            ++wrong;
            EXPECT_EQ(checks[m].verdict, ModelVerdict::Wrong);
            EXPECT_EQ(checks[m].reason, "clause " + std::to_string(expectedWrong[m]) + " unsatisfied");
        }
    }
    // About 200000 / 2000 = 100 clauses start with a given variable, and in roughly a quarter of
    // them the other two literals are false, so a flip usually breaks around 25. Over 20 wrong
    // models out of 39 guards against a run in which nearly everything is Verified and the reasons
    // go untested.
    EXPECT_GT(wrong, 20);  // most flips break some clause
}

// A clause longer than the checker holds at once: the literal that
// satisfies it may come in any part of it.
TEST(FormulaModels, AClauseLongerThanABatch) {
    TempDir dir;
    // The first clause holds the literals 1 to 300000, with a line break after every twentieth,
    // and only the 0 after them closes it.
    const long long length = 300000;
    std::string text = "p cnf 300001 2\n";
    for (long long v = 1; v <= length; ++v) text += std::to_string(v) + (v % 20 == 0 ? "\n" : " ");
    // The second clause wants variable 300001 false. The case that sets only that variable true
    // breaks both clauses, and clause 1 has to be the one named.
    text += "0\n-300001 0\n";
    writeFile(dir / "f.cnf", text);
    struct Case {
        long long trueVariable;  // 0: none
        ModelVerdict verdict;
        const char* reason;
    } cases[] = {
        {1, ModelVerdict::Verified, ""},
        {70000, ModelVerdict::Verified, ""},
        {length, ModelVerdict::Verified, ""},
        {0, ModelVerdict::Wrong, "clause 1 unsatisfied"},
        {length + 1, ModelVerdict::Wrong, "clause 1 unsatisfied"},
    };
    // Created at full size, so the pointers collected below stay valid while the models are
    // filled. markSeen is not called: adding a literal is enough to make a model count as seen.
    std::vector<Model> models(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        for (long long v = 1; v <= length + 1; ++v) models[i].add(v == cases[i].trueVariable ? v : -v);
    std::vector<const Model*> pointers;
    for (Model& model : models) {
        // Without the closing 0 the two cases expected to be Wrong would be Missing, as a model
        // cut short.
        model.add(0);
        pointers.push_back(&model);
    }
    std::vector<ModelCheck> checks;
    const Formula formula = readFormula(dir / "f.cnf", pointers, checks);
    ASSERT_EQ(formula.problem, "");
    ASSERT_EQ(checks.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].trueVariable);
        EXPECT_EQ(checks[i].verdict, cases[i].verdict);
        EXPECT_EQ(checks[i].reason, cases[i].reason);
    }
}

TEST(ModelBits, ValuesAndProblems) {
    Model model;
    EXPECT_FALSE(model.seen());
    // The second 5 repeats a value already set and is no contradiction.
    for (long long literal : {5, -3, 5, 1000, -1}) model.add(literal);
    EXPECT_TRUE(model.seen());
    EXPECT_FALSE(model.ended());
    EXPECT_EQ(model.value(5), 1);
    EXPECT_EQ(model.value(3), -1);
    EXPECT_EQ(model.value(1), -1);
    EXPECT_EQ(model.value(1000), 1);
    // Unset variables give 0, whether they lie between set ones or beyond the largest. So do 0 and
    // negative arguments: value takes a variable, not a literal.
    EXPECT_EQ(model.value(2), 0);
    EXPECT_EQ(model.value(4), 0);
    EXPECT_EQ(model.value(1001), 0);
    EXPECT_EQ(model.value(0), 0);
    EXPECT_EQ(model.value(-5), 0);
    // The largest variable named, not the last one: -1 was added after 1000.
    EXPECT_EQ(model.largest(), 1000);
    EXPECT_EQ(model.problem, "");
    model.add(3);  // contradicts -3: neither value holds
    EXPECT_EQ(model.value(3), 0);
    EXPECT_EQ(model.problem, "variable 3 given both values");
    model.add(-5);
    EXPECT_EQ(model.problem, "variable 3 given both values");  // the first fault stays
    // A model with a fault can still be closed; ended and problem are kept apart.
    model.add(0);
    EXPECT_TRUE(model.ended());

    Model ended = modelOf({2, 0, 0});
    EXPECT_EQ(ended.problem, "");  // a repeated 0 is harmless
    ended.add(7);
    EXPECT_EQ(ended.problem, "literal 7 after the closing 0");
    // The literal after the closing 0 is reported but not stored.
    EXPECT_EQ(ended.value(7), 0);
}

// Variables far beyond the literals given cost no bits: a "v" line naming
// 2^30 or 2^40 keeps a list entry, not a quarter of a GB, and still reads and checks.
TEST(ModelBits, HugeVariablesCostTheirLiteralsOnly) {
    Model model;
    // The LL suffixes are needed because shifting an int by 40 is undefined. The last literal is
    // the direct neighbour of 2^30, so a lookup that lands one entry off would show.
    for (long long literal : {1LL, -2LL, 1LL << 30, -(1LL << 40), 70000LL, (1LL << 30) + 1}) model.add(literal);
    model.add(0);
    model.seal();
    EXPECT_EQ(model.problem, "");
    // One element of bits holds four variables, so 2^14 elements cover 2^16 = 65536. Variable
    // 70000 is already past that and is kept in the list like the huge ones.
    EXPECT_LE(model.bits().size(), 1u << 14);  // the first bits only: 2^16 variables
    EXPECT_EQ(model.value(1), 1);
    EXPECT_EQ(model.value(2), -1);
    EXPECT_EQ(model.value(1LL << 30), 1);
    EXPECT_EQ(model.value((1LL << 30) + 1), 1);
    EXPECT_EQ(model.value(1LL << 40), -1);
    EXPECT_EQ(model.value(70000), 1);
    // The neighbours of listed variables must read as unset, not take the value of the nearest
    // entry.
    EXPECT_EQ(model.value(70001), 0);
    EXPECT_EQ(model.value((1LL << 30) - 1), 0);
    EXPECT_EQ(model.largest(), 1LL << 40);

    // A contradiction among the listed ones is found when the model is sealed.
    Model twice;
    for (long long literal : {1LL << 35, 5LL, -(1LL << 35)}) twice.add(literal);
    // The listed literals are not compared with each other while they are added, so the problem
    // may be read only after this call. As with a contradiction in the bits, neither value then
    // holds.
    twice.seal();
    EXPECT_EQ(twice.problem, "variable 34359738368 given both values");
    EXPECT_EQ(twice.value(1LL << 35), 0);

    // A model in order grows its bits as it goes; listed literals move in.
    Model ordered;
    ordered.add(200000);  // beyond the first bits: listed
    // Odd variables become true and even ones false, which gives 9999 and 10000 below opposite
    // values.
    for (long long v = 1; v <= 10000; ++v) ordered.add(v % 2 ? v : -v);
    ordered.add(-250000);  // 10,000 literals pay for bits this far: they grow, and take 200000 in
    ordered.seal();
    // Four variables per element, and 250001 because the positions start at variable 0: the bits
    // must reach 250000 itself.
    EXPECT_GE(ordered.bits().size() * 4, 250001u);
    EXPECT_EQ(ordered.value(250000), -1);
    EXPECT_EQ(ordered.value(200000), 1);
    EXPECT_EQ(ordered.value(9999), 1);
    EXPECT_EQ(ordered.value(10000), -1);

    // Checked against a formula of three variables: set beyond it, the model is MISSING, not memory.
    TempDir dir;
    writeFile(dir / "f.cnf", "p cnf 3 2\n1 2 0\n-2 3 0\n");
    Model beyond;
    // 1, 2 and 3 true satisfy both clauses, so the variable 2^40 alone is what keeps this model
    // from being Verified.
    for (long long literal : {1LL, 2LL, 3LL, 1LL << 40, 0LL}) beyond.add(literal);
    beyond.seal();
    std::vector<ModelCheck> checks;
    const Formula formula = readFormula(dir / "f.cnf", {&beyond}, checks);
    ASSERT_EQ(formula.problem, "");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].verdict, ModelVerdict::Missing);
    EXPECT_EQ(checks[0].reason, "model sets variable 1099511627776, the formula has 3");
}

TEST(FindFormulas, InstancesFromNamesAndDuplicates) {
    TempDir dir;
    // Six names give an instance. Not taken are the .txt file, the unknown suffix .7z, the hidden
    // file and the file in a hidden folder, and "cnf" and ".cnf", which have no name before the
    // suffix. x is in both folders on purpose.
    for (const char* name : {"a/x.cnf", "a/y.cnf.xz", "b/deep/z.cnf.gz", "b/x.cnf.bz2", "b/w.cnf.lzma", "b/v.cnf.zst",
                             "b/0123abcd-name.cnf.xz", "b/notes.txt", "b/u.cnf.7z", "b/.hidden.cnf", "b/.hid/t.cnf",
                             "b/cnf", "b/.cnf"}) {
        fs::create_directories(fs::path(dir / name).parent_path());
        writeFile(dir / name, "1 0\n");
    }
    // Following this link would find x and y a second time and add warnings that the count below
    // does not allow.
    fs::create_directory_symlink(dir / "a", dir / "b/loop");  // links to folders are not followed
    std::vector<std::string> warnings;
    // The order of the folders decides between duplicates: a comes before b, so a/x.cnf is used. A
    // folder that does not exist costs a warning and the others are still searched.
    const auto formulas = findFormulas({dir / "a", dir / "b", dir / "missing"}, warnings);
    const std::map<std::string, std::string> expected = {
        {"x", dir / "a/x.cnf"},          {"y", dir / "a/y.cnf.xz"},     {"z", dir / "b/deep/z.cnf.gz"},
        {"w", dir / "b/w.cnf.lzma"},     {"v", dir / "b/v.cnf.zst"},    {"0123abcd-name", dir / "b/0123abcd-name.cnf.xz"},
    };
    EXPECT_EQ(formulas, expected);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find(dir / "missing"), std::string::npos) << warnings[0];
    EXPECT_EQ(warnings[1], "instance x has 2 formulas (" + (dir / "a/x.cnf") + ", " + (dir / "b/x.cnf.bz2") + "); " +
                               (dir / "a/x.cnf") + " is used");
}

TEST(ReadMetadata, KeysFamiliesAndResults) {
    TempDir dir;
    // The header comes with a byte order mark, capitals and an unknown column. Below it are CRLF
    // and LF endings mixed, a quoted comma, a quoted line break with doubled quotes, a blank line,
    // and the row "f", whose absent cells count as empty.
    writeFile(dir / "m.csv",
            "\xEF\xBB\xBFInstance,Family,Result,other\r\n"
            "a,crypto,SAT,1\r\n"
            "\"b\",\"fam, with comma\",unsatisfiable,2\r\n"
            "c,,20,\n"
            "\n"
            "\"d\",\"two\nlines \"\"quoted\"\"\",,\n"
            "e,x,maybe\n"
            "a,again,unsat\n"
            ",nokey,sat\n"
            "f\n"
            "g,y,Unknown\n");
    Metadata metadata;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(readMetadata(dir / "m.csv", metadata, warnings, error)) << error;
    EXPECT_TRUE(metadata.byHash.empty());
    struct Row {
        const char* instance;
        const char* family;
        // Empty for a missing cell, for "Unknown" and for an unrecognised word alike; only the
        // last of these also causes a warning.
        std::optional<Status> result;
        int line;
    };
    const Row rows[] = {{"a", "crypto", Status::Sat, 2},  {"b", "fam, with comma", Status::Unsat, 3},
                        {"c", "", Status::Unsat, 4},      {"d", "two\nlines \"quoted\"", std::nullopt, 6},
                        {"e", "x", std::nullopt, 8},      {"f", "", std::nullopt, 11},
                        {"g", "y", std::nullopt, 12}};
    // Seven rows remain: the second a and the row without an instance add nothing.
    EXPECT_EQ(metadata.byInstance.size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.instance);
        ASSERT_TRUE(metadata.byInstance.count(row.instance));
        const MetaRow& meta = metadata.byInstance.at(row.instance);
        EXPECT_EQ(meta.family, row.family);
        EXPECT_EQ(meta.result, row.result);
        // The / binds tighter than the +, so the path is joined first and the line number appended
        // to it.
        EXPECT_EQ(meta.source, dir / "m.csv" + ":" + std::to_string(row.line));
    }
    const std::string at = dir / "m.csv";
    const std::vector<std::string> expectedWarnings = {
        at + ":8: result 'maybe' is none of sat, unsat, unknown; taken as unknown",
        at + ":9: instance a again (first at " + at + ":2); the first row is kept",
        at + ":10: no instance; the row is skipped",
    };
    // Compared as a whole, so the warnings have to come in the order of the rows and there may be
    // no others.
    EXPECT_EQ(warnings, expectedWarnings);
}

TEST(ReadMetadata, HashKeysAndFailures) {
    TempDir dir;
    // The two hashes differ only in case and so are one key. The first row is kept, which makes 10
    // (satisfiable) win over 20, and the second row causes the single warning.
    writeFile(dir / "h.csv", "hash,result\nABCDEF0123,10\nabcdef0123,20\n");
    writeFile(dir / "nokey.csv", "name,family\nx,y\n");
    writeFile(dir / "empty.csv", "");
    Metadata metadata;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(readMetadata(dir / "h.csv", metadata, warnings, error));
    ASSERT_EQ(metadata.byHash.size(), 1u);  // hashes compare in lowercase
    EXPECT_EQ(metadata.byHash.at("abcdef0123").result, Status::Sat);
    EXPECT_EQ(warnings.size(), 1u);

    struct Case {
        std::string path, error;
    };
    const Case cases[] = {
        {dir / "nokey.csv", dir / "nokey.csv" + ": no instance or hash column in its header row (name,family)"},
        {dir / "empty.csv", dir / "empty.csv" + ": empty, no header row"},
        {dir / "absent.csv", "cannot read " + (dir / "absent.csv") + ": No such file or directory"},
        {dir.path(), dir.path() + ": is a directory, not a table"},
    };
    for (const Case& c : cases) {
        // Cleared so that a message left by the case before cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(readMetadata(c.path, metadata, warnings, error));
        EXPECT_EQ(error, c.error);
    }
}

// Whichever of its three stage threads (decompressor, hasher, checker, started
// in that order) the system refuses, a formula reads as with all three.
TEST(FormulaThreads, AStageWithoutItsThreadGivesTheSameOutcome) {
    if (!haveTool("gzip")) GTEST_SKIP() << "gzip missing";
    TempDir dir;
    writeFile(dir / "messy.cnf", messyFormula(3, 40000));
    writeFile(dir / "junk.cnf", "p cnf 3 1\n1 x 0\n" + messyFormula(4, 20000));
    writeFile(dir / "ended.cnf", "p cnf 3 1\n1 -2 0\n%\n" + messyFormula(5, 20000));
    shell("gzip -c " + (dir / "messy.cnf") + " > " + (dir / "messy.cnf.gz"));
    // Cut in the middle of the stream, so one of the files ends in a decompression problem and the
    // failing path is compared too.
    shell("gzip -c " + (dir / "messy.cnf") + " | head -c 30000 > " + (dir / "truncated.cnf.gz"));
    // One model that satisfies every clause of messy.cnf (all variables true
    // satisfies each clause with a positive literal, not all) and some that do not.
    std::vector<Model> models = {modelOf({1, 0}), modelOf({-1, -2, 0}), Model()};
    {
        Model all;
        all.markSeen();
        // Sets all the variables messyFormula can use, so this model never has an unset one.
        for (long long v = 1; v <= 100000; ++v) all.add(v);
        all.add(0);
        models.push_back(all);
    }
    // Taken after the last push_back, which could have moved the models.
    std::vector<const Model*> pointers;
    for (const Model& model : models) pointers.push_back(&model);
    // Puts the problem, hash, counts, note and all verdicts with their reasons into one string, so
    // that a single comparison covers the whole outcome. Counts that are not set become -1, which
    // no real count can be.
    const auto outcome = [&](const std::string& path, std::size_t block) {
        std::vector<ModelCheck> checks;
        const Formula formula = readFormula(path, pointers, checks, block);
        std::string all = formula.problem;
        for (const std::string& part : {formula.hash, std::to_string(formula.variables.value_or(-1)),
                                        std::to_string(formula.clauses.value_or(-1)), formula.note}) {
            all += '|';
            all += part;
        }
        for (const ModelCheck& check : checks) {
            all += '|';
            all += std::to_string(static_cast<int>(check.verdict));
            all += ':';
            all += check.reason;
        }
        return all;
    };
    for (const char* name : {"messy.cnf", "messy.cnf.gz", "truncated.cnf.gz", "junk.cnf", "ended.cnf"})
        for (std::size_t block : {std::size_t{1} << 20, std::size_t{4096}}) {
            const std::string path = dir / name;
            // Read with no limit set; this is the outcome the limited reads have to match.
            const std::string threaded = outcome(path, block);
            // The number of thread starts that still succeed: with 0 no stage gets a thread, with
            // 1 only the first one started does, and with 2 only the last is refused.
            for (long allowed : {0L, 1L, 2L}) {
                limitThreadStartsForTests(allowed);
                const std::string refused = outcome(path, block);
                // The limit outlasts the call, so it is lifted right after the read; left in
                // place, it would also apply to the next unlimited read and to later tests.
                limitThreadStartsForTests(-1);
                EXPECT_EQ(refused, threaded) << name << ", blocks of " << block << ", " << allowed << " threads allowed";
            }
        }
}
