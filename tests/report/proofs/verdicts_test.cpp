// Proof checkers' output read into proof facts: each checker's verdict lines
// and the traps of real output (tests/fixtures/report/proofs, see its README).
#include <gtest/gtest.h>

#include <sstream>

#include "naming.hpp"
#include "run_report.hpp"
#include "verdicts.hpp"

namespace {

const std::string proofs = std::string(REPORT_FIXTURES_DIR) + "/proofs";

ProofFacts readText(const std::string& text) {
    std::istringstream in(text);
    return readCheckerOutput(in);
}

}  // namespace

// Each checker's verdict lines, with the checker named by its banner where it
// prints one, else by the first checker of the table that has the line.
TEST(CheckerVerdicts, EveryCheckersVerdictLines) {
    struct Case {
        std::string output;
        std::string_view checker;
        ProofVerdict verdict;
        std::string line;
    };
    const Case cases[] = {
        {"c parsing input formula with 20 variables and 45 clauses\n\rs VERIFIED\n", "drat-trim", ProofVerdict::Verified, "s VERIFIED"},
        {"s NOT VERIFIED\n", "drat-trim", ProofVerdict::Rejected, "s NOT VERIFIED"},
        {"s TIMEOUT\n", "drat-trim", ProofVerdict::Timeout, "s TIMEOUT"},
        // Lemmas checked but no refutation: it certifies no UNSAT answer.
        {"s DERIVATION\n", "drat-trim", ProofVerdict::Rejected, "s DERIVATION"},
        {"c MEMOUT: reallocation failed\n", "drat-trim", ProofVerdict::Memout, "c MEMOUT: reallocation failed"},
        {"c parsed a formula with 20 variables and 45 clauses\nc VERIFIED\n", "lrat-check", ProofVerdict::Verified, "c VERIFIED"},
        {"c NOT VERIFIED\n", "lrat-check", ProofVerdict::Rejected, "c NOT VERIFIED"},
        {"s VERIFIED UNSAT\n", "cake_lpr", ProofVerdict::Verified, "s VERIFIED UNSAT"},
        {"s VERIFIED UNSATISFIABLE\n", "VeriPB", ProofVerdict::Verified, "s VERIFIED UNSATISFIABLE"},
        {"Verification succeeded.\n", "VeriPB", ProofVerdict::Verified, "Verification succeeded."},
        {"Verification failed: constraint 12 not implied\n", "VeriPB", ProofVerdict::Rejected,
         "Verification failed: constraint 12 not implied"},
        // The C++ runtime's memory error, under any checker.
        {"c parsed a formula with 3 variables and 2 clauses\nterminate called after throwing an instance of 'std::bad_alloc'\n",
         "lrat-check", ProofVerdict::Memout, "terminate called after throwing an instance of 'std::bad_alloc'"},
        // A verdict of a line that only ends like one is none.
        {"c the proof is s VERIFIED\n", "", ProofVerdict::NoVerdict, ""},
        {"s VERIFIED later\n", "", ProofVerdict::NoVerdict, ""},
    };
    for (const Case& c : cases) {
        const ProofFacts facts = readText(c.output);
        EXPECT_EQ(facts.checker, c.checker) << c.output;
        EXPECT_EQ(facts.verdict, c.verdict) << c.output;
        EXPECT_EQ(facts.line, c.line) << c.output;
        // The run's byte tells the same again.
        EXPECT_EQ(proofVerdict(facts.fact), c.verdict) << c.output;
        EXPECT_EQ(checkerName(facts.fact), c.checker) << c.output;
        EXPECT_TRUE(facts.fact.present());
        // The record's text: the whole line, or the opening it is known by.
        EXPECT_TRUE(c.line.starts_with(verdictLine(facts.fact)) || c.line.find(verdictLine(facts.fact)) != std::string::npos)
            << c.output;
    }
}

// The traps of real checker output, each on the file that shows it.
TEST(CheckerVerdicts, TrapsOfRealOutput) {
    struct Case {
        std::string file;
        ProofVerdict verdict;
        std::string_view checker;
    };
    const Case cases[] = {
        // drat-trim's "s VERIFIED" comes after a carriage return (it overwrites its progress line).
        {"cadical-drat/result_php-5.check.txt", ProofVerdict::Verified, "drat-trim"},
        // "VERIFIED" stands inside "NOT VERIFIED".
        {"faulty/result_php-7.check.txt", ProofVerdict::Rejected, "drat-trim"},
        {"faulty/result_php-6.check.txt", ProofVerdict::Rejected, "lrat-check"},
        // picosat's %RUPD32 header, taken for a binary proof: rejected, though the proof is sound.
        {"picosat-rup/result_php-5.check.txt", ProofVerdict::Rejected, "drat-trim"},
        // drat-trim -t 1: "s TIMEOUT", exit status 0 (exit-statuses.tsv).
        {"faulty/result_php-10.check.txt", ProofVerdict::Timeout, "drat-trim"},
        {"cadical-lrat-via-drat-trim/result_php-5.check.txt", ProofVerdict::Verified, "lrat-check"},
    };
    for (const Case& c : cases) {
        ProofFacts facts;
        std::string error;
        ASSERT_TRUE(readCheckerFile(proofs + "/" + c.file, facts, error)) << c.file << ": " << error;
        EXPECT_EQ(facts.verdict, c.verdict) << c.file;
        EXPECT_EQ(facts.checker, c.checker) << c.file;
        EXPECT_EQ(facts.line.find('\r'), std::string::npos) << c.file;
    }
}

