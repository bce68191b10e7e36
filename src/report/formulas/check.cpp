// Checked answers: formulas read on the pipeline's workers, one instance a
// task, and judged on the calling thread in instance order, so the report
// never depends on how many threads read.
#include "check.hpp"

#include <map>
#include <set>

#include "exhausted.hpp"
#include "text.hpp"
#include "pipeline.hpp"

namespace {

struct FormulaTask {
    std::string instance;
    std::string path;  // empty: no formula was found
    std::vector<Run*> modelRuns;  // the SAT runs, in the order of models
    std::vector<const Model*> models;  // none for a SAT run without "v" lines
    Formula formula;
    std::vector<ModelCheck> checks;
    void run(NoContext&) {
        if (path.empty()) return;
        try {
            formula = readFormula(path, models, checks);
        } catch (const std::bad_alloc&) {
            throw MemoryExhausted("the formula " + path);
        }
    }
};

const char* verdictName(ModelVerdict verdict) {
    switch (verdict) {
        case ModelVerdict::Verified:
            return "VERIFIED";
        case ModelVerdict::Wrong:
            return "WRONG";
        case ModelVerdict::Missing:
            break;
    }
    return "MISSING";
}

void addReason(Run& run, const std::string& why) {
    if (!run.reason.empty()) run.reason += "; ";
    run.reason += why;
}

void markWrong(Run& run, const std::string& why) {
    run.check = Run::Check::Wrong;
    if (!why.empty()) addReason(run, why);
}

std::string metaWhy(const MetaRow& row) {
    std::string why = "metadata: ";
    why += statusName(*row.result);
    why += " (";
    why += row.source;
    why += ")";
    return why;
}

class Checker {
public:
    Checker(Report& report, const Metadata& metadata, bool formulas, std::vector<std::string>& warnings)
        : report_(report), metadata_(metadata), formulas_(formulas), warnings_(warnings) {}

    std::map<std::string, std::vector<Run*>> byInstance;  // every run, campaigns in command-line order
    std::set<const Run*> kept;  // runs whose checks are not this pass's: an earlier report's, a table's

    // One instance, in instance order: its formula's checks, the metadata
    // that applies to it, the answer expected of it, and its runs judged.
    void fold(FormulaTask& task) {
        InstanceCheck& info = report_.checks[task.instance];
        const std::vector<Run*>& runs = byInstance[task.instance];
        const bool unchecked = takeFormula(task, info, runs);
        // The models are checked: their memory goes back before the next instances are read.
        for (Run* run : runs) run->model.reset();
        const MetaRow* meta = applyMetadata(task.instance, info, runs);
        const Run* verified = verifiedRun(runs);
        const std::optional<Status> metaResult = expectAnswer(task.instance, info, meta, verified);
        // An instance whose formula could not be read is not checked at all: nothing is marked wrong unproven.
        if (unchecked) return;
        judgeAnswers(runs, info, meta, verified, metaResult);
    }

    void warnUnknownKeys() {
        std::size_t unknown = 0;
        for (const auto& [key, row] : metadata_.byInstance) unknown += usedNames_.count(key) == 0;
        for (const auto& [key, row] : metadata_.byHash) unknown += usedHashes_.count(key) == 0;
        if (unknown == 0) return;
        std::string warning = std::to_string(unknown);
        warning += unknown == 1 ? " metadata row matches" : " metadata rows match";
        warning += " no instance of the report (by name or formula hash)";
        warnings_.push_back(std::move(warning));
    }

private:
    // The formula read and each model's verdict on it, or its absence noted;
    // true for an instance that cannot be checked.
    bool takeFormula(const FormulaTask& task, InstanceCheck& info, const std::vector<Run*>& runs) {
        if (!task.path.empty()) {
            const Formula& formula = task.formula;
            info.formula = formula.path.empty() ? task.path : formula.path;
            info.hash = formula.hash;
            info.variables = formula.variables;
            info.clauses = formula.clauses;
            info.problem = formula.problem;
            if (!formula.problem.empty()) return true;
            for (std::size_t k = 0; k < task.modelRuns.size() && k < task.checks.size(); ++k) {
                Run& run = *task.modelRuns[k];
                const ModelCheck& check = task.checks[k];
                run.modelCheck = verdictName(check.verdict);
                if (check.verdict == ModelVerdict::Verified) continue;
                // "model: clause 3 unsatisfied"; a reason that names the model already stands alone.
                const bool named = check.reason.starts_with("model") || check.reason.starts_with("no model");
                addReason(run, named ? check.reason : "model: " + check.reason);
            }
            return false;
        }
        if (!formulas_) return false;
        info.problem = "no formula found";
        for (Run* run : runs)
            if (run->status == Status::Sat && kept.count(run) == 0) {
                run->modelCheck = "MISSING";
                addReason(*run, "no formula found");
            }
        return true;
    }

