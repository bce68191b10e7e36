// How the files of a campaign are named.
#include "naming.hpp"

#include <sys/stat.h>

namespace {

// The name's suffix of that packing; none where it has none (or is nothing else).
std::optional<std::string_view> packedAs(std::string_view name, Packing packing) {
    // The kind asked for decides between overlapping suffixes: "c.tar.gz" gives ".gz" as a
    // compression and ".tar.gz" as an archive.
    for (const auto& [suffix, kind] : packingSuffixes)
        if (kind == packing && name.size() > suffix.size() && name.ends_with(suffix)) return suffix;
    return std::nullopt;
}

}  // namespace

// One suffix comes off at most, so "x.gz.xz" becomes "x.gz". The result views the caller's
// characters and must not outlive them.
std::string_view withoutCompression(std::string_view name) {
    const std::optional<std::string_view> suffix = packedAs(name, Packing::Compression);
    return suffix ? name.substr(0, name.size() - suffix->size()) : name;
}

std::optional<std::string_view> formulaStem(std::string_view name) {
    const std::string_view plain = withoutCompression(name);
    constexpr std::string_view cnf = ".cnf";
    // A stem is never empty: ".cnf.gz" is first cut to ".cnf", which is no longer than the suffix
    // and so names no formula.
    if (plain.size() <= cnf.size() || !plain.ends_with(cnf)) return std::nullopt;
    return plain.substr(0, plain.size() - cnf.size());
}

bool archiveName(std::string_view path) { return packedAs(path, Packing::Archive).has_value(); }

std::string archiveLabel(std::string_view name) {
    const std::optional<std::string_view> suffix = packedAs(name, Packing::Archive);
    return std::string(suffix ? name.substr(0, name.size() - suffix->size()) : name);
}

// The name is tested first, so stat runs only for a path with an archive's suffix. It follows
// symbolic links: a link to a regular file counts.
bool archiveFile(const std::string& path) {
    struct stat info;
    return archiveName(path) && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// At most one prefix goes, so "result_simp_x.log" gives "simp_x".
std::string instanceName(std::string_view name) {
    if (name.starts_with("result_"))
        name.remove_prefix(7);
    else if (name.starts_with("simp_"))
        name.remove_prefix(5);
    // The compression suffix must go before the loop, which looks only at the name's end:
    // "x.log.gz" has to be "x.log" by then.
    name = withoutCompression(name);
    for (const std::string_view suffix : {".txt", ".log", ".out"})
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            name.remove_suffix(suffix.size());
            break;
        }
    return std::string(name);
}

bool slurmName(std::string_view name) {
    name = withoutCompression(name);
    if (!name.starts_with("slurm-") || !name.ends_with(".out")) return false;
    // The 10 is "slurm-" (6) plus ".out" (4). The two cannot overlap, so a name that passed both
    // tests has at least 10 characters and the subtraction cannot wrap; "slurm-12_3.out" leaves
    // "12_3".
    const std::string_view id = name.substr(6, name.size() - 10);
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const std::size_t underscore = id.find('_');
    if (underscore == std::string_view::npos) return digits(id);
    // The split is at the first underscore, so a second one falls in the right part and fails the
    // digit test, as an empty part does: "1_2_3" and "12_" are both refused.
    return digits(id.substr(0, underscore)) && digits(id.substr(underscore + 1));
}

std::string instanceFolderName(std::string_view name) {
    if (const std::optional<std::string_view> stem = formulaStem(name)) return std::string(*stem);
    return std::string(name);
}

namespace {

// The folder of a relative path at a level above its file (1: the file's own
// folder); none where the path has no folder that high.
std::optional<std::string_view> folderAt(std::string_view relative, std::size_t level) {
    // For "f/x/out.txt", level 1 gives "x", level 2 gives "f" and level 3 gives none.
    for (std::size_t k = 0; k < level; ++k) {
        const std::size_t slash = relative.rfind('/');
        if (slash == std::string_view::npos) return std::nullopt;
        relative = relative.substr(0, slash);
    }
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? relative : relative.substr(slash + 1);
}

std::string_view fileOf(std::string_view relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? relative : relative.substr(slash + 1);
}

}  // namespace

// Works in two steps: any two file names with different keys settle it at 0, else the folders are
// compared level by level upwards. For "a/run/stdout.txt" and "b/run/stdout.txt", level 1 is "run"
// in both and level 2 differs, so the answer is 2.
std::size_t instanceLevel(std::size_t count, const std::function<std::string_view(std::size_t)>& relativeOf) {
    if (count == 0) return 0;
    // Every SLURM output is named alike; any other name by the instance it names.
    const auto key = [](std::string_view file) { return slurmName(file) ? std::string("slurm-") : instanceName(file); };
    const std::string first = key(fileOf(relativeOf(0)));
    // One log names its instance by its file, unless the name is SLURM's.
    if (count == 1 && !slurmName(fileOf(relativeOf(0)))) return 0;
    for (std::size_t i = 1; i < count; ++i)
        if (key(fileOf(relativeOf(i))) != first) return 0;
    // The loop needs no bound: each level takes one more folder off the first path, which runs out
    // in the end.
    for (std::size_t level = 1;; ++level) {
        const std::optional<std::string_view> top = folderAt(relativeOf(0), level);
        if (!top) return 0;
        // A single SLURM output has nothing to differ from, so its own folder is accepted at level
        // 1.
        bool differ = count == 1;
        for (std::size_t i = 1; i < count; ++i) {
            const std::optional<std::string_view> folder = folderAt(relativeOf(i), level);
            if (!folder) return 0;  // a log with no folder there: no level names them all
            // One folder unlike the first is enough; several logs may still share a folder name at
            // the chosen level.
            differ = differ || *folder != *top;
        }
        if (differ) return level;
    }
}

std::string_view instancePath(std::string_view relative, std::size_t level) {
    for (std::size_t k = 0; k < level; ++k) {
        const std::size_t slash = relative.rfind('/');
        // A path with fewer folders than levels stops at its top part instead of becoming empty.
        if (slash == std::string_view::npos) return relative;
        relative = relative.substr(0, slash);
    }
    return relative;
}

bool proofFileName(std::string_view name) {
    const std::string_view plain = withoutCompression(name);
    for (const std::string_view suffix : proofSuffixes)
        if (plain.size() > suffix.size() && plain.ends_with(suffix)) return true;
    for (const std::string_view suffix : otherProofSuffixes)
        if (plain.size() > suffix.size() && plain.ends_with(suffix)) return true;
    return false;
}

bool logName(std::string_view name) {
    // The empty test must come first, since front() of an empty view is undefined.
    if (name.empty() || name.front() == '.' || name.ends_with(".csv")) return false;
    return !formulaStem(name) && !proofFileName(name);
}

bool hiddenPath(std::string_view path) {
    for (std::size_t start = 0; start < path.size();) {
        // start is always the beginning of a path part, but the comparison sees the whole rest of
        // the path, hence the two tests for a "." part: last, or followed by a slash. "a/./b" is
        // not hidden, while "a/.git/x" and "../x" are.
        if (path[start] == '.' && path.substr(start) != "." && !path.substr(start).starts_with("./")) return true;
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return false;
}
