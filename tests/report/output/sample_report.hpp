// Builds Reports by hand for the plot and page tests, as the readers would:
// campaigns with runs, instance rows pointing into them, VBS, summary.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "report.hpp"

// Turns a grid of statuses and times, a row per instance and a cell per campaign, into a filled
// Report that tests can draw or render. buildReport creates the campaigns with their runs first,
// then walks the instances to link rows to those runs and tally the summary, whose last row is
// VBS. realisticReport makes a repeatable grid from a seeded generator and passes it to
// buildReport. An empty time stands for a run that states none.
struct SampleCell {
    Status status = Status::Unknown;
    std::optional<double> time;
};

// Cells are matched to labels by position. A list shorter than the labels reads as gaps for the
// remaining campaigns.
struct SampleInstance {
    std::string name;
    std::vector<std::optional<SampleCell>> cells;  // per campaign; none where it has no log
};

// Fills report in place: its rows point into its own campaigns' runs.
inline void buildReport(Report& report, const std::vector<std::string>& labels, const std::vector<SampleInstance>& instances,
                        std::optional<double> limit) {
    report = Report{};
    report.limit = limit;
    for (const std::string& label : labels) {
        Campaign campaign;
        campaign.label = label;
        campaign.directory = "runs/" + label;
        campaign.limit = limit;
        for (const SampleInstance& inst : instances) {
            // The campaign being built is not in the list yet, so the list's size is its own
            // index.
            const std::size_t c = report.campaigns.size();
            if (c >= inst.cells.size() || !inst.cells[c]) continue;
            Run run;
            run.instance = inst.name;
            run.solver = "solver-" + std::to_string(c + 1) + " 1.0";
            run.status = inst.cells[c]->status;
            run.time = inst.cells[c]->time;
            run.log = "result_" + inst.name + ".txt";
            campaign.runs.push_back(run);
        }
        report.campaigns.push_back(std::move(campaign));
    }
    // Gaps add no run, so a run's index can lag behind its instance's. next[c] is the next unread
    // run of campaign c: for cells sat, none, sat it goes 0, 1, 1, 2. Pointers are taken in this
    // second pass because growing the campaign list may move campaigns.
    std::vector<std::size_t> next(labels.size(), 0);
    std::vector<SummaryRow> summary(labels.size() + 1);
    for (std::size_t c = 0; c < labels.size(); ++c) summary[c].campaign = labels[c];
    summary.back().campaign = "VBS";
    // solvedTime is optional and must hold a value before count adds to it.
    for (SummaryRow& row : summary) row.solvedTime = 0.0;
    auto count = [](SummaryRow& row, const Run& run) {
        ++row.instances;
        switch (run.status) {
            case Status::Sat: ++row.sat; break;
            case Status::Unsat: ++row.unsat; break;
            case Status::Unknown: ++row.unknown; break;
            case Status::Timeout: ++row.timeout; break;
            case Status::Memout: ++row.memout; break;
            case Status::Error: ++row.error; break;
        }
        if (solved(run.status)) {
            ++row.solved;
            *row.solvedTime += run.time.value_or(0);
        }
    };
    for (const SampleInstance& inst : instances) {
        InstanceRow row;
        row.instance = inst.name;
        Disagreement disagreement{inst.name, {}, {}};
        for (std::size_t c = 0; c < labels.size(); ++c) {
            const Run* run = nullptr;
            if (c < inst.cells.size() && inst.cells[c]) run = &report.campaigns[c].runs[next[c]++];
            row.byCampaign.push_back(run);
            if (!run) continue;
            count(summary[c], *run);
            // A solved run without a time cannot be best. The strict comparison leaves a tie with
            // the earlier campaign.
            if (solved(run->status) && run->time && (!row.best || *run->time < *row.best->time)) row.best = run;
            if (run->status == Status::Sat) disagreement.satCampaigns.push_back(labels[c]);
            if (run->status == Status::Unsat) disagreement.unsatCampaigns.push_back(labels[c]);
        }
        // Counts solvers with or without a time; when there is exactly one, its campaign gets the
        // unique point.
        int solvers = 0;
        for (const Run* run : row.byCampaign) solvers += run && solved(run->status);
        for (std::size_t c = 0; c < labels.size(); ++c)
            if (solvers == 1 && row.byCampaign[c] && solved(row.byCampaign[c]->status)) ++summary[c].unique;
        // VBS takes the best run's result. With no timed solve, the instance counts as a VBS
        // timeout, even if no campaign has a log for it.
        if (row.best) count(summary.back(), *row.best);
        else ++summary.back().instances, ++summary.back().timeout;
        if (!disagreement.satCampaigns.empty() && !disagreement.unsatCampaigns.empty()) {
            report.disagreements.push_back(disagreement);
            for (std::size_t c = 0; c < labels.size(); ++c)
                if (row.byCampaign[c] && solved(row.byCampaign[c]->status)) ++summary[c].disagreements;
        }
        report.instances.push_back(std::move(row));
    }
    // Unsolved runs cost twice the limit: with limit 10, one solve at 3 s and one timeout give 3 +
    // 20 = 23. Gaps were not counted as instances, so they cost a campaign nothing. Without a
    // limit par2 is left unset.
    if (limit)
        for (SummaryRow& row : summary) row.par2 = *row.solvedTime + 2 * *limit * (row.instances - row.solved);
    report.summary = std::move(summary);
}

