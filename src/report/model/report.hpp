// quorvex-report's data model: what the solver formats read from each log, and
// what the summary, the plots and the page are made from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run_facts.hpp"

// A wrong answer solves nothing: it is scored, and plotted, as unsolved.
inline bool solvedRight(const Run& run) {
    return solved(run.status) && run.check != Run::Check::Wrong && run.check != Run::Check::Uncertified;
}

// The time the limit applies to and PAR-2 scores (--clock): CPU time, as
// sequential tracks score, or wall time, as parallel and cloud tracks do.
enum class Clock : unsigned char { Cpu, Wall };

// The run's time on the clock scored: the one place every score, the limit's
// test, the plots and the page take a run's time from. None where the run
// states no time on that clock: the other clock's is never taken for it.
inline OptionalDouble scoredTime(const Run& run, Clock clock) { return clock == Clock::Wall ? run.wall : run.time; }

// "CPU time", "wall time": the clock as labels and notes name it.
inline const char* clockTime(Clock clock) { return clock == Clock::Wall ? "wall time" : "CPU time"; }

// Where a campaign's runs come from: logs, an earlier report's runs.csv (its
// verdicts stand for facts, judged again), or a column of a results table.
enum class CampaignKind : unsigned char { Logs, Runs, Table };

// The longest time limit taken, in seconds (some 116 days): -t over it is
// refused, and a printed limit over it stands for none, as runlim's default of
// 3600 days does. Twice it, over any number of instances, stays a finite sum.
inline constexpr double kLongestLimit = 1e7;

struct Campaign {
    std::string label;
    CampaignKind kind = CampaignKind::Logs;
    std::string directory;
    std::vector<Run> runs;  // in the order of their names (byte order), so output never depends on the walk
    std::optional<double> limit;  // -t, else the largest limit its logs print
    // --replicates: each run's replicate number from 1 (the k-th of its instance's logs in the
    // runs' order); empty without it. replicates: the most logs any of its instances has.
    std::vector<std::uint32_t> replicate;
    std::uint32_t replicates = 0;
    bool seedFolders = false;  // its top folders hold the same instances: seeds' folders, not families
    // The runs of instances left out of every score (--exclude, --cnf's
    // formulas that are not CNF), each with its index among all the
    // campaign's runs before they left: runs.csv alone lists them, in place.
    std::vector<std::pair<std::size_t, Run>> leftOut;
    // An earlier report's runs.csv: the instances it left out, and why (its check cell after "excluded: ").
    std::map<std::string, std::string, std::less<>> leftBefore;
};

// The run that counts for one instance in one campaign (the better of two
// logs with the same instance name); none where the campaign has no log of it.
struct InstanceRow {
    SharedText instance;  // the runs' own text
    SharedText family;   // the family of the first campaign (command-line order) that has a log of it
    std::vector<const Run*> byCampaign;  // one slot per campaign, in command-line order
    // The fastest timed solving run over all campaigns (VBS); else a solving run without a
    // time; none if unsolved.
    const Run* best = nullptr;
    // The answer some counted run's checked certificate backs (UNSAT where
    // both are backed, which a checked formula decides against the SAT one); none if none is.
    std::optional<Status> certified;
    // --replicates: per campaign, its runs of the instance by replicate number (null where a
    // replicate has none); empty without it. byCampaign keeps the best of them.
    std::vector<std::vector<const Run*>> replicates;
};

struct SummaryRow {
    std::string campaign;  // label, or "VBS"
    bool vbs = false;      // the virtual best solver's row, whatever the labels
    int instances = 0, solved = 0, sat = 0, unsat = 0, unknown = 0, timeout = 0, memout = 0, error = 0;
    int missing = 0;             // instances of the union this campaign has no log of
    std::optional<double> par2;  // empty without a limit, or when a solved run states no time
    std::optional<double> solvedTime;  // empty when a solved run states no time
    int untimed = 0;             // solved runs (for VBS: instances solved only by runs) without a time
    int unique = 0, disagreements = 0;
    int wrong = 0;  // answers a model or the metadata disproves (VBS: instances every run answered wrong)
    int fastest = 0;  // instances whose virtual best run is this campaign's (its VBS contribution)
    std::vector<int> replicateSolved;  // --replicates: instances solved by replicate 1, 2, ...; empty without it
    // Answers a checked certificate backs: SAT with a verified model, UNSAT
    // with a verified proof (VBS: instances some campaign's run certifies).
    int certified = 0;
};

// PAR-2 per instance of the union, as competitions score; empty with the sum.
inline std::optional<double> meanPar2(const SummaryRow& row) {
    if (!row.par2 || row.instances == 0) return std::nullopt;
    return *row.par2 / row.instances;
}

// Solved and PAR-2 per campaign over one family's instances, by the summary's rules.
struct FamilyRow {
    std::string family;
    std::vector<SummaryRow> rows;  // a row per campaign, then VBS
    std::optional<std::size_t> winner;  // the campaign ranked first on the family's instances, by the ranking's order
};

// A 95 % interval of the paired bootstrap.
struct Interval {
    double low = 0, high = 0;
};

