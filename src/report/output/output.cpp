// runs.csv and summary.csv, and the files of the report written into the
// run's temporary folder.
#include "output.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <functional>
#include <thread>

#include "csv.hpp"
#include "folder.hpp"
#include "page.hpp"
#include "paper.hpp"
#include "pipeline.hpp"
#include "plots.hpp"
#include "ranking_tables.hpp"
#include "table_columns.hpp"
#include "runs_columns.hpp"

namespace {

// runs.csv in pieces of about a megabyte, so that a hundred thousand runs are
// never held twice, as rows and as the table.
template <typename Write>
bool writeRunsCsv(const Report& report, const Write& write) {
    constexpr std::size_t piece = 1 << 20;
    std::string out = runsHeader();
    out.reserve(piece + 4096);
    for (const Campaign& campaign : report.campaigns)
        // The runs left out of the scores at their places among the others.
        for (std::size_t k = 0, kept = 0, left = 0; k < campaign.runs.size() + campaign.leftOut.size(); ++k) {
            if (left < campaign.leftOut.size() && campaign.leftOut[left].first == k) {
                const Run& run = campaign.leftOut[left++].second;
                const auto why = report.leftOut.find(run.instance.str());
                appendRunsLine(out, {campaign, run,
                                     why == report.leftOut.end() ? std::string_view("left out") : std::string_view(why->second),
                                     std::nullopt});
            } else {
                std::optional<std::uint32_t> replicate;
                if (report.replicates && kept < campaign.replicate.size()) replicate = campaign.replicate[kept];
                appendRunsLine(out, {campaign, campaign.runs[kept++], {}, replicate});
            }
            if (out.size() >= piece) {
                if (!write(out)) return false;
                out.clear();
            }
        }
    return write(out);
}

}  // namespace

std::string runsCsv(const Report& report) {
    std::string table;
    writeRunsCsv(report, [&table](const std::string& piece) {
        table += piece;
        return true;
    });
    return table;
}

std::string summaryCsv(const Report& report) { return csvTable(summaryColumns(), report, report.summary); }

std::string familiesCsv(const Report& report) {
    const std::span<const Column<SummaryRow>> columns = familyColumns();
    std::string out = "family," + csvHeader(columns, report);
    for (const FamilyRow& family : report.families)
        for (const SummaryRow& summary : family.rows) {
            // The family at the campaign's top is an empty first cell.
            appendCsvText(out, family.family);
            out += ',';
            appendCsvRow(out, columns, report, summary);
        }
    return out;
}

std::string disagreementsCsv(const Report& report) {
    const auto joined = [](const std::vector<std::string>& labels) {
        std::string text;
        for (const std::string& label : labels) text += (text.empty() ? "" : " ") + label;
        return text;
    };
    std::string out = "instance,sat,unsat\n";
    for (const Disagreement& disagreement : report.disagreements)
        out += csvText(shownText(disagreement.instance)) + ',' + csvText(shownText(joined(disagreement.satCampaigns))) +
               ',' + csvText(shownText(joined(disagreement.unsatCampaigns))) + '\n';
    return out;
}

std::string instancesCsv(const Report& report) {
    static const InstanceCheck none;
    std::vector<CheckedInstance> rows;
    rows.reserve(report.instances.size());
    for (const InstanceRow& instance : report.instances) {
        const auto at = report.checks.find(instance.instance);
        rows.push_back({&instance, at == report.checks.end() ? &none : &at->second});
    }
    return csvTable(instanceColumns(), report, rows);
}

std::string regressionsCsv(const Report& report) { return csvTable(regressionColumns(), report, report.regressions); }