// A check log without a verdict line is no verdict, never verified: an empty
// one, one cut before its verdict (the first lines of a real one), a stranger's text.
TEST(CheckerVerdicts, NoVerdictLineIsNoVerdict) {
    const std::string real = readFile(proofs + "/cadical-drat/result_php-5.check.txt");
    const std::string cut = real.substr(0, real.find("s VERIFIED"));
    ASSERT_NE(cut.size(), real.size());
    for (const std::string& text : {std::string(), cut, std::string("Segmentation fault\n")}) {
        const ProofFacts facts = readText(text);
        EXPECT_EQ(facts.verdict, ProofVerdict::NoVerdict) << text;
        EXPECT_TRUE(facts.line.empty());
        EXPECT_TRUE(facts.fact.present());
        EXPECT_EQ(proofVerdict(facts.fact), ProofVerdict::NoVerdict);
    }
    EXPECT_EQ(readText(cut).checker, "drat-trim");  // its banner names it
    EXPECT_EQ(checkerName(readText("").fact), "");
}

// Two checks in one output certify only when both verify: a rejection stands
// whatever follows, a verified check gives way to a later verdict.
TEST(CheckerVerdicts, ALaterVerdictReplacesOnlyAVerifiedOne) {
    EXPECT_EQ(readText("s NOT VERIFIED\nc VERIFIED\n").verdict, ProofVerdict::Rejected);
    EXPECT_EQ(readText("s VERIFIED\nc NOT VERIFIED\n").verdict, ProofVerdict::Rejected);
    EXPECT_EQ(readText("s VERIFIED\nc NOT VERIFIED\n").checker, "lrat-check");
    EXPECT_EQ(readText("s VERIFIED\nc VERIFIED\n").verdict, ProofVerdict::Verified);
}

// Compressed, as a log may be; an unreadable file says why.
TEST(CheckerVerdicts, AFileInAnyCompressionOrNone) {
    TempDir dir;
    const std::string real = proofs + "/faulty/result_php-7.check.txt";
    ASSERT_EQ(std::system(("gzip -c " + real + " > " + (dir / "c.check.txt.gz")).c_str()), 0);
    ASSERT_EQ(std::system(("xz -c " + real + " > " + (dir / "c.check.xz")).c_str()), 0);
    for (const std::string name : {"c.check.txt.gz", "c.check.xz"}) {
        ProofFacts facts;
        std::string error;
        ASSERT_TRUE(readCheckerFile(dir / name, facts, error)) << error;
        EXPECT_EQ(facts.verdict, ProofVerdict::Rejected) << name;
        EXPECT_EQ(facts.line, "s NOT VERIFIED") << name;
    }
    ProofFacts facts;
    std::string error;
    EXPECT_FALSE(readCheckerFile(dir / "none.check", facts, error));
    EXPECT_EQ(error, "No such file or directory");
}

// Every verdict line and banner holds a keyword, so that the log reader's
// filter lets it through after the solver's lines.
TEST(CheckerVerdicts, KeywordsCoverEveryLineTheReaderTakes) {
    const auto held = [](std::string_view line) {
        for (const std::string_view keyword : checkerKeywords())
            if (line.find(keyword) != std::string_view::npos) return true;
        return false;
    };
    for (const CheckerEntry* checker : checkerRegistry()) {
        for (const VerdictLine& line : checker->verdicts) EXPECT_TRUE(held(line.text)) << line.text;
        for (const std::string_view mark : checker->marks) EXPECT_TRUE(held(mark)) << mark;
    }
    for (const std::string_view memory : {"std::bad_alloc", "out of memory", "Out of memory", "MEMOUT"})
        EXPECT_TRUE(held(memory)) << memory;
}

// A proof beside its log is no log; a checker's output is the log's side file.
TEST(CheckerVerdicts, ProofNames) {
    for (const std::string_view name : {"x.drat", "x.lrat", "x.frat", "x.pbp", "x.rup", "x.proof"})
        EXPECT_TRUE(proofFileName(name)) << name;
    for (const std::string_view name : {"drat", ".drat", "x.txt", "x.drat.txt", "x.check"})
        EXPECT_FALSE(proofFileName(name)) << name;
}