    // The metadata's row of the instance, if any (by name, else by hash), its
    // family given to the instance and its runs.
    const MetaRow* applyMetadata(const std::string& instance, InstanceCheck& info, const std::vector<Run*>& runs) {
        // A results table keyed by hash names the hash of an instance no formula was read of.
        if (info.hash.empty())
            if (auto table = report_.tableHashes.find(instance); table != report_.tableHashes.end())
                info.hash = table->second;
        // A row by name wins over one by hash; both name an instance of the report.
        const MetaRow* meta = nullptr;
        if (!info.hash.empty())
            if (auto byHash = metadata_.byHash.find(info.hash); byHash != metadata_.byHash.end()) {
                meta = &byHash->second;
                usedHashes_.insert(byHash->first);
            }
        if (auto at = metadata_.byInstance.find(instance); at != metadata_.byInstance.end()) {
            meta = &at->second;
            usedNames_.insert(at->first);
        }
        if (meta && !meta->family.empty()) {
            info.family = meta->family;
            // The metadata's family is the instance's everywhere: summary, families.csv, the page.
            for (Run* run : runs) run->family = meta->family;
        }
        return meta;
    }

    // The first SAT run whose model satisfies the formula.
    static const Run* verifiedRun(const std::vector<Run*>& runs) {
        for (const Run* run : runs)
            if (run->modelCheck == "VERIFIED" && run->status == Status::Sat) return run;
        return nullptr;
    }

    // The answer expected of the instance: SAT where a model is verified, else
    // the metadata's. Returns the metadata's result that still stands (none
    // where a verified model refutes it, with a warning).
    std::optional<Status> expectAnswer(const std::string& instance, InstanceCheck& info, const MetaRow* meta,
                                       const Run* verified) {
        std::optional<Status> metaResult = meta ? meta->result : std::nullopt;
        if (!verified) {
            info.expected = metaResult;
            return metaResult;
        }
        info.expected = Status::Sat;
        if (metaResult == Status::Unsat) {
            std::string warning = "metadata ";
            warning += meta->source;
            warning += " gives UNSAT for ";
            warning += instance;
            warning += ", but the model of ";
            warning += campaignOf(report_, *verified).label;
            warning += " (";
            warning += verified->log;
            warning += ") satisfies its formula; the model stands";
            warnings_.push_back(std::move(warning));
            metaResult.reset();
        }
        return metaResult;
    }

    // Each answer of this pass's runs marked right or wrong against the model checks and the expected answer.
    void judgeAnswers(const std::vector<Run*>& runs, const InstanceCheck& info, const MetaRow* meta, const Run* verified,
                      std::optional<Status> metaResult) {
        for (Run* run : runs) {
            if (!satOrUnsat(run->status)) continue;  // an answer not given is neither right nor wrong
            if (kept.count(run) > 0) continue;
            if (run->status == Status::Sat) {
                if (run->modelCheck == "WRONG")
                    markWrong(*run, "");
                else if (run->modelCheck == "VERIFIED" || info.expected == Status::Sat)
                    run->check = Run::Check::Ok;
                else if (metaResult == Status::Unsat)
                    markWrong(*run, metaWhy(*meta));
            } else if (verified) {
                std::string why = "a model of ";
                why += campaignOf(report_, *verified).label;
                why += " satisfies the formula";
                markWrong(*run, why);
            } else if (metaResult == Status::Unsat) {
                run->check = Run::Check::Ok;
            } else if (metaResult == Status::Sat) {
                markWrong(*run, metaWhy(*meta));
            }
        }
    }

    Report& report_;
    const Metadata& metadata_;
    bool formulas_;
    std::vector<std::string>& warnings_;
    std::set<std::string> usedNames_, usedHashes_;
};

}  // namespace

void checkAnswers(Report& report, bool formulaFolders, const Metadata& metadata, unsigned threads,
                  std::vector<std::string>& warnings) {
    report.checks.clear();
    report.checked = formulaFolders || !metadata.byInstance.empty() || !metadata.byHash.empty();
    if (!report.checked) return;
    const std::map<std::string, std::string>& formulas = report.formulas;

    Checker checker(report, metadata, formulaFolders, warnings);
    for (Campaign& campaign : report.campaigns)
        for (Run& run : campaign.runs) {
            // An earlier report's check of a run stands: its model is not at hand to check again.
            // A results table's answers are the table's, no solver's claim with a model.
            if (campaign.kind == CampaignKind::Table ||
                (campaign.kind == CampaignKind::Runs && (run.check != Run::Check::None || !run.modelCheck.empty())))
                checker.kept.insert(&run);
            checker.byInstance[run.instance].push_back(&run);
        }

    OrderedPipeline<FormulaTask, NoContext> pipeline(threads, [&checker](FormulaTask& task) { checker.fold(task); });
    for (const auto& [instance, runs] : checker.byInstance) {
        FormulaTask task;
        task.instance = instance;
        if (auto at = formulas.find(instance); at != formulas.end()) {
            task.path = at->second;
            for (Run* run : runs)
                if (run->status == Status::Sat && checker.kept.count(run) == 0) {
                    task.modelRuns.push_back(run);
                    task.models.push_back(run->model.get());
                }
        }
        pipeline.submit(std::move(task));
    }
    pipeline.finish();
    checker.warnUnknownKeys();
}

std::vector<std::string> wrongAnswers(const Report& report) {
    std::vector<std::string> lines;
    for (const Campaign& campaign : report.campaigns)
        for (const Run& run : campaign.runs)
            if (run.check == Run::Check::Wrong) {
                std::string line = campaign.label;
                line += " on ";
                line += run.instance;
                line += ": ";
                line += statusName(run.status);
                if (!run.reason.empty()) {
                    line += ", ";
                    line += run.reason;
                }
                lines.push_back(std::move(line));
            }
    return lines;
}
