// Feeds arbitrary bytes to quorvex-report's wrapper readers: a log (runsolver's
// timestamped lines, its report in the log, runexec's header and result lines)
// and the files beside it. The input is
//   SIDES, BLOCK, then log \x1e var file \x1e watcher report \x1e runexec.txt
// where the bits of SIDES say which side files the run has (var, watcher,
// runexec: bits 0 to 2; an absent part is an empty file) and whether it is
// read again with every file compressed (bit 3; bits 4 and 5 pick gzip,
// bzip2, xz or zstd). The run is read in blocks whose size BLOCK picks, in
// large blocks and compressed: any difference, or any crash, is a finding.
// With bit 6 of SIDES, what follows BLOCK is a campaign archive instead (tar,
// zip, compressed or not), its members read as logs with the archive read
// ahead on a second thread and without.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "archive.hpp"
#include "campaign.hpp"
#include "compress.hpp"
#include "memory_log.hpp"
#include "run_text.hpp"

namespace {

const MemoryFile& sideFile(std::size_t index) {
    static const MemoryFile files[] = {MemoryFile("fuzz-var"), MemoryFile("fuzz-watcher"), MemoryFile("fuzz-runexec")};
    return files[index];
}

Run readOnce(std::size_t blockSize, const std::vector<SidePath>& sides) {
    LogReader reader(blockSize);
    LogFile file;
    openMemoryLog(file);
    Run run;
    readRun(reader, file, sides, run);
    return run;
}

// Every member of the archive as a run, and how the archive's reading ended.
std::string readArchive(ArchiveReader::ReadAhead readAhead) {
    ArchiveReader archive(readAhead);
    LogReader reader;
    static const LineFilter everyLine;
    std::string text;
    const std::string outcome =
        archive.forEachMember(memoryLog().path(), [&](const std::string& member, const BlockSource& source) {
            Reading reading;
            const int failure =
                reader.forEachLine(source, everyLine, [&](std::string_view line) { readLine(line, reading); });
            if (failure != 0) reading.end.readError = archive.memberError().empty() ? "failed" : archive.memberError();
            Run run;
            finishReading(reading, run);
            text += member + ": " + fuzz::comparable(run) + "\n";
        });
    return text + "outcome: " + outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t present = data[0];
    const std::size_t blockSize = 1 + data[1] % 97;
    std::string_view parts[4];
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    if ((present & 0x40) != 0) {
        setMemoryLog(data + 2, size - 2);
        const std::string ahead = readArchive(ArchiveReader::ReadAhead::Always),
                          direct = readArchive(ArchiveReader::ReadAhead::Never);
        if (ahead != direct) {
            std::fprintf(stderr, "reading ahead changes the archive's runs\n  %s\n  %s\n", ahead.c_str(), direct.c_str());
            std::abort();
        }
        return 0;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t end = i == 3 ? std::string_view::npos : rest.find('\x1e');
        parts[i] = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    setMemoryLog(reinterpret_cast<const std::uint8_t*>(parts[0].data()), parts[0].size());
    static const SideFile kinds[] = {SideFile::RunsolverVar, SideFile::RunsolverWatcher, SideFile::Runexec};
    std::vector<SidePath> sides;
    for (std::size_t i = 0; i < 3; ++i) {
        if ((present & (1u << i)) == 0) continue;
        sideFile(i).set(parts[i + 1].data(), parts[i + 1].size());
        sides.push_back({kinds[i], sideFile(i).path()});
    }
    const std::string small = fuzz::comparable(readOnce(blockSize, sides)),
                      large = fuzz::comparable(readOnce(1 << 17, sides));
    if (small != large) {
        std::fprintf(stderr, "block size changes the run\n  %s\n  %s\n", small.c_str(), large.c_str());
        std::abort();
    }
    if ((present & 8) == 0) return 0;
    // Compressed logs and side files read as the plain ones (a file the filter
    // cannot write stays plain), unless a plain one starts as a compressed
    // file does: it is then taken for one, by design.
    const auto looksCompressed = [](const MemoryFile& file) {
        LogFile opened;
        file.open(opened);
        return compressedFile(opened.fd());
    };
    if (looksCompressed(memoryLog())) return 0;
    for (std::size_t i = 0; i < 3; ++i)
        if ((present & (1u << i)) != 0 && looksCompressed(sideFile(i))) return 0;
    const int kind = (present >> 4) & 3;
    const auto pack = [&](const MemoryFile& file, std::string_view text) {
        const std::string packed = fuzz::compressed(text, kind);
        if (packed.empty())
            file.set(text.data(), text.size());
        else
            file.set(packed.data(), packed.size());
    };
    pack(memoryLog(), parts[0]);
    for (std::size_t i = 0; i < 3; ++i)
        if ((present & (1u << i)) != 0) pack(sideFile(i), parts[i + 1]);
    const std::string packed = fuzz::comparable(readOnce(blockSize, sides));
    if (packed != large) {
        std::fprintf(stderr, "compression changes the run\n  %s\n  %s\n", packed.c_str(), large.c_str());
        std::abort();
    }
    return 0;
}
