// quorvex-report's command line as parseOptions takes it: the defaults are the
// option table's, a value given is told from the default, and --help is the
// text the README and the man page describe, byte for byte.
#include "options.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

// Builds the argc and argv a real main would get. The vector is taken by value because argv needs
// writable chars and the program name has to go in front, at argv[0]. That insert comes before any
// pointer is taken, since it can move the strings and leave earlier pointers dangling.
Parsed parse(std::vector<std::string> arguments, Options& options, std::string& error) {
    arguments.insert(arguments.begin(), "quorvex-report");
    std::vector<char*> argv;
    // The loop variable is a reference, so each pointer leads into the vector's own string. A copy
    // would die at the end of its round. The pointers hold until this function returns.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // As in main, argv[argc] is null. The count passed on is that of the strings, so for one
    // campaign argc is 2 while argv has 3 entries.
    argv.push_back(nullptr);
    return parseOptions(static_cast<int>(arguments.size()), argv.data(), options, error);
}

// A second, independent copy of the help text, so a change of wording, default or spacing has to
// be made here as well. Adjacent literals join without a break: only \n ends a printed line, and a
// long option's line may span two literals, as --rank-by's does before "par)".
const std::string kHelp =
    "Usage: quorvex-report [OPTIONS] CAMPAIGN...\n"
    "Reads campaigns of SAT-solver logs and writes one folder: runs.csv (every run),\n"
    "summary.csv (per campaign and the virtual best solver), ranking.csv (ranked,\n"
    "with bootstrap intervals and tests), pairs.csv, plots and index.html.\n"
    "A CAMPAIGN is a directory of logs, one per instance, or LABEL=DIR; the label\n"
    "defaults to the directory's base name. It may also be an earlier report's\n"
    "runs.csv (each of its campaigns, or LABEL=FILE for one), a results table\n"
    "(one column per solver, each a campaign; -t is then needed) or a BenchExec\n"
    "result file (NAME.results.xml, also .xml.bz2 or .xml.gz).\n"
    "\n"
    "Options:\n"
    "  -o, --output=DIR       write the report into DIR (default: quorvex-report)\n"
    "  -t, --timeout=SECONDS  the time limit, for PAR-2 and plots (default: a printed one)\n"
    "      --clock=CLOCK      the limit and PAR-2 on cpu or wall time (default: cpu)\n"
    "      --par=K            score PAR-K: an unsolved instance counts K times the limit (default: 2)\n"
    "      --rank-by=WHAT     rank by mean PAR-K (par), or by solved, then mean time of the solved runs (solved) (default: "
    "par)\n"
    "      --resolution=SECONDS  times at most SECONDS (or 1 %) apart are ties in every comparison (default: 0.05)\n"
    "  -j, --jobs=N           read with N threads (default and most: the processors available)\n"
    "      --scatter=A,B      also plot campaign A against B (labels, or VBS); repeatable\n"
    "      --cnf=DIR          check answers against the formulas X.cnf[.xz|.gz|...] under DIR; repeatable\n"
    "      --meta=FILE        CSV of instances or hashes: family, expected result; repeatable\n"
    "      --keep-unchecked   with --cnf, still score the instances whose formula is not CNF or cannot be read\n"
    "      --exclude=PATTERN  leave out of every score the instances whose name matches the glob PATTERN "
    "(family:GLOB: whose family does); repeatable\n"
    "      --certified        solved only with a checked certificate: SAT a verified model (--cnf), UNSAT a verified proof\n"
    "      --resamples=N      bootstrap resamples for ranking.csv's intervals; 0: none (default: 10000)\n"
    "      --seed=N           the bootstrap's seed, so that two runs give the same intervals (default: 1)\n"
    "      --table=FILE       a results table (a row per instance, a column per solver) as campaigns; repeatable\n"
    "      --baseline=OLD     compare each campaign with the same label's in OLD (a report folder or its runs.csv); "
    "LABEL=OLD:BASE for another\n"
    "      --fail-on-regression  exit status 3 when an instance is no longer solved, or wrong now\n"
    "      --field=NAME=REGEX  a column NAME: REGEX's one group in the log's last line that matches (time_s, wall_s, "
    "memory_mb: where the log states none); repeatable\n"
    "      --check-proofs=COMMAND  run COMMAND on each UNSAT run's proof beside its log ({formula}, {proof}: the "
    "paths; needs --cnf)\n"
    "      --proof-name=PATTERN  the proof's path from its log's folder, {name} the instance (default: {name}.drat, "
    ".lrat, .frat, .pbp, .rup, .proof)\n"
    "      --proof-limit=SECONDS  wall seconds per proof check; past them its process group is killed (default: "
    "40000)\n"
    "      --recheck-proofs   run again the checks the earlier report at -o kept\n"
    "      --replicates       a campaign's logs of one instance are repeated runs (seeds): scored by their mean\n"
    "  -q, --quiet            no progress bar\n"
    "  -h, --help             show this help and exit\n"
    "      --version          show the version and exit\n"
    "\n"
    "The output folder is replaced as a whole; one that is neither empty nor a report\n"
    "of quorvex-report is refused.\n"
    "\n"
    "A scatter plot is drawn for every pair of campaigns when there are at most 4,\n"
    "else only for the pairs --scatter asks for.\n"
    "\n"
    "With --cnf or --meta the answers are checked (instances.csv, the columns model\n"
    "and check of runs.csv): a wrong one counts as unsolved and is named on\n"
    "standard error; the exit status does not change.\n"
    "\n"
    "With --check-proofs each check's output is kept in the report folder as\n"
    "proofs/LABEL/LOG.check; the checks the replaced report kept are reused.\n"
    "\n"
    "Exit status: 0; 1 when some log could not be read (the report is still written);\n"
    "2 for a usage error or a refused output folder; 3 with --fail-on-regression when\n"
    "a campaign lost an instance or answers one wrong that its baseline did not;\n"
    "130, 143, 129 when stopped by SIGINT, SIGTERM, SIGHUP (the earlier report is\n"
    "left as it was).\n";

}  // namespace