// Four solvers over forty instances with plausible times, a few timeouts,
// an error, a missing log and a disagreement: the page as a user sees it.
inline void realisticReport(Report& report) {
    const std::vector<std::string> labels = {"minisat-2.2", "cadical-1.9", "kissat-3.1", "glucose-4.2"};
    const double speed[] = {1.0, 0.45, 0.35, 0.8};
    std::vector<SampleInstance> instances;
    std::minstd_rand generator(2024);  // a fixed seed: the same report everywhere
    // minstd_rand yields 1 to 2147483646, so this maps to 0 to 1 with both ends included. Standard
    // distributions may differ between libraries; this arithmetic does not.
    auto random = [&generator] { return static_cast<double>(generator() - 1) / 2147483645.0; };
    const char* const families[] = {"php", "rand3sat", "bmc-counter", "sudoku", "aes-key", "queens"};
    for (int i = 0; i < 40; ++i) {
        SampleInstance inst;
        inst.name = std::string(families[i % 6]) + "-" + std::to_string(10 + 3 * i);
        const bool sat = i % 3 != 0;
        // The exponent spreads times evenly by magnitude, from 0.02 s to about 1200 s, so some
        // runs pass the 300 s limit.
        const double hardness = 0.02 * std::exp(11.0 * random());
        for (int c = 0; c < 4; ++c) {
            // Drawn before the special cases below, so that a gap or an error does not shift the
            // random numbers of later cells.
            double t = hardness * speed[c] * (0.5 + random());
            SampleCell cell{sat ? Status::Sat : Status::Unsat, t};
            if (t > 300) cell = {Status::Timeout, 300.0};
            if (i == 7 && c == 3) cell = {Status::Error, std::nullopt};
            // 21 is a multiple of 3, so the others answer UNSAT if they solve it, and this cell
            // becomes SAT.
            if (i == 21 && c == 1) cell.status = cell.status == Status::Sat ? Status::Unsat : Status::Sat;
            if (i == 33 && c == 0) {
                inst.cells.push_back(std::nullopt);
                continue;
            }
            inst.cells.push_back(cell);
        }
        instances.push_back(inst);
    }
    // Plain string order: aes-key-112 comes before aes-key-22. The indices used above refer to the
    // order before sorting.
    std::sort(instances.begin(), instances.end(), [](auto& x, auto& y) { return x.name < y.name; });
    buildReport(report, labels, instances, 300.0);
}