// One campaign's place in ranking.csv; values that cannot be had are empty.
struct RankingRow {
    std::size_t campaign = 0;  // index into Report::campaigns
    int rank = 0;              // 1 is the best
    int solved = 0;
    std::optional<Interval> solvedRange;
    std::optional<double> par2Mean;  // empty without a limit or with an untimed solved run
    std::optional<Interval> par2Range;
    std::optional<int> rankLow, rankHigh;
    std::optional<double> firstShare;  // share of resamples that rank it first
    // Against the campaign ranked first: mean PAR-2 difference (this minus the best).
    std::optional<double> diff;
    std::optional<Interval> diffRange;
    std::optional<double> wilcoxonP, mcnemarP;
    std::optional<bool> distinguishable;  // empty for the best itself
    int satSolved = 0, unsatSolved = 0;
    std::optional<double> satPar2Mean, unsatPar2Mean;
    // Why the campaign has no rank ("3 solved runs state no time", "no time limit"): it has no
    // score where others have one. Its rank is then 0, and it comes after every ranked one.
    std::string unranked;
};

// Two campaigns compared instance by instance (pairs.csv); a before b in command-line order.
struct PairRow {
    std::size_t a = 0, b = 0;  // indices into Report::campaigns
    int both = 0, onlyA = 0, onlyB = 0;
    int aFaster = 0, bFaster = 0;  // of the instances both solve: by more than 10 % and 0.1 s
    std::optional<double> wilcoxonP;
};

struct Disagreement {
    std::string instance;
    std::vector<std::string> satCampaigns, unsatCampaigns;
};

// What the formula and the metadata tell of one instance (instances.csv).
struct InstanceCheck {
    std::string hash;  // the formula's; empty when none was read
    std::optional<long long> variables, clauses;
    std::string family;            // the metadata's; empty when it gives none
    std::optional<Status> expected;  // SAT from a verified model, else the metadata's result
    std::string formula, problem;  // the path read; why it could not be read (its runs stay unchecked)
};

// One instance of a campaign whose run changed against the baseline's (regressions.csv).
struct RegressionRow {
    std::size_t campaign = 0;  // index into Report::campaigns
    std::string instance;
    std::optional<Status> before, after;  // none: that side has no run of it
    std::optional<double> beforeTime, afterTime;
    const char* change = "";  // "newly solved", "no longer solved", "answer changed", "wrong now", "no longer wrong", "slower", "faster"
    bool regression = false;  // no longer solved, or an answer became wrong
};

// A campaign compared with its baseline campaign, instance by instance.
struct BaselineRow {
    std::size_t campaign = 0;
    std::string baseline;  // the baseline campaign's label
    int newlySolved = 0, noLongerSolved = 0, answerChanged = 0, wrongNow = 0, noLongerWrong = 0;
    int both = 0, slower = 0, faster = 0;  // of the instances both solve
    std::optional<double> medianRatio;     // of after / before times, where both have one
};

// How campaigns are scored and compared: --par, --rank-by, --resolution.
enum class RankBy : unsigned char { Par, Solved };
struct Scoring {
    int par = 2;                 // the penalty of PAR-K: K times the limit for an unsolved instance
    RankBy rankBy = RankBy::Par;  // mean PAR-K; or solved, then the mean time of the solved runs
    double resolution = 0.05;    // seconds: time differences of at most this, or 1 %, are ties (faster.hpp)
};

// The score's name where it is shown ("PAR-2", "PAR-10") and in column names ("par2", "par10"):
// every output takes it from here, so that --par renames it everywhere at once.
inline std::string parLabel(const Scoring& scoring) { return "PAR-" + std::to_string(scoring.par); }
inline std::string parColumn(const Scoring& scoring) { return "par" + std::to_string(scoring.par); }

struct Report {
    std::vector<Campaign> campaigns;  // command-line order
    std::vector<InstanceRow> instances;  // sorted by instance name
    std::vector<SummaryRow> summary;     // a row per campaign, then VBS
    std::vector<Disagreement> disagreements;
    std::vector<FamilyRow> families;  // by family name; empty when no log lies in a subdirectory
    std::vector<RankingRow> ranking;  // a row per campaign (no VBS), in rank order
    std::vector<PairRow> pairs;
    std::string folder;  // the report folder's final path, which the page links the logs from
    std::optional<double> limit;  // the limit the plots place unsolved runs at
    Clock clock = Clock::Cpu;     // the time the limit applies to and PAR-2 scores
    bool replicates = false;      // --replicates: a campaign's logs of one instance are its repeated runs
    Scoring scoring;
    int unreadable = 0;           // logs that could not be read
    int unlisted = 0;             // subdirectories of campaigns that could not be listed
    bool keepModels = false;      // formulas are to be checked: SAT runs keep their models until then
    // Instance name -> formula path, found before the logs are read: a SAT run
    // of an instance without a formula keeps no model.
    std::map<std::string, std::string> formulas;
    // Instance -> hash, for the rows of results tables keyed by hash: the formulas
    // pass finds their metadata by it, and log campaigns join them by it.
    std::map<std::string, std::string> tableHashes;
    bool checked = false;         // --cnf or --meta was given: instances.csv and the check columns mean something
    // An answer could be certified: formulas were found to check models
    // against, a model was checked (here or by an earlier report read
    // back), or a proof checker's output was read. Without it the
    // certified counts are not measured, and left empty.
    bool certifying = false;
    std::map<std::string, InstanceCheck> checks;  // by instance name, every instance of the union when checked
    bool baselined = false;  // --baseline was given: regressions.csv is written
    std::vector<BaselineRow> baselines;
    std::vector<RegressionRow> regressions;  // campaigns in command-line order, instances in name order
    // Instances left out of every score and table but runs.csv: why each
    // ("not CNF", "--exclude php*"), and the causes in the order given, with
    // how many instances each left out (the page's header names them).
    std::map<std::string, std::string, std::less<>> leftOut;
    std::vector<std::pair<std::string, std::size_t>> leftOutBy;
};

// The campaign a run of the report belongs to.
const Campaign& campaignOf(const Report& report, const Run& run);
