// How the files of a campaign are named.
#include "naming.hpp"

#include <sys/stat.h>

// At most one suffix goes, and a name that is nothing but a suffix is kept whole. The result views
// the caller's characters.
std::string_view withoutCompression(std::string_view name) {
    for (const std::string_view suffix : compressionSuffixes)
        if (name.size() > suffix.size() && name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
    return name;
}

// The compression suffix goes first, so a compressed formula is recognised too; a bare ".cnf" has
// no stem and gives nullopt.
std::optional<std::string_view> formulaStem(std::string_view name) {
    const std::string_view plain = withoutCompression(name);
    constexpr std::string_view cnf = ".cnf";
    if (plain.size() <= cnf.size() || !plain.ends_with(cnf)) return std::nullopt;
    return plain.substr(0, plain.size() - cnf.size());
}

bool archiveName(std::string_view path) {
    for (const std::string_view suffix : {".tar", ".tar.gz", ".tgz", ".tar.xz", ".txz", ".tar.bz2", ".tar.zst", ".zip"})
        if (path.size() > suffix.size() && path.ends_with(suffix)) return true;
    return false;
}

// None of these suffixes ends another, so their order does not matter: "runs.tar.gz" gives "runs".
std::string archiveLabel(std::string_view name) {
    for (const std::string_view suffix : {".tar.gz", ".tar.xz", ".tar.bz2", ".tar.zst", ".tgz", ".txz", ".tar", ".zip"})
        if (name.size() > suffix.size() && name.ends_with(suffix)) return std::string(name.substr(0, name.size() - suffix.size()));
    return std::string(name);
}

// The name is tested before stat, and a directory named like an archive is still walked as a
// folder.
bool archiveFile(const std::string& path) {
    struct stat info;
    return archiveName(path) && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// One prefix, then compression, then one text suffix, which is at the end only once compression is
// gone: "result_a.cnf.txt" gives "a.cnf".
std::string instanceName(std::string_view name) {
    if (name.starts_with("result_"))
        name.remove_prefix(7);
    else if (name.starts_with("simp_"))
        name.remove_prefix(5);
    name = withoutCompression(name);
    for (const std::string_view suffix : {".txt", ".log", ".out"})
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            name.remove_suffix(suffix.size());
            // Only one goes: "a.log.txt" stays "a.log".
            break;
        }
    return std::string(name);
}

bool logName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.ends_with(".csv")) return false;
    return !formulaStem(name);
}

// Tests each component's first character: "./a/.b/c" is hidden by ".b", while "." components are
// passed over; ".." counts as hidden.
bool hiddenPath(std::string_view path) {
    for (std::size_t start = 0; start < path.size();) {
        if (path[start] == '.' && path.substr(start) != "." && !path.substr(start).starts_with("./")) return true;
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return false;
}