namespace {

namespace fs = std::filesystem;

// A file written whole, or piece by piece as fill hands the pieces to its argument.
template <typename Fill>
bool writeFile(const fs::path& path, std::string& error, const Fill& fill) {
    // Made at its first piece: a page awaiting the plots holds no file open meanwhile.
    // A stop removing the folder waits for the file, and after it none is begun.
    std::unique_lock<std::mutex> hold;
    std::ofstream file;
    const auto open = [&] {
        if (hold.owns_lock()) return;
        hold = holdFolder();
        file.open(path, std::ios::binary | std::ios::trunc);
    };
    fill([&](std::string_view piece) {
        open();
        file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        return static_cast<bool>(file);
    });
    open();
    file.close();
    if (file.fail()) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool writeText(const fs::path& path, const std::string& content, std::string& error) {
    return writeFile(path, error, [&content](const auto& write) { write(content); });
}

}  // namespace

namespace {

// Work on a thread of its own, detached and awaited through the future: a
// stop signal may end the process while it runs, with no thread left
// unjoined. Where the system refuses the thread, the work is done here and
// then. work must outlive the thread: whoever holds the future waits for it.
std::future<void> beside(const std::function<void()>& work) {
    std::promise<void> done;
    std::future<void> awaited = done.get_future();
    std::thread thread;
    if (!startThread(thread, [&work, done = std::move(done)]() mutable {
            try {
                work();
                done.set_value();
            } catch (...) {
                done.set_exception(std::current_exception());
            }
        })) {
        work();
        return std::future<void>();
    }
    thread.detach();
    return awaited;
}

// What the work threw comes out of wait(); a scope left early only waits.
struct Awaited {
    std::future<void> done;
    void wait() {
        if (done.valid()) done.get();
    }
    ~Awaited() {
        if (done.valid()) done.wait();
    }
};

}  // namespace

struct OutputsAhead::Work {
    Work(const Report& made, fs::path dir, const std::vector<std::pair<std::size_t, std::size_t>>& pairs)
        : report(made), folder(std::move(dir)), scatters(pairs) {}
    Work(const Work&) = delete;  // its work holds this
    Work& operator=(const Work&) = delete;

    const Report& report;
    fs::path folder;
    std::vector<std::pair<std::size_t, std::size_t>> scatters;
    bool runsWritten = false, plotted = false;
    std::string runsError, plotError;
    std::vector<std::string> svgFiles;
    PageData data;
    // gnuplot draws while the ranking is made and the tables are written; the
    // page waits for the plots where it shows them.
    const std::function<void()> plot = [this] { plotted = writePlots(report, folder.string(), svgFiles, plotError, scatters); };
    const std::function<void()> writeRuns = [this] {
        runsWritten = writeFile(folder / "runs.csv", runsError, [this](const auto& write) { writeRunsCsv(report, write); });
    };
    const std::function<void()> render = [this] { data = renderRunsData(report); };
    // Last, so that they are awaited before what the work uses goes.
    Awaited plots{beside(plot)}, runs{beside(writeRuns)}, page{beside(render)};
};

OutputsAhead::OutputsAhead(const Report& report, const std::string& dir,
                           const std::vector<std::pair<std::size_t, std::size_t>>& scatters)
    : work_(std::make_unique<Work>(report, fs::path(dir), scatters)) {}

OutputsAhead::~OutputsAhead() = default;

bool writeReport(const Report& report, OutputsAhead& ahead, std::vector<std::string>& warnings, std::string& error) {
    OutputsAhead::Work& work = *ahead.work_;
    const fs::path& folder = work.folder;
    work.runs.wait();
    if (!work.runsWritten) {
        error = work.runsError;
        return false;
    }
    const bool tables =
        writeText(folder / "summary.csv", summaryCsv(report), error) &&
        writeText(folder / "ranking.csv", rankingCsv(report), error) &&
        writeText(folder / "pairs.csv", pairsCsv(report), error) &&
        writeText(folder / "disagreements.csv", disagreementsCsv(report), error) &&
        (report.families.empty() || writeText(folder / "families.csv", familiesCsv(report), error)) &&
        writeText(folder / "summary.tex", summaryTex(report), error) &&
        writeText(folder / "summary.md", summaryMarkdown(report), error) &&
        (report.families.empty() || (writeText(folder / "families.tex", familiesTex(report), error) &&
                                     writeText(folder / "families.md", familiesMarkdown(report), error))) &&
        (!report.checked || writeText(folder / "instances.csv", instancesCsv(report), error)) &&
        (!report.baselined || writeText(folder / "regressions.csv", regressionsCsv(report), error));
    work.page.wait();
    if (!tables) return false;
    const auto await = [&](std::vector<std::string>& files, std::string& failure) {
        work.plots.wait();
        if (!work.plotted) warnings.push_back("no plots: " + work.plotError);
        files = work.svgFiles;
        failure = work.plotError;
    };
    return writeFile(folder / "index.html", error,
                     [&](const auto& write) { writePage(report, work.data, await, folder.string(), write); });
}

bool writeReport(const Report& report, const std::string& dir, std::vector<std::string>& warnings, std::string& error,
                 const std::vector<std::pair<std::size_t, std::size_t>>& scatters) {
    OutputsAhead ahead(report, dir, scatters);
    return writeReport(report, ahead, warnings, error);
}