// Compares the whole string, so a changed space or a missing final newline fails too.
TEST(ReportOptions, HelpTextIsAsWritten) { EXPECT_EQ(helpText(), kHelp); }

// Only a campaign is given, so every other field checked shows what a parse leaves when its option
// is absent.
TEST(ReportOptions, DefaultsAreTheOptionTables) {
    TempDir dir;
    // The folder stays empty: parsing accepts a campaign without looking for logs in it.
    std::filesystem::create_directories(dir / "c");
    Options options;
    std::string error;
    // An assertion, because after a refused parse the fields below would say nothing about
    // defaults.
    ASSERT_EQ(parse({dir / "c"}, options, error), Parsed::Run) << error;
    EXPECT_EQ(options.output, "quorvex-report");
    EXPECT_FALSE(options.timeout);
    EXPECT_EQ(options.clock, Clock::Cpu);
    EXPECT_EQ(options.scoring.par, 2);
    EXPECT_EQ(options.scoring.rankBy, RankBy::Par);
    // Exact comparison of doubles: the default has to be the very double that the literal 0.05
    // gives, not one reached by arithmetic that rounds differently.
    EXPECT_EQ(options.scoring.resolution, 0.05);
    // 0 stands for "no -j given". It can't be mistaken for a request, as -j 0 is a usage error.
    EXPECT_EQ(options.jobs, 0u);
    EXPECT_FALSE(options.quiet);
    EXPECT_EQ(options.resamples, 10000u);
    EXPECT_FALSE(options.resamplesGiven);
    EXPECT_EQ(options.seed, 1u);
    EXPECT_FALSE(options.failOnRegression);
    EXPECT_TRUE(options.excludes.empty());
    EXPECT_FALSE(options.keepUnchecked);
    // Stops the test before campaigns[0] is read from an empty vector.
    ASSERT_EQ(options.campaigns.size(), 1u);
    // No LABEL= was given, so the label is the last part of the path, without the temporary folder
    // before it.
    EXPECT_EQ(options.campaigns[0].label, "c");
}

