// How the files of a campaign are named: one table of compression and archive
// suffixes (logs, formulas, side files and campaigns alike), instances, logs and hidden paths.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// How a file is packed, by the suffix of its name: one table for the
// compressions a log, a side file or a formula may come in and the archives a
// campaign may be. No suffix of a kind ends another of its kind, so the order
// within a kind never decides.
enum class Packing { Compression, Archive };
struct PackingSuffix {
    std::string_view suffix;
    Packing packing;
};
inline constexpr std::array<PackingSuffix, 13> packingSuffixes = {{
    {".gz", Packing::Compression},
    {".xz", Packing::Compression},
    {".bz2", Packing::Compression},
    {".zst", Packing::Compression},
    {".lzma", Packing::Compression},
    {".tar", Packing::Archive},
    {".tar.gz", Packing::Archive},
    {".tgz", Packing::Archive},
    {".tar.xz", Packing::Archive},
    {".txz", Packing::Archive},
    {".tar.bz2", Packing::Archive},
    {".tar.zst", Packing::Archive},
    {".zip", Packing::Archive},
}};

// What proofs of UNSAT answers are named beside their logs (X.drat, ...),
// each also with a compression suffix: never read as logs, and what
// --check-proofs looks for, in this order.
inline constexpr std::array<std::string_view, 6> proofSuffixes = {".drat", ".lrat", ".frat", ".pbp", ".rup", ".proof"};
// The other proofs' forms the checkers read (DPR, LPR, GRAT): never logs either.
inline constexpr std::array<std::string_view, 3> otherProofSuffixes = {".dpr", ".lpr", ".grat"};
// A proof's file name: one of proofSuffixes or otherProofSuffixes ends it, less a compression suffix.
bool proofFileName(std::string_view fileName);

// The name less a final compression suffix.
std::string_view withoutCompression(std::string_view fileName);
// The instance a formula's file name names: the name less ".cnf" and a
// compression suffix after it ("x.cnf.xz" -> "x"); none for another name.
std::optional<std::string_view> formulaStem(std::string_view fileName);

// The archive kinds a campaign may be: .tar, .tar.gz, .tgz, .tar.xz, .txz, .tar.bz2, .tar.zst, .zip.
bool archiveName(std::string_view path);
// The file name less its archive suffix ("camp.tar.xz" -> "camp").
std::string archiveLabel(std::string_view fileName);
// A campaign given as an archive: a regular file with an archive's name.
bool archiveFile(const std::string& path);

// The file name less a first "result_" or "simp_", a compression suffix and
// then a final ".txt", ".log" or ".out".
std::string instanceName(std::string_view fileName);
// A SLURM job's output, "slurm-<job>.out" or "slurm-<job>_<task>.out": a
// name that never names the instance the job ran.
bool slurmName(std::string_view fileName);
// The instance a folder's name names: the name less ".cnf" and a compression
// suffix after it, else the name.
std::string instanceFolderName(std::string_view folderName);
// Where a campaign's logs name their instances: 0 by their file names; when
// the file names do not differ (two logs or more named alike, "stdout.txt",
// or every one a SLURM output), the nearest folder level above them whose
// names differ (1: the log's own folder); 0 when no level does.
std::size_t instanceLevel(std::size_t count, const std::function<std::string_view(std::size_t)>& relativeOf);
// The part of a log's relative path that names its instance at that level:
// the path less its last level parts ("f/x/run1/out.txt", 2 -> "f/x").
std::string_view instancePath(std::string_view relative, std::size_t level);
// False for entries of a campaign directory that are not logs: hidden files,
// CSV tables, the CNF instances and the solvers' proofs (proofFileName)
// that often sit beside the logs.
bool logName(std::string_view fileName);
// A path with a hidden part (".x" anywhere but "." and "./").
bool hiddenPath(std::string_view path);
