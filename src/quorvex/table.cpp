#include "table.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modes.hpp"
#include "scan.hpp"
#include "walk.hpp"

namespace {

[[noreturn]] void failOnStdout(const char* message) {
    std::cout << message << '\n';
    std::exit(1);
}

// The table between its creation and its closing, for a run that stops on the way.
TableFile* tableInProgress = nullptr;

// What tells a temporary of this program's from a file of someone else's named alike.
constexpr std::string_view headers[] = {SolverTable::header, StatsTable::header, BmcTable::header,
                                        ReductionsTable::header, cnfHeader};

// A stop part-way: an earlier table stays whole, a new one keeps what was written so far.
[[noreturn]] void stopRun(const std::string& message) {
    if (tableInProgress != nullptr) tableInProgress->stopPartWay();
    tableInProgress = nullptr;
    std::cerr << message << '\n';
    std::exit(1);
}

template <typename T>
void appendFormatted(std::string& row, const char* format, T value) {
    char text[512];  // "%f" of the largest double needs 317 bytes
    int length = std::snprintf(text, sizeof text, format, value);
    row += ',';
    row.append(text, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1)));
}

}  // namespace

void ae(std::string& row, const long long& value) { appendFormatted(row, "%lld", value); }
void ae(std::string& row, const int& value) { appendFormatted(row, "%d", value); }
void ae(std::string& row, const double& value) { appendFormatted(row, "%f", value); }
void ae(std::string& row, const std::string& value) {
    row += ',';
    row += csvText(value);
}

void createFile(TableFile& output, const std::string& directory, const std::string& outputName,
                const std::string& prefix) {
    if (outputName.empty()) failOnStdout("output file name is not specified");
    const std::string path = directory + "/" + prefix + outputName + ".csv";
    if (verbose) std::cout << "creating output file \"" << path << "\".." << std::flush;
    if (!output.open(path)) failOnStdout("cannot open output file");
    tableInProgress = &output;
    if (verbose) std::cout << " done." << '\n';
}

bool validFile(std::string_view entry, std::string& name) {
    std::size_t at = entry.find("result_");
    std::size_t length = 7;
    if (at == std::string_view::npos) {
        at = entry.find("simp_");
        length = 5;
        if (at == std::string_view::npos) return false;
    }
    // The ".txt" looked for is the first of the name with the marker gone, which may join one.
    name.append(entry.substr(0, at));
    name.append(entry.substr(at + length));
    if (entry.find(".csv") != std::string_view::npos) return false;
    const std::size_t txt = name.find(".txt");
    if (txt != std::string::npos) name.erase(txt, 4);
    return true;
}

std::size_t batchSize(std::uint64_t foldedBytes, std::uint64_t foldedLogs) {
    constexpr std::uint64_t bytesPerBatch = 256 << 10, most = 64;
    if (foldedLogs == 0) return 1;
    const std::uint64_t perLog = std::max<std::uint64_t>(foldedBytes / foldedLogs, 1);
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(bytesPerBatch / perLog, 1, most));
}

std::span<const std::string_view> tableHeaders() { return headers; }

void stopAtUnlistable(const RunContext& run) { stopRun("Cannot read the directory: " + run.directory); }

void stopAtUnreadable(const std::string& fullPath) { stopRun("Cannot read the input path: " + fullPath); }

void write2file(std::ostream& output, RowList& rows) { rows.sortAndWrite(output); }

void RowList::clear() {
    blocks_.clear();
    rows_.clear();
    rows_.shrink_to_fit();
    used_ = room_ = 0;
}

void RowList::push_back(std::string_view row) {
    constexpr std::size_t blockSize = 1 << 20;
    const std::size_t need = sizeof(std::size_t) + row.size();
    if (need > room_ - used_) {
        // A row larger than a block gets one of its own.
        room_ = std::max(blockSize, need);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(room_));
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    const std::size_t length = row.size();
    std::memcpy(at, &length, sizeof length);
    std::memcpy(at + sizeof length, row.data(), length);
    used_ += need;
    unsigned char head[16] = {};
    std::memcpy(head, row.data(), std::min(row.size(), sizeof head));
    std::uint64_t first = 0, second = 0;
    for (int i = 0; i < 8; ++i) {
        first = first << 8 | head[i];
        second = second << 8 | head[8 + i];
    }
    rows_.push_back({first, second, at});
}

namespace {

std::string_view storedRow(const char* at) {
    std::size_t length;
    std::memcpy(&length, at, sizeof length);
    return {at + sizeof length, length};
}

}  // namespace

void RowList::sortAndWrite(std::ostream& output) {
    // Keys compare as the rows' first sixteen bytes do, unsigned; a row that
    // ends sooner has zeros there and sorts no later than the longer one, and
    // equal keys leave the order to the whole rows.
    std::sort(rows_.begin(), rows_.end(), [](const Key& a, const Key& b) {
        if (a.first != b.first) return a.first < b.first;
        if (a.second != b.second) return a.second < b.second;
        return storedRow(a.row) < storedRow(b.row);
    });
    for (const Key& key : rows_) {
        const std::string_view row = storedRow(key.row);
        output.write(row.data(), static_cast<std::streamsize>(row.size()));
        output.put('\n');
    }
}

void openTable(RunContext& run, const char* message, const std::string& prefix, const std::string& outputName,
               const char* header) {
    if (verbose) std::cout << message << '\n';
    createFile(run.output, run.directory, outputName, prefix);
    run.stage = JobStage::writing;
    // The header is on disk before the first log is read.
    run.output.stream() << header << '\n' << std::flush;
}

void walkDirectory(RunContext& run,
                   const std::function<void(const std::string& fullPath, const std::string& name)>& visit) {
    run.stage = JobStage::reading;
    if (verbose) std::cout << "reading directory \"" << run.directory << "\" contents:" << '\n';
    if (!walkEntries(run.directory, visit)) stopAtUnlistable(run);
}

void closeTable(RunContext& run, const std::string& trailer) {
    run.stage = JobStage::writing;
    std::ostream& table = run.output.stream();
    write2file(table, run.rows);
    if (!trailer.empty()) table << trailer << '\n';
    tableInProgress = nullptr;
    if (!run.output.commit()) failOnStdout("cannot write output file");
    run.stage = JobStage::none;
}

void stopAtOutOfMemory(RunContext& run, std::string_view readingPath) {
    tableInProgress = nullptr;
    run.output.discard();
    // The rows' memory, given back, is what the message may need.
    run.rows.clear();
    std::cerr << "quorvex: out of memory";
    if (!readingPath.empty())
        std::cerr << " while reading " << readingPath;
    else if (run.stage == JobStage::reading)
        std::cerr << " while reading " << run.directory;
    else if (run.stage == JobStage::writing)
        std::cerr << " while writing " << run.output.path();
    std::cerr << '\n';
    std::exit(1);
}