// Values given replace the defaults, the last of a repeated option wins, a
// repeatable one gathers in order; --resamples given at its default's value
// still counts as given (a huge study then gets what was asked).
TEST(ReportOptions, GivenValuesAndRepeatedOptions) {
    TempDir dir;
    for (const char* folder : {"c", "f1", "f2"}) std::filesystem::create_directories(dir / folder);
    Options options;
    std::string error;
    // One command line mixes the spellings: a short option with its value apart, a long one with =
    // or with the value as the next argument, and short ones joined. The campaign stands before
    // --scatter, so options after a campaign are still read.
    ASSERT_EQ(parse({"-o",
                     "a",
                     "--output=b",
                     "-t",
                     "2.5",
                     "--clock",
                     "wall",
                     "-qj",
                     "3",
                     "--resamples",
                     "10000",
                     "--seed",
                     "18446744073709551615",
                     "--cnf",
                     dir / "f2",
                     "--cnf",
                     dir / "f1",
                     "--meta",
                     "m2",
                     "--meta",
                     "m1",
                     "--fail-on-regression",
                     "--exclude",
                     "family:x*",
                     "--keep-unchecked",
                     "--exclude=php?",
                     "--field",
                     "b=x(1)",
                     "--field",
                     "a=y(2)",
                     "--replicates",
                     dir / "c",
                     "--scatter",
                     "c,VBS"},
                    options, error),
              Parsed::Run)
        << error;
    // -o and --output are one option in two spellings, so the later b replaces a.
    EXPECT_EQ(options.output, "b");
    EXPECT_EQ(options.timeout, 2.5);
    EXPECT_EQ(options.clock, Clock::Wall);
    // From "-qj" "3": q takes no value, so j is read from the same word and takes the next
    // argument, giving quiet and 3 jobs.
    EXPECT_TRUE(options.quiet);
    EXPECT_EQ(options.jobs, 3u);
    EXPECT_EQ(options.resamples, 10000u);
    EXPECT_TRUE(options.resamplesGiven);
    // 2^64 - 1, the largest 64-bit unsigned value. Read by way of a double it would round to 2^64,
    // and a signed 64-bit type can't hold it.
    EXPECT_EQ(options.seed, 18446744073709551615u);
    // Given as f2 then f1, against alphabetical order, so a sorted list would fail here. The
    // metadata files and fields are reversed for the same reason.
    EXPECT_EQ(options.formulaFolders, (std::vector<std::string>{dir / "f2", dir / "f1"}));
    EXPECT_EQ(options.metadataFiles, (std::vector<std::string>{"m2", "m1"}));
    EXPECT_TRUE(options.failOnRegression);
    EXPECT_TRUE(options.replicates);
    // Both spellings of --exclude feed one list, though --keep-unchecked stands between them, and
    // the family: prefix is kept in the pattern.
    EXPECT_EQ(options.excludes, (std::vector<std::string>{"family:x*", "php?"}));
    EXPECT_TRUE(options.keepUnchecked);
    // Guards the two indexed reads. A field's name is what stands before the =, so "b=x(1)" gives
    // b.
    ASSERT_EQ(options.fields.size(), 2u);
    EXPECT_EQ(options.fields[0].name, "b");
    EXPECT_EQ(options.fields[1].name, "a");
    // Labels have become indices: c is campaign 0, and VBS is 1, one past the only campaign.
    EXPECT_EQ(options.scatters, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}}));
}

// Two parses in one process: the second starts afresh.
TEST(ReportOptions, ParsedTwiceInOneProcess) {
    TempDir dir;
    std::filesystem::create_directories(dir / "c");
    // Each round makes a refused parse and then a good one, so state left by either kind would
    // show in a later call.
    for (int round = 0; round < 2; ++round) {
        Options options;
        std::string error;
        EXPECT_EQ(parse({"-j", "0", dir / "c"}, options, error), Parsed::UsageError) << round;
        // The message quotes the value as typed and carries neither program name nor newline.
        EXPECT_EQ(error, "invalid number of jobs '0': a positive whole number is needed") << round;
        // Separate options, so nothing the refused parse stored can pass for a result of this one.
        Options fine;
        EXPECT_EQ(parse({"--seed", "5", dir / "c"}, fine, error), Parsed::Run) << round;
        // 5 differs from the default of 1, which proves the option was read in this round too.
        EXPECT_EQ(fine.seed, 5u) << round;
    }
}

// Each bound is a value taken; one past it is refused (the usage-error table has those).
TEST(ReportOptions, BoundsAreTaken) {
    TempDir dir;
    std::filesystem::create_directories(dir / "c");
    // 4294967295 is 2^32 - 1, the largest 32-bit unsigned value, and 1e-300 is tiny but still a
    // positive double. "007" is no bound: it shows that leading zeros are accepted.
    const std::vector<std::vector<std::string>> cases = {
        {"-t", "10000000"}, {"-t", "1e-300"}, {"--resamples", "100000000"}, {"--resamples", "0"},
        {"--seed", "0"},    {"-j", "1"},      {"-j", "4294967295"},         {"--seed", "007"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        std::vector<std::string> line = arguments;
        // The usage line asks for at least one campaign, so each case gets one after its option.
        line.push_back(dir / "c");
        // Fresh for each case, so no value or message carries over from the one before.
        Options options;
        std::string error;
        EXPECT_EQ(parse(line, options, error), Parsed::Run) << arguments[0] << ' ' << arguments[1] << ": " << error;
    }
    // The loop shows only that the values are accepted. This parse shows that three of them are
    // also stored unchanged.
    Options options;
    std::string error;
    ASSERT_EQ(parse({"-t", "10000000", "-j", "4294967295", "--seed", "007", dir / "c"}, options, error), Parsed::Run);
    EXPECT_EQ(options.timeout, 1e7);
    // Kept as given: the help's limit to the processors available is not applied while parsing.
    EXPECT_EQ(options.jobs, 4294967295u);
    EXPECT_EQ(options.seed, 7u);
}
